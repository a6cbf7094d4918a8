#pragma once

#include "db/money.h"

#include "payment_form_dialog.h"
#include <QDate>

namespace platform {
class FlexGrid;
}

namespace ledger {

// One payment as the payments grid lists it; a coded value travels as "code name", or "无" without a code.
struct PaymentToEdit {
    qint64 key = 0; // FK_ID
    QString itemCode;
    QString itemName;
    db::Money amount;
    QDate date; // invalid when the payment has none
    QString payer;
    QString invoiceType;
    QString method;
    QString invoiceNo;
    QString billNo;
    QString summary;
    QString remark;
};
// The payment a row of a payments grid carries (RecordGridLayout of payments); a row that carries none is refused
// as a type mismatch (DbError 13).
PaymentToEdit paymentInRow(const platform::FlexGrid& grid, int row);

// Corrects one payment: date, amount, texts and lists. The amount of a collect-and-pay payout stays; a field the
// load could not fill is never saved over the stored payment.
class PaymentEditDialog : public PaymentFormDialog {
    Q_OBJECT
public:
    // The listed payment, named alike in every ledger; the payments page writes them before the dialog shows.
    QString XM_DH;
    QString XM_Name;
    db::Money JE;
    QDate FKRQ;
    QString FKR;  // "工号 姓名" or "无"
    QString KPLX; // "代号 名称" or "无"
    QString FKFS; // "代号 名称" or "无"
    QString KPH;
    QString PJH;
    QString ZY;
    QString BZ;
    qint64 FK_ID = 0;

    // Writes a listed payment into those variables.
    void setPayment(const PaymentToEdit& p);

protected:
    PaymentEditDialog(LedgerContext& context, const Party& party, const QString& caption, QWidget* parent);

    PaymentToEdit payment() const;

    void load() override;
    void save() override;
};

} // namespace ledger
