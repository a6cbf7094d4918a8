#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

class QTreeWidgetItem;

namespace platform {
class TreeView;
}

// The check-box trees of the statistics windows: the item tree, the tick cascade and select-all.
namespace reports {

// The two pictures every report tree draws on: "1" a closed book, "2" an open book.
QString closedBookImage();
QString openBookImage();
QIcon closedBookIcon();
QIcon openBookIcon();

// Check boxes on every node (two states only, no ancestor follows) and the two pictures.
void prepareReportTree(platform::TreeView* tree);

// The item tree: "固定收支项目" (key "Root") over the categories 收入, 代收代付 and 支出 ("*XMLX001".."*XMLX003"),
// then every item ("$" + code) by level and code. A failure (the query, or a row whose parent is not in the tree)
// ends the loading with "错误号: n 错误描述: d"; the nodes added before it stay. Adds to the tree as it is.
void loadItemTree(platform::TreeView* tree);
// The same tree into three trees from one reading; each is emptied first. Every row goes to the first tree
// first, so after a failure the three hold the same nodes.
void loadItemTrees(platform::TreeView* first, platform::TreeView* second, platform::TreeView* third);

// Ticking or unticking a node by hand gives all its descendants the same state; ancestors never change.
void enableTickCascade(platform::TreeView* tree);

// Ticks or unticks every node, in the order they were added; raises no cascade.
void setEveryNodeChecked(platform::TreeView* tree, bool checked);
bool anyNodeChecked(const platform::TreeView* tree);
// The codes of the ticked item nodes (keys "$" + code), in the order the nodes were added; the root and the
// categories give none.
QStringList checkedItemCodes(const platform::TreeView* tree);

} // namespace reports
