#include "employee_windows.h"

#include "ledger_window.h"

QWidget* createEmployeeLedgerForm() {
    auto* form = new employee::EmployeeLedgerForm;
    form->setWindowState(Qt::WindowMaximized);
    return form;
}
