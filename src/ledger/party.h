#pragma once

#include "db/money_record.h"

#include <QString>
#include <QVariant>

namespace ledger {

using db::PartyKind;

// How one kind of party is stored. A new kind of party is one more of these.
struct PartyKindRules {
    QString typeLiteral; // 对象类型: "业主", "员工", "其他"
    QString table;       // the party's own table, joined on 名称 for the shown name; empty when 名称 is the name
    QString keyColumn;   // the key of that table, which 名称 holds as text
    QString nameColumn;  // the name shown for the party
    QString leftColumn;  // the day the party left, where its kind keeps one (an employee's 离职日期)
    bool integerKey = false;   // the key column is a number: the join binds the key as one, so its index is used
    bool writesOffice = false; // rows carry the office (管理处), on an add and on a change
    bool nameIsTyped = false;  // 名称 is typed with each record and written again by a change
};
const PartyKindRules& rulesOf(PartyKind kind);

// The joins from records (under the alias `records`) to their party's own row (under `alias`); empty for a kind
// whose 名称 is the name. On each record's 名称, compared as text as the server compares it, where records of many
// parties are read:
QString partyJoinOnName(PartyKind kind, const QString& records, const QString& alias);
// or to one party's row by its key, which the statement binds (partyKeyValue) where the join stands.
QString partyJoinByKey(PartyKind kind, const QString& alias);

// Whose records a ledger reads and writes.
struct Party {
    PartyKind kind = PartyKind::Owner;
    QString key;         // what 名称 holds: an owner's id as decimal text, an employee's 工号, another party's name
    QString displayName; // what the ledger shows for the party
    QString office;      // the 管理处 written with the party's rows, where its kind writes one

    static Party owner(qint64 id, const QString& displayName, const QString& office);
    static Party employee(const QString& staffNo, const QString& displayName);
    static Party other(const QString& name, const QString& office);

    const PartyKindRules& rules() const { return rulesOf(kind); }
    QString typeLiteral() const { return rules().typeLiteral; }
    bool operator==(const Party&) const = default;
};

// The party's key as its own table's key column holds it: a number for owners, so that the lookup uses the index.
QVariant partyKeyValue(const Party& party);

} // namespace ledger
