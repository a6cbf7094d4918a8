#pragma once

#include "ledger/payment_edit_dialog.h"
#include "ledger/payment_form_dialog.h"
#include "ledger/writeoff_dialog.h"

namespace platform {
class FlexGrid;
}

namespace employee {

// The employee ledger's three payment dialogs: the shared dialogs, each made for the employee chosen in the
// ledger. Employees' payouts carry no office.

// "员工预收支付": pays an employee out of the advance balance.
class FrmEmYSZF : public ledger::AdvancePaymentDialog {
    Q_OBJECT
public:
    FrmEmYSZF(ledger::LedgerContext& context, const ledger::Party& employee, QWidget* parent = nullptr);
};

// "员工付款修改": corrects one employee payment.
class FrmEmFKXG : public ledger::PaymentEditDialog {
    Q_OBJECT
public:
    FrmEmFKXG(ledger::LedgerContext& context, const ledger::Party& employee, QWidget* parent = nullptr);
};

// "员工代收代付": writes off an employee's collected money against the receipts it came from.
class FrmEmDSDF : public ledger::WriteOffDialog {
    Q_OBJECT
public:
    FrmEmDSDF(ledger::LedgerContext& context, const ledger::Party& employee, QWidget* parent = nullptr);
};

// The payments page's buttons: each asks for an employee and shows its dialog for that employee modally.
void openAdvancePayment(ledger::LedgerContext& context); // 预收支付
void openWriteOff(ledger::LedgerContext& context);       // 代收代付
// 修改: hands the grid's current payment to the dialog; nothing happens while the grid lists no payment.
void openPaymentEdit(ledger::LedgerContext& context, const platform::FlexGrid& grid);

} // namespace employee
