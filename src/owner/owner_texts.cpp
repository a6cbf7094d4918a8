/*
 * Builds the owner ledger's configuration for the shared receipts and advances pages, dialogs and
 * messages, plus the texts of the advance-payment dialog. Each is made once, as a function-local
 * static, on its first call.
 */
#include "owner_texts.h"

#include "owner_dialogs.h"

namespace owner {

namespace {

using ledger::TextRule;
using platform::ErrorWording;

ledger::LedgerTexts makeOwnerTexts() {
    ledger::LedgerTexts t;
    t.partyHeader = QStringLiteral("业主姓名");
    t.noParty = QStringLiteral("请选择业主");
    t.noPartyToPay = QStringLiteral("请选择需要付款的业主");
    t.noPaymentToDelete = QStringLiteral("请选择需要删除的业主付款记录");
    // The three openers are given in the brace order of the dialogs field.
    t.dialogs = {openWriteOff, openAdvancePayment, openPaymentEdit};

    // A change stores the texts as typed; an add trims them (an empty one is NULL).
    const ledger::TextRules typed;
    ledger::TextRules trimmed;
    // The chained assignment gives summary, invoice number and bill number the same trimmed rule.
    trimmed.summary = trimmed.invoiceNo = trimmed.billNo = TextRule::TrimmedOrNull;

    ledger::EntryTexts& r = t.receipts;
    r.noRecordToDelete = QStringLiteral("请选择需要删除的业主收款记录");
    r.changed = QStringLiteral("数据修改成功！");
    r.added = QStringLiteral("数据新增成功！");
    r.deleted = QStringLiteral("删除成功");
    r.goneOnChange = QStringLiteral("该收款记录已被删除，修改未保存");
    r.goneOnDelete = QStringLiteral("该收款记录已不存在，可能已被其他用户删除。");
    r.lockedOnChange = QStringLiteral("你所选择的业主收款记录在付款中已经使用了，不能进行修改");
    r.lockedOnDelete = QStringLiteral("你所选择的业主收款记录在付款中已经使用了，不能进行删除 ");
    r.deleteQuestionIcon = platform::Icon::Information;
    // Receipts refuse a zero or blank amount, while advances below refuse only an empty one.
    r.amountRule = ledger::AmountRule::ZeroOrBlankRefused;
    r.onAdd = trimmed;
    // On add, a receipt's remark is trimmed, whereas an advance's remark has its lines joined.
    r.onAdd.remark = TextRule::TrimmedOrNull;
    r.onChange = typed;
    // Receipts mark the collector as typed, and advances below mark the payment method instead.
    r.collectorTyped = true;

    ledger::EntryTexts& a = t.advances;
    a.noRecordToDelete = QStringLiteral("请选择需要删除的业主预收记录");
    a.changed = QStringLiteral("数据修改成功!");
    a.added = QStringLiteral("数据新增成功!");
    a.deleted = QStringLiteral("数据删除成功！");
    a.goneOnChange = QStringLiteral("该预收记录已被删除，修改未保存");
    a.goneOnDelete = QStringLiteral("该预收记录已不存在，可能已被其他用户删除。");
    a.amountRule = ledger::AmountRule::EmptyRefused;
    a.onAdd = trimmed;
    a.onAdd.remark = TextRule::LinesJoinedOrNull;
    a.onChange = typed;
    a.methodTyped = true;
    a.rowWording = ErrorWording::Spaced;
    a.deleteWording = ErrorWording::SpacedBlank;
    return t;
}

} // namespace

const ledger::LedgerTexts& ownerLedgerTexts() {
    // A function-local static is initialised once, on first use, and C++ guarantees that
    // initialisation is thread-safe.
    static const ledger::LedgerTexts texts = makeOwnerTexts();
    return texts;
}

const ledger::AdvancePaymentTexts& ownerAdvancePaymentTexts() {
    static const ledger::AdvancePaymentTexts texts{
        QStringLiteral("业主预收支付"), QStringLiteral("付款成功！"), false,
        ErrorWording::SpacedBlank,      ErrorWording::Spaced,         QStringLiteral("yyyy-MM-dd")};
    return texts;
}

} // namespace owner
