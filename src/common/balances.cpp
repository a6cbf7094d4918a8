/*
 * Wraps the database advance-balance query so that a failure is shown through trapErrors and the
 * balance then reads as zero.
 */
#include "balances.h"

#include "db/balances.h"
#include "db/money_record.h"
#include "platform/trap_errors.h"

namespace common {

db::Money AdvanceBalance(const QString& partyType, const QString& name, const QString& period) {
    // An empty optional means the query failed; value_or then yields a default Money.
    return platform::trapErrors([&] { return db::advanceBalance(partyType, name, period); }).value_or(db::Money());
}

db::Money OwnerAdvanceBalance(qint64 ownerId, const QString& period) {
    // Owner ids are passed as decimal text under the owner party type, so 42 becomes "42".
    return AdvanceBalance(db::kOwner, QString::number(ownerId), period);
}

db::Money EmployeeAdvanceBalance(const QString& employeeNo, const QString& period) {
    return AdvanceBalance(db::kEmployee, employeeNo, period);
}

} // namespace common
