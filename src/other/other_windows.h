#pragma once

class QWidget;

// The other-party ledger window "frm其他收支管理", for the main window's one-instance registry: a new window,
// loaded, of fixed size; its objectName is its registry key.
QWidget* createOtherLedgerForm();
