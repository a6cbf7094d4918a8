/*
 * Computes advance balances by summing receipts and payouts with sc = 0, each dated before the
 * date the dialect gives for the following period.
 */
#include "balances.h"

#include "connection.h"
#include "money_record.h"
#include "period.h"

namespace db {

Money advanceBalance(const QString& partyType, const QString& name, const QString& period) {
    const auto p = Period::parse(period);
    // An unparseable period becomes DbError -1 with the period text, before any query runs.
    if (!p)
        throw DbError(-1, QStringLiteral("无效的期间：%1").arg(period));
    const QVariant next = dialect().dateValue(p->next());
    const Money received =
        dialect().money(scalar(QStringLiteral("SELECT SUM(金额) AS 预收金额 FROM DSDF预收记录 "
                                              "WHERE 对象类型 = ? AND sc = 0 AND 名称 = ? AND 收款日期 < ?"),
                               {partyType, name, next}));
    const Money paid = dialect().money(
        scalar(QStringLiteral("SELECT SUM(金额) AS 预收付款金额 FROM DSDF付款记录New "
                              "WHERE 对象类型 = ? AND sc = 0 AND 预收支付 = 1 AND 名称 = ? AND 付款日期 < ?"),
               {partyType, name, next}));
    // For example, receipts of 500 and payouts of 120 give 380; payouts above receipts give a
    // negative balance.
    return received - paid;
}

Money ownerAdvanceBalance(qint64 ownerId, const QString& period) {
    // The owner is matched by its id written as decimal text in 名称.
    return advanceBalance(kOwner, QString::number(ownerId), period);
}

Money employeeAdvanceBalance(const QString& employeeNo, const QString& period) {
    return advanceBalance(kEmployee, employeeNo, period);
}

} // namespace db
