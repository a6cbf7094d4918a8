#include "payout_store.h"

#include "db/connection.h"
#include "db/money_record.h"

#include <QSqlQuery>
#include <algorithm>
#include <numeric>

namespace ledger {

namespace {
using db::typedText;
} // namespace

void insertAdvancePayout(const Party& party, const QString& itemCode, const PaymentFields& fields,
                         const QString& operatorCode, const QDateTime& now) {
    const auto& d = db::dialect();
    QString sql = QStringLiteral("insert into DSDF付款记录New(名称,对象类型,项目,付款日期,金额,摘要,开票类型,开票号,"
                                 "付款方式,票据号,付款人,预收支付,备注,czydh,updatedate,sc");
    QVariantList params{party.key,
                        party.typeLiteral(),
                        itemCode,
                        d.dateValue(fields.date),
                        d.moneyValue(fields.amount),
                        typedText(fields.summary),
                        fields.invoiceType,
                        typedText(fields.invoiceNo),
                        fields.method,
                        typedText(fields.billNo),
                        fields.payer,
                        1,
                        typedText(fields.remark),
                        operatorCode,
                        d.dateTimeValue(now),
                        0};
    if (party.rules().writesOffice) {
        sql += QStringLiteral(",管理处) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        params.append(party.office);
    } else {
        sql += QStringLiteral(") values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    }
    db::exec(sql, params);
}

bool updatePayment(qint64 paymentId, const PaymentFields& fields, const QString& operatorCode, const QDateTime& now) {
    const auto& d = db::dialect();
    // Only a live row: a payment deleted since the list was read must not be rewritten as if it were saved.
    return db::execAffected(QStringLiteral("update DSDF付款记录New set 付款日期=?,金额=?,摘要=?,开票类型=?,开票号=?,"
                                           "付款方式=?,票据号=?,付款人=?,备注=?,czydh=?,updatedate=? "
                                           "where FK_id=? and sc=0"),
                            {d.dateValue(fields.date), d.moneyValue(fields.amount), typedText(fields.summary),
                             fields.invoiceType, typedText(fields.invoiceNo), fields.method, typedText(fields.billNo),
                             fields.payer, typedText(fields.remark), operatorCode, d.dateTimeValue(now), paymentId}) >
           0;
}

StoredPaymentCodes storedPaymentCodes(qint64 paymentId) {
    QSqlQuery q =
        db::exec(QStringLiteral("SELECT 付款人, 开票类型, 付款方式 FROM DSDF付款记录New WHERE FK_ID = ?"), {paymentId});
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

std::optional<QString> itemTopCategory(const QString& itemCode) {
    QSqlQuery q = db::exec(QStringLiteral("SELECT 顶级类别 FROM DSDF项目类别 WHERE ") +
                               db::dialect().codeEquals(QStringLiteral("代号")),
                           {itemCode});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

void readOpenReceipts(const Party& party, const std::function<void(const OpenReceipt&)>& onRow) {
    const auto& d = db::dialect();
    QSqlQuery q = db::exec(
        QStringLiteral("SELECT r.收款日期, i.名称, r.摘要, r.金额, r.金额 - COALESCE(已用金额.金额, 0) AS 余额, "
                       "r.SK_ID, r.项目 "
                       "FROM DSDF收款记录New r "
                       "INNER JOIN DSDF项目类别 i ON r.项目 = i.代号 "
                       "LEFT JOIN (SELECT l.SK_ID, SUM(p.金额) AS 金额 FROM DSDF代收代付New l "
                       "INNER JOIN DSDF付款记录New p ON l.FK_ID = p.FK_ID WHERE p.sc = 0 GROUP BY l.SK_ID) 已用金额 "
                       "ON 已用金额.SK_ID = r.SK_ID "
                       "WHERE i.顶级类别 = ? AND r.sc = 0 AND r.名称 = ? AND r.对象类型 = ? "
                       "AND r.金额 > COALESCE(已用金额.金额, 0) "
                       "ORDER BY r.SK_ID"),
        {db::kRootCollect, party.key, party.typeLiteral()});
    while (q.next()) {
        OpenReceipt r;
        r.date = d.date(q.value(0));
        r.itemName = q.value(1).toString();
        r.summary = q.value(2).toString();
        r.amount = d.money(q.value(3));
        r.remainder = d.money(q.value(4));
        r.receiptId = q.value(5).toLongLong();
        r.itemCode = q.value(6).toString();
        onRow(r);
    }
}

db::Money usedAmount(qint64 receiptId) {
    return db::dialect().money(db::scalar(QStringLiteral("SELECT SUM(p.金额) FROM DSDF代收代付New l "
                                                         "INNER JOIN DSDF付款记录New p ON l.FK_ID = p.FK_ID "
                                                         "WHERE l.SK_ID = ? AND p.sc = 0"),
                                          {receiptId}));
}

std::optional<WriteOffRefusal> writeOff(const Party& party, const std::vector<WriteOffLine>& lines,
                                        const WriteOffFields& fields, const QString& operatorCode,
                                        const QDateTime& now) {
    const auto& d = db::dialect();
    QStringList columns{QStringLiteral("名称"),      QStringLiteral("对象类型"), QStringLiteral("项目"),
                        QStringLiteral("付款日期"),  QStringLiteral("金额"),     QStringLiteral("摘要"),
                        QStringLiteral("开票类型"),  QStringLiteral("开票号"),   QStringLiteral("付款方式"),
                        QStringLiteral("票据号"),    QStringLiteral("付款人"),   QStringLiteral("备注"),
                        QStringLiteral("预收支付"),  QStringLiteral("sc"),       QStringLiteral("CzyDH"),
                        QStringLiteral("updatedate")};
    if (party.rules().writesOffice)
        columns.append(QStringLiteral("管理处"));
    const QString insertPayout =
        d.insertReturningKey(QStringLiteral("DSDF付款记录New"), QStringLiteral("FK_ID"), columns);
    const QVariant remark = db::trimmedOrNull(fields.remark);

    // SQLite takes its write lock at BEGIN; the server locks each receipt row as it is read again, in key order,
    // so that two write-offs over the same receipts queue up instead of deadlocking.
    std::vector<int> byKey(lines.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    std::stable_sort(byKey.begin(), byKey.end(), [&](int a, int b) {
        return lines[static_cast<size_t>(a)].receiptId < lines[static_cast<size_t>(b)].receiptId;
    });
    db::Transaction tx(true);
    for (const int i : byKey) {
        const WriteOffLine& line = lines[static_cast<size_t>(i)];
        QSqlQuery receipt = db::exec(
            QStringLiteral("SELECT r.金额 FROM DSDF收款记录New r") + d.updateLock() +
                QStringLiteral(" INNER JOIN DSDF项目类别 i ON r.项目 = i.代号 "
                               "WHERE r.SK_ID = ? AND r.sc = 0 AND r.对象类型 = ? AND r.名称 = ? AND i.顶级类别 = ?"),
            {line.receiptId, party.typeLiteral(), party.key, db::kRootCollect});
        if (!receipt.next())
            return WriteOffRefusal{i, db::Money()};
        const db::Money amount = d.money(receipt.value(0));
        receipt.finish();
        const db::Money remainder = amount - usedAmount(line.receiptId);
        if (remainder < line.amount)
            return WriteOffRefusal{i, remainder};
    }
    for (const WriteOffLine& line : lines) {
        QVariantList params{party.key,
                            party.typeLiteral(),
                            line.itemCode,
                            d.dateValue(fields.date),
                            d.moneyValue(line.amount),
                            typedText(line.summary),
                            db::textOrNull(fields.invoiceType),
                            typedText(fields.invoiceNo),
                            db::textOrNull(fields.method),
                            typedText(fields.billNo),
                            typedText(fields.payer),
                            remark,
                            0,
                            0,
                            operatorCode,
                            d.dateTimeValue(now)};
        if (party.rules().writesOffice)
            params.append(party.office);
        const qint64 paymentId = db::insertReturningKey(insertPayout, params);
        db::exec(QStringLiteral("insert into DSDF代收代付New(FK_ID,SK_ID,czydh,updatedate) values(?,?,?,?)"),
                 {paymentId, line.receiptId, operatorCode, d.dateTimeValue(now)});
    }
    tx.commit();
    return std::nullopt;
}

} // namespace ledger
