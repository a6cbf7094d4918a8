#include "balances.h"

#include "db/balances.h"
#include "platform/trap_errors.h"

namespace common {

// Plain try blocks: assigning to a local from inside a trapping lambda lost the zero on the failure path.
db::Money OwnerAdvanceBalance(int ownerId, const QString& period) {
    try {
        return db::ownerAdvanceBalance(ownerId, period);
    } catch (const db::DbError& e) {
        platform::showError(e);
    }
    return db::Money();
}

db::Money EmployeeAdvanceBalance(const QString& employeeNo, const QString& period) {
    try {
        return db::employeeAdvanceBalance(employeeNo, period);
    } catch (const db::DbError& e) {
        platform::showError(e);
    }
    return db::Money();
}

} // namespace common
