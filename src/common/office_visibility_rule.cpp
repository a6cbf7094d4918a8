/*
 * Lists the offices an operator may pick using two queries. A count of "物业管理" rights for the
 * department and post decides whether the office list is narrowed to the department's own offices.
 */
#include "office_visibility_rule.h"

#include "db/connection.h"

namespace common {

QList<Office> OfficeVisibilityRule(const QString& deptCode, const QString& postCode) {
    const db::SqlDialect& d = db::dialect();
    // The super-user's empty codes must compare as empty text, not as NULL.
    auto text = [](const QString& s) { return s.isNull() ? QStringLiteral("") : s; };
    const QVariant right = db::scalar(QStringLiteral("SELECT COUNT(*) FROM 专项审核权限表 WHERE 类型 = ? AND ") +
                                          d.codeEquals(QStringLiteral("部门代号")) + QStringLiteral(" AND ") +
                                          d.codeEquals(QStringLiteral("岗位代号")),
                                      {QStringLiteral("物业管理"), text(deptCode), text(postCode)});
    const bool everyOffice = right.toInt() > 0;

    QString sql = QStringLiteral("SELECT GYD_DH, GYD_Name FROM 设置管理处 WHERE 商用物业 IN (0, 2)");
    QVariantList params;
    // Without that right, only offices whose 对应部门代号 equals the department code remain.
    if (!everyOffice) {
        sql += QStringLiteral(" AND ") + d.codeEquals(QStringLiteral("对应部门代号"));
        params << text(deptCode);
    }
    // Ordering by length first puts "9" before "10", which plain text order would reverse.
    sql += QStringLiteral(" ORDER BY ") + d.length(QStringLiteral("GYD_DH")) + QStringLiteral(", GYD_DH");

    QList<Office> offices;
    QSqlQuery q = db::exec(sql, params);
    while (q.next())
        offices.append({q.value(0).toString(), q.value(1).toString()});
    return offices;
}

} // namespace common
