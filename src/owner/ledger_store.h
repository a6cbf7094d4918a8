#pragma once

#include "db/money.h"
#include "db/money_record.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

class QSqlQuery;

namespace db {
class Period;
}

// Statements of the owner ledger's frame: the owner tree and the code lists. No widgets; every function
// throws db::DbError when a statement is refused.
namespace owner {

// One row of the owner tree: a building, a room of it (none for a building without rooms) and an owner of
// the room (none for a vacant room). Rows come building by building, rooms in their order.
struct TreeRow {
    int buildingId = 0;
    QString buildingText; // 地址1 字1 .. 地址4 字4 joined, NULL parts empty
    std::optional<int> roomId;
    QString roomText; // 室 followed by 字
    std::optional<int> ownerId;
    QString ownerName;
};

// The whole tree of an office in one statement: current occupants ("新进户"), or moved-out owners ("迁出").
QList<TreeRow> ownerTreeRows(const QString& officeCode, bool movedOut);

using CodeName = QPair<QString, QString>;
// Invoice types and payment methods, ordered by code so the lists stay stable.
QList<CodeName> invoiceTypes();
QList<CodeName> paymentMethods();
// The operator's own row of 员工档案, the only collector or payer the lists offer.
std::optional<CodeName> operatorEntry(const QString& employeeNo);

// What the receipts and advances panels write; an empty code is stored as NULL.
struct RecordInput {
    QString item; // receipts only
    QDate date;
    db::Money amount;
    QString summary;
    QString invoiceType;
    QString invoiceNo;
    QString method;
    QString billNo;
    QString collector;
    QString remark;
    QString office;
};

// A listed receipt or advance receipt. Names of the coded columns come from the joined tables: "无" when nothing
// matches, and the hidden code is then empty.
struct EntryRow {
    qint64 key = 0; // SK_ID or YS_ID
    QString ownerName;
    std::optional<db::Money> amount;
    QDate date;
    QString summary;
    QString invoiceTypeName;
    QString invoiceTypeCode;
    QString invoiceNo;
    QString methodName;
    QString methodCode;
    QString billNo;
    QString collectorName;
    QString collectorCode;
    QString remark;
};

// Reads the first fourteen columns of a listing: owner name, amount, date, summary, invoice type name, invoice
// no, method name, bill no, collector name, remark, key, collector code, method code, invoice type code.
void readEntryColumns(const QSqlQuery& q, EntryRow& r);

enum class WriteResult {
    Done,
    Locked, // a write-off link holds the receipt
    Gone,   // no live row with that key any more
};

using db::trimBlanks;
// Trimmed text, NULL when nothing is left.
QVariant trimmedOrNull(const QString& s);
// Text as typed: empty stays empty text (a null QString would bind as NULL).
QVariant typedText(const QString& s);
// A joined name, "无" when the join found nothing.
QString nameOrNone(const QVariant& v);
// The working period "YYYYMM"; a text that is none is refused as a statement failure would be.
db::Period periodOrThrow(const QString& period);

} // namespace owner
