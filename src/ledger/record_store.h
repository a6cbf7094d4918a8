#pragma once

#include "db/money.h"
#include "db/period.h"
#include "party.h"
#include "record_tables.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// Statements of the ledgers' record pages: receipts, advance receipts and payments of a party, listed by month,
// added, changed and soft-deleted. No widgets; every function throws db::DbError when a statement is refused.
namespace ledger {

// A listed record. Names of the coded columns come from the joined tables: "无" when nothing matches, and the
// code is then empty; the item code is the record's own.
struct RecordRow {
    qint64 key = 0;
    QString partyName;
    QString itemName;
    QString itemCode;
    std::optional<db::Money> amount;
    QDate date;
    QString summary;
    QString invoiceTypeName;
    QString invoiceTypeCode;
    QString invoiceNo;
    QString methodName;
    QString methodCode;
    QString billNo;
    QString personName; // collector or payer
    QString personCode;
    QString remark;
    QString officeCode; // 管理处 as stored
    QString officeName; // its GYD_Name (office listings only)
};

// The live records of one party in the month, in key order; the shown name is the party's own (owners,
// employees), so a record of a party no longer in its table is not listed.
QList<RecordRow> listRecords(RecordKind kind, const Party& party, const db::Period& period);
// The live records of every party of a kind at one office in the month, in key order (other parties, named by
// each record's 名称).
QList<RecordRow> listOfficeRecords(RecordKind kind, PartyKind partyKind, const QString& office,
                                   const db::Period& period);

// How a typed text is cleaned before it is written.
enum class TextRule {
    AsTyped,          // unchanged; empty stays empty text
    TrimmedOrNull,    // blanks at both ends removed; NULL when nothing is left
    TrimmedOrEmpty,   // blanks at both ends removed; empty text when nothing is left
    LinesJoinedOrNull // line breaks removed, nothing trimmed; NULL when nothing is left
};
// One rule per typed text of a record; the ledgers differ in them, and an add may differ from a change.
struct TextRules {
    TextRule name = TextRule::AsTyped; // 名称, where the party's kind types it
    TextRule summary = TextRule::AsTyped;
    TextRule invoiceNo = TextRule::AsTyped;
    TextRule billNo = TextRule::AsTyped;
    TextRule remark = TextRule::AsTyped;
};
QVariant cleaned(const QString& text, TextRule rule);

// What an entry panel writes; an empty code is stored as NULL.
struct RecordInput {
    QString item; // receipts and payments
    QDate date;
    db::Money amount;
    QString summary;
    QString invoiceType;
    QString invoiceNo;
    QString method;
    QString billNo;
    QString person; // collector or payer
    QString remark;
};

enum class WriteResult {
    Done,
    Locked, // a write-off link holds the receipt
    Gone,   // no live row with that key any more
};

// Adds a live record of the party, with the operator and the time of the write; returns its key. A payment
// written here is not drawn from an advance.
qint64 addRecord(RecordKind kind, const Party& party, const RecordInput& in, const TextRules& rules);
// Changes a live record: the entry fields, the operator and the time, and the party's office and typed name
// where its kind writes them. A receipt that a write-off link holds stays as it is (Locked).
WriteResult changeRecord(RecordKind kind, qint64 key, const Party& party, const RecordInput& in,
                         const TextRules& rules);
// Soft-deletes a live record; a receipt that a write-off link holds stays (Locked), one that is already deleted
// or gone is Gone.
WriteResult deleteRecord(RecordKind kind, qint64 key);
// Whether any write-off link, live payout or not, names the receipt.
bool receiptLinked(qint64 key);

// The party's live advance receipts less its live payouts drawn from the advance, every month up to and including
// the period.
db::Money advanceBalance(const Party& party, const QString& period);

// The working period "YYYYMM"; a text that is none is refused as a statement failure would be.
db::Period periodOrThrow(const QString& period);

} // namespace ledger
