#include "payment_edit_dialog.h"

#include "common/code_name_list.h"
#include "common/mdi_util.h"
#include "db/clock.h"
#include "db/login_identity.h"
#include "db/money_record.h"
#include "ledger_context.h"
#include "ledger_widgets.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "record_grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ledger {

namespace {

// Chooses the entry with exactly this text. A value the list does not offer (a payer other than the operator,
// a code that has left its table) is added, so the row is shown whole and saved back as it was.
void chooseEntry(QComboBox* box, const QString& text) {
    const QString wanted = text.isEmpty() ? common::CodeNameList::none() : text;
    int at = box->findText(wanted, Qt::MatchExactly);
    if (at < 0) {
        box->addItem(wanted);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

// The grid lists a stored code whose row has gone as "无"; the stored code is offered instead, so that a save
// keeps it.
QString entryOrStored(const QString& entry, const QString& storedCode) {
    const bool none = entry.isEmpty() || entry == common::CodeNameList::none();
    return none && !storedCode.isEmpty() ? common::CodeNameList::entry(storedCode, QString()) : entry;
}

} // namespace

PaymentToEdit paymentInRow(const platform::FlexGrid& grid, int row) {
    static const RecordGridLayout layout(RecordKind::Payment);
    const std::optional<RecordRow> r = RecordGridLayout::recordAt(&grid, row);
    if (!r)
        throw typeMismatch(grid.textMatrix(row, layout[RecordColumn::Key]));
    // A code and its name travel as "code name"; a code the joined table did not find reads "无".
    auto entry = [](const QString& code, const QString& name) {
        return code.isEmpty() ? common::CodeNameList::none() : common::CodeNameList::entry(code, name);
    };
    PaymentToEdit p;
    p.key = r->key;
    // The amount as the grid shows it, to the cent (a payment without one as 0): the amount box shows no more, and
    // an amount that may not change is compared with what the box was given.
    p.amount = r->amount.value_or(db::Money()).roundedToCents();
    p.itemCode = r->itemCode;
    p.itemName = r->itemName;
    p.date = r->date;
    p.payer = entry(r->personCode, r->personName);
    p.invoiceType = entry(r->invoiceTypeCode, r->invoiceTypeName);
    p.method = entry(r->methodCode, r->methodName);
    p.invoiceNo = r->invoiceNo;
    p.billNo = r->billNo;
    p.summary = r->summary;
    p.remark = r->remark;
    return p;
}

PaymentEditDialog::PaymentEditDialog(LedgerContext& context, const Party& party, const QString& caption,
                                     QWidget* parent)
    : PaymentFormDialog(context, party, caption, false, parent) {}

void PaymentEditDialog::setPayment(const PaymentToEdit& p) {
    XM_DH = p.itemCode;
    XM_Name = p.itemName;
    JE = p.amount;
    FKRQ = p.date;
    FKR = p.payer;
    KPLX = p.invoiceType;
    FKFS = p.method;
    KPH = p.invoiceNo;
    PJH = p.billNo;
    ZY = p.summary;
    BZ = p.remark;
    FK_ID = p.key;
}

PaymentToEdit PaymentEditDialog::payment() const {
    return {FK_ID, XM_DH, XM_Name, JE, FKRQ, FKR, KPLX, FKFS, KPH, PJH, ZY, BZ};
}

void PaymentEditDialog::load() {
    adjustSize();
    const bool loaded = platform::trapErrors([&] {
        CenterInMdiClient(this);
        const PaymentToEdit p = payment();
        // A payment without a date cannot be shown in the date box.
        if (!p.date.isValid())
            throw typeMismatch(QString());
        DTPicker1->setDate(p.date);
        const Party& who = party();
        Text6->setText(who.displayName);
        Text1->setText(shownAdvanceBalance(who, period()));
        setItem(p.itemName, p.itemCode);
        Text3->setText(p.amount.toString());
        const StoredPaymentCodes stored = storedPaymentCodes(p.key);
        fillPayerList(Combo1);
        chooseEntry(Combo1, entryOrStored(p.payer, stored.payer));
        fillInvoiceTypeList(Combo2);
        chooseEntry(Combo2, entryOrStored(p.invoiceType, stored.invoiceType));
        fillMethodList(Combo3);
        chooseEntry(Combo3, entryOrStored(p.method, stored.method));
        Text4->setText(p.invoiceNo);
        Text5->setText(p.billNo);
        setMemoText(Text7, p.summary);
        setMemoText(Text8, p.remark);
    });
    // A half-loaded form would write its empty fields over the stored payment.
    Command2->setEnabled(loaded);
}

void PaymentEditDialog::save() {
    const auto amount = readAmount(Text3, AmountRule::EmptyRefused);
    if (!amount)
        return;
    platform::trapErrors([&] {
        const PaymentToEdit p = payment();
        if (*amount != p.amount && itemTopCategory(itemCode()) == db::kRootCollect) {
            platform::info(QStringLiteral("您所选择的付款记录属于代收代付记录不能修改金额,金额将被恢复 "));
            Text3->setText(p.amount.toString());
            return;
        }
        if (!updatePayment(p.key, fields(*amount), db::loginIdentity().employeeNo, db::now())) {
            platform::info(QStringLiteral("该付款记录已被删除，不能修改"));
            return;
        }
        finishSave(QStringLiteral("修改成功"));
    });
}

} // namespace ledger
