#include "detail_store.h"

#include "db/connection.h"
#include "db/fetch_check.h"
#include "db/money_record.h"
#include "report_sql.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <vector>

namespace reports {

namespace {

struct TableNames {
    QString table;
    QString key;
    QString date;
    QString method;
    QString person;
    bool items;
};

TableNames namesOf(RecordTable table) {
    switch (table) {
    case RecordTable::Receipts:
        return {QStringLiteral("DSDF收款记录New"), QStringLiteral("SK_ID"),  QStringLiteral("收款日期"),
                QStringLiteral("收款方式"),        QStringLiteral("收款人"), true};
    case RecordTable::Advances:
        return {QStringLiteral("DSDF预收记录"), QStringLiteral("YS_ID"),  QStringLiteral("收款日期"),
                QStringLiteral("收款方式"),     QStringLiteral("收款人"), false};
    case RecordTable::Payments:
        break;
    }
    return {QStringLiteral("DSDF付款记录New"), QStringLiteral("FK_ID"),  QStringLiteral("付款日期"),
            QStringLiteral("付款方式"),        QStringLiteral("付款人"), true};
}

// Records keep their owner only while the owner row exists; 名称 holds the id as decimal text. SQLite finds the
// owner by key first; the text comparison alone decides, as on the server.
QString ownerJoin() {
    const db::SqlDialect& d = db::dialect();
    const QString exact = QStringLiteral("T.名称 = ") + d.intAsText(QStringLiteral("Z.ZH_ID"));
    if (d.isSqlite())
        return QStringLiteral(" JOIN 业主表 Z ON Z.ZH_ID = CAST(T.名称 AS INTEGER) AND ") + exact;
    return QStringLiteral(" JOIN 业主表 Z ON ") + exact;
}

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

QVector<DetailRecord> fetchRecords(RecordTable table, const RecordFilter& f) {
    const TableNames n = namesOf(table);
    const bool byItem = n.items;
    const QStringList parties = distinct(f.parties);
    const QStringList items = distinct(f.items);
    if (parties.isEmpty() || (byItem && items.isEmpty()))
        return {};

    QString kindFilter;
    QVariantList kindValues;
    if (table == RecordTable::Receipts) {
        kindFilter = QStringLiteral(" AND ") + inList(QStringLiteral("C.顶级类别"), f.categories.size());
        for (const QString& c : f.categories)
            kindValues << c;
    } else if (table == RecordTable::Payments && !f.anyCategory) {
        QStringList either;
        if (!f.categories.isEmpty()) {
            either << inList(QStringLiteral("C.顶级类别"), f.categories.size());
            for (const QString& c : f.categories)
                kindValues << c;
        }
        if (f.advancePaid)
            either << QStringLiteral("T.预收支付 = 1");
        kindFilter = either.isEmpty() ? QStringLiteral(" AND 1 = 0")
                                      : QStringLiteral(" AND (") + either.join(QStringLiteral(" OR ")) + u')';
    }

    QString select = QStringLiteral("SELECT T.%1, T.名称, ").arg(n.key);
    QString joins;
    switch (f.party) {
    case PartyKind::Owner:
        select += QStringLiteral("NULL, 0, ");
        joins = ownerJoin();
        break;
    case PartyKind::Employee:
        select += QStringLiteral("P.姓名, CASE WHEN P.离职日期 IS NULL THEN 0 ELSE 1 END, ");
        joins = QStringLiteral(" JOIN 员工档案 P ON T.名称 = P.工号");
        break;
    case PartyKind::Other:
        select += QStringLiteral("T.名称, 0, ");
        break;
    }
    select += byItem ? QStringLiteral("C.名称, ") : QStringLiteral("NULL, ");
    select += QStringLiteral("T.金额, T.%1, T.摘要, K.名称, T.开票号, F.名称, T.票据号, E.姓名, "
                             "CASE WHEN E.离职日期 IS NULL THEN 0 ELSE 1 END, T.备注, ")
                  .arg(n.date);
    select += byItem ? QStringLiteral("C.顶级类别, ") : QStringLiteral("NULL, ");
    select += table == RecordTable::Payments ? QStringLiteral("T.预收支付") : QStringLiteral("0");
    if (byItem)
        joins += QStringLiteral(" LEFT JOIN DSDF项目类别 C ON T.项目 = C.代号");
    joins += QStringLiteral(" LEFT JOIN DSDF收款方式New F ON T.%1 = F.代号"
                            " LEFT JOIN DSDF开票类型New K ON T.开票类型 = K.代号"
                            " LEFT JOIN 员工档案 E ON T.%2 = E.工号")
                 .arg(n.method, n.person);
    const QString partyColumn = f.party == PartyKind::Other ? QStringLiteral("T.管理处") : QStringLiteral("T.名称");

    const QVariantList days = dayRangeValues(f.first, f.last);
    const int fixed = 3 + int(kindValues.size());
    const ChunkPlan plan = planChunks(parties, items, byItem, fixed, limitOf(f.parameterLimit));

    QVector<DetailRecord> records;
    Interner intern;
    const db::SqlDialect& d = db::dialect();
    for (const QStringList& partyChunk : plan.first) {
        for (const QStringList& itemChunk : plan.second) {
            QVariantList params{db::partyTypeOf(f.party)};
            params << days;
            QString sql = select + QStringLiteral(" FROM ") + n.table + QStringLiteral(" T") + joins +
                          QStringLiteral(" WHERE T.对象类型 = ? AND T.sc = 0 AND ") +
                          dayRange(QStringLiteral("T.") + n.date) + QStringLiteral(" AND ") +
                          inValues(partyColumn, partyChunk, params);
            if (byItem)
                sql += QStringLiteral(" AND ") + inValues(QStringLiteral("C.代号"), itemChunk, params);
            sql += kindFilter;
            params << kindValues;

            QSqlQuery q = db::exec(sql, params);
            while (q.next()) {
                DetailRecord r;
                r.key = q.value(0).toLongLong();
                r.party = q.value(1).toString();
                r.partyName = intern(q.value(2));
                r.partyLeft = q.value(3).toInt() != 0;
                r.item = intern(q.value(4));
                r.amount = d.moneyOrNull(q.value(5));
                r.day = dayText(q.value(6));
                r.summary = text(q.value(7));
                r.invoiceType = intern(q.value(8));
                r.invoiceNo = text(q.value(9));
                r.method = intern(q.value(10));
                r.billNo = text(q.value(11));
                r.collector = intern(q.value(12));
                r.collectorLeft = q.value(13).toInt() != 0;
                r.remark = text(q.value(14));
                r.category = intern(q.value(15));
                r.advancePaid = q.value(16).toInt() == 1;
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
        const QString sql = QStringLiteral("SELECT SUM(金额) AS zc FROM DSDF付款记录New WHERE ") + where +
                            QStringLiteral(" AND ") + inValues(QStringLiteral("项目"), chunk, params);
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
    const db::SqlDialect& d = db::dialect();
    // Unified payments are deleted outright, so no sc condition.
    return unifiedSum(QStringLiteral("管理处 = ? AND 对象类型 = ? AND 名称 = ? AND 付款日期 >= ? AND 付款日期 <= ?"),
                      {office, db::kOwner, db::kUnified, d.dateValue(first), d.dateValue(last)}, items, parameterLimit);
}

db::Money employeeUnifiedSum(const QStringList& items, const QDate& first, const QDate& last, int parameterLimit) {
    QVariantList fixed{db::kEmployee, db::kUnified};
    fixed << dayRangeValues(first, last);
    return unifiedSum(QStringLiteral("对象类型 = ? AND 名称 = ? AND ") + dayRange(QStringLiteral("付款日期")), fixed,
                      items, parameterLimit);
}

} // namespace reports
