#include "party.h"

#include "db/money_record.h"

namespace ledger {

const PartyKindRules& rulesOf(PartyKind kind) {
    static const PartyKindRules owner{
        db::kOwner, QStringLiteral("业主表"), QStringLiteral("ZH_ID"), QStringLiteral("姓名"), true, true, false};
    static const PartyKindRules employee{
        db::kEmployee, QStringLiteral("员工档案"), QStringLiteral("工号"), QStringLiteral("姓名"), false, false, false};
    static const PartyKindRules other{db::kOther, QString(), QString(), QString(), false, true, true};
    switch (kind) {
    case PartyKind::Owner:
        return owner;
    case PartyKind::Employee:
        return employee;
    case PartyKind::Other:
        break;
    }
    return other;
}

Party Party::owner(qint64 id, const QString& displayName, const QString& office) {
    return {PartyKind::Owner, QString::number(id), displayName, office};
}

Party Party::employee(const QString& staffNo, const QString& displayName) {
    return {PartyKind::Employee, staffNo, displayName, QString()};
}

Party Party::other(const QString& name, const QString& office) {
    return {PartyKind::Other, name, name, office};
}

} // namespace ledger
