/*
 * Describes how each kind of party is stored, and builds the SQL joins that lead from a record's
 * 名称 to its party's own row. rulesOf is the single source of these rules; the join builders and
 * partyKeyValue read the table, key column and key type from it, and a kind without a table gets
 * no join at all.
 */
#include "party.h"

#include "db/connection.h"
#include "db/money_record.h"
#include "record_tables.h"

namespace ledger {

const PartyKindRules& rulesOf(PartyKind kind) {
    // The values follow the field order of PartyKindRules: owners have an integer key and write
    // the office; employees keep a leaving date; other parties have no table, write the office and
    // have their name typed.
    static const PartyKindRules owner{
        db::kOwner, QStringLiteral("业主表"), QStringLiteral("ZH_ID"), QStringLiteral("姓名"), QString(), true, true,
        false};
    static const PartyKindRules employee{db::kEmployee,
                                         QStringLiteral("员工档案"),
                                         QStringLiteral("工号"),
                                         QStringLiteral("姓名"),
                                         QStringLiteral("离职日期"),
                                         false,
                                         false,
                                         false};
    static const PartyKindRules other{db::kOther, QString(), QString(), QString(), QString(), false, true, true};
    switch (kind) {
    case PartyKind::Owner:
        return owner;
    case PartyKind::Employee:
        return employee;
    case PartyKind::Other:
        // Other, and any value outside the listed kinds, falls through to the rules of other
        // parties.
        break;
    }
    return other;
}

QString partyJoinOnName(PartyKind kind, const QString& records, const QString& alias) {
    const PartyKindRules& r = rulesOf(kind);
    if (r.table.isEmpty())
        return {};
    const QString name = records + u'.' + RecordColumns::party;
    const QString key = alias + u'.' + r.keyColumn;
    QString on;
    if (r.integerKey) {
        // 名称 holds the key as decimal text, and only the text comparison decides, as on the server; SQLite
        // finds the row by its key first.
        const db::SqlDialect& d = db::dialect();
        if (d.isSqlite())
            on = key + QStringLiteral(" = CAST(") + name + QStringLiteral(" AS INTEGER) AND ");
        on += name + QStringLiteral(" = ") + d.intAsText(key);
    } else {
        on = name + QStringLiteral(" = ") + key;
    }
    return QStringLiteral(" INNER JOIN %1 %2 ON %3").arg(r.table, alias, on);
}

QString partyJoinByKey(PartyKind kind, const QString& alias) {
    const PartyKindRules& r = rulesOf(kind);
    if (r.table.isEmpty())
        return {};
    // The alias appears twice in the pattern, giving for example " INNER JOIN 业主表 p ON p.ZH_ID =
    // ?", whose placeholder is bound with partyKeyValue.
    return QStringLiteral(" INNER JOIN %1 %2 ON %2.%3 = ?").arg(r.table, alias, r.keyColumn);
}

QVariant partyKeyValue(const Party& party) {
    return party.rules().integerKey ? QVariant(party.key.toLongLong()) : QVariant(party.key);
}

Party Party::owner(qint64 id, const QString& displayName, const QString& office) {
    return {PartyKind::Owner, QString::number(id), displayName, office};
}

Party Party::employee(const QString& staffNo, const QString& displayName) {
    return {PartyKind::Employee, staffNo, displayName, QString()};
}

Party Party::other(const QString& name, const QString& office) {
    // Another party has no key of its own, so its name serves as both the stored key and the shown
    // name.
    return {PartyKind::Other, name, name, office};
}

} // namespace ledger
