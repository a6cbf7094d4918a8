#pragma once

#include "ledger/payment_edit_dialog.h"
#include "ledger/payment_form_dialog.h"
#include "ledger/writeoff_dialog.h"

namespace platform {
class FlexGrid;
}

namespace owner {

// The owner ledger's three payment dialogs: the shared dialogs, with the variables the payments page writes.

// "业主预收支付": pays an owner out of the advance balance.
class FrmZhYSZF : public ledger::AdvancePaymentDialog {
    Q_OBJECT
public:
    explicit FrmZhYSZF(ledger::LedgerContext& context, QWidget* parent = nullptr);

    qint64 ZH_ID = 0;
    QString ZH_Name;
    QString JZNY;
    QString GYD_DH;

protected:
    ledger::Party party() const override;
    QString period() const override { return JZNY; }
};

// "业主付款修改": corrects one owner payment.
class FrmZhFKXG : public ledger::PaymentEditDialog {
    Q_OBJECT
public:
    explicit FrmZhFKXG(ledger::LedgerContext& context, QWidget* parent = nullptr);

    qint64 ZH_ID = 0;
    QString ZH_Name;
    QString JZNY;

protected:
    ledger::Party party() const override;
    QString period() const override { return JZNY; }
};

// "业主代收代付": writes off an owner's collected money; payouts carry the office the owner was picked under.
class FrmZhDSDF : public ledger::WriteOffDialog {
    Q_OBJECT
public:
    explicit FrmZhDSDF(ledger::LedgerContext& context, QWidget* parent = nullptr);

    qint64 ZH_ID() const { return m_ZH_ID; }
    void setZH_ID(qint64 id) { m_ZH_ID = id; }
    QString GYD_DH() const { return m_GYD_DH; }
    void setGYD_DH(const QString& code) { m_GYD_DH = code; }

protected:
    ledger::Party party() const override;

private:
    qint64 m_ZH_ID = 0;
    QString m_GYD_DH;
};

// The payments page's buttons: each checks the owner, writes the dialog's variables and shows it modally.
void openAdvancePayment(ledger::LedgerContext& context); // 预收支付
void openWriteOff(ledger::LedgerContext& context);       // 代收代付
// 修改: copies the grid's current row into the dialog.
void openPaymentEdit(ledger::LedgerContext& context, const platform::FlexGrid& grid);

} // namespace owner
