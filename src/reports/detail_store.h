#pragma once

#include "db/money.h"
#include "db/money_record.h"
#include "ledger/record_tables.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The statements of the detail reports: every ticked party's records of one table in one statement (or one per
// chunk of a long list), and the unified-payment sums. No widgets; every function throws db::DbError.
namespace reports {

// Whose records a detail report lists: owners by id, employees by 工号, other parties by office.
using db::PartyKind;

// The record table a listing reads.
using ledger::RecordKind;

// One live record as a report lists it, handed on while its row is read: the texts are the row's own.
struct DetailRecord {
    qint64 key = 0;    // SK_ID, YS_ID or FK_ID
    QString party;     // 名称 as stored
    QString partyName; // the employee's 姓名 from 员工档案, or the other party's 名称; empty for owners
    bool partyLeft = false;
    QString item; // the item's 名称; empty for advance receipts
    std::optional<db::Money> amount;
    QString day; // the date as "yyyy-MM-dd", empty when NULL
    QString summary;
    QString invoiceType; // names looked up in their code tables; empty when the code has no row
    QString invoiceNo;
    QString method;
    QString billNo;
    QString collector; // 姓名 of the collector or payer
    bool collectorLeft = false;
    QString remark;
    QString category;         // 顶级类别 of the item
    bool advancePaid = false; // 预收支付 = 1
};

struct RecordFilter {
    PartyKind party = PartyKind::Owner;
    // Owner ids as decimal text or 工号 (matched with 名称), or office codes for other parties (with 管理处).
    QStringList parties;
    QStringList items; // item codes; an empty list keeps no receipt and no payment
    QDate first;       // both days included
    QDate last;
    // Receipts and payments: the 顶级类别 values to keep. Payments also keep every payout drawn from the advance
    // when advancePaid is set, and every payment when anyCategory is set.
    QStringList categories;
    bool advancePaid = false;
    bool anyCategory = false;
    int parameterLimit = 0; // values one statement may bind; 0 for the connection's
};

// The filter's records of one table, each handed to `take` as it is read, none kept. Owners' and employees'
// records come party by party (名称 the engine holds equal together), each party's by key; other parties' by
// key. Where a long list takes several statements, each statement's rows come in that order. Rows of deleted
// records, of other party types and outside the days never come; owners' and employees' records only while their
// owner or employee row exists.
void fetchRecords(RecordKind table, const RecordFilter& filter, const std::function<void(const DetailRecord&)>& take);

// The unified payments ("统一付款") of the items: the owners' side of one office, whose days are compared as
// stored (a time of day on the last day falls outside); or the employees' side of every office, whole days.
// A sum over no row is 0.
db::Money ownerUnifiedSum(const QString& office, const QStringList& items, const QDate& first, const QDate& last,
                          int parameterLimit = 0);
db::Money employeeUnifiedSum(const QStringList& items, const QDate& first, const QDate& last, int parameterLimit = 0);

} // namespace reports
