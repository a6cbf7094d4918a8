/*
 * Holds the SQL behind payouts: inserting an advance payout, correcting a payment, reading a
 * payment's stored codes and an item's top category, and listing a party's receipts that still
 * have money left. It also writes payouts off against those receipts. A link table ties each
 * write-off payout to its receipt, and a receipt's used amount is the sum of its linked payouts
 * that are not deleted. writeOff checks every line under lock in one transaction before it inserts
 * anything.
 */
#include "payout_store.h"

#include "db/connection.h"
#include "db/money_record.h"
#include "db/select_list.h"
#include "record_tables.h"

#include <QSqlQuery>
#include <algorithm>
#include <numeric>

namespace ledger {

namespace {

using db::typedText;
using C = RecordColumns;

const RecordTable& receipts() {
    return tableOf(RecordKind::Receipt);
}

const RecordTable& payments() {
    return tableOf(RecordKind::Payment);
}

// The live payouts linked to each receipt, summed: "links.收款 key, 金额" grouped by the receipt.
QString linkedPayouts() {
    const LinkTable& l = linkTable();
    const RecordTable& p = payments();
    // Deleted payouts are left out, so deleting a payout frees its amount on the receipt. The sum
    // keeps the amount column's name, so the outer query reads it as 已用金额.<amount column>.
    return QStringLiteral("SELECT l.%1, SUM(p.%2) AS %2 FROM %3 l INNER JOIN %4 p ON l.%5 = p.%6 WHERE p.%7 = 0 "
                          "GROUP BY l.%1")
        .arg(l.receiptKey, C::amount, l.table, p.table, l.paymentKey, p.keyColumn, C::deleted);
}

// The columns readOpenReceipts selects, so that each value is read by field instead of by
// position.
enum class OpenField { Date, ItemName, Summary, Amount, Remainder, Key, ItemCode, Count };

} // namespace

void insertAdvancePayout(const Party& party, const QString& itemCode, const PaymentFields& fields,
                         const QString& operatorCode, const QDateTime& now) {
    const auto& d = db::dialect();
    const RecordTable& t = payments();
    // Columns and params must stay in the same order. The fromAdvance flag is written as 1 and the
    // deleted flag as 0.
    QStringList columns{C::party,       C::partyType,    C::item,        t.dateColumn, C::amount,      C::summary,
                        C::invoiceType, C::invoiceNo,    t.methodColumn, C::billNo,    t.personColumn, C::fromAdvance,
                        C::remark,      C::operatorCode, C::updated,     C::deleted};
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
    // Parties whose rules write an office get one more column and value, appended last to both
    // lists.
    if (party.rules().writesOffice) {
        columns.append(C::office);
        params.append(party.office);
    }
    db::exec(db::SqlDialect::insertInto(t.table, columns), params);
}

// Returns true only when a row changed; a key that is missing or already deleted gives false.
bool updatePayment(qint64 paymentId, const PaymentFields& fields, const QString& operatorCode, const QDateTime& now) {
    const auto& d = db::dialect();
    const RecordTable& t = payments();
    // Joining the names with " = ?, " and ending with the template's " = ?" turns three columns a,
    // b, c into "a = ?, b = ?, c = ?". The parameters follow this order, with the key last. Party,
    // item and the fromAdvance flag are not in the list, so a correction leaves them as they are.
    const QStringList sets{t.dateColumn, C::amount,      C::summary, C::invoiceType,  C::invoiceNo, t.methodColumn,
                           C::billNo,    t.personColumn, C::remark,  C::operatorCode, C::updated};
    // Only a live row: a payment deleted since the list was read must not be rewritten as if it were saved.
    return db::execAffected(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = 0")
                                .arg(t.table, sets.join(QStringLiteral(" = ?, ")), t.keyColumn, C::deleted),
                            {d.dateValue(fields.date), d.moneyValue(fields.amount), typedText(fields.summary),
                             fields.invoiceType, typedText(fields.invoiceNo), fields.method, typedText(fields.billNo),
                             fields.payer, typedText(fields.remark), operatorCode, d.dateTimeValue(now), paymentId}) >
           0;
}

StoredPaymentCodes storedPaymentCodes(qint64 paymentId) {
    const RecordTable& t = payments();
    // Returns person, invoice type and method, in that order. An unknown key gives a
    // default-constructed result.
    QSqlQuery q = db::exec(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?")
                               .arg(t.personColumn, C::invoiceType, t.methodColumn, t.table, t.keyColumn),
                           {paymentId});
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

std::optional<QString> itemTopCategory(const QString& itemCode) {
    // The code comparison comes from the dialect. nullopt means no item has that code.
    QSqlQuery q = db::exec(QStringLiteral("SELECT 顶级类别 FROM DSDF项目类别 WHERE ") +
                               db::dialect().codeEquals(QStringLiteral("代号")),
                           {itemCode});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

void readOpenReceipts(const Party& party, const std::function<void(const OpenReceipt&)>& onRow) {
    const auto& d = db::dialect();
    const RecordTable& t = receipts();
    auto r = [](const QString& column) { return QStringLiteral("r.") + column; };
    // The used amount per receipt, taken as 0 when the LEFT JOIN finds no live payouts for it.
    const QString used = QStringLiteral("COALESCE(已用金额.%1, 0)").arg(C::amount);
    db::SelectList<OpenField> select;
    select.add(OpenField::Date, r(t.dateColumn))
        .add(OpenField::ItemName, QStringLiteral("i.名称"))
        .add(OpenField::Summary, r(C::summary))
        .add(OpenField::Amount, r(C::amount))
        .add(OpenField::Remainder, r(C::amount) + QStringLiteral(" - ") + used + QStringLiteral(" AS 余额"))
        .add(OpenField::Key, r(t.keyColumn))
        .add(OpenField::ItemCode, r(C::item));
    // Lists only this party's live receipts whose item sits under the collect root, and only while
    // the amount exceeds the used sum. Example: a receipt of 500 with live payouts of 200 and 300
    // is not listed. Delete the 300 and it is listed with a remainder of 300.
    QSqlQuery q =
        db::exec(QStringLiteral("SELECT %1 FROM %2 r INNER JOIN DSDF项目类别 i ON %3 = i.代号 LEFT JOIN (%4) 已用金额 "
                                "ON 已用金额.%5 = %6 WHERE i.顶级类别 = ? AND %7 = 0 AND %8 = ? AND %9 = ? ")
                         .arg(select.text(), t.table, r(C::item), linkedPayouts(), linkTable().receiptKey,
                              r(t.keyColumn), r(C::deleted), r(C::party), r(C::partyType)) +
                     QStringLiteral("AND %1 > %2 ORDER BY %3").arg(r(C::amount), used, r(t.keyColumn)),
                 {db::kRootCollect, party.key, party.typeLiteral()});
    while (q.next()) {
        auto v = [&](OpenField f) { return select.value(q, f); };
        OpenReceipt o;
        o.date = d.date(v(OpenField::Date));
        o.itemName = v(OpenField::ItemName).toString();
        o.summary = v(OpenField::Summary).toString();
        o.amount = d.money(v(OpenField::Amount));
        o.remainder = d.money(v(OpenField::Remainder));
        o.receiptId = v(OpenField::Key).toLongLong();
        o.itemCode = v(OpenField::ItemCode).toString();
        onRow(o);
    }
}

db::Money usedAmount(qint64 receiptId) {
    const LinkTable& l = linkTable();
    const RecordTable& p = payments();
    // Sums only the live payouts linked to this one receipt, the same rule linkedPayouts applies
    // to all receipts.
    return db::dialect().money(db::scalar(
        QStringLiteral("SELECT SUM(p.%1) FROM %2 l INNER JOIN %3 p ON l.%4 = p.%5 WHERE l.%6 = ? AND p.%7 = 0")
            .arg(C::amount, l.table, p.table, l.paymentKey, p.keyColumn, l.receiptKey, C::deleted),
        {receiptId}));
}

std::optional<WriteOffRefusal> writeOff(const Party& party, const std::vector<WriteOffLine>& lines,
                                        const WriteOffFields& fields, const QString& operatorCode,
                                        const QDateTime& now) {
    const auto& d = db::dialect();
    const RecordTable& p = payments();
    const RecordTable& r = receipts();
    const LinkTable& l = linkTable();
    // One column list serves the insert for every line, so the office column is appended here and
    // its value is added per line below.
    QStringList columns{C::party,       C::partyType, C::item,         p.dateColumn, C::amount,      C::summary,
                        C::invoiceType, C::invoiceNo, p.methodColumn,  C::billNo,    p.personColumn, C::remark,
                        C::fromAdvance, C::deleted,   C::operatorCode, C::updated};
    if (party.rules().writesOffice)
        columns.append(C::office);
    const QString insertPayout = d.insertReturningKey(p.table, p.keyColumn, columns);
    const QString insertLink =
        db::SqlDialect::insertInto(l.table, {l.paymentKey, l.receiptKey, C::operatorCode, C::updated});
    // The receipt must still be live, belong to this party and sit under the collect root. Its
    // parameters go in the order key, party type, party, root.
    const QString readReceipt =
        QStringLiteral("SELECT r.%1 FROM %2 r").arg(C::amount, r.table) + d.updateLock() +
        QStringLiteral(" INNER JOIN DSDF项目类别 i ON r.%1 = i.代号 WHERE r.%2 = ? AND r.%3 = 0 AND r.%4 = ? AND "
                       "r.%5 = ? AND i.顶级类别 = ?")
            .arg(C::item, r.keyColumn, C::deleted, C::partyType, C::party);
    // The remark is trimmed once and shared by every payout line.
    const QVariant remark = db::trimmedOrNull(fields.remark);

    // SQLite takes its write lock at BEGIN; the server locks each receipt row as it is read again, in key order,
    // so that two write-offs over the same receipts queue up instead of deadlocking.
    std::vector<int> byKey(lines.size());
    // Sorts line indices, not the lines themselves, by receipt key. The sort is stable, so equal
    // keys keep their input order, and each refusal still names the caller's own line index.
    std::iota(byKey.begin(), byKey.end(), 0);
    std::stable_sort(byKey.begin(), byKey.end(), [&](int a, int b) {
        return lines[static_cast<size_t>(a)].receiptId < lines[static_cast<size_t>(b)].receiptId;
    });
    db::Transaction tx(true);
    for (const int i : byKey) {
        const WriteOffLine& line = lines[static_cast<size_t>(i)];
        QSqlQuery receipt = db::exec(readReceipt, {line.receiptId, party.typeLiteral(), party.key, db::kRootCollect});
        if (!receipt.next())
            return WriteOffRefusal{i, db::Money()};
        const db::Money amount = d.money(receipt.value(0));
        // The result set is finished before usedAmount runs its own query.
        receipt.finish();
        const db::Money remainder = amount - usedAmount(line.receiptId);
        // Example: a receipt of 1000 with 600 used leaves 400, so a line of 500 is refused with
        // WriteOffRefusal{index, 400}.
        if (remainder < line.amount)
            return WriteOffRefusal{i, remainder};
    }
    // Inserts run only after every line has passed, in the caller's order. Each payout gets its
    // new key back, and that key links it to its receipt. These payouts carry 0 as the fromAdvance
    // flag.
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
        db::exec(insertLink, {paymentId, line.receiptId, operatorCode, d.dateTimeValue(now)});
    }
    tx.commit();
    return std::nullopt;
}

} // namespace ledger
