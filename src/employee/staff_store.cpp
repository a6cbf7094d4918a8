#include "staff_store.h"

#include "db/connection.h"

#include <QSqlQuery>

namespace employee {

QList<StaffEntry> departmentStaff(const QString& deptCode, bool leavers) {
    // The join to the department keeps a post whose department is gone out of the list.
    QSqlQuery q =
        db::exec(QStringLiteral("SELECT 员工档案.工号, 员工档案.姓名 FROM 员工档案 "
                                "INNER JOIN 岗位信息new ON 员工档案.工号 = 岗位信息new.工号 "
                                "INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号 "
                                "WHERE 岗位信息new.职能部门代号 = ? AND 员工档案.离职日期 IS %1 "
                                "ORDER BY 员工档案.工号")
                     .arg(leavers ? QStringLiteral("NOT NULL") : QStringLiteral("NULL")),
                 {deptCode});
    QList<StaffEntry> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    return rows;
}

} // namespace employee
