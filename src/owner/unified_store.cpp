/*
 * Reads and writes unified payments in the payment record table given by ledger::tableOf. The
 * page's pick lists and item balance come from lookups here as well. A unified payment is a
 * payment row whose party column holds db::kUnified and whose party type holds the side.
 * writtenColumns and writtenValues are paired by position, so the insert and the update both write
 * the same thirteen columns with the same values in the same order.
 */
#include "unified_store.h"

#include "db/connection.h"
#include "db/money_record.h"
#include "db/period.h"
#include "db/select_list.h"
#include "ledger/record_store.h"

#include <QSqlQuery>

namespace owner {

namespace {

using ledger::RecordColumns;

// Unified payments are payment records whose 名称 is "统一付款" and whose 对象类型 is the side they are booked to.
const ledger::RecordTable& payments() {
    return ledger::tableOf(ledger::RecordKind::Payment);
}

// The order must match writtenValues one for one, since both feed the same placeholders.
QStringList writtenColumns() {
    using C = RecordColumns;
    const ledger::RecordTable& t = payments();
    return {C::party,   C::partyType, C::item,   t.personColumn,  t.methodColumn, t.dateColumn, C::amount,
            C::summary, C::billNo,    C::remark, C::operatorCode, C::office,      C::updated};
}

// Names the fields of the list's SELECT; SelectList maps each name to its position in the select
// text.
enum class ListField { Key, ItemCode, ItemName, Date, Summary, Amount, Method, BillNo, Payer, Side, Remark, Count };

QVariantList writtenValues(const UnifiedPaymentEntry& e, const QString& office, const QString& operatorCode,
                           const QDate& today) {
    const db::SqlDialect& d = db::dialect();
    // Unified payments carry the day of the write alone.
    return {db::kUnified,
            e.side,
            e.itemCode,
            db::textOrNull(e.payer),
            db::textOrNull(e.method),
            d.dateValue(e.date),
            d.moneyValue(e.amount),
            db::textOrNull(e.summary),
            db::textOrNull(e.billNo),
            db::textOrNull(e.remark),
            operatorCode,
            office,
            d.dateValue(today)};
}

} // namespace

// The period's dates run from first() inclusive to next() exclusive, so a payment dated on next()
// belongs to the following period.
QList<UnifiedPaymentRow> unifiedPayments(const QString& office, const QString& side, const QString& period) {
    const db::Period p = ledger::periodOrThrow(period);
    const db::SqlDialect& d = db::dialect();
    using C = RecordColumns;
    const ledger::RecordTable& t = payments();
    auto f = [](const QString& column) { return QStringLiteral("f.") + column; };
    db::SelectList<ListField> select;
    select.add(ListField::Key, f(t.keyColumn))
        .add(ListField::ItemCode, f(C::item))
        .add(ListField::ItemName, QStringLiteral("x.名称 AS 项目名称"))
        .add(ListField::Date, f(t.dateColumn))
        .add(ListField::Summary, f(C::summary))
        .add(ListField::Amount, f(C::amount))
        .add(ListField::Method, f(t.methodColumn))
        .add(ListField::BillNo, f(C::billNo))
        .add(ListField::Payer, f(t.personColumn))
        .add(ListField::Side, f(C::partyType))
        .add(ListField::Remark, f(C::remark));
    // The inner join leaves out payments whose item code has no row in DSDF项目类别. %6 appears three
    // times: for both date bounds and for the ordering.
    QSqlQuery q = db::exec(QStringLiteral("SELECT %1 FROM %2 f INNER JOIN DSDF项目类别 x ON %3 = x.代号 "
                                          "WHERE %4 = ? AND %5 = ? AND %6 >= ? AND %6 < ? AND %7 = ? ORDER BY %6, %8")
                               .arg(select.text(), t.table, f(C::item), f(C::party), f(C::partyType), f(t.dateColumn),
                                    f(C::office), f(t.keyColumn)),
                           {db::kUnified, side, d.dateValue(p.first()), d.dateValue(p.next()), office});
    QList<UnifiedPaymentRow> rows;
    while (q.next()) {
        // Values are read by field name, so reordering the add calls above cannot mix up the
        // columns.
        auto v = [&](ListField field) { return select.value(q, field); };
        UnifiedPaymentRow r;
        r.key = v(ListField::Key).toLongLong();
        r.itemCode = v(ListField::ItemCode).toString();
        r.itemName = v(ListField::ItemName).toString();
        r.date = d.date(v(ListField::Date));
        r.summary = v(ListField::Summary).toString();
        r.amount = d.money(v(ListField::Amount));
        r.method = v(ListField::Method).toString();
        r.billNo = v(ListField::BillNo).toString();
        r.payer = v(ListField::Payer).toString();
        r.side = v(ListField::Side).toString();
        r.remark = v(ListField::Remark).toString();
        rows.append(r);
    }
    return rows;
}

qint64 addUnifiedPayment(const UnifiedPaymentEntry& e, const QString& office, const QString& operatorCode,
                         const QDate& today) {
    // The dialect builds an insert that hands back the new key column's value; the values follow
    // writtenColumns' order.
    const QString sql = db::dialect().insertReturningKey(payments().table, payments().keyColumn, writtenColumns());
    return db::insertReturningKey(sql, writtenValues(e, office, operatorCode, today));
}

bool updateUnifiedPayment(qint64 key, const UnifiedPaymentEntry& e, const QString& office, const QString& operatorCode,
                          const QDate& today) {
    QStringList sets;
    for (const QString& c : writtenColumns())
        sets.append(c + QStringLiteral(" = ?"));
    QVariantList values = writtenValues(e, office, operatorCode, today);
    // The key is appended last to fill the WHERE placeholder that follows the thirteen SET
    // placeholders.
    values.append(key);
    return db::execAffected(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                .arg(payments().table, sets.join(QStringLiteral(", ")), payments().keyColumn),
                            values) > 0;
}

bool deleteUnifiedPayment(qint64 key) {
    // The row is removed outright; a result of zero rows gives false.
    return db::execAffected(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(payments().table, payments().keyColumn),
                            {key}) > 0;
}

db::Money itemBalance(const QString& office, const QString& itemCode, const QString& side) {
    const db::SqlDialect& d = db::dialect();
    // The live records of the item at the office, on one side.
    auto sum = [&](ledger::RecordKind kind) {
        using C = RecordColumns;
        // Only rows whose deleted column is 0 are summed, with no date limit. Receipts and
        // payments are summed in two separate statements.
        return d.money(
            db::scalar(QStringLiteral("SELECT SUM(%1) FROM %2 WHERE %3 = 0 AND %4 = ? AND %5 = ? AND %6 = ?")
                           .arg(C::amount, ledger::tableOf(kind).table, C::deleted, C::office, C::item, C::partyType),
                       {office, itemCode, side}));
    };
    return sum(ledger::RecordKind::Receipt) - sum(ledger::RecordKind::Payment);
}

QList<QPair<QString, QString>> collectAndPayItems() {
    // Items are restricted to the db::kRootCollect top category. value(0) and value(1) rely on 代号
    // and 名称 being selected in that order.
    QSqlQuery q = db::exec(QStringLiteral("SELECT 代号, 名称 FROM DSDF项目类别 WHERE 顶级类别 = ? ORDER BY 级别, 代号"),
                           {db::kRootCollect});
    QList<QPair<QString, QString>> items;
    while (q.next())
        items.append({q.value(0).toString(), q.value(1).toString()});
    return items;
}

QString employeeName(const QString& code) {
    // With no matching row, the scalar converts to an empty text; paymentMethodName works the same
    // way.
    return db::scalar(QStringLiteral("SELECT 姓名 FROM 员工档案 WHERE 工号 = ?"), {code}).toString();
}

QString paymentMethodName(const QString& code) {
    return db::scalar(QStringLiteral("SELECT 名称 FROM DSDF收款方式New WHERE 代号 = ?"), {code}).toString();
}

} // namespace owner
