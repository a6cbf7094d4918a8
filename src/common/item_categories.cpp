/*
 * Maps the three fixed category roots to their keys and captions, and reads DSDF项目类别 rows for any
 * mix of roots. The key helpers and parentKeyOf form the scheme the tree builder relies on;
 * readRows builds one parameterised statement for db::exec.
 */
#include "item_categories.h"

#include "db/connection.h"

namespace common {

QString ItemCategories::rootKey(Root root) {
    switch (root) {
    case Income:
        return QStringLiteral("*XMLX001");
    case CollectAndPay:
        return QStringLiteral("*XMLX002");
    case Expense:
        return QStringLiteral("*XMLX003");
    // AllRoots is a mask rather than one root, so it has no key and gives an empty string.
    case AllRoots:
        break;
    }
    return {};
}

QString ItemCategories::rootText(Root root) {
    switch (root) {
    case Income:
        return QStringLiteral("收入");
    case CollectAndPay:
        return QStringLiteral("代收代付");
    case Expense:
        return QStringLiteral("支出");
    case AllRoots:
        break;
    }
    return {};
}

bool ItemCategories::isRootText(const QString& text) {
    for (Root r : kRoots)
        if (text == rootText(r))
            return true;
    return false;
}

QString ItemCategories::parentKeyOf(const ItemCategoryRow& row) {
    // For example, level 1 with 上级代号 "XMLX002" gives "*XMLX002", the collect-and-pay root; deeper
    // rows give "$" plus the parent item's code.
    return (row.level == 1 ? u'*' : u'$') + row.parentCode;
}

QList<ItemCategoryRow> ItemCategories::readRows(int roots, Order order) {
    QString sql = QStringLiteral("SELECT 代号, 名称, 上级代号, 级别 FROM DSDF项目类别");
    QVariantList params;
    // For example, roots = Income | Expense (5) binds "收入" and "支出" into IN (?, ?); a mask with no
    // root bit adds "WHERE 1 = 0", so no rows come back.
    if ((roots & AllRoots) != AllRoots) {
        QStringList marks;
        for (Root r : kRoots) {
            if (roots & r) {
                marks << QStringLiteral("?");
                params << rootText(r);
            }
        }
        sql += marks.isEmpty() ? QStringLiteral(" WHERE 1 = 0")
                               : QStringLiteral(" WHERE 顶级类别 IN (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    sql += order == Order::ByCode ? QStringLiteral(" ORDER BY 级别, 代号") : QStringLiteral(" ORDER BY 级别, 名称");

    QList<ItemCategoryRow> rows;
    QSqlQuery q = db::exec(sql, params);
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
    return rows;
}

} // namespace common
