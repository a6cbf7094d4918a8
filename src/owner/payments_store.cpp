/*
 * Reads and soft-deletes owner payments in DSDF付款记录New. ownerPayments turns the period into a
 * half-open date range and joins the lookup tables for the names. It then copies each result row
 * into an OwnerPaymentRow by column position. softDeletePayment sets sc to 1, and only rows with
 * sc = 0 are ever listed.
 */
#include "payments_store.h"

#include "db/connection.h"
#include "db/money_record.h"
#include "db/period.h"
#include "ledger_store.h"

#include <QSqlQuery>

namespace owner {

QList<OwnerPaymentRow> ownerPayments(int ownerId, const QString& period) {
    const db::Period p = periodOrThrow(period);
    const db::SqlDialect& d = db::dialect();
    // 名称 holds the id as text; joining the owner on the bound id keeps the owner's primary key in use.
    QSqlQuery q = db::exec(
        QStringLiteral("SELECT z.姓名, x.名称, f.金额, f.付款日期, f.摘要, k.名称, f.开票号, s.名称, f.票据号, "
                       "y.姓名, f.备注, f.FK_ID, f.项目, y.工号, s.代号, k.代号 "
                       "FROM DSDF付款记录New f "
                       "INNER JOIN 业主表 z ON z.ZH_ID = ? "
                       "LEFT JOIN DSDF项目类别 x ON f.项目 = x.代号 "
                       "LEFT JOIN DSDF收款方式New s ON f.付款方式 = s.代号 "
                       "LEFT JOIN DSDF开票类型New k ON f.开票类型 = k.代号 "
                       "LEFT JOIN 员工档案 y ON f.付款人 = y.工号 "
                       "WHERE f.对象类型 = ? AND f.名称 = ? AND f.sc = 0 AND f.付款日期 >= ? AND f.付款日期 < ? "
                       "ORDER BY f.FK_ID"),
        {ownerId, db::kOwner, QString::number(ownerId), d.dateValue(p.first()), d.dateValue(p.next())});
    QList<OwnerPaymentRow> rows;
    // The value indexes follow the SELECT list, from 0 (owner name) to 15 (invoice type code), so
    // both must change together.
    while (q.next()) {
        OwnerPaymentRow r;
        r.ownerName = q.value(0).toString();
        r.itemName = q.value(1).toString();
        // A NULL amount stays an empty optional, which the page shows as "0".
        r.amount = d.moneyOrNull(q.value(2));
        r.date = d.date(q.value(3));
        r.summary = q.value(4).toString();
        r.invoiceTypeName = nameOrNone(q.value(5));
        r.invoiceNo = q.value(6).toString();
        r.methodName = nameOrNone(q.value(7));
        r.billNo = q.value(8).toString();
        r.payerName = nameOrNone(q.value(9));
        r.remark = q.value(10).toString();
        r.key = q.value(11).toLongLong();
        r.itemCode = q.value(12).toString();
        r.payerCode = q.value(13).toString();
        r.methodCode = q.value(14).toString();
        r.invoiceTypeCode = q.value(15).toString();
        rows.append(r);
    }
    return rows;
}

bool softDeletePayment(qint64 key) {
    // The sc = 0 condition makes a second delete of the same key affect no row and return false.
    return db::execAffected(QStringLiteral("UPDATE DSDF付款记录New SET sc = 1 WHERE FK_ID = ? AND sc = 0"), {key}) > 0;
}

} // namespace owner
