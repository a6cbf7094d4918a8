#pragma once

class QWidget;

// The owner ledger window "frm业主收支管理", for the main window's one-instance registry: a new window, loaded
// and set to open maximised; its objectName is its registry key.
QWidget* createOwnerLedgerForm();
