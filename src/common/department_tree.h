#pragma once

#include <QList>
#include <QString>

// The live departments as a tree: the statement and the walk, without any widget, for every window that shows
// the departments nested (the employee ledger, the statistics windows).
namespace common {

// A live department with one of its live parent links; parentCode is empty for a department without a link.
struct DeptRow {
    QString code;       // 职能部门编号
    QString name;       // 职能部门名称, NULL as empty
    QString parentCode; // 上级部门编号, NULL as empty
};

// The live departments left-joined to their live parent links: a department without a link comes once with an
// empty parent, one with several live links once per link, one whose links have all ended not at all. Ordered
// by the code's length, the code, then the parent code. Throws db::DbError.
QList<DeptRow> readDeptRows();

// The departments in the order a tree adds them: every top-level department (empty parent), in row order, followed
// at once by its whole branch, depth-first, siblings in row order. A department that the walk reaches a second
// time (two live parents, or a link that closes a loop) keeps its first place and is not walked again, so a walk
// never loops and no branch is cut short. A department whose parent is never placed is left out. Each returned
// row names the parent it is placed under (empty at the top). Codes compare exactly: case and blanks count.
QList<DeptRow> placeDepartments(const QList<DeptRow>& rows);

} // namespace common
