#include "employee_windows.h"

#include "ledger_window.h"

QWidget* createEmployeeLedgerForm() {
    auto* form = new employee::EmployeeLedgerForm;
    // As designed, the window has a close box but no minimise button.
    form->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    form->setWindowState(Qt::WindowMaximized);
    return form;
}
