#pragma once

#include "db/money.h"

#include <QString>

namespace common {

// The advance balances as the windows use them: a failed query is shown ("错误号：" n "描述：" d, title
// "系统提示") and counts as 0.
db::Money AdvanceBalance(const QString& partyType, const QString& name, const QString& period);
db::Money OwnerAdvanceBalance(qint64 ownerId, const QString& period);
db::Money EmployeeAdvanceBalance(const QString& employeeNo, const QString& period);

} // namespace common
