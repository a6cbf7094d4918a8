#pragma once

#include "ledger/payment_edit_dialog.h"
#include "ledger/payment_form_dialog.h"
#include "ledger/writeoff_dialog.h"

namespace platform {
class FlexGrid;
}

namespace owner {

// The owner ledger's three payment dialogs: the shared dialogs, each made for the owner chosen in the ledger, with
// the office the owner was picked under.

// "业主预收支付": pays an owner out of the advance balance.
class FrmZhYSZF : public ledger::AdvancePaymentDialog {
    Q_OBJECT
public:
    FrmZhYSZF(ledger::LedgerContext& context, const ledger::Party& owner, QWidget* parent = nullptr);
};

// "业主付款修改": corrects one owner payment; the payment keeps the office it was made under.
class FrmZhFKXG : public ledger::PaymentEditDialog {
    Q_OBJECT
public:
    FrmZhFKXG(ledger::LedgerContext& context, const ledger::Party& owner, QWidget* parent = nullptr);
};

// "业主代收代付": writes off an owner's collected money; payouts carry the office the owner was picked under.
class FrmZhDSDF : public ledger::WriteOffDialog {
    Q_OBJECT
public:
    FrmZhDSDF(ledger::LedgerContext& context, const ledger::Party& owner, QWidget* parent = nullptr);
};

// The payments page's buttons: each checks the owner and shows its dialog for that owner modally.
void openAdvancePayment(ledger::LedgerContext& context); // 预收支付
void openWriteOff(ledger::LedgerContext& context);       // 代收代付
// 修改: hands the grid's current payment to the dialog.
void openPaymentEdit(ledger::LedgerContext& context, const platform::FlexGrid& grid);

} // namespace owner
