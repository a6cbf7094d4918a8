#include "employee_texts.h"

#include "employee_dialogs.h"

namespace employee {

namespace {

using ledger::TextRule;
using platform::ErrorWording;

ledger::LedgerTexts makeEmployeeTexts() {
    ledger::LedgerTexts t;
    t.partyHeader = QStringLiteral("员工姓名");
    t.noParty = QStringLiteral("请选择员工");
    t.noPartyToPay = QStringLiteral("请选择需要付款的员工");
    t.noPaymentToDelete = QStringLiteral("请选择需要删除的员工付款记录");
    t.paymentsListWording = ErrorWording::Standard;
    t.dialogs = {openWriteOff, openAdvancePayment, openPaymentEdit};

    // Receipts are written as typed, on an add as on a change; 0 and negative amounts pass.
    ledger::EntryTexts& r = t.receipts;
    r.noRecordToDelete = QStringLiteral("请选择需要删除的员工收款记录");
    r.changed = QStringLiteral("数据修改成功!");
    r.added = QStringLiteral("数据新增成功!");
    r.deleted = QStringLiteral("删除成功");
    r.goneOnChange = QStringLiteral("该收款记录已被删除，修改未保存");
    r.goneOnDelete = QStringLiteral("该收款记录已不存在，可能已被其他用户删除。");
    r.lockedOnChange = QStringLiteral("你所选择的员工收款记录在付款中已经使用了，不能进行修改");
    r.lockedOnDelete = QStringLiteral("你所选择的员工收款记录在付款中已经使用了，不能进行删除");
    r.deleteQuestionIcon = platform::Icon::Information;
    r.amountRule = ledger::AmountRule::EmptyRefused;
    r.listWording = ErrorWording::Standard;

    // An added advance has its texts trimmed (an empty one is NULL) and its remark on one line; a change
    // writes them as typed.
    ledger::EntryTexts& a = t.advances;
    a.noRecordToDelete = QStringLiteral("请选择需要删除的员工预收记录");
    a.changed = QStringLiteral("数据修改成功!");
    a.added = QStringLiteral("数据新增成功!");
    a.deleted = QStringLiteral("数据删除成功！");
    a.goneOnChange = QStringLiteral("该预收记录已被删除，修改未保存");
    a.goneOnDelete = QStringLiteral("该预收记录已不存在，可能已被其他用户删除。");
    a.amountRule = ledger::AmountRule::EmptyRefused;
    a.onAdd.summary = a.onAdd.invoiceNo = a.onAdd.billNo = TextRule::TrimmedOrNull;
    a.onAdd.remark = TextRule::LinesJoinedOrNull;
    a.listWording = ErrorWording::Standard;
    a.rowWording = ErrorWording::Spaced;
    a.modeWording = ErrorWording::SpacedBlank;
    a.saveWording = ErrorWording::StandardBlank;
    a.deleteWording = ErrorWording::SpacedBlank;
    return t;
}

} // namespace

const ledger::LedgerTexts& employeeLedgerTexts() {
    static const ledger::LedgerTexts texts = makeEmployeeTexts();
    return texts;
}

} // namespace employee
