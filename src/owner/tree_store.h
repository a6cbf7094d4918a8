#pragma once

#include <QList>
#include <QString>
#include <optional>

// Statements of the owner ledger's frame. No widgets; every function throws db::DbError when a statement is
// refused.
namespace owner {

// One row of the owner tree: a building, a room of it (none for a building without rooms) and an owner of
// the room (none for a vacant room). Rows come building by building, rooms in their order.
struct TreeRow {
    qint64 buildingId = 0;
    QString buildingText; // 地址1 字1 .. 地址4 字4 joined, NULL parts empty
    std::optional<qint64> roomId;
    QString roomText; // 室 followed by 字
    std::optional<qint64> ownerId;
    QString ownerName;
};

// The whole tree of an office in one statement: current occupants ("新进户"), or moved-out owners ("迁出").
QList<TreeRow> ownerTreeRows(const QString& officeCode, bool movedOut);

} // namespace owner
