#include "detail_store.h"

#include "db/connection.h"
#include "db/fetch_check.h"
#include "db/money_record.h"
#include "ledger/record_query.h"
#include "report_sql.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <vector>

namespace reports {

namespace {

// Repeated texts (item, method, collector names) share one copy across the rows of a large report.
class Interner {
public:
    QString operator()(const QVariant& v) {
        if (v.isNull())
            return {};
        const QString s = v.toString();
        auto it = m_seen.constFind(s);
        if (it != m_seen.constEnd())
            return *it;
        m_seen.insert(s, s);
        return s;
    }

private:
    QHash<QString, QString> m_seen;
};

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// A stored date as the grid shows it. SQLite hands back its "yyyy-MM-dd[ HH:mm:ss]" text, taken as it is;
// the server a date-time.
QString dayText(const QVariant& v) {
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString();
        if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-')
            return s.left(10);
    }
    const QDate day = db::dialect().date(v);
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

int limitOf(int asked) {
    return asked > 0 ? asked : parameterLimit();
}

} // namespace

QVector<DetailRecord> fetchRecords(RecordKind table, const RecordFilter& f) {
    using ledger::RecordColumns;
    using ledger::RecordField;
    using ledger::RecordQuery;
    RecordQuery query(table);
    const bool byItem = query.table().hasItem;
    const QStringList parties = distinct(f.parties);
    const QStringList items = distinct(f.items);
    if (parties.isEmpty() || (byItem && items.isEmpty()))
        return {};

    QString kindFilter;
    QVariantList kindValues;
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
    // Other parties are chosen by office, the others by who they are.
    const QString partyColumn =
        RecordQuery::column(f.party == PartyKind::Other ? RecordColumns::office : RecordColumns::party);

    const int fixed = 3 + int(kindValues.size());
    const ChunkPlan plan = planChunks(parties, items, byItem, fixed, limitOf(f.parameterLimit));

    QVector<DetailRecord> records;
    Interner intern;
    const db::SqlDialect& d = db::dialect();
    for (const QStringList& partyChunk : plan.first) {
        for (const QStringList& itemChunk : plan.second) {
            QVariantList params = RecordQuery::liveValues(db::partyTypeOf(f.party), f.first, f.last.addDays(1));
            QString where = query.live() + QStringLiteral(" AND ") + inValues(partyColumn, partyChunk, params);
            if (byItem)
                where += QStringLiteral(" AND ") + inValues(RecordQuery::itemCode(), itemChunk, params);
            where += kindFilter;
            params << kindValues;

            QSqlQuery q = db::exec(query.sql(where), params);
            while (q.next()) {
                auto v = [&](RecordField field) { return query.value(q, field); };
                DetailRecord r;
                r.key = v(F::Key).toLongLong();
                r.party = v(F::Party).toString();
                r.partyName = intern(v(F::PartyName));
                r.partyLeft = v(F::PartyLeft).toInt() != 0;
                r.item = intern(v(F::Item));
                r.amount = d.moneyOrNull(v(F::Amount));
                r.day = dayText(v(F::Date));
                r.summary = text(v(F::Summary));
                r.invoiceType = intern(v(F::InvoiceType));
                r.invoiceNo = text(v(F::InvoiceNo));
                r.method = intern(v(F::Method));
                r.billNo = text(v(F::BillNo));
                r.collector = intern(v(F::Person));
                r.collectorLeft = v(F::PersonLeft).toInt() != 0;
                r.remark = text(v(F::Remark));
                r.category = intern(v(F::ItemCategory));
                r.advancePaid = v(F::FromAdvance).toInt() == 1;
                records.append(std::move(r));
            }
            db::checkFetched(q);
        }
    }
    // Rows within a block come by key; sorting here spares the engine a sort of the whole result. Keys and
    // positions are sorted side by side, so each record moves once.
    std::vector<std::pair<qint64, int>> order;
    order.reserve(records.size());
    for (int i = 0; i < records.size(); ++i)
        order.emplace_back(records[i].key, i);
    std::sort(order.begin(), order.end());
    QVector<DetailRecord> sorted;
    sorted.reserve(records.size());
    for (const auto& [key, i] : order)
        sorted.append(std::move(records[i]));
    return sorted;
}

namespace {

// Sums 金额 over the unified payments of the items, one statement per chunk of items, re-added.
db::Money unifiedSum(const QString& where, const QVariantList& fixedValues, const QStringList& itemList, int limit) {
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
    QVariantList fixed{db::kEmployee, db::kUnified};
    fixed << dayRangeValues(first, last);
    using C = ledger::RecordColumns;
    return unifiedSum(QStringLiteral("%1 = ? AND %2 = ? AND ").arg(C::partyType, C::party) +
                          dayRange(ledger::tableOf(RecordKind::Payment).dateColumn),
                      fixed, items, parameterLimit);
}

} // namespace reports
