#pragma once

#include "core/error.h"

#include <QHash>
#include <QIcon>
#include <QTreeWidget>

namespace platform {

// A tree control's error: a duplicate key or a relative that does not exist. Handlers trap it like any other.
class TreeError : public core::Error {
public:
    using core::Error::Error;
};

enum class Relationship { First = 0, Last = 1, Next = 2, Previous = 3, Child = 4 };

// A tree of keyed nodes with optional check boxes and pictures from an image list.
class TreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);

    // Adds a node. An empty relativeKey adds a top-level node at the end. Keys are unique; an empty key is allowed
    // and names no node. Throws TreeError for a duplicate key or a missing relative.
    QTreeWidgetItem* addNode(const QString& relativeKey, Relationship relationship, const QString& key,
                             const QString& text, const QString& image = {});
    QTreeWidgetItem* node(const QString& key) const { return m_nodes.value(key); }
    static QString keyOf(const QTreeWidgetItem* item);
    bool contains(const QString& key) const { return m_nodes.contains(key); }
    int nodeCount() const { return int(m_order.size()); }
    // Nodes in the order they were added.
    const QList<QTreeWidgetItem*>& nodesInOrder() const { return m_order; }
    void clearNodes();
    void removeNode(const QString& key);

    void setImage(const QString& imageKey, const QIcon& icon) { m_images.insert(imageKey, icon); }
    void setCheckBoxes(bool on);
    bool checkBoxes() const { return m_checkBoxes; }
    static bool isChecked(const QTreeWidgetItem* item);
    // Changes a mark from the program: raises no nodeCheck.
    void setChecked(QTreeWidgetItem* item, bool checked);
    QTreeWidgetItem* selectedNode() const { return currentItem(); }
    // Off for a tree the keys only browse (a pick list chooses on Enter, not on every move).
    void setKeyMovesClick(bool on) { m_keyMovesClick = on; }

signals:
    // A click on a node, and, as on the desktop the windows come from, a key that moves the current node (arrows,
    // Home/End, Page keys, a node's first letters typed). The program's own setCurrentItem raises nothing.
    void nodeClicked(QTreeWidgetItem* node);
    // Raised only when the user changes a check mark.
    void nodeCheck(QTreeWidgetItem* node);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void forget(QTreeWidgetItem* item);
    QHash<QString, QTreeWidgetItem*> m_nodes;
    QList<QTreeWidgetItem*> m_order;
    QHash<QString, QIcon> m_images;
    bool m_checkBoxes = false;
    bool m_keyMovesClick = true;
    int m_programChange = 0;
};

} // namespace platform
