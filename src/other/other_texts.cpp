#include "other_texts.h"

namespace other {

namespace {

using ledger::TextRule;

// What the two pages share; each names its own record.
ledger::EntryTexts pageTexts(const QString& record) {
    ledger::EntryTexts e;
    e.noRecordToDelete = QStringLiteral("请选择需要删除的收款记录"); // the payments page says "收款" too
    e.changed = QStringLiteral("数据修改成功");
    e.added = QStringLiteral("数据新增成功");
    e.deleted = QStringLiteral("删除成功");
    e.goneOnChange = QStringLiteral("该%1已被删除，修改未保存").arg(record);
    e.goneOnDelete = QStringLiteral("该%1已不存在，可能已被其他用户删除。").arg(record);
    e.lockedOnChange = QStringLiteral("你所选择的%1在付款中已经使用了，不能进行修改").arg(record);
    e.lockedOnDelete = QStringLiteral("你所选择的%1在付款中已经使用了，不能进行删除").arg(record);
    e.deleteQuestionIcon = platform::Icon::Information;
    e.amountRule = ledger::AmountRule::EmptyRefused;
    e.listWording = platform::ErrorWording::Standard;
    e.fitColumnsAfterSave = true;
    // The remark is always kept on one line; NULL when nothing is left.
    e.onAdd.remark = e.onChange.remark = TextRule::LinesJoinedOrNull;
    return e;
}

ledger::LedgerTexts makeOtherTexts() {
    ledger::LedgerTexts t;
    t.partyHeader = QStringLiteral("名称");
    t.itemHeader = QStringLiteral("项目");
    t.hiddenHeadersNamed = true;
    t.addNeedsParty = false;
    t.rowLoadEndsAddMode = true;
    t.officeColumn = true;

    // Receipts: an add trims the summary alone; a change writes every text as typed.
    ledger::EntryTexts& r = t.receipts;
    r = pageTexts(QStringLiteral("收款记录"));
    r.onAdd.summary = TextRule::TrimmedOrNull;
    r.collectorTyped = true;

    // Payments: an add trims the name (blanks alone become the empty name) and the summary, invoice and bill
    // numbers; a change trims the summary alone. The listing leaves the panel as it was.
    ledger::EntryTexts& p = t.payments;
    p = pageTexts(QStringLiteral("付款记录"));
    p.onAdd.name = TextRule::TrimmedOrEmpty;
    p.onAdd.summary = p.onAdd.invoiceNo = p.onAdd.billNo = TextRule::TrimmedOrNull;
    p.onChange.summary = TextRule::TrimmedOrNull;
    p.listingLoadsRow = false;
    return t;
}

} // namespace

const ledger::LedgerTexts& otherLedgerTexts() {
    static const ledger::LedgerTexts texts = makeOtherTexts();
    return texts;
}

} // namespace other
