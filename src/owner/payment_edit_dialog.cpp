/*
 * Edits one owner payment. openPaymentEdit reads the chosen grid row into the dialog's public
 * fields, load fills the controls from those fields, and save writes the change back and refreshes
 * the ledger. Pick lists show the grid's "code name" entries, or the stored code when the grid
 * shows "无". chooseEntry appends any entry the list lacks, so saving writes the same code back.
 */
#include "payment_edit_dialog.h"

#include "common/balances.h"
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

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace owner {

namespace {

// Chooses the entry with exactly this text. A value the list does not offer (a payer other than the operator,
// a code that has left its table) is added, so the row is shown whole and saved back as it was.
void chooseEntry(QComboBox* box, const QString& text) {
    // An empty value selects the "无" entry.
    const QString wanted = text.isEmpty() ? common::CodeNameList::none() : text;
    int at = box->findText(wanted, Qt::MatchExactly);
    if (at < 0) {
        // A value the list lacks is appended and becomes the chosen entry.
        box->addItem(wanted);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

// The grid lists a stored code whose row has gone as "无"; the stored code is offered instead, so that a save
// keeps it.
QString entryOrStored(const QString& entry, const QString& storedCode) {
    const bool none = entry.isEmpty() || entry == common::CodeNameList::none();
    // For example, if the grid shows "无" but the stored code is "05", the result is the entry
    // built from "05" with an empty name, not "无".
    return none && !storedCode.isEmpty() ? common::CodeNameList::entry(storedCode, QString()) : entry;
}

} // namespace

FrmZhFKXG::FrmZhFKXG(LedgerContext& context, QWidget* parent)
    : PaymentFormDialog(QStringLiteral("业主付款修改"), false, parent), m_context(context) {
    setObjectName(QStringLiteral("FrmZhFKXG"));
}

void FrmZhFKXG::load() {
    adjustSize();
    // loaded is true only when the whole body ran without an error.
    const bool loaded = platform::trapErrors([&] {
        CenterInMdiClient(this);
        // The grid's date text has to be exactly yyyy-MM-dd; anything else raises error 13.
        const QDate date = QDate::fromString(FKRQ, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid())
            throw db::DbError(13, QStringLiteral("类型不匹配：%1").arg(FKRQ));
        DTPicker1->setDate(date);
        Text6->setText(ZH_Name);
        Text1->setText(common::OwnerAdvanceBalance(ZH_ID, JZNY).toString());
        setItem(XM_Name, XM_DH);
        Text3->setText(JE.toString());
        // The stored codes are read before the lists are filled, because each choice below falls
        // back on them.
        const StoredPaymentCodes stored = storedPaymentCodes(FK_ID);
        fillPayerList(Combo1);
        chooseEntry(Combo1, entryOrStored(FKR, stored.payer));
        fillInvoiceTypeList(Combo2);
        chooseEntry(Combo2, entryOrStored(KPLX, stored.invoiceType));
        fillMethodList(Combo3);
        chooseEntry(Combo3, entryOrStored(FKFS, stored.method));
        Text4->setText(KPH);
        Text5->setText(PJH);
        Text7->setPlainText(ZY);
        Text8->setPlainText(BZ);
    });
    // A half-loaded form would write its empty fields over the stored payment.
    Command2->setEnabled(loaded);
}

void FrmZhFKXG::save() {
    const auto amount = checkedAmount();
    if (!amount)
        return;
    platform::trapErrors([&] {
        // The amount of a payment whose item belongs to the kRootCollect category is not changed:
        // the old amount is put back and nothing is written.
        if (*amount != JE && itemTopCategory(itemCode()) == db::kRootCollect) {
            platform::info(QStringLiteral("您所选择的付款记录属于代收代付记录不能修改金额,金额将被恢复 "));
            Text3->setText(JE.toString());
            return;
        }
        // A false result means no row with FK_ID is left to update.
        if (!updatePayment(FK_ID, fields(*amount), db::loginIdentity().employeeNo, db::now())) {
            platform::info(QStringLiteral("该付款记录已被删除，不能修改"));
            return;
        }
        // The advance balance is refreshed before the payments are listed again, and both happen
        // before the dialog closes.
        m_context.setAdvanceBalanceText(common::OwnerAdvanceBalance(ZH_ID, JZNY).toString());
        m_context.ZH_FkRecord();
        platform::info(QStringLiteral("修改成功"));
        accept();
    });
}

void openPaymentEdit(LedgerContext& context, const platform::FlexGrid& grid) {
    platform::trapErrors(
        [&] {
            const auto ownerId = ownerToPay(context);
            if (!ownerId)
                return;
            const int row = grid.row();
            if (grid.rows() <= 1 || row < 1)
                return;
            // The hidden columns count back from the last one: key, item code, invoice type code,
            // method code, then payer code.
            const int last = grid.cols() - 1;
            // A code and its name travel as "code name"; a code the joined table did not find reads "无".
            const auto entry = [&](int codeCol, int nameCol) {
                const QString code = grid.textMatrix(row, codeCol);
                // An empty code gives "无", whatever the name column holds.
                return code.isEmpty() ? common::CodeNameList::none()
                                      : common::CodeNameList::entry(code, grid.textMatrix(row, nameCol));
            };
            const QString amountText = grid.textMatrix(row, 3);
            // The amount column is parsed strictly; text that is not an amount raises error 13
            // before the dialog is made.
            const auto amount = db::Money::parse(amountText);
            if (!amount)
                throw db::DbError(13, QStringLiteral("类型不匹配：%1").arg(amountText));
            bool keyOk = false;
            // The key in the last column has to be an integer.
            const int key = grid.textMatrix(row, last).toInt(&keyOk);
            if (!keyOk)
                throw db::DbError(13, QStringLiteral("类型不匹配：%1").arg(grid.textMatrix(row, last)));

            FrmZhFKXG dialog(context, context.ledgerWindow());
            // Every field is set before exec, because the dialog's controls are filled from these
            // values.
            dialog.ZH_ID = *ownerId;
            dialog.ZH_Name = context.ownerDisplayName();
            dialog.JZNY = context.period();
            dialog.XM_DH = grid.textMatrix(row, last - 1);
            dialog.XM_Name = grid.textMatrix(row, 2);
            dialog.JE = *amount;
            dialog.FKRQ = grid.textMatrix(row, 4);
            dialog.FKR = entry(last - 4, 10);
            dialog.KPLX = entry(last - 2, 6);
            dialog.FKFS = entry(last - 3, 8);
            dialog.KPH = grid.textMatrix(row, 7);
            dialog.PJH = grid.textMatrix(row, 9);
            dialog.ZY = grid.textMatrix(row, 5);
            dialog.BZ = grid.textMatrix(row, 11);
            dialog.FK_ID = key;
            dialog.exec();
        },
        platform::ErrorWording::SpacedBlank);
}

} // namespace owner
