#pragma once

#include "money.h"

#include <QString>

namespace db {

// Live advance receipts minus live payouts drawn from the advance, every month up to and including the period.
// These throw DbError; the windows call the trapping versions in common/.
Money ownerAdvanceBalance(int ownerId, const QString& period);
Money employeeAdvanceBalance(const QString& employeeNo, const QString& period);

} // namespace db
