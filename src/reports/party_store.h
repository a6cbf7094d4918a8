#pragma once

#include <QList>
#include <QString>
#include <optional>

// The people the detail reports pick from: an office's buildings, rooms and owners, and the employees by
// department. No widgets; every function throws db::DbError.
namespace reports {

// One row of an office's owner tree: a building, a room of it (none for a building without rooms) and an
// owner of the room in the state shown (none for a room without one).
struct OwnerTreeRow {
    int buildingId = 0;
    QString buildingText; // 地址1 字1 地址2 字2 地址3 字3 地址4 字4 joined, NULL parts empty
    std::optional<int> roomId;
    QString roomText; // 室 followed by 字
    std::optional<int> ownerId;
    QString ownerName;
};

// The buildings of the office by their address parts (each by length, then text; then L_ID), each followed by
// its rooms (by the length of 室, 室, S_ID, then ZH_ID), in one statement. Owners are the current occupants
// ("新进户"), or those who moved out ("迁出") when movedOut is set; a room with two such owners comes twice.
QList<OwnerTreeRow> ownerTreeRows(const QString& officeCode, bool movedOut);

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
