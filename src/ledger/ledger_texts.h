#pragma once

#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "record_store.h"

#include <QString>

namespace platform {
class FlexGrid;
}

namespace ledger {

class LedgerContext;

// How an entry panel reads its amount box (both refuse text that is not wholly an amount).
enum class AmountRule {
    EmptyRefused,      // only an empty box is empty; 0 and blanks-around-a-number pass
    ZeroOrBlankRefused // a box of blanks and a zero amount count as empty too
};

// Everything in which one entry page (receipts or advance receipts) differs between the ledgers.
struct EntryTexts {
    QString noRecordToDelete; // "请选择需要删除的…记录"
    QString changed;          // "数据修改成功…"
    QString added;            // "数据新增成功…"
    QString deleted;          // "删除成功", "数据删除成功！"
    QString goneOnChange;     // the record was deleted meanwhile: the change is not saved
    QString goneOnDelete;     // the record was deleted meanwhile: its row leaves the grid
    QString lockedOnChange;   // receipts: a write-off has drawn on it
    QString lockedOnDelete;
    platform::Icon deleteQuestionIcon = platform::Icon::Question;
    AmountRule amountRule = AmountRule::EmptyRefused;
    TextRules onAdd;                  // how typed texts are cleaned on an add
    TextRules onChange;               // and on a change
    bool collectorTyped = false;      // the collector list also takes typed text
    bool methodTyped = false;         // the payment-method list also takes typed text
    bool listingLoadsRow = true;      // a listing ends with the row load (else the panel stays as it was)
    bool fitColumnsAfterSave = false; // a save refits the grid's columns to their widest texts
    platform::ErrorWording listWording = platform::ErrorWording::Spaced;
    platform::ErrorWording rowWording = platform::ErrorWording::Standard;
    platform::ErrorWording modeWording = platform::ErrorWording::Standard; // 新增 / 取消
    platform::ErrorWording saveWording = platform::ErrorWording::Standard;
    platform::ErrorWording deleteWording = platform::ErrorWording::Standard;
};

// What the payments page's three dialog buttons open; each checks the party first.
struct PaymentDialogs {
    void (*writeOff)(LedgerContext&) = nullptr;
    void (*advancePayment)(LedgerContext&) = nullptr;
    void (*paymentEdit)(LedgerContext&, const platform::FlexGrid&) = nullptr;
};

// One ledger's texts and rules, in the manner of the code-table windows' CodeTableTexts: the pages and dialogs
// are shared, and a ledger is one of these.
struct LedgerTexts {
    QString partyHeader;             // header of the grids' party column: "业主姓名", "员工姓名", "名称"
    QString noParty;                 // an entry page with no party chosen: "请选择业主"
    QString noPartyToPay;            // a payment dialog button with no party chosen: "请选择需要付款的业主"
    bool addNeedsParty = true;       // 新增 refuses while no party is chosen
    bool rowLoadEndsAddMode = false; // a row loaded into a panel (a click, a listing, 取消, a deletion) ends add mode
    bool officeColumn = false;       // the record grids show each record's office (lists by office)
    // The header of the grids' item column, and whether their hidden columns keep header texts of their own (the
    // export then offers them, at width 0).
    QString itemHeader = QStringLiteral("代收代付项目");
    bool hiddenHeadersNamed = false;
    EntryTexts receipts;
    EntryTexts advances;
    EntryTexts payments;       // a payments page with an entry panel of its own (other parties)
    QString noPaymentToDelete; // "请选择需要删除的…付款记录"
    platform::ErrorWording paymentsListWording = platform::ErrorWording::Spaced;
    PaymentDialogs dialogs;
};

} // namespace ledger
