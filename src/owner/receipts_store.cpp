/*
 * Statements behind the owner receipts page. listReceipts joins the lookup tables for the names
 * and reads the shared entry columns. addReceipt inserts a live row stamped with the login's
 * employee number and the current time. changeReceipt and deleteReceipt write only rows that have
 * no row in DSDF代收代付New. When nothing is affected, they call receiptLinked to choose between
 * Locked and Gone.
 */
#include "receipts_store.h"

#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "db/money_record.h"
#include "ledger_store.h"

namespace owner {

QList<ReceiptRow> listReceipts(int ownerId, const db::Period& period) {
    const db::SqlDialect& d = db::dialect();
    // The owner row is joined by its key, which is the same owner as 名称 holds, so the join stays a lookup.
    const QString sql =
        QStringLiteral("SELECT Z.姓名, R.金额, R.收款日期, R.摘要, K.名称, R.开票号, F.名称, R.票据号, E.姓名, R.备注, "
                       "R.SK_ID, E.工号, F.代号, K.代号, X.名称, R.项目 "
                       "FROM DSDF收款记录New R "
                       "INNER JOIN 业主表 Z ON Z.ZH_ID = ? "
                       "LEFT JOIN DSDF项目类别 X ON X.代号 = R.项目 "
                       "LEFT JOIN DSDF收款方式New F ON F.代号 = R.收款方式 "
                       "LEFT JOIN DSDF开票类型New K ON K.代号 = R.开票类型 "
                       "LEFT JOIN 员工档案 E ON E.工号 = R.收款人 "
                       "WHERE R.对象类型 = ? AND R.名称 = ? AND R.sc = 0 AND R.收款日期 >= ? AND R.收款日期 < ? "
                       "ORDER BY R.SK_ID");
    // The owner id is bound twice: as a number for the owner join and as text for 名称, which holds
    // the id as text.
    QSqlQuery q = db::exec(
        sql, {ownerId, db::kOwner, QString::number(ownerId), d.dateValue(period.first()), d.dateValue(period.next())});
    QList<ReceiptRow> rows;
    while (q.next()) {
        ReceiptRow r;
        // readEntryColumns fills the shared fields from columns 0 to 13; the item name and code
        // come from columns 14 and 15.
        readEntryColumns(q, r);
        r.itemName = q.value(14).toString();
        r.itemCode = q.value(15).toString();
        rows.append(std::move(r));
    }
    return rows;
}

// Any write-off row that names this SK_ID counts as a link.
bool receiptLinked(qint64 key) {
    return db::scalar(QStringLiteral("SELECT COUNT(*) FROM DSDF代收代付New WHERE SK_ID = ?"), {key}).toInt() != 0;
}

qint64 addReceipt(int ownerId, const RecordInput& in) {
    const db::SqlDialect& d = db::dialect();
    // The 16 columns pair with the 16 values below by position, so both lists must change
    // together.
    const QStringList cols = {QStringLiteral("名称"),     QStringLiteral("对象类型"),   QStringLiteral("项目"),
                              QStringLiteral("收款日期"), QStringLiteral("金额"),       QStringLiteral("摘要"),
                              QStringLiteral("开票类型"), QStringLiteral("开票号"),     QStringLiteral("收款方式"),
                              QStringLiteral("票据号"),   QStringLiteral("收款人"),     QStringLiteral("备注"),
                              QStringLiteral("CzyDH"),    QStringLiteral("updatedate"), QStringLiteral("sc"),
                              QStringLiteral("管理处")};
    // sc is 0, so the new receipt is live. 对象类型 is db::kOwner and 名称 is the owner id as text,
    // which are the same values listReceipts filters on.
    return db::insertReturningKey(
        d.insertReturningKey(QStringLiteral("DSDF收款记录New"), QStringLiteral("SK_ID"), cols),
        {QString::number(ownerId), db::kOwner, in.item, d.dateValue(in.date), d.moneyValue(in.amount),
         trimmedOrNull(in.summary), db::textOrNull(in.invoiceType), trimmedOrNull(in.invoiceNo),
         db::textOrNull(in.method), trimmedOrNull(in.billNo), db::textOrNull(in.collector), trimmedOrNull(in.remark),
         db::loginIdentity().employeeNo, d.dateTimeValue(db::now()), 0, db::textOrNull(in.office)});
}

WriteResult changeReceipt(qint64 key, const RecordInput& in) {
    const db::SqlDialect& d = db::dialect();
    // The link lock is part of the statement, so a write-off committed after the panel loaded still holds.
    const int n = db::execAffected(
        QStringLiteral(
            "UPDATE DSDF收款记录New SET 项目 = ?, 收款日期 = ?, 金额 = ?, 摘要 = ?, 开票类型 = ?, 开票号 = ?, "
            "收款方式 = ?, 票据号 = ?, 收款人 = ?, 备注 = ?, czydh = ?, updatedate = ?, 管理处 = ? "
            "WHERE SK_ID = ? AND sc = 0 AND NOT EXISTS "
            "(SELECT 1 FROM DSDF代收代付New L WHERE L.SK_ID = DSDF收款记录New.SK_ID)"),
        {in.item, d.dateValue(in.date), d.moneyValue(in.amount), typedText(in.summary), db::textOrNull(in.invoiceType),
         typedText(in.invoiceNo), db::textOrNull(in.method), typedText(in.billNo), db::textOrNull(in.collector),
         typedText(in.remark), db::loginIdentity().employeeNo, d.dateTimeValue(db::now()), db::textOrNull(in.office),
         key});
    if (n > 0)
        return WriteResult::Done;
    // Zero rows and a link found gives Locked, even if the row is also deleted. Zero rows and no
    // link gives Gone.
    return receiptLinked(key) ? WriteResult::Locked : WriteResult::Gone;
}

WriteResult deleteReceipt(qint64 key) {
    const int n =
        db::execAffected(QStringLiteral("UPDATE DSDF收款记录New SET sc = 1 WHERE SK_ID = ? AND NOT EXISTS "
                                        "(SELECT 1 FROM DSDF代收代付New L WHERE L.SK_ID = DSDF收款记录New.SK_ID)"),
                         {key});
    if (n > 0)
        return WriteResult::Done;
    return receiptLinked(key) ? WriteResult::Locked : WriteResult::Gone;
}

} // namespace owner
