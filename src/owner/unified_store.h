#pragma once

#include "db/money.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace owner {

// One unified payment as the list shows it: codes, not names, for the method and the payer.
struct UnifiedPaymentRow {
    qint64 key = 0; // FK_ID
    QString itemCode;
    QString itemName;
    QDate date;
    QString summary; // 用途
    db::Money amount;
    QString method; // stored 付款方式 code
    QString billNo; // 凭证号码
    QString payer;  // stored 付款人 code
    QString side;   // 对象类型: "业主" or "员工"
    QString remark;
};

// What a save writes. Empty texts and codes are stored as NULL.
struct UnifiedPaymentEntry {
    QString side;
    QString itemCode;
    QString payer;
    QString method;
    QDate date;
    db::Money amount;
    QString summary;
    QString billNo;
    QString remark;
};

// The office's unified payments of one side in the period, by date and then key.
QList<UnifiedPaymentRow> unifiedPayments(const QString& office, const QString& side, const QString& period);

// Adds a unified payment for the office and returns its key.
qint64 addUnifiedPayment(const UnifiedPaymentEntry& e, const QString& office, const QString& operatorCode,
                         const QDate& today);
// Rewrites one unified payment; false when the row no longer exists.
bool updateUnifiedPayment(qint64 key, const UnifiedPaymentEntry& e, const QString& office, const QString& operatorCode,
                          const QDate& today);
// Removes one unified payment from the table; false when it was already gone.
bool deleteUnifiedPayment(qint64 key);

// Live receipts minus live payments of the office for one collect-and-pay item and side, over every date.
db::Money itemBalance(const QString& office, const QString& itemCode, const QString& side);

// Collect-and-pay items (代号, 名称) by 级别, then 代号.
QList<QPair<QString, QString>> collectAndPayItems();

// Names for codes that a pick list lacks; empty when no row holds the code.
QString employeeName(const QString& code);
QString paymentMethodName(const QString& code);

} // namespace owner
