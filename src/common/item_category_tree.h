#pragma once

#include "item_categories.h"

class QTreeWidgetItem;

namespace platform {
class TreeView;
}

namespace common {

// The item categories as a tree: the chosen roots, then one node per item with its 名称 as text.
class ItemCategoryTree : public ItemCategories {
public:
    struct Options {
        int roots = AllRoots; // which roots are shown; only their items are read
        Order order = Order::ByCode;
        QString topKey; // when set, the roots hang under one extra top node
        QString topText;
        bool checkBoxes = false;
    };
    // Image keys: roots (and a top node) show the first picture, items the second.
    static QString rootImage() { return QStringLiteral("1"); }
    static QString itemImage() { return QStringLiteral("2"); }
    // Gives the tree its two pictures and check boxes as asked.
    static void prepare(platform::TreeView* tree, const Options& options);
    // Adds the top node (if any) and the chosen roots in their fixed order.
    static void addRoots(platform::TreeView* tree, const Options& options);
    // Adds an item as the last child of its parent; throws platform::TreeError when the parent is not in the tree.
    static QTreeWidgetItem* addItem(platform::TreeView* tree, const ItemCategoryRow& row);
    // prepare + addRoots + readRows + addItem for each. Stops at the first failure by throwing (db::DbError or
    // platform::TreeError); the nodes added before it stay in the tree. The tree is not emptied first.
    static void load(platform::TreeView* tree, const Options& options);
    static void load(platform::TreeView* tree); // every root, items by code, no top node, no check boxes
    // The text of the category root above a node ("收入", ...); a root gives its own text.
    static QString categoryOf(const QTreeWidgetItem* node);
};

} // namespace common
