#pragma once

#include <QList>
#include <QString>

// The employees the employee statistics pick from, by department. No widgets; throws db::DbError.
namespace reports {

// One post of an employee in a department.
struct StaffRow {
    QString employeeNo; // 工号
    QString name;       // 姓名, NULL as empty
    QString deptCode;   // 职能部门代号
};

// The employees with a post in a department, those who have left (leavers) or those in service, one row per
// post, ordered by the department code's length, the code, then 工号.
QList<StaffRow> staffRows(bool leavers);

} // namespace reports
