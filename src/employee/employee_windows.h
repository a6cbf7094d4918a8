#pragma once

class QWidget;

// The employee ledger window "frm员工收支管理", for the main window's one-instance registry: a new window, loaded
// and set to open maximised; its objectName is its registry key.
QWidget* createEmployeeLedgerForm();
