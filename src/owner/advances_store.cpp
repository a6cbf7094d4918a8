/*
 * SQL for the owner advance receipts in DSDF预收记录: listing, inserting, updating and soft-deleting,
 * with sc = 0 marking a live row and sc = 1 a deleted one. A receipt belongs to an owner through
 * 对象类型 = kOwner and 名称 = the owner id written as text. Inserts and updates stamp the login's
 * employee number, the current time and the office passed in. Updates and deletes return Gone when
 * the statement affected no row.
 */
#include "advances_store.h"

#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "db/money_record.h"

namespace owner {

QList<AdvanceRow> listAdvances(int ownerId, const db::Period& period) {
    const db::SqlDialect& d = db::dialect();
    // The owner name comes from an inner join on the owner id parameter, so the listing is empty
    // when that owner row is missing. The code lookups are left joins, so an unknown code leaves
    // its name NULL. Dates are taken from period.first() up to, but not including, period.next().
    const QString sql =
        QStringLiteral("SELECT Z.姓名, R.金额, R.收款日期, R.摘要, K.名称, R.开票号, F.名称, R.票据号, E.姓名, R.备注, "
                       "R.YS_ID, E.工号, F.代号, K.代号 "
                       "FROM DSDF预收记录 R "
                       "INNER JOIN 业主表 Z ON Z.ZH_ID = ? "
                       "LEFT JOIN DSDF收款方式New F ON F.代号 = R.收款方式 "
                       "LEFT JOIN DSDF开票类型New K ON K.代号 = R.开票类型 "
                       "LEFT JOIN 员工档案 E ON E.工号 = R.收款人 "
                       "WHERE R.对象类型 = ? AND R.名称 = ? AND R.sc = 0 AND R.收款日期 >= ? AND R.收款日期 < ? "
                       "ORDER BY R.YS_ID");
    // Parameters follow the placeholders in order: the id for the join, the object type, the id as
    // text for 名称, then the two period bounds.
    QSqlQuery q = db::exec(
        sql, {ownerId, db::kOwner, QString::number(ownerId), d.dateValue(period.first()), d.dateValue(period.next())});
    QList<AdvanceRow> rows;
    while (q.next()) {
        AdvanceRow r;
        // readEntryColumns reads the columns in SELECT order, so the select list must keep this
        // order.
        readEntryColumns(q, r);
        rows.append(std::move(r));
    }
    return rows;
}

// CRLF pairs are removed before lone LFs, and a lone CR stays; for example, "a\r\nb\nc" becomes
// "abc". Blanks are not trimmed.
QString joinLines(const QString& s) {
    QString out = s;
    out.remove(QStringLiteral("\r\n"));
    out.remove(u'\n');
    return out;
}

qint64 addAdvance(int ownerId, const RecordInput& in) {
    const db::SqlDialect& d = db::dialect();
    // Fifteen columns matched one-to-one, in order, by the fifteen values below. No item column
    // exists, so in.item is not stored.
    const QStringList cols = {QStringLiteral("名称"),       QStringLiteral("对象类型"), QStringLiteral("收款日期"),
                              QStringLiteral("金额"),       QStringLiteral("摘要"),     QStringLiteral("开票类型"),
                              QStringLiteral("开票号"),     QStringLiteral("收款方式"), QStringLiteral("票据号"),
                              QStringLiteral("收款人"),     QStringLiteral("备注"),     QStringLiteral("CzyDH"),
                              QStringLiteral("updatedate"), QStringLiteral("sc"),       QStringLiteral("管理处")};
    // Texts are trimmed, with empty ones stored as NULL. The remark loses its line breaks but is
    // not trimmed, and sc starts at 0 so the row is live.
    return db::insertReturningKey(
        d.insertReturningKey(QStringLiteral("DSDF预收记录"), QStringLiteral("YS_ID"), cols),
        {QString::number(ownerId), db::kOwner, d.dateValue(in.date), d.moneyValue(in.amount), trimmedOrNull(in.summary),
         db::textOrNull(in.invoiceType), trimmedOrNull(in.invoiceNo), db::textOrNull(in.method),
         trimmedOrNull(in.billNo), db::textOrNull(in.collector), db::textOrNull(joinLines(in.remark)),
         db::loginIdentity().employeeNo, d.dateTimeValue(db::now()), 0, db::textOrNull(in.office)});
}

WriteResult changeAdvance(qint64 key, const RecordInput& in) {
    const db::SqlDialect& d = db::dialect();
    const int n = db::execAffected(
        QStringLiteral(
            "UPDATE DSDF预收记录 SET 收款日期 = ?, 金额 = ?, 摘要 = ?, 开票类型 = ?, 开票号 = ?, 收款方式 = ?, "
            "票据号 = ?, 收款人 = ?, 备注 = ?, czydh = ?, updatedate = ?, 管理处 = ? "
            "WHERE YS_ID = ? AND sc = 0"),
        {d.dateValue(in.date), d.moneyValue(in.amount), typedText(in.summary), db::textOrNull(in.invoiceType),
         typedText(in.invoiceNo), db::textOrNull(in.method), typedText(in.billNo), db::textOrNull(in.collector),
         typedText(in.remark), db::loginIdentity().employeeNo, d.dateTimeValue(db::now()), db::textOrNull(in.office),
         key});
    // n is the affected row count; 0 means the key matched no live row.
    return n > 0 ? WriteResult::Done : WriteResult::Gone;
}

WriteResult deleteAdvance(qint64 key) {
    // No sc condition here: the row is only flagged, and listAdvances and changeAdvance skip it
    // from then on.
    const int n = db::execAffected(QStringLiteral("UPDATE DSDF预收记录 SET sc = 1 WHERE YS_ID = ?"), {key});
    return n > 0 ? WriteResult::Done : WriteResult::Gone;
}

} // namespace owner
