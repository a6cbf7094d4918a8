#pragma once

#include <QString>

// The record tables of the ledgers, described once: receipts, advance receipts and payments, and the write-off
// links between payouts and receipts. The ledgers' statements and the reports' are built from this description.
namespace ledger {

enum class RecordKind { Receipt, Advance, Payment };

// The table a kind of record lives in and the names of its columns that differ between kinds; the columns every
// record table shares are named in RecordColumns.
struct RecordTable {
    QString table;            // DSDF收款记录New, DSDF预收记录, DSDF付款记录New
    QString keyColumn;        // SK_ID, YS_ID, FK_ID
    QString dateColumn;       // 收款日期, 付款日期
    QString methodColumn;     // 收款方式, 付款方式
    QString personColumn;     // 收款人, 付款人: the collector or payer
    bool hasItem = false;     // 项目: receipts and payments
    bool fromAdvance = false; // 预收支付, set on a payout drawn from the advance: payments
};
const RecordTable& tableOf(RecordKind kind);

// The columns every record table has.
struct RecordColumns {
    static inline const QString party = QStringLiteral("名称"); // the party's key as text, or another party's name
    static inline const QString partyType = QStringLiteral("对象类型");
    static inline const QString office = QStringLiteral("管理处");
    static inline const QString item = QStringLiteral("项目"); // where the table has items
    static inline const QString amount = QStringLiteral("金额");
    static inline const QString summary = QStringLiteral("摘要");
    static inline const QString invoiceType = QStringLiteral("开票类型");
    static inline const QString invoiceNo = QStringLiteral("开票号");
    static inline const QString billNo = QStringLiteral("票据号");
    static inline const QString remark = QStringLiteral("备注");
    static inline const QString fromAdvance = QStringLiteral("预收支付"); // where the table has it
    static inline const QString operatorCode = QStringLiteral("CzyDH");
    static inline const QString updated = QStringLiteral("updatedate");
    static inline const QString deleted = QStringLiteral("sc"); // 1 for a soft-deleted record
};

// The write-off links: each names a payout and the collect-and-pay receipt it pays out of.
struct LinkTable {
    QString table;      // DSDF代收代付New
    QString paymentKey; // FK_ID
    QString receiptKey; // SK_ID
};
const LinkTable& linkTable();

} // namespace ledger
