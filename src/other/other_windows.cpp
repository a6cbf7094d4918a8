/*
 * Creates the other-party ledger window, which its constructor fully loads.
 */
#include "other_windows.h"

#include "ledger_window.h"

QWidget* createOtherLedgerForm() {
    return new other::OtherLedgerForm;
}
