/*
 * Fills a TreeView with category roots and items. prepare sets the pictures and check boxes,
 * addRoots places the optional top node and the roots, and addItem hangs each row under the key
 * from parentKeyOf. load runs them in that order, because readRows yields parents before children.
 */
#include "item_category_tree.h"

#include "platform/tree_view.h"

#include <QApplication>
#include <QStyle>

namespace common {

void ItemCategoryTree::prepare(platform::TreeView* tree, const Options& options) {
    QStyle* style = QApplication::style();
    tree->setImage(rootImage(), style->standardIcon(QStyle::SP_DirClosedIcon));
    tree->setImage(itemImage(), style->standardIcon(QStyle::SP_FileIcon));
    tree->setCheckBoxes(options.checkBoxes);
}

void ItemCategoryTree::addRoots(platform::TreeView* tree, const Options& options) {
    using platform::Relationship;
    // An empty topKey gives the roots the same empty parent key that the top node itself is added
    // under.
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
    // Climbs until a key starting with "*" or a parentless node, so an item stops at its root and
    // a top node gives its own text.
    while (node && node->parent() && !isRootKey(platform::TreeView::keyOf(node)))
        node = node->parent();
    return node ? node->text(0) : QString();
}

} // namespace common
