#pragma once

#include "money.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace db {

// The row shape shared by receipts, advance receipts and payments. Empty text stands for NULL.
struct MoneyRecord {
    qint64 key = 0;           // SK_ID / YS_ID / FK_ID
    QString partyName;        // 名称
    QString partyType;        // 对象类型: "业主", "员工", "其他", or "统一付款" rows' side
    QString item;             // 项目 (receipts and payments)
    QDate date;               // 收款日期 / 付款日期
    Money amount;             // 金额
    QString summary;          // 摘要
    QString invoiceType;      // 开票类型
    QString invoiceNo;        // 开票号
    QString method;           // 收款方式 / 付款方式
    QString billNo;           // 票据号
    QString person;           // 收款人 / 付款人
    QString remark;           // 备注
    bool fromAdvance = false; // 预收支付 (payments)
    QString operatorCode;     // CzyDH
    QDateTime updated;        // updatedate
    bool deleted = false;     // sc
    QString office;           // 管理处
};

// Party types and item roots as the tables store them.
inline const QString kOwner = QStringLiteral("业主");
inline const QString kEmployee = QStringLiteral("员工");
inline const QString kOther = QStringLiteral("其他");

// Whose money a row records, as the program tells parties apart.
enum class PartyKind { Owner, Employee, Other };

// The 对象类型 a row of that kind of party holds.
inline const QString& partyTypeOf(PartyKind kind) {
    return kind == PartyKind::Owner ? kOwner : kind == PartyKind::Employee ? kEmployee : kOther;
}
inline const QString kUnified = QStringLiteral("统一付款");
inline const QString kRootIncome = QStringLiteral("收入");
inline const QString kRootCollect = QStringLiteral("代收代付");
inline const QString kRootExpense = QStringLiteral("支出");

// NULL for empty text, so optional columns stay NULL rather than ''.
QVariant textOrNull(const QString& s);
// Blanks removed from both ends, as typed text is trimmed (only the blank, not other spacing).
QString trimBlanks(const QString& s);
// Trimmed text, NULL when nothing is left.
QVariant trimmedOrNull(const QString& s);
// Text as typed: empty stays empty text (a null QString would bind as NULL).
QVariant typedText(const QString& s);
// The text with its line breaks (CR LF, or a CR or LF alone) removed, a remark kept on one line; not trimmed.
QString joinLines(const QString& s);
// A joined name, "无" when the join found nothing.
QString nameOrNone(const QVariant& v);

} // namespace db
