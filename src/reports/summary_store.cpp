#include "summary_store.h"

#include "db/connection.h"
#include "db/fetch_check.h"
#include "db/money_record.h"
#include "ledger/party.h"
#include "ledger/record_tables.h"
#include "report_sql.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariantList>

namespace reports {

namespace {

// A code as the engine compares it, so that a grouped row finds its unit and item again: SQLite's NOCASE
// folds ASCII letters only; the server's collation ignores case and trailing blanks.
QString codeKey(const QString& code) {
    if (db::dialect().isSqlite()) {
        QString k = code;
        for (QChar& c : k) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + (u'a' - u'A'));
        }
        return k;
    }
    return trimmedRight(code).toCaseFolded();
}

using ledger::RecordColumns;
using ledger::RecordKind;
using ledger::tableOf;

// SELECT unit[, 项目], SUM(金额) of the live records of the party type and days, restricted to the unit codes
// (and item codes when given), whose values follow the head's in params. On the employees' tab the unit is each
// department where the record's employee, still in service, holds a post; several posts in one department count
// the record once there.
QString groupedSum(SummaryKind kind, RecordKind records, const QStringList& units, const QStringList& items,
                   QVariantList& params) {
    const ledger::RecordTable& t = tableOf(records);
    const bool byItem = !items.isEmpty();
    auto column = [](const QString& name) { return QStringLiteral("r.") + name; };
    QString unit;
    QString from = t.table + QStringLiteral(" r");
    const ledger::PartyKindRules& party = ledger::rulesOf(kind);
    if (kind == SummaryKind::Employee) {
        unit = QStringLiteral("p.职能部门代号");
        from += ledger::partyJoinOnName(kind, QStringLiteral("r"), QStringLiteral("e")) +
                QStringLiteral(" INNER JOIN (SELECT DISTINCT 工号, 职能部门代号 FROM 岗位信息new) p ON e.%1 = p.工号")
                    .arg(party.keyColumn);
    } else {
        unit = column(RecordColumns::office);
    }
    const QString groups = unit + (byItem ? QStringLiteral(", ") + column(RecordColumns::item) : QString());
    QString sql = QStringLiteral("SELECT ") + groups + QStringLiteral(", SUM(") + column(RecordColumns::amount) +
                  QStringLiteral(") FROM ") + from +
                  QStringLiteral(" WHERE %1 = ? AND %2 = 0 AND ")
                      .arg(column(RecordColumns::partyType), column(RecordColumns::deleted)) +
                  dayRange(column(t.dateColumn));
    if (kind == SummaryKind::Employee)
        sql += QStringLiteral(" AND e.%1 IS NULL").arg(party.leftColumn);
    sql += QStringLiteral(" AND ") + inValues(unit, units, params);
    if (byItem)
        sql += QStringLiteral(" AND ") + inValues(column(RecordColumns::item), items, params);
    return sql + QStringLiteral(" GROUP BY ") + groups;
}

// One statement per chunk of the lists; a unit and item pair falls in one chunk only.
template <typename Add>
void readGrouped(const SummaryRequest& r, RecordKind t, const QStringList& units, const QStringList& items, bool byItem,
                 Add add) {
    const db::SqlDialect& d = db::dialect();
    QVariantList head{db::partyTypeOf(r.kind)};
    head << dayRangeValues(r.first, r.last);
    const int limit = r.parameterLimit > 0 ? r.parameterLimit : parameterLimit();
    const ChunkPlan plan = planChunks(units, items, byItem, int(head.size()), limit);
    for (const QStringList& u : plan.first) {
        for (const QStringList& i : plan.second) {
            QVariantList params = head;
            const QString sql = groupedSum(r.kind, t, u, i, params);
            QSqlQuery q = db::exec(sql, params);
            const int sumColumn = byItem ? 2 : 1;
            while (q.next()) {
                // A group whose amounts are all NULL sums to NULL: no amount, as for no rows.
                if (const auto m = d.moneyOrNull(q.value(sumColumn)))
                    add(q.value(0).toString(), byItem ? q.value(1).toString() : QString(), *m);
            }
            db::checkFetched(q);
        }
    }
}

} // namespace

QString SummarySums::pairKey(const QString& unit, const QString& item) {
    return codeKey(unit) + QChar(0x1f) + codeKey(item);
}

std::optional<db::Money> SummarySums::receipt(const QString& unit, const QString& item) const {
    const auto it = m_receipts.constFind(pairKey(unit, item));
    return it == m_receipts.cend() ? std::nullopt : std::optional<db::Money>(*it);
}

std::optional<db::Money> SummarySums::payment(const QString& unit, const QString& item) const {
    const auto it = m_payments.constFind(pairKey(unit, item));
    return it == m_payments.cend() ? std::nullopt : std::optional<db::Money>(*it);
}

std::optional<db::Money> SummarySums::advance(const QString& unit) const {
    const auto it = m_advances.constFind(codeKey(unit));
    return it == m_advances.cend() ? std::nullopt : std::optional<db::Money>(*it);
}

// A unit and item met in two groups (codes the engine told apart that name one unit) add up.
void SummarySums::addReceipt(const QString& unit, const QString& item, db::Money m) {
    m_receipts[pairKey(unit, item)] += m;
}

void SummarySums::addPayment(const QString& unit, const QString& item, db::Money m) {
    m_payments[pairKey(unit, item)] += m;
}

void SummarySums::addAdvance(const QString& unit, db::Money m) {
    m_advances[codeKey(unit)] += m;
}

SummarySums readSummarySums(const SummaryRequest& request) {
    SummarySums sums;
    // The whole item table in the engine's code order, kept where a ticked code names it: one statement
    // however many items are ticked.
    QSet<QString> wanted;
    for (const QString& c : request.itemCodes)
        wanted.insert(codeKey(c));
    {
        QSqlQuery q = db::exec(QStringLiteral("SELECT 代号, 名称 FROM DSDF项目类别 ORDER BY 代号"));
        while (q.next()) {
            const QString code = q.value(0).toString();
            if (wanted.contains(codeKey(code)))
                sums.items.append({code, q.value(1).toString()});
        }
        db::checkFetched(q);
    }
    if (request.units.isEmpty())
        return sums;
    QStringList units;
    for (const SummaryUnit& u : request.units)
        units.append(u.code);
    QStringList items;
    for (const SummaryItem& i : std::as_const(sums.items))
        items.append(i.code);
    readGrouped(request, RecordKind::Receipt, units, items, true,
                [&](const QString& u, const QString& i, db::Money m) { sums.addReceipt(u, i, m); });
    readGrouped(request, RecordKind::Payment, units, items, true,
                [&](const QString& u, const QString& i, db::Money m) { sums.addPayment(u, i, m); });
    readGrouped(request, RecordKind::Advance, units, {}, false,
                [&](const QString& u, const QString&, db::Money m) { sums.addAdvance(u, m); });
    return sums;
}

bool SummaryGrid::nextRow() {
    const int last = m_rows.rows() - 1;
    if (last >= 0 && m_rows.isEmpty(last, Receipts) && m_rows.isEmpty(last, Payments) && m_rows.isEmpty(last, Advances))
        return false;
    // The header above the first row holds texts in the amount columns, so the first row is always new.
    m_rows.appendRow({});
    return true;
}

void SummaryGrid::addUnit(const SummaryUnit& unit) {
    nextRow();
    set(Number, index());
    set(Unit, unit.text);
    bool first = true;
    for (const SummaryItem& item : m_sums.items) {
        if (!first && nextRow()) {
            set(Number, index());
            set(Unit, unit.text);
        }
        first = false;
        // Each sum counts in its total as shown, rounded to the cent.
        const auto receipt = m_sums.receipt(unit.code, item.code);
        set(Item, item.name);
        set(Receipts, receipt ? amount(*receipt) : platform::CellValue());
        if (receipt)
            m_income += receipt->roundedToCents();
        const auto payment = m_sums.payment(unit.code, item.code);
        set(Payments, payment ? amount(*payment) : platform::CellValue());
        if (payment)
            m_expense += payment->roundedToCents();
    }
    const auto advance = m_sums.advance(unit.code);
    if (advance && !advance->isZero()) {
        m_rows.appendRow({});
        set(Number, index());
        set(Unit, unit.text);
        set(Item, QStringLiteral("预收"));
        set(Advances, amount(*advance));
        m_advance += advance->roundedToCents();
    }
}

void SummaryGrid::addTotals() {
    nextRow();
    set(Number, {});
    set(Unit, QStringLiteral("合计"));
    set(Item, {});
    set(Receipts, amount(m_income));
    set(Payments, amount(m_expense));
    set(Advances, amount(m_advance));
}

} // namespace reports
