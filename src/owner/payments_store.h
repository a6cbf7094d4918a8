#pragma once

#include "db/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace owner {

// One listed payment of an owner, with the names looked up and the codes as the joined tables hold them.
struct OwnerPaymentRow {
    qint64 key = 0;    // FK_ID
    QString ownerName; // 业主表.姓名
    QString itemName;  // DSDF项目类别.名称
    std::optional<db::Money> amount;
    QDate date;
    QString summary;
    QString invoiceTypeName; // "无" when no row matches, as the method and payer names
    QString invoiceNo;
    QString methodName;
    QString billNo;
    QString payerName;
    QString remark;
    QString itemCode;        // the payment's own 项目
    QString payerCode;       // 员工档案.工号 as found
    QString methodCode;      // DSDF收款方式New.代号 as found
    QString invoiceTypeCode; // DSDF开票类型New.代号 as found
};

// The owner's live payments of the period, ordered by key so the list is stable.
QList<OwnerPaymentRow> ownerPayments(int ownerId, const QString& period);

// Soft-deletes one payment; false when no live row had that key (deleted meanwhile by someone else).
bool softDeletePayment(qint64 key);

} // namespace owner
