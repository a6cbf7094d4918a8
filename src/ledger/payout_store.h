#pragma once

#include "db/money.h"
#include "party.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

// Statements of the payout dialogs: advance payouts, collect-and-pay write-offs and payment edits, for any
// party whose kind draws on advances and collected money. Every function throws db::DbError when a statement is
// refused.
namespace ledger {

// The columns a payout dialog fills in. Texts are stored as typed (empty stays empty text); the codes are
// NULL where the QVariant is null.
struct PaymentFields {
    QDate date;
    db::Money amount;
    QString summary;      // 摘要
    QVariant invoiceType; // 开票类型
    QString invoiceNo;    // 开票号
    QVariant method;      // 付款方式
    QString billNo;       // 票据号
    QVariant payer;       // 付款人
    QString remark;       // 备注
};

// One payout drawn from the party's advance (预收支付 1); the new key is not needed.
void insertAdvancePayout(const Party& party, const QString& itemCode, const PaymentFields& fields,
                         const QString& operatorCode, const QDateTime& now);

// Rewrites the editable columns of a live payment; false when no live payment has that key (deleted meanwhile).
bool updatePayment(qint64 paymentId, const PaymentFields& fields, const QString& operatorCode, const QDateTime& now);

// The payer, invoice type and method codes a payment stores (empty for NULL or empty text).
struct StoredPaymentCodes {
    QString payer;
    QString invoiceType;
    QString method;
};
StoredPaymentCodes storedPaymentCodes(qint64 paymentId);

// 顶级类别 of an item, or nothing when the code names no item.
std::optional<QString> itemTopCategory(const QString& itemCode);

// A collect-and-pay receipt of the party that still has a remainder.
struct OpenReceipt {
    QDate date;           // 收款日期 (invalid when NULL)
    QString itemName;     // 名称 of the item
    QString summary;      // 摘要 (empty when NULL)
    db::Money amount;     // 金额
    db::Money remainder;  // 余额: 金额 less the live payouts linked to it
    qint64 receiptId = 0; // SK_ID
    QString itemCode;     // 项目
};

// Calls onRow for each open receipt, oldest key first; rows handed over before a failure stay with the caller.
void readOpenReceipts(const Party& party, const std::function<void(const OpenReceipt&)>& onRow);

// Used amount of a receipt: its live linked payouts.
db::Money usedAmount(qint64 receiptId);

struct WriteOffLine {
    qint64 receiptId = 0;
    QString itemCode;
    QString summary;
    db::Money amount;
};

// What every payout of one write-off shares.
struct WriteOffFields {
    QDate date;
    QString payer;       // empty text when no payer is chosen (stored as '', not NULL)
    QString invoiceType; // empty is NULL
    QString invoiceNo;
    QString method; // empty is NULL
    QString billNo;
    QString remark; // trimmed here; nothing left is NULL
};

struct WriteOffRefusal {
    int line = 0;             // index into the lines given
    db::Money freshRemainder; // 0 when the receipt is gone, deleted or no longer collect-and-pay
};

// One payout and one link per line, in one transaction. Each receipt is read again under a write lock, in key
// order, and must still be the party's live collect-and-pay receipt with at least the line's amount left;
// otherwise nothing is written and the refusal (the first such line in key order) is returned. Any failed statement
// rolls everything back and throws.
std::optional<WriteOffRefusal> writeOff(const Party& party, const std::vector<WriteOffLine>& lines,
                                        const WriteOffFields& fields, const QString& operatorCode,
                                        const QDateTime& now);

} // namespace ledger
