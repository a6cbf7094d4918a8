/*
 * Reads the employees who hold posts in joined departments, either those with a leaving date or
 * those without, one row per post, ordered by department-code length, then code, then 工号.
 */
#include "party_store.h"

#include "db/connection.h"
#include "db/fetch_check.h"

#include <QSqlQuery>

namespace reports {

QList<StaffRow> staffRows(bool leavers) {
    const db::SqlDialect& d = db::dialect();
    const QString dept = QStringLiteral("岗位信息new.职能部门代号");
    // Sorting by length first puts shorter codes ahead, so "9" comes before "10", which plain text
    // order would reverse.
    const QString sql =
        QStringLiteral(
            "SELECT 员工档案.工号, 员工档案.姓名, 岗位信息new.职能部门代号 FROM 员工档案 "
            "JOIN 岗位信息new ON 员工档案.工号 = 岗位信息new.工号 "
            "JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号 WHERE 员工档案.离职日期 ") +
        (leavers ? QStringLiteral("IS NOT NULL") : QStringLiteral("IS NULL")) + QStringLiteral(" ORDER BY ") +
        d.length(dept) + QStringLiteral(", ") + dept + QStringLiteral(", 员工档案.工号");
    QList<StaffRow> rows;
    QSqlQuery q = db::exec(sql);
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    // next() also returns false on a failed fetch, so the check runs after the loop to tell that
    // case from the end of the rows.
    db::checkFetched(q);
    return rows;
}

} // namespace reports
