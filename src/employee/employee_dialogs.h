#pragma once

#include "ledger/payment_edit_dialog.h"
#include "ledger/payment_form_dialog.h"
#include "ledger/writeoff_dialog.h"

namespace platform {
class FlexGrid;
}

namespace employee {

// The employee ledger's three payment dialogs: the shared dialogs, with the variables the payments page writes.
// Employees' payouts carry no office.

// "员工预收支付": pays an employee out of the advance balance.
class FrmEmYSZF : public ledger::AdvancePaymentDialog {
    Q_OBJECT
public:
    explicit FrmEmYSZF(ledger::LedgerContext& context, QWidget* parent = nullptr);

    QString GH; // 工号
    QString Em_Name;
    QString JZNY;

protected:
    ledger::Party party() const override { return ledger::Party::employee(GH, Em_Name); }
    QString period() const override { return JZNY; }
};

// "员工付款修改": corrects one employee payment.
class FrmEmFKXG : public ledger::PaymentEditDialog {
    Q_OBJECT
public:
    explicit FrmEmFKXG(ledger::LedgerContext& context, QWidget* parent = nullptr);

    QString GH;
    QString Em_Name;
    QString JZNY;

protected:
    ledger::Party party() const override { return ledger::Party::employee(GH, Em_Name); }
    QString period() const override { return JZNY; }
};

// "员工代收代付": writes off an employee's collected money against the receipts it came from.
class FrmEmDSDF : public ledger::WriteOffDialog {
    Q_OBJECT
public:
    explicit FrmEmDSDF(ledger::LedgerContext& context, QWidget* parent = nullptr);

    QString GH;

protected:
    ledger::Party party() const override { return ledger::Party::employee(GH, QString()); }
};

// The payments page's buttons: each asks for an employee, writes the dialog's variables and shows it modally.
void openAdvancePayment(ledger::LedgerContext& context); // 预收支付
void openWriteOff(ledger::LedgerContext& context);       // 代收代付
// 修改: copies the grid's current row into the dialog; nothing happens while the grid lists no payment.
void openPaymentEdit(ledger::LedgerContext& context, const platform::FlexGrid& grid);

} // namespace employee
