#include "department_tree.h"

#include "db/connection.h"
#include "db/fetch_check.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace common {

QList<DeptRow> readDeptRows() {
    const QString code = QStringLiteral("职能部门new.职能部门编号");
    // The condition on the link's end date sits in WHERE, so a department keeps no row or only live links.
    const QString sql =
        QStringLiteral("SELECT 职能部门new.职能部门编号, 职能部门new.职能部门名称, 上级部门new.上级部门编号 "
                       "FROM 职能部门new LEFT JOIN 上级部门new ON 职能部门new.职能部门编号 = 上级部门new.职能部门编号 "
                       "WHERE 职能部门new.终止日期 IS NULL AND 上级部门new.终止日期 IS NULL ORDER BY ") +
        db::dialect().length(code) + QStringLiteral(", ") + code + QStringLiteral(", 上级部门new.上级部门编号");
    QList<DeptRow> rows;
    QSqlQuery q = db::exec(sql);
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    db::checkFetched(q);
    return rows;
}

QList<DeptRow> placeDepartments(const QList<DeptRow>& rows) {
    QHash<QString, QList<int>> children; // parent code -> row indexes, in row order
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows[i].parentCode.isEmpty())
            children[rows[i].parentCode].append(i);
    }
    QList<DeptRow> placed;
    QSet<QString> seen;
    // Depth-first with an explicit stack, so a long chain of departments cannot exhaust the call stack.
    QList<int> stack;
    for (int top = 0; top < rows.size(); ++top) {
        if (!rows[top].parentCode.isEmpty())
            continue;
        stack.append(top);
        while (!stack.isEmpty()) {
            const DeptRow& row = rows[stack.takeLast()];
            if (seen.contains(row.code))
                continue;
            seen.insert(row.code);
            placed.append(row);
            const QList<int> below = children.value(row.code);
            for (auto it = below.crbegin(); it != below.crend(); ++it)
                stack.append(*it);
        }
    }
    return placed;
}

} // namespace common
