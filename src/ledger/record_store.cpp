#include "record_store.h"

#include "db/balances.h"
#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "db/money_record.h"

#include <QSqlQuery>

namespace ledger {

namespace {

const QString kLinkHolds = QStringLiteral("EXISTS (SELECT 1 FROM DSDF代收代付New L WHERE L.SK_ID = %1.SK_ID)");

// A listing by party or by office: what stands in place of the party's name, the party join and the filter.
struct Scope {
    QString partyName;
    QString partyJoin;
    QString officeName;
    QString officeJoin;
    QString filter;
    QVariantList joinParams;
    QVariantList filterParams;
};

QList<RecordRow> list(RecordKind kind, const Scope& scope, const QString& partyType, const db::Period& period) {
    const RecordTable& t = tableOf(kind);
    const db::SqlDialect& d = db::dialect();
    const QString sql =
        QStringLiteral("SELECT %1, %2, R.金额, R.%3, R.摘要, K.名称, R.开票号, F.名称, R.票据号, E.姓名, R.备注, "
                       "R.%4, E.工号, F.代号, K.代号, %5, R.管理处, %6 FROM %7 R ")
            .arg(scope.partyName, t.hasItem ? QStringLiteral("X.名称") : QStringLiteral("NULL"), t.dateColumn,
                 t.keyColumn, t.hasItem ? QStringLiteral("R.项目") : QStringLiteral("NULL"), scope.officeName,
                 t.table) +
        scope.partyJoin + (t.hasItem ? QStringLiteral("LEFT JOIN DSDF项目类别 X ON X.代号 = R.项目 ") : QString()) +
        QStringLiteral("LEFT JOIN DSDF收款方式New F ON F.代号 = R.%1 "
                       "LEFT JOIN DSDF开票类型New K ON K.代号 = R.开票类型 "
                       "LEFT JOIN 员工档案 E ON E.工号 = R.%2 ")
            .arg(t.methodColumn, t.personColumn) +
        scope.officeJoin +
        QStringLiteral("WHERE R.对象类型 = ? AND %1 AND R.sc = 0 AND R.%2 >= ? AND R.%2 < ? ORDER BY R.%3")
            .arg(scope.filter, t.dateColumn, t.keyColumn);
    QVariantList params = scope.joinParams;
    params << partyType;
    params << scope.filterParams;
    params << d.dateValue(period.first()) << d.dateValue(period.next());
    QSqlQuery q = db::exec(sql, params);
    QList<RecordRow> rows;
    while (q.next()) {
        RecordRow r;
        r.partyName = q.value(0).toString();
        r.itemName = q.value(1).toString();
        r.amount = d.moneyOrNull(q.value(2));
        r.date = d.date(q.value(3));
        r.summary = q.value(4).toString();
        r.invoiceTypeName = db::nameOrNone(q.value(5));
        r.invoiceNo = q.value(6).toString();
        r.methodName = db::nameOrNone(q.value(7));
        r.billNo = q.value(8).toString();
        r.personName = db::nameOrNone(q.value(9));
        r.remark = q.value(10).toString();
        r.key = q.value(11).toLongLong();
        r.personCode = q.value(12).toString();
        r.methodCode = q.value(13).toString();
        r.invoiceTypeCode = q.value(14).toString();
        r.itemCode = q.value(15).toString();
        r.officeCode = q.value(16).toString();
        r.officeName = q.value(17).toString();
        rows.append(std::move(r));
    }
    return rows;
}

QVariant personValue(const QString& code) {
    return db::textOrNull(code);
}

} // namespace

const RecordTable& tableOf(RecordKind kind) {
    static const RecordTable receipts{QStringLiteral("DSDF收款记录New"), QStringLiteral("SK_ID"),
                                      QStringLiteral("收款日期"),        QStringLiteral("收款方式"),
                                      QStringLiteral("收款人"),          true};
    static const RecordTable advances{QStringLiteral("DSDF预收记录"), QStringLiteral("YS_ID"),
                                      QStringLiteral("收款日期"),     QStringLiteral("收款方式"),
                                      QStringLiteral("收款人"),       false};
    static const RecordTable payments{QStringLiteral("DSDF付款记录New"), QStringLiteral("FK_ID"),
                                      QStringLiteral("付款日期"),        QStringLiteral("付款方式"),
                                      QStringLiteral("付款人"),          true};
    switch (kind) {
    case RecordKind::Receipt:
        return receipts;
    case RecordKind::Advance:
        return advances;
    case RecordKind::Payment:
        break;
    }
    return payments;
}

QList<RecordRow> listRecords(RecordKind kind, const Party& party, const db::Period& period) {
    const PartyKindRules& rules = party.rules();
    Scope scope;
    if (rules.table.isEmpty()) {
        scope.partyName = QStringLiteral("R.名称");
    } else {
        // The party row is joined by its key, which is the party that 名称 holds, so the join stays a lookup.
        scope.partyName = QStringLiteral("Z.") + rules.nameColumn;
        scope.partyJoin = QStringLiteral("INNER JOIN %1 Z ON Z.%2 = ? ").arg(rules.table, rules.keyColumn);
        scope.joinParams << (rules.integerKey ? QVariant(party.key.toLongLong()) : QVariant(party.key));
    }
    scope.officeName = QStringLiteral("NULL");
    scope.filter = QStringLiteral("R.名称 = ?");
    scope.filterParams << party.key;
    return list(kind, scope, party.typeLiteral(), period);
}

QList<RecordRow> listOfficeRecords(RecordKind kind, PartyKind partyKind, const QString& office,
                                   const db::Period& period) {
    Scope scope;
    scope.partyName = QStringLiteral("R.名称");
    scope.officeName = QStringLiteral("G.GYD_Name");
    scope.officeJoin = QStringLiteral("LEFT JOIN 设置管理处 G ON G.GYD_DH = R.管理处 ");
    scope.filter = QStringLiteral("R.管理处 = ?");
    scope.filterParams << office;
    return list(kind, scope, rulesOf(partyKind).typeLiteral, period);
}

QVariant cleaned(const QString& text, TextRule rule) {
    switch (rule) {
    case TextRule::AsTyped:
        return db::typedText(text);
    case TextRule::TrimmedOrNull:
        return db::trimmedOrNull(text);
    case TextRule::TrimmedOrEmpty:
        return db::typedText(db::trimBlanks(text));
    case TextRule::LinesJoinedOrNull:
        break;
    }
    return db::textOrNull(db::joinLines(text));
}

namespace {

// The columns an add and a change both write, from the item to the remark, and their values.
void appendRecordFields(QStringList& cols, QVariantList& params, const RecordTable& t, const RecordInput& in,
                        const TextRules& rules) {
    if (t.hasItem) {
        cols << QStringLiteral("项目");
        params << in.item;
    }
    cols << t.dateColumn << QStringLiteral("金额") << QStringLiteral("摘要") << QStringLiteral("开票类型")
         << QStringLiteral("开票号") << t.methodColumn << QStringLiteral("票据号") << t.personColumn
         << QStringLiteral("备注");
    const db::SqlDialect& d = db::dialect();
    params << d.dateValue(in.date) << d.moneyValue(in.amount) << cleaned(in.summary, rules.summary)
           << db::textOrNull(in.invoiceType) << cleaned(in.invoiceNo, rules.invoiceNo) << db::textOrNull(in.method)
           << cleaned(in.billNo, rules.billNo) << personValue(in.person) << cleaned(in.remark, rules.remark);
}

} // namespace

qint64 addRecord(RecordKind kind, const Party& party, const RecordInput& in, const TextRules& rules) {
    const RecordTable& t = tableOf(kind);
    const PartyKindRules& partyRules = party.rules();
    const db::SqlDialect& d = db::dialect();
    QStringList cols{QStringLiteral("名称"), QStringLiteral("对象类型")};
    QVariantList params{partyRules.nameIsTyped ? cleaned(party.key, rules.name) : QVariant(party.key),
                        party.typeLiteral()};
    appendRecordFields(cols, params, t, in, rules);
    cols << QStringLiteral("CzyDH") << QStringLiteral("updatedate") << QStringLiteral("sc");
    params << db::loginIdentity().employeeNo << d.dateTimeValue(db::now()) << 0;
    if (kind == RecordKind::Payment) {
        cols << QStringLiteral("预收支付");
        params << 0;
    }
    if (partyRules.writesOffice) {
        cols << QStringLiteral("管理处");
        params << db::textOrNull(party.office);
    }
    return db::insertReturningKey(d.insertReturningKey(t.table, t.keyColumn, cols), params);
}

WriteResult changeRecord(RecordKind kind, qint64 key, const Party& party, const RecordInput& in,
                         const TextRules& rules) {
    const RecordTable& t = tableOf(kind);
    const PartyKindRules& partyRules = party.rules();
    const db::SqlDialect& d = db::dialect();
    QStringList sets;
    QVariantList params;
    if (partyRules.nameIsTyped) {
        sets << QStringLiteral("名称");
        params << cleaned(party.key, rules.name);
    }
    appendRecordFields(sets, params, t, in, rules);
    sets << QStringLiteral("czydh") << QStringLiteral("updatedate");
    params << db::loginIdentity().employeeNo << d.dateTimeValue(db::now());
    if (partyRules.writesOffice) {
        sets << QStringLiteral("管理处");
        params << db::textOrNull(party.office);
    }
    params << key;
    // The link lock is part of the statement, so a write-off committed after the panel loaded still holds.
    const bool receipt = kind == RecordKind::Receipt;
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND sc = 0")
                            .arg(t.table, sets.join(QStringLiteral(" = ?, ")), t.keyColumn) +
                        (receipt ? QStringLiteral(" AND NOT ") + kLinkHolds.arg(t.table) : QString());
    if (db::execAffected(sql, params) > 0)
        return WriteResult::Done;
    return receipt && receiptLinked(key) ? WriteResult::Locked : WriteResult::Gone;
}

WriteResult deleteRecord(RecordKind kind, qint64 key) {
    const RecordTable& t = tableOf(kind);
    const bool receipt = kind == RecordKind::Receipt;
    // Only a live row: a record another user deleted meanwhile is gone, not deleted a second time.
    const QString sql = QStringLiteral("UPDATE %1 SET sc = 1 WHERE %2 = ? AND sc = 0").arg(t.table, t.keyColumn) +
                        (receipt ? QStringLiteral(" AND NOT ") + kLinkHolds.arg(t.table) : QString());
    if (db::execAffected(sql, {key}) > 0)
        return WriteResult::Done;
    return receipt && receiptLinked(key) ? WriteResult::Locked : WriteResult::Gone;
}

bool receiptLinked(qint64 key) {
    return db::scalar(QStringLiteral("SELECT COUNT(*) FROM DSDF代收代付New WHERE SK_ID = ?"), {key}).toInt() != 0;
}

db::Money advanceBalance(const Party& party, const QString& period) {
    return db::advanceBalance(party.typeLiteral(), party.key, period);
}

db::Period periodOrThrow(const QString& period) {
    const std::optional<db::Period> p = db::Period::parse(period);
    if (!p)
        throw db::DbError(-1, QStringLiteral("无效的期间：%1").arg(period));
    return *p;
}

} // namespace ledger
