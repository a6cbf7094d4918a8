#include "tree_store.h"

#include "db/connection.h"
#include "db/fetch_check.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace owner {

QList<TreeRow> ownerTreeRows(const QString& officeCode, bool movedOut) {
    const db::SqlDialect& d = db::dialect();
    auto byLength = [&](const QString& col) {
        return d.length(QStringLiteral("L.") + col) + QStringLiteral(", L.") + col;
    };
    // Buildings without rooms and rooms without owners stay in, so the joins are outer ones.
    const QString sql = QStringLiteral("SELECT L.L_ID, L.地址1, L.字1, L.地址2, L.字2, L.地址3, L.字3, L.地址4, L.字4, "
                                       "S.S_ID, S.室, S.字, Z.ZH_ID, Z.姓名 "
                                       "FROM 楼表 L "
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
        TreeRow r;
        r.buildingId = q.value(0).toLongLong();
        if (rows.isEmpty() || r.buildingId != lastBuilding) {
            lastText.clear();
            for (int i = 1; i <= 8; ++i)
                lastText += q.value(i).toString();
            lastBuilding = r.buildingId;
        }
        r.buildingText = lastText;
        if (!q.value(9).isNull()) {
            r.roomId = q.value(9).toLongLong();
            r.roomText = q.value(10).toString() + q.value(11).toString();
            if (!q.value(12).isNull()) {
                r.ownerId = q.value(12).toLongLong();
                r.ownerName = q.value(13).toString();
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
    if (!ok)
        return std::nullopt;
    if (m.hasCaptured(2)) {
        k.roomId = m.captured(2).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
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
    nodes.reserve(rows.size() * 2);
    QSet<qint64> buildings;
    for (const TreeRow& r : rows) {
        const QString buildingKey = OwnerTreeKey{r.buildingId, std::nullopt, std::nullopt}.text();
        if (!buildings.contains(r.buildingId)) {
            buildings.insert(r.buildingId);
            nodes.append({buildingKey, QString(), r.buildingText, QString(), QString()});
        }
        if (!r.roomId)
            continue;
        // A vacant room shows the mark alone.
        const QString text = r.roomText + u' ' + r.ownerName + mark;
        nodes.append({OwnerTreeKey{r.buildingId, r.roomId, r.ownerId}.text(), buildingKey, text,
                      r.ownerId ? r.ownerName + mark : QString(), r.buildingText + u' ' + text});
    }
    return nodes;
}

} // namespace owner
