#pragma once

#include "money.h"

#include <QString>

namespace db {

// Live advance receipts minus live payouts drawn from the advance, every month up to and including the period,
// of the party whose type (对象类型) and key (名称) are given. These throw DbError; the windows call the trapping
// versions in common/.
Money advanceBalance(const QString& partyType, const QString& name, const QString& period);
Money ownerAdvanceBalance(qint64 ownerId, const QString& period);
Money employeeAdvanceBalance(const QString& employeeNo, const QString& period);

} // namespace db
