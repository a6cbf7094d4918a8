#pragma once

#include "common/item_categories.h"

#include <QObject>

class QLineEdit;
class QTreeWidgetItem;
class QWidget;

namespace platform {
class TreeView;
}

namespace ledger {

// The item tree that drops from an item box: a click on an item puts its name into the box and its code into
// the box's Tag, hides the tree and hands the focus on; a root picks nothing and leaves the tree open.
class ItemPicker : public QObject {
    Q_OBJECT
public:
    enum class Opens { Upwards, Downwards };
    ItemPicker(platform::TreeView* tree, QLineEdit* box, QWidget* next, Opens opens);

    // Builds the tree of the given roots; throws db::DbError or platform::TreeError, keeping what was added.
    void load(int roots, common::ItemCategories::Order order);
    // Shows the tree at the box (as wide as `across` where given), or hides it again.
    void toggle(QWidget* across = nullptr);

    static QString itemCode(const QLineEdit* box);

private:
    void pick(QTreeWidgetItem* node);

    platform::TreeView* m_tree;
    QLineEdit* m_box;
    QWidget* m_next;
    Opens m_opens;
};

} // namespace ledger
