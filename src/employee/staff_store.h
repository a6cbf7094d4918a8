#pragma once

#include <QList>
#include <QString>

// The employee ledger's statements of its own; the records themselves are the ledger layer's. No widgets;
// throws db::DbError when a statement is refused.
namespace employee {

// An employee who holds a post in a department: one per post, so someone with two posts there comes twice.
struct StaffEntry {
    QString staffNo; // 工号
    QString name;    // 姓名, NULL as empty
};

// The employees with a post in the department, by 工号: those in service, or with `leavers` those who have left.
QList<StaffEntry> departmentStaff(const QString& deptCode, bool leavers);

} // namespace employee
