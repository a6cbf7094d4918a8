/*
 * Builds and runs the SQL of the ledgers' record pages: it lists the live records of one party or
 * one office for a month, inserts, updates and soft-deletes rows, and sums an advance balance.
 * Table and column names come from tableOf and linkTable, so one statement shape serves every
 * RecordKind, while values are bound as positional parameters. For a receipt, a change or delete
 * carries a NOT EXISTS test against the write-off links in the same statement. Only when no row
 * was affected does receiptLinked decide between Locked and Gone.
 */
#include "record_store.h"

#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "db/money_record.h"
#include "record_query.h"

#include <QSqlQuery>

namespace ledger {

namespace {

// The receipt of the table under the alias is held by a write-off link.
QString linkHolds(const QString& alias) {
    // The alias is pasted in unquoted. changeRecord and deleteRecord pass the table name itself,
    // which makes the subquery correlate with the row being updated.
    const LinkTable& l = linkTable();
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 L WHERE L.%2 = %3.%4)")
        .arg(l.table, l.receiptKey, alias, tableOf(RecordKind::Receipt).keyColumn);
}

// The live records of one party type in the period that the filter keeps, in key order.
QList<RecordRow> list(RecordQuery& query, const QString& partyType, const QString& filter,
                      const QVariantList& filterValues, const db::Period& period) {
    using F = RecordField;
    // Every field read in the loop below is in this list; query.value reads by field, not by
    // position.
    query.select({F::PartyName, F::Item, F::Amount, F::Date, F::Summary, F::InvoiceType, F::InvoiceNo, F::Method,
                  F::BillNo, F::Person, F::Remark, F::Key, F::PersonCode, F::MethodCode, F::InvoiceTypeCode,
                  F::ItemCode, F::Office, F::OfficeName});
    // The filter is joined to the live condition with AND, so it must be one condition whose
    // placeholders come after the live ones.
    const QString sql = query.sql(query.live() + QStringLiteral(" AND ") + filter + query.orderBy({F::Key}));
    const db::SqlDialect& d = db::dialect();
    QVariantList params = query.joinValues();
    // The parameter order must follow the placeholder order in sql: join values first, then the
    // party type and period bounds of the live condition, then the filter's values.
    params << RecordQuery::liveValues(partyType, period.first(), period.next()) << filterValues;
    QSqlQuery q = db::exec(sql, params);
    QList<RecordRow> rows;
    while (q.next()) {
        auto v = [&](RecordField f) { return query.value(q, f); };
        RecordRow r;
        r.partyName = v(F::PartyName).toString();
        r.itemName = v(F::Item).toString();
        // A NULL amount becomes an empty optional rather than zero.
        r.amount = d.moneyOrNull(v(F::Amount));
        r.date = d.date(v(F::Date));
        r.summary = v(F::Summary).toString();
        r.invoiceTypeName = db::nameOrNone(v(F::InvoiceType));
        r.invoiceNo = v(F::InvoiceNo).toString();
        r.methodName = db::nameOrNone(v(F::Method));
        r.billNo = v(F::BillNo).toString();
        r.personName = db::nameOrNone(v(F::Person));
        r.remark = v(F::Remark).toString();
        r.key = v(F::Key).toLongLong();
        r.personCode = v(F::PersonCode).toString();
        r.methodCode = v(F::MethodCode).toString();
        r.invoiceTypeCode = v(F::InvoiceTypeCode).toString();
        r.itemCode = v(F::ItemCode).toString();
        r.officeCode = v(F::Office).toString();
        r.officeName = v(F::OfficeName).toString();
        // Rows arrive already in key order from the ORDER BY, so no sorting is done here.
        rows.append(std::move(r));
    }
    return rows;
}

// An empty person code is written as NULL, like the other codes of RecordInput.
QVariant personValue(const QString& code) {
    return db::textOrNull(code);
}

} // namespace

// Joins the party row and filters 名称 on party.key, so only that party's rows of its type literal
// come back.
QList<RecordRow> listRecords(RecordKind kind, const Party& party, const db::Period& period) {
    // The party row is joined by its key, which is the party that 名称 holds, so the join stays a lookup.
    RecordQuery query(kind);
    query.joinParty(party);
    return list(query, party.typeLiteral(), RecordQuery::column(RecordColumns::party) + QStringLiteral(" = ?"),
                {party.key}, period);
}

// Filters on 管理处 instead of one party and takes the type literal from the kind's rules, since no
// Party is given.
QList<RecordRow> listOfficeRecords(RecordKind kind, PartyKind partyKind, const QString& office,
                                   const db::Period& period) {
    RecordQuery query(kind);
    query.joinOffice();
    return list(query, rulesOf(partyKind).typeLiteral,
                RecordQuery::column(RecordColumns::office) + QStringLiteral(" = ?"), {office}, period);
}

// Maps a TextRule to the value written. With TrimmedOrNull, "  ab " becomes "ab" and an all-blank
// text becomes NULL.
QVariant cleaned(const QString& text, TextRule rule) {
    switch (rule) {
    case TextRule::AsTyped:
        return db::typedText(text);
    case TextRule::TrimmedOrNull:
        return db::trimmedOrNull(text);
    case TextRule::TrimmedOrEmpty:
        // Trims first and then writes the result as typed, so all-blank input becomes empty text
        // rather than NULL.
        return db::typedText(db::trimBlanks(text));
    case TextRule::LinesJoinedOrNull:
        // Breaking out leads to the join-lines return below, which also serves any value outside
        // the enum.
        break;
    }
    // Line breaks are removed and an empty result becomes NULL; "a\nb" is written as "ab".
    return db::textOrNull(db::joinLines(text));
}

namespace {

// The columns an add and a change both write, from the item to the remark, and their values.
void appendRecordFields(QStringList& cols, QVariantList& params, const RecordTable& t, const RecordInput& in,
                        const TextRules& rules) {
    using C = RecordColumns;
    // Columns and values are appended in lockstep. The item comes first and only where the table
    // has one, so an advance's list starts at the date.
    if (t.hasItem) {
        cols << C::item;
        params << in.item;
    }
    // The date, method and person column names differ per table and come from t. The values below
    // must be pushed in exactly this order.
    cols << t.dateColumn << C::amount << C::summary << C::invoiceType << C::invoiceNo << t.methodColumn << C::billNo
         << t.personColumn << C::remark;
    const db::SqlDialect& d = db::dialect();
    // invoiceType and method are codes written NULL when empty; the typed texts go through their
    // own TextRule.
    params << d.dateValue(in.date) << d.moneyValue(in.amount) << cleaned(in.summary, rules.summary)
           << db::textOrNull(in.invoiceType) << cleaned(in.invoiceNo, rules.invoiceNo) << db::textOrNull(in.method)
           << cleaned(in.billNo, rules.billNo) << personValue(in.person) << cleaned(in.remark, rules.remark);
}

} // namespace

qint64 addRecord(RecordKind kind, const Party& party, const RecordInput& in, const TextRules& rules) {
    const RecordTable& t = tableOf(kind);
    const PartyKindRules& partyRules = party.rules();
    const db::SqlDialect& d = db::dialect();
    using C = RecordColumns;
    QStringList cols{C::party, C::partyType};
    // 名称 goes through rules.name only where the party's kind types the name; otherwise the key is
    // written unchanged.
    QVariantList params{partyRules.nameIsTyped ? cleaned(party.key, rules.name) : QVariant(party.key),
                        party.typeLiteral()};
    appendRecordFields(cols, params, t, in, rules);
    cols << C::operatorCode << C::updated << C::deleted;
    // sc = 0 makes the row live at once, so it is listed and can be changed or deleted.
    params << db::loginIdentity().employeeNo << d.dateTimeValue(db::now()) << 0;
    // Only the payments table has 预收支付, and a new payment is written with it set to 0.
    if (t.fromAdvance) {
        cols << C::fromAdvance;
        params << 0;
    }
    if (partyRules.writesOffice) {
        cols << C::office;
        params << db::textOrNull(party.office);
    }
    // The dialect builds an INSERT that returns the generated key column, and that value is
    // returned to the caller.
    return db::insertReturningKey(d.insertReturningKey(t.table, t.keyColumn, cols), params);
}

WriteResult changeRecord(RecordKind kind, qint64 key, const Party& party, const RecordInput& in,
                         const TextRules& rules) {
    const RecordTable& t = tableOf(kind);
    const PartyKindRules& partyRules = party.rules();
    const db::SqlDialect& d = db::dialect();
    using C = RecordColumns;
    QStringList sets;
    QVariantList params;
    // 名称 is rewritten only for kinds that type it; for other kinds the stored party value stays.
    if (partyRules.nameIsTyped) {
        sets << C::party;
        params << cleaned(party.key, rules.name);
    }
    appendRecordFields(sets, params, t, in, rules);
    // sc is not in the SET list, and the WHERE below requires sc = 0, so a deleted row is never
    // revived.
    sets << C::operatorCode << C::updated;
    params << db::loginIdentity().employeeNo << d.dateTimeValue(db::now());
    if (partyRules.writesOffice) {
        sets << C::office;
        params << db::textOrNull(party.office);
    }
    // The key is the last parameter because the WHERE placeholder follows every SET placeholder.
    params << key;
    // The link lock is part of the statement, so a write-off committed after the panel loaded still holds.
    const bool receipt = kind == RecordKind::Receipt;
    // The join with " = ?, " plus the template's trailing " = ?" gives one placeholder per column:
    // columns a and b give "a = ?, b = ?".
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = 0")
                            .arg(t.table, sets.join(QStringLiteral(" = ?, ")), t.keyColumn, C::deleted) +
                        (receipt ? QStringLiteral(" AND NOT ") + linkHolds(t.table) : QString());
    if (db::execAffected(sql, params) > 0)
        return WriteResult::Done;
    // No row was updated. A receipt that any link names is Locked; a row that is deleted or absent
    // is Gone.
    return receipt && receiptLinked(key) ? WriteResult::Locked : WriteResult::Gone;
}

WriteResult deleteRecord(RecordKind kind, qint64 key) {
    const RecordTable& t = tableOf(kind);
    const bool receipt = kind == RecordKind::Receipt;
    // Only a live row: a record another user deleted meanwhile is gone, not deleted a second time.
    const QString sql = QStringLiteral("UPDATE %1 SET %3 = 1 WHERE %2 = ? AND %3 = 0")
                            .arg(t.table, t.keyColumn, RecordColumns::deleted) +
                        (receipt ? QStringLiteral(" AND NOT ") + linkHolds(t.table) : QString());
    // Only the key is bound; the link test needs no parameter because it correlates on the table
    // name.
    if (db::execAffected(sql, {key}) > 0)
        return WriteResult::Done;
    return receipt && receiptLinked(key) ? WriteResult::Locked : WriteResult::Gone;
}

bool receiptLinked(qint64 key) {
    const LinkTable& l = linkTable();
    // Any count above zero counts as linked; the query reads the link table alone.
    return db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(l.table, l.receiptKey), {key})
               .toInt() != 0;
}

db::Money advanceBalance(const Party& party, const QString& period) {
    // A malformed period throws before any query runs. The bound is the start of the following
    // period, so records from every earlier month are summed.
    const QVariant next = db::dialect().dateValue(periodOrThrow(period).next());
    // The sum of the party's live records of a table dated before the next period, with one more condition.
    auto sum = [&](RecordKind kind, const QString& alias, const QString& also) {
        using C = RecordColumns;
        const RecordTable& t = tableOf(kind);
        return db::dialect().money(
            db::scalar(QStringLiteral("SELECT SUM(%1) AS %2 FROM %3 WHERE %4 = ? AND %5 = 0%6 AND %7 = ? AND %8 < ?")
                           .arg(C::amount, alias, t.table, C::partyType, C::deleted, also, C::party, t.dateColumn),
                       {party.typeLiteral(), party.key, next}));
    };
    // Advances of 500 and 300 less payouts drawn from the advance of 200 give 600. Payments with
    // 预收支付 = 0 are not subtracted.
    return sum(RecordKind::Advance, QStringLiteral("预收金额"), QString()) -
           sum(RecordKind::Payment, QStringLiteral("预收付款金额"),
               QStringLiteral(" AND %1 = 1").arg(RecordColumns::fromAdvance));
}

// A failed parse throws DbError with code -1 and the text in its message, so callers that catch
// DbError handle it like a refused statement.
db::Period periodOrThrow(const QString& period) {
    const std::optional<db::Period> p = db::Period::parse(period);
    if (!p)
        throw db::DbError(-1, QStringLiteral("无效的期间：%1").arg(period));
    return *p;
}

} // namespace ledger
