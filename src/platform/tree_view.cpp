/*
 * A keyed tree control built on QTreeWidget, with two indexes beside the widget's own items:
 * m_nodes maps each non-empty key to its item, and m_order lists every added node in insertion
 * order. addNode, forget and clearNodes keep both indexes in step with the widget. m_programChange
 * is a nesting counter, raised around the program's own edits, so itemChanged then raises no
 * nodeCheck. Each item's last seen check state, stored under LastCheckRole, lets only real toggles
 * through. A key press that moves the current item raises nodeClicked, the same as a click.
 */
#include "tree_view.h"

#include <QHeaderView>

namespace platform {

namespace {
// Per-item data kept in column 0, in roles above Qt::UserRole.
constexpr int KeyRole = Qt::UserRole + 10;
constexpr int LastCheckRole = Qt::UserRole + 11;
} // namespace

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(true);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { emit nodeClicked(item); });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        const bool now = isChecked(item);
        // itemChanged also fires for text and icon changes, so comparing against the stored state
        // lets only a change of the check mark through.
        if (item->data(0, LastCheckRole).toBool() == now)
            return;
        // Stored even when the signal is suppressed, so a later user toggle is compared with the
        // value the program set.
        item->setData(0, LastCheckRole, now);
        if (m_programChange == 0 && m_checkBoxes)
            emit nodeCheck(item);
    });
}

void TreeView::keyPressEvent(QKeyEvent* event) {
    // Only a move that changes the current item counts; a key that leaves it in place raises
    // nothing.
    const QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(event);
    QTreeWidgetItem* now = currentItem();
    if (m_keyMovesClick && now && now != before)
        emit nodeClicked(now);
}

QString TreeView::keyOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, KeyRole).toString() : QString();
}

QTreeWidgetItem* TreeView::addNode(const QString& relativeKey, Relationship relationship, const QString& key,
                                   const QString& text, const QString& image) {
    // Empty keys skip the uniqueness test, so any number of unkeyed nodes can exist, and none of
    // them enters m_nodes.
    if (!key.isEmpty() && m_nodes.contains(key))
        throw TreeError(35602, QStringLiteral("Key is not unique in collection: %1").arg(key));
    QTreeWidgetItem* relative = nullptr;
    if (!relativeKey.isEmpty()) {
        relative = m_nodes.value(relativeKey);
        if (!relative)
            throw TreeError(35601, QStringLiteral("Element not found: %1").arg(relativeKey));
    }

    auto* item = new QTreeWidgetItem;
    // Raised before the item is filled and inserted, so no itemChanged from this setup reaches
    // nodeCheck.
    ++m_programChange;
    item->setText(0, text);
    item->setData(0, KeyRole, key);
    if (!image.isEmpty() && m_images.contains(image))
        item->setIcon(0, m_images.value(image));
    if (m_checkBoxes) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setData(0, LastCheckRole, false);
    }

    if (!relative) {
        addTopLevelItem(item);
    } else if (relationship == Relationship::Child) {
        relative->addChild(item);
    } else {
        QTreeWidgetItem* parentItem = relative->parent();
        // The relative's index among its siblings, or among the top-level items when it has no
        // parent.
        const int at = parentItem ? parentItem->indexOfChild(relative) : indexOfTopLevelItem(relative);
        int pos = at;
        switch (relationship) {
        case Relationship::First:
            pos = 0;
            break;
        case Relationship::Last:
            pos = parentItem ? parentItem->childCount() : topLevelItemCount();
            break;
        case Relationship::Next:
            // With the relative at index 2, the new node goes to 3, just after it.
            pos = at + 1;
            break;
        case Relationship::Previous:
            // The new node takes the relative's own index, which pushes the relative down one
            // place.
            pos = at;
            break;
        // Child was handled above; it is listed only to complete the switch.
        case Relationship::Child:
            break;
        }
        if (parentItem)
            parentItem->insertChild(pos, item);
        else
            insertTopLevelItem(pos, item);
    }
    --m_programChange;
    // Registered only after insertion, so a throw above leaves both indexes untouched.
    if (!key.isEmpty())
        m_nodes.insert(key, item);
    // Unkeyed nodes are listed here too, so nodeCount includes them.
    m_order.append(item);
    return item;
}

// Recurses first, because deleting the item also deletes its descendants; their keys and order
// entries must go too.
void TreeView::forget(QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i)
        forget(item->child(i));
    const QString key = keyOf(item);
    if (!key.isEmpty())
        m_nodes.remove(key);
    m_order.removeOne(item);
}

void TreeView::removeNode(const QString& key) {
    QTreeWidgetItem* item = m_nodes.value(key);
    if (!item)
        throw TreeError(35601, QStringLiteral("Element not found: %1").arg(key));
    forget(item);
    // Deleting a QTreeWidgetItem detaches it from the tree and deletes its children.
    delete item;
}

// clear() deletes every item; the counter keeps any change signals it causes from reaching
// nodeCheck.
void TreeView::clearNodes() {
    ++m_programChange;
    clear();
    --m_programChange;
    m_nodes.clear();
    m_order.clear();
}

void TreeView::setCheckBoxes(bool on) {
    m_checkBoxes = on;
    ++m_programChange;
    // Touches only the nodes added through addNode.
    for (QTreeWidgetItem* item : std::as_const(m_order)) {
        if (on) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        } else {
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            // Removing the check-state data hides the box entirely, which Unchecked would not.
            item->setData(0, Qt::CheckStateRole, QVariant());
        }
        // Reset both ways, so the first user toggle after a switch is compared against unchecked.
        item->setData(0, LastCheckRole, false);
    }
    --m_programChange;
}

bool TreeView::isChecked(const QTreeWidgetItem* item) {
    return item && item->checkState(0) == Qt::Checked;
}

void TreeView::setChecked(QTreeWidgetItem* item, bool checked) {
    ++m_programChange;
    // The itemChanged handler still runs, but with the counter raised it emits nothing.
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    item->setData(0, LastCheckRole, checked);
    --m_programChange;
}

} // namespace platform
