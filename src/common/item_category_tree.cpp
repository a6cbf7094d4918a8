#include "item_category_tree.h"

#include "db/connection.h"
#include "platform/tree_view.h"

#include <QApplication>
#include <QStyle>

namespace common {

namespace {

constexpr ItemCategoryTree::Root kRoots[] = {ItemCategoryTree::Income, ItemCategoryTree::CollectAndPay,
                                             ItemCategoryTree::Expense};

} // namespace

QString ItemCategoryTree::rootKey(Root root) {
    switch (root) {
    case Income:
        return QStringLiteral("*XMLX001");
    case CollectAndPay:
        return QStringLiteral("*XMLX002");
    case Expense:
        return QStringLiteral("*XMLX003");
    case AllRoots:
        break;
    }
    return {};
}

QString ItemCategoryTree::rootText(Root root) {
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

bool ItemCategoryTree::isRootText(const QString& text) {
    for (Root r : kRoots)
        if (text == rootText(r))
            return true;
    return false;
}

QString ItemCategoryTree::parentKeyOf(const ItemCategoryRow& row) {
    return (row.level == 1 ? u'*' : u'$') + row.parentCode;
}

QList<ItemCategoryRow> ItemCategoryTree::readRows(int roots, Order order) {
    QString sql = QStringLiteral("SELECT 代号, 名称, 上级代号, 级别 FROM DSDF项目类别");
    QVariantList params;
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

void ItemCategoryTree::prepare(platform::TreeView* tree, const Options& options) {
    QStyle* style = QApplication::style();
    tree->setImage(rootImage(), style->standardIcon(QStyle::SP_DirClosedIcon));
    tree->setImage(itemImage(), style->standardIcon(QStyle::SP_FileIcon));
    tree->setCheckBoxes(options.checkBoxes);
}

void ItemCategoryTree::addRoots(platform::TreeView* tree, const Options& options) {
    using platform::Relationship;
    if (!options.topKey.isEmpty())
        tree->addNode({}, Relationship::Last, options.topKey, options.topText, rootImage());
    for (Root r : kRoots) {
        if (options.roots & r)
            tree->addNode(options.topKey, Relationship::Child, rootKey(r), rootText(r), rootImage());
    }
}

QTreeWidgetItem* ItemCategoryTree::addItem(platform::TreeView* tree, const ItemCategoryRow& row) {
    return tree->addNode(parentKeyOf(row), platform::Relationship::Child, itemKey(row.code), row.name, itemImage());
}

void ItemCategoryTree::load(platform::TreeView* tree, const Options& options) {
    prepare(tree, options);
    addRoots(tree, options);
    for (const ItemCategoryRow& row : readRows(options.roots, options.order))
        addItem(tree, row);
}

void ItemCategoryTree::load(platform::TreeView* tree) {
    load(tree, Options());
}

QString ItemCategoryTree::categoryOf(const QTreeWidgetItem* node) {
    while (node && node->parent() && !isRootKey(platform::TreeView::keyOf(node)))
        node = node->parent();
    return node ? node->text(0) : QString();
}

} // namespace common
