#pragma once

#include "common/item_categories.h"

#include <QObject>
#include <QPointer>

class QLineEdit;
class QTreeWidgetItem;
class QWidget;

namespace platform {
class TreeView;
}

namespace ledger {

// The item tree that drops from an item box: a click on an item puts its name into the box and its code into
// the box's Tag, hides the tree and hands the focus on; a root picks nothing and leaves the tree open. The tree
// takes the focus when it opens: the keys move through it without picking, Enter or Space on an item picks it as
// a click does (on a root they open or close it), and Esc closes it, picking nothing.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pick(QTreeWidgetItem* node);
    void close();

    platform::TreeView* m_tree;
    QLineEdit* m_box;
    QWidget* m_next;
    Opens m_opens;
    // Where the focus goes back to when Esc closes the tree.
    QPointer<QWidget> m_focusBefore;
};

} // namespace ledger
