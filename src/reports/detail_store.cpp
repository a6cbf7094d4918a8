/*
 * Reads the ledger records of the detail reports and the unified-payment sums. fetchRecords builds
 * one filter from the table, the kinds' categories and the from-advance flag, and splits the
 * parties and items into chunks with planChunks so that each statement stays within the parameter
 * limit. It runs one statement per pair of party chunk and item chunk and hands each row to the
 * callback as a DetailRecord, in the engine's order. unifiedSum adds up 金额 of the payments over
 * chunks of items; ownerUnifiedSum and employeeUnifiedSum give it its condition and fixed values.
 */
#include "detail_store.h"

#include "db/connection.h"
#include "db/fetch_check.h"
#include "db/money_record.h"
#include "ledger/record_query.h"
#include "report_sql.h"

#include <QSqlQuery>

namespace reports {

namespace {

// A null column reads as an empty string.
QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// A stored date as the grid shows it. SQLite hands back its "yyyy-MM-dd[ HH:mm:ss]" text, taken as it is;
// the server a date-time.
QString dayText(const QVariant& v) {
    if (v.isNull())
        return {};
    // Only a string with dashes at positions 4 and 7 is cut, so "yyyy-MM-dd HH:mm:ss" becomes its
    // first 10 characters; any other value goes through the dialect's date reading.
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString();
        if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-')
            return s.left(10);
    }
    const QDate day = db::dialect().date(v);
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// A limit of 0 or less means the connection's own parameterLimit().
int limitOf(int asked) {
    return asked > 0 ? asked : parameterLimit();
}

} // namespace

void fetchRecords(RecordKind table, const RecordFilter& f, const std::function<void(const DetailRecord&)>& take) {
    using ledger::RecordColumns;
    using ledger::RecordField;
    using ledger::RecordQuery;
    RecordQuery query(table);
    const bool byItem = query.table().hasItem;
    // Duplicates are dropped so that no value is bound twice. No parties, or no items for a table
    // with items, means no statement runs and take is never called.
    const QStringList parties = distinct(f.parties);
    const QStringList items = distinct(f.items);
    if (parties.isEmpty() || (byItem && items.isEmpty()))
        return;

    QString kindFilter;
    QVariantList kindValues;
    // Receipts are always narrowed to the requested categories. Payments are narrowed to those
    // categories or to the from-advance flag unless anyCategory is set. Advance receipts get no
    // kind condition.
    if (table == RecordKind::Receipt) {
        kindFilter = QStringLiteral(" AND ") + inList(RecordQuery::itemCategory(), f.categories.size());
        for (const QString& c : f.categories)
            kindValues << c;
    } else if (table == RecordKind::Payment && !f.anyCategory) {
        QStringList either;
        if (!f.categories.isEmpty()) {
            either << inList(RecordQuery::itemCategory(), f.categories.size());
            for (const QString& c : f.categories)
                kindValues << c;
        }
        if (f.advancePaid)
            either << RecordQuery::column(RecordColumns::fromAdvance) + QStringLiteral(" = 1");
        // Payments with neither categories nor the advance flag get "1 = 0", which keeps the
        // statement valid but matches no row.
        kindFilter = either.isEmpty() ? QStringLiteral(" AND 1 = 0")
                                      : QStringLiteral(" AND (") + either.join(QStringLiteral(" OR ")) + u')';
    }

    using F = RecordField;
    query.joinPartyOnName(f.party);
    query.select({F::Key, F::Party, F::PartyLeft, F::Item, F::Amount, F::Date, F::Summary, F::InvoiceType, F::InvoiceNo,
                  F::Method, F::BillNo, F::Person, F::PersonLeft, F::Remark, F::ItemCategory, F::FromAdvance});
    // An owner's rows show the name the owner tree gives; the others' the stored one.
    if (f.party != PartyKind::Owner)
        query.select({F::PartyName});
    // Other parties are chosen by office, the others by who they are. The engine orders the rows as the report
    // lists them, so that they go into the report as they come: a party's rows together, each block by key. The
    // parties go by the key the engine finds them by, so that it only has each party's own rows to order.
    const bool byParty = f.party != PartyKind::Other;
    const QString partyColumn = RecordQuery::column(byParty ? RecordColumns::party : RecordColumns::office);
    // Ordering by party key and then by key keeps each party's rows together and rising. DetailRun
    // relies on this to treat them as ranges.
    const QString order = byParty ? query.orderBy({F::PartyKey, F::Key}) : query.orderBy({F::Key});

    // The day after last is passed so that the records of the last day are included too.
    const QVariantList live = RecordQuery::liveValues(db::partyTypeOf(f.party), f.first, f.last.addDays(1));
    // The values that every statement binds besides its chunks; planChunks sizes the chunks to
    // leave room for them.
    const int fixed = int(live.size() + kindValues.size());
    const ChunkPlan plan = planChunks(parties, items, byItem, fixed, limitOf(f.parameterLimit));

    const db::SqlDialect& d = db::dialect();
    // One record is reused for every row. Each field is set again before take, so take must copy
    // whatever it keeps.
    DetailRecord r;
    for (const QStringList& partyChunk : plan.first) {
        for (const QStringList& itemChunk : plan.second) {
            QVariantList params = live;
            QString where = query.live() + QStringLiteral(" AND ") + inValues(partyColumn, partyChunk, params);
            if (byItem)
                where += QStringLiteral(" AND ") + inValues(RecordQuery::itemCode(), itemChunk, params);
            where += kindFilter;
            // The parameters go in the order of their placeholders: live values, party chunk, item
            // chunk, then kind values.
            params << kindValues;

            QSqlQuery q = db::exec(query.sql(where + order), params);
            while (q.next()) {
                auto v = [&](RecordField field) { return query.value(q, field); };
                r.key = v(F::Key).toLongLong();
                r.party = text(v(F::Party));
                r.partyName = text(v(F::PartyName));
                r.partyLeft = v(F::PartyLeft).toInt() != 0;
                r.item = text(v(F::Item));
                r.amount = d.moneyOrNull(v(F::Amount));
                r.day = dayText(v(F::Date));
                r.summary = text(v(F::Summary));
                r.invoiceType = text(v(F::InvoiceType));
                r.invoiceNo = text(v(F::InvoiceNo));
                r.method = text(v(F::Method));
                r.billNo = text(v(F::BillNo));
                r.collector = text(v(F::Person));
                r.collectorLeft = v(F::PersonLeft).toInt() != 0;
                r.remark = text(v(F::Remark));
                r.category = text(v(F::ItemCategory));
                r.advancePaid = v(F::FromAdvance).toInt() == 1;
                take(r);
            }
            db::checkFetched(q);
        }
    }
}

namespace {

// Sums 金额 over the unified payments of the items, one statement per chunk of items, re-added.
db::Money unifiedSum(const QString& where, const QVariantList& fixedValues, const QStringList& itemList, int limit) {
    // Duplicates are dropped so that no item's payments are summed in two chunks.
    const QStringList items = distinct(itemList);
    const ChunkPlan plan = planChunks(items, {}, false, int(fixedValues.size()), limitOf(limit));
    const db::SqlDialect& d = db::dialect();
    db::Money sum;
    for (const QStringList& chunk : plan.first) {
        QVariantList params = fixedValues;
        const QString sql = QStringLiteral("SELECT SUM(%1) AS zc FROM %2 WHERE ")
                                .arg(ledger::RecordColumns::amount, ledger::tableOf(RecordKind::Payment).table) +
                            where + QStringLiteral(" AND ") + inValues(ledger::RecordColumns::item, chunk, params);
        QSqlQuery q = db::exec(sql, params);
        const bool row = q.next();
        db::checkFetched(q);
        // The sums of all chunks are added into one total.
        if (row)
            sum += d.money(q.value(0));
    }
    return sum;
}

} // namespace

db::Money ownerUnifiedSum(const QString& office, const QStringList& items, const QDate& first, const QDate& last,
                          int parameterLimit) {
    using C = ledger::RecordColumns;
    const db::SqlDialect& d = db::dialect();
    // Unified payments are deleted outright, so no sc condition.
    return unifiedSum(QStringLiteral("%1 = ? AND %2 = ? AND %3 = ? AND %4 >= ? AND %4 <= ?")
                          .arg(C::office, C::partyType, C::party, ledger::tableOf(RecordKind::Payment).dateColumn),
                      {office, db::kOwner, db::kUnified, d.dateValue(first), d.dateValue(last)}, items, parameterLimit);
}

db::Money employeeUnifiedSum(const QStringList& items, const QDate& first, const QDate& last, int parameterLimit) {
    // An employee's unified payments have no office condition, and the day range comes from
    // dayRange with its own values.
    QVariantList fixed{db::kEmployee, db::kUnified};
    fixed << dayRangeValues(first, last);
    using C = ledger::RecordColumns;
    return unifiedSum(QStringLiteral("%1 = ? AND %2 = ? AND ").arg(C::partyType, C::party) +
                          dayRange(ledger::tableOf(RecordKind::Payment).dateColumn),
                      fixed, items, parameterLimit);
}

} // namespace reports
