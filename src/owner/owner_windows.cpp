/*
 * Creates the owner ledger window maximised and hands it to the caller to show and own.
 */
#include "owner_windows.h"

#include "ledger_window.h"

QWidget* createOwnerLedgerForm() {
    auto* form = new owner::OwnerLedgerForm;
    form->setWindowState(Qt::WindowMaximized);
    return form;
}
