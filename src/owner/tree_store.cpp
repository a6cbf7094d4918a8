/*
 * Builds the owner tree of one office. ownerTreeRows runs one outer-joined query over buildings,
 * rooms and owners, selecting only owners with the chosen status. It returns one row per building,
 * room or owner. ownerTreeNodes turns those rows into building nodes and room nodes. Their keys
 * are written by OwnerTreeKey::text and read back by OwnerTreeKey::parse. Each building node comes
 * before its rooms because of the query's order.
 */
#include "tree_store.h"

#include "db/connection.h"
#include "db/fetch_check.h"
#include "db/select_list.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace owner {

namespace {

// What the tree statement selects: the building with its four address parts, each followed by its 字, the room
// and its owner.
enum class TreeField {
    Building,
    Address1,
    Part1,
    Address2,
    Part2,
    Address3,
    Part3,
    Address4,
    Part4,
    Room,
    RoomNo,
    RoomPart,
    Owner,
    OwnerName,
    Count
};
// The parts come in display order. Entry 2i is 地址(i+1) and entry 2i+1 is the 字 that follows it.
constexpr TreeField kAddress[] = {TreeField::Address1, TreeField::Part1, TreeField::Address2, TreeField::Part2,
                                  TreeField::Address3, TreeField::Part3, TreeField::Address4, TreeField::Part4};

} // namespace

QList<TreeRow> ownerTreeRows(const QString& officeCode, bool movedOut) {
    const db::SqlDialect& d = db::dialect();
    // Sorting by length and then by text puts numeric text in number order; for example, "9" comes
    // before "10", which plain text order would reverse.
    auto byLength = [&](const QString& col) {
        return d.length(QStringLiteral("L.") + col) + QStringLiteral(", L.") + col;
    };
    db::SelectList<TreeField> select;
    select.add(TreeField::Building, QStringLiteral("L.L_ID"));
    for (int i = 0; i < 4; ++i) {
        select.add(kAddress[2 * i], QStringLiteral("L.地址%1").arg(i + 1));
        select.add(kAddress[2 * i + 1], QStringLiteral("L.字%1").arg(i + 1));
    }
    select.add(TreeField::Room, QStringLiteral("S.S_ID"))
        .add(TreeField::RoomNo, QStringLiteral("S.室"))
        .add(TreeField::RoomPart, QStringLiteral("S.字"))
        .add(TreeField::Owner, QStringLiteral("Z.ZH_ID"))
        .add(TreeField::OwnerName, QStringLiteral("Z.姓名"));
    // Buildings without rooms and rooms without owners stay in, so the joins are outer ones.
    const QString sql = QStringLiteral("SELECT ") + select.text() +
                        QStringLiteral(" FROM 楼表 L "
                                       "LEFT JOIN 室表 S ON S.L_ID = L.L_ID "
                                       "LEFT JOIN 业主表 Z ON Z.S_ID = S.S_ID AND Z.说明 = ? "
                                       "WHERE L.管理处 = ? ORDER BY ") +
                        byLength(QStringLiteral("地址1")) + u',' + byLength(QStringLiteral("地址2")) + u',' +
                        byLength(QStringLiteral("地址3")) + u',' + byLength(QStringLiteral("地址4")) +
                        QStringLiteral(", L.L_ID, ") + d.length(QStringLiteral("S.室")) +
                        QStringLiteral(", S.室, S.S_ID, Z.ZH_ID");

    QList<TreeRow> rows;
    QSqlQuery q = db::exec(sql, {movedOut ? QStringLiteral("迁出") : QStringLiteral("新进户"), officeCode});
    qint64 lastBuilding = 0;
    QString lastText;
    while (q.next()) {
        auto v = [&](TreeField f) { return select.value(q, f); };
        TreeRow r;
        r.buildingId = v(TreeField::Building).toLongLong();
        // The isEmpty test covers the first row even if its building id equals the starting 0.
        if (rows.isEmpty() || r.buildingId != lastBuilding) {
            lastText.clear();
            for (TreeField part : kAddress)
                lastText += v(part).toString();
            lastBuilding = r.buildingId;
        }
        r.buildingText = lastText;
        // A NULL room marks a building with no rooms. A NULL owner marks a vacant room, whose
        // owner fields stay unset.
        if (!v(TreeField::Room).isNull()) {
            r.roomId = v(TreeField::Room).toLongLong();
            r.roomText = v(TreeField::RoomNo).toString() + v(TreeField::RoomPart).toString();
            if (!v(TreeField::Owner).isNull()) {
                r.ownerId = v(TreeField::Owner).toLongLong();
                r.ownerName = v(TreeField::OwnerName).toString();
            }
        }
        rows.append(std::move(r));
    }
    db::checkFetched(q);
    return rows;
}

QString OwnerTreeKey::text() const {
    QString key = u'L' + QString::number(buildingId);
    if (roomId)
        key += u'S' + QString::number(*roomId) + u'Z' + (ownerId ? QString::number(*ownerId) : QString());
    return key;
}

std::optional<OwnerTreeKey> OwnerTreeKey::parse(const QString& key) {
    static const QRegularExpression pattern(QStringLiteral("^L(\\d+)(?:S(\\d+)Z(\\d*))?$"));
    const QRegularExpressionMatch m = pattern.match(key);
    if (!m.hasMatch())
        return std::nullopt;
    OwnerTreeKey k;
    bool ok = false;
    k.buildingId = m.captured(1).toLongLong(&ok);
    // toLongLong fails on a digit run too long for 64 bits, and then the whole key is rejected.
    if (!ok)
        return std::nullopt;
    if (m.hasCaptured(2)) {
        k.roomId = m.captured(2).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        // An empty owner group leaves ownerId unset, so a vacant room parses back to the same key
        // text.
        if (!m.captured(3).isEmpty()) {
            k.ownerId = m.captured(3).toLongLong(&ok);
            if (!ok)
                return std::nullopt;
        }
    }
    return k;
}

QList<OwnerTreeNode> ownerTreeNodes(const QList<TreeRow>& rows, bool movedOut) {
    const QString mark = movedOut ? QStringLiteral("(迁出)") : QString();
    QList<OwnerTreeNode> nodes;
    // Each row adds at most a building node and a room node, so twice the row count is enough.
    nodes.reserve(rows.size() * 2);
    QSet<qint64> buildings;
    for (const TreeRow& r : rows) {
        const QString buildingKey = OwnerTreeKey{r.buildingId, std::nullopt, std::nullopt}.text();
        // The set keeps one node per building even if its rows were not adjacent.
        if (!buildings.contains(r.buildingId)) {
            buildings.insert(r.buildingId);
            // A building node has an empty parent key, which makes it a root.
            nodes.append({buildingKey, QString(), r.buildingText, QString(), QString()});
        }
        if (!r.roomId)
            continue;
        // A vacant room shows the mark alone.
        const QString text = r.roomText + u' ' + r.ownerName + mark;
        // The fourth field is the owner name with the mark, or empty for a vacant room. The last
        // field is the full path, building text then room text.
        nodes.append({OwnerTreeKey{r.buildingId, r.roomId, r.ownerId}.text(), buildingKey, text,
                      r.ownerId ? r.ownerName + mark : QString(), r.buildingText + u' ' + text});
    }
    return nodes;
}

} // namespace owner
