#include "unified_store.h"

#include "db/connection.h"
#include "db/money_record.h"
#include "db/period.h"
#include "ledger/record_store.h"

#include <QSqlQuery>

namespace owner {

namespace {

const QStringList kWrittenColumns = {
    QStringLiteral("名称"),      QStringLiteral("对象类型"), QStringLiteral("项目"),  QStringLiteral("付款人"),
    QStringLiteral("付款方式"),  QStringLiteral("付款日期"), QStringLiteral("金额"),  QStringLiteral("摘要"),
    QStringLiteral("票据号"),    QStringLiteral("备注"),     QStringLiteral("CzyDH"), QStringLiteral("管理处"),
    QStringLiteral("updatedate")};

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

QList<UnifiedPaymentRow> unifiedPayments(const QString& office, const QString& side, const QString& period) {
    const db::Period p = ledger::periodOrThrow(period);
    const db::SqlDialect& d = db::dialect();
    QSqlQuery q = db::exec(
        QStringLiteral("SELECT f.FK_ID, f.项目, x.名称 AS 项目名称, f.付款日期, f.摘要, f.金额, f.付款方式, f.票据号, "
                       "f.付款人, f.对象类型, f.备注 "
                       "FROM DSDF付款记录New f INNER JOIN DSDF项目类别 x ON f.项目 = x.代号 "
                       "WHERE f.名称 = ? AND f.对象类型 = ? AND f.付款日期 >= ? AND f.付款日期 < ? AND f.管理处 = ? "
                       "ORDER BY f.付款日期, f.FK_ID"),
        {db::kUnified, side, d.dateValue(p.first()), d.dateValue(p.next()), office});
    QList<UnifiedPaymentRow> rows;
    while (q.next()) {
        UnifiedPaymentRow r;
        r.key = q.value(0).toLongLong();
        r.itemCode = q.value(1).toString();
        r.itemName = q.value(2).toString();
        r.date = d.date(q.value(3));
        r.summary = q.value(4).toString();
        r.amount = d.money(q.value(5));
        r.method = q.value(6).toString();
        r.billNo = q.value(7).toString();
        r.payer = q.value(8).toString();
        r.side = q.value(9).toString();
        r.remark = q.value(10).toString();
        rows.append(r);
    }
    return rows;
}

qint64 addUnifiedPayment(const UnifiedPaymentEntry& e, const QString& office, const QString& operatorCode,
                         const QDate& today) {
    const QString sql =
        db::dialect().insertReturningKey(QStringLiteral("DSDF付款记录New"), QStringLiteral("FK_ID"), kWrittenColumns);
    return db::insertReturningKey(sql, writtenValues(e, office, operatorCode, today));
}

bool updateUnifiedPayment(qint64 key, const UnifiedPaymentEntry& e, const QString& office, const QString& operatorCode,
                          const QDate& today) {
    QStringList sets;
    for (const QString& c : kWrittenColumns)
        sets.append(c + QStringLiteral(" = ?"));
    QVariantList values = writtenValues(e, office, operatorCode, today);
    values.append(key);
    return db::execAffected(
               QStringLiteral("UPDATE DSDF付款记录New SET %1 WHERE FK_ID = ?").arg(sets.join(QStringLiteral(", "))),
               values) > 0;
}

bool deleteUnifiedPayment(qint64 key) {
    return db::execAffected(QStringLiteral("DELETE FROM DSDF付款记录New WHERE FK_ID = ?"), {key}) > 0;
}

db::Money itemBalance(const QString& office, const QString& itemCode, const QString& side) {
    const db::SqlDialect& d = db::dialect();
    const QVariantList params{office, itemCode, side};
    const db::Money received = d.money(db::scalar(
        QStringLiteral(
            "SELECT SUM(金额) FROM DSDF收款记录New WHERE sc = 0 AND 管理处 = ? AND 项目 = ? AND 对象类型 = ?"),
        params));
    const db::Money paid = d.money(db::scalar(
        QStringLiteral(
            "SELECT SUM(金额) FROM DSDF付款记录New WHERE sc = 0 AND 管理处 = ? AND 项目 = ? AND 对象类型 = ?"),
        params));
    return received - paid;
}

QList<QPair<QString, QString>> collectAndPayItems() {
    QSqlQuery q = db::exec(QStringLiteral("SELECT 代号, 名称 FROM DSDF项目类别 WHERE 顶级类别 = ? ORDER BY 级别, 代号"),
                           {db::kRootCollect});
    QList<QPair<QString, QString>> items;
    while (q.next())
        items.append({q.value(0).toString(), q.value(1).toString()});
    return items;
}

QString employeeName(const QString& code) {
    return db::scalar(QStringLiteral("SELECT 姓名 FROM 员工档案 WHERE 工号 = ?"), {code}).toString();
}

QString paymentMethodName(const QString& code) {
    return db::scalar(QStringLiteral("SELECT 名称 FROM DSDF收款方式New WHERE 代号 = ?"), {code}).toString();
}

} // namespace owner
