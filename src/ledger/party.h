#pragma once

#include "db/money_record.h"

#include <QString>

namespace ledger {

using db::PartyKind;

// How one kind of party is stored. A new kind of party is one more of these.
struct PartyKindRules {
    QString typeLiteral; // 对象类型: "业主", "员工", "其他"
    QString table;       // the party's own table, joined on 名称 for the shown name; empty when 名称 is the name
    QString keyColumn;   // the key of that table, which 名称 holds as text
    QString nameColumn;  // the name shown for the party
    bool integerKey = false;   // the key column is a number: the join binds the key as one, so its index is used
    bool writesOffice = false; // rows carry the office (管理处), on an add and on a change
    bool nameIsTyped = false;  // 名称 is typed with each record and written again by a change
};
const PartyKindRules& rulesOf(PartyKind kind);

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

} // namespace ledger
