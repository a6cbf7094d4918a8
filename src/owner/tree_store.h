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

// The key of an owner tree node: "L" and the building's id; for a room, then "S", the room's id, "Z" and the id of
// the room's owner, or nothing after the "Z" for a vacant room.
struct OwnerTreeKey {
    qint64 buildingId = 0;
    std::optional<qint64> roomId;
    std::optional<qint64> ownerId;

    QString text() const;
    // The ids a node key holds; nothing for a text that is no such key.
    static std::optional<OwnerTreeKey> parse(const QString& key);
    bool operator==(const OwnerTreeKey&) const = default;
};

// A node of the owner tree as the windows that show it add it: each building once, then under it each of its
// rooms once per owner.
struct OwnerTreeNode {
    QString key;
    QString parentKey; // the building's, for a room; empty for a building
    QString text;      // the building's address; a room's text, a blank and the name its owner goes by
    QString ownerName; // that name, "(迁出)" after it in the moved-out tree; empty for a building or a vacant room
    QString fullText;  // a room's as it is named away from the tree: the building's text, a blank and its own
};
// The nodes of the rows, in their order.
QList<OwnerTreeNode> ownerTreeNodes(const QList<TreeRow>& rows, bool movedOut);

} // namespace owner
