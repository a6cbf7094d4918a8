/*
 * Draws two 16-pixel book icons, registers them on report trees under the image keys
 * ItemCategoryTree gives its nodes, fills one or three trees from one read of the item rows, and
 * answers tick queries. Each tree is prepared and given its top nodes before any item row is
 * added. The tick helpers walk nodesInOrder, so every list they return follows the order the nodes
 * were added.
 */
#include "report_trees.h"

#include "common/grid_routines.h"
#include "common/item_category_tree.h"
#include "platform/trap_errors.h"
#include "platform/tree_view.h"

#include <QPainter>
#include <QPixmap>

namespace reports {

namespace {

using common::ItemCategoryTree;

const QString kRootKey = QStringLiteral("Root");
const QString kRootText = QStringLiteral("固定收支项目");

// A 16 by 16 picture drawn by paint on a clear ground.
template <typename Paint> QIcon drawnIcon(Paint paint) {
    QPixmap p(16, 16);
    // A new pixmap's contents are undefined, so it is cleared before painting.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    paint(g);
    // The painter is ended before the pixmap becomes an icon, so the icon holds the finished
    // picture.
    g.end();
    return QIcon(p);
}

ItemCategoryTree::Options itemTreeOptions() {
    ItemCategoryTree::Options o;
    o.topKey = kRootKey;
    o.topText = kRootText;
    o.checkBoxes = true;
    return o;
}

} // namespace

QString closedBookImage() {
    // The keys come from ItemCategoryTree, so the pictures registered here are the ones its nodes
    // name.
    return ItemCategoryTree::rootImage();
}

QString openBookImage() {
    return ItemCategoryTree::itemImage();
}

QIcon closedBookIcon() {
    return drawnIcon([](QPainter& g) {
        g.setPen(QColor(0x30, 0x30, 0x60));
        g.setBrush(QColor(0x3A, 0x5F, 0xB0));
        // Coordinates end in .5 so one-pixel antialiased lines fall on pixel centres: the cover
        // spans x 3.5 to 13.5, and the page edge is the strip from 11.5 to 13.5 inside it.
        g.drawRect(QRectF(3.5, 1.5, 10, 13));
        g.setBrush(QColor(0xF4, 0xF0, 0xE0));
        g.drawRect(QRectF(11.5, 2.5, 2, 11));
        g.setPen(QColor(0x9C, 0xB4, 0xE4));
        g.drawLine(QPointF(5.5, 2.5), QPointF(5.5, 13.5));
    });
}

QIcon openBookIcon() {
    return drawnIcon([](QPainter& g) {
        g.setPen(QColor(0x40, 0x40, 0x40));
        g.setBrush(QColor(0xFF, 0xFF, 0xF4));
        g.drawPolygon(QPolygonF({QPointF(0.5, 3.5), QPointF(7.5, 4.5), QPointF(7.5, 14.5), QPointF(0.5, 13.5)}));
        g.drawPolygon(QPolygonF({QPointF(15.5, 3.5), QPointF(8.5, 4.5), QPointF(8.5, 14.5), QPointF(15.5, 13.5)}));
        g.setPen(QColor(0x80, 0x90, 0xB0));
        // Three text lines per page, each sloping down 0.7 pixel toward the spine at x 8, like the
        // page outlines.
        for (double y : {7.0, 9.5, 12.0}) {
            g.drawLine(QPointF(2, y - 1), QPointF(6.5, y - 0.3));
            g.drawLine(QPointF(14, y - 1), QPointF(9.5, y - 0.3));
        }
    });
}

void prepareReportTree(platform::TreeView* tree) {
    tree->setCheckBoxes(true);
    tree->setImage(closedBookImage(), closedBookIcon());
    tree->setImage(openBookImage(), openBookIcon());
}

namespace {

// The item tree into each of trees from one reading; every row goes to the first tree first.
void addItemTrees(const QList<platform::TreeView*>& trees) {
    platform::trapErrors(
        [&] {
            for (platform::TreeView* t : trees) {
                prepareReportTree(t);
                ItemCategoryTree::addRoots(t, itemTreeOptions());
            }
            // readRows runs once; each row is added to every tree before the next row is taken.
            for (const common::ItemCategoryRow& row : ItemCategoryTree::readRows()) {
                for (platform::TreeView* t : trees)
                    ItemCategoryTree::addItem(t, row);
            }
        },
        platform::ErrorWording::SpacedBlank);
}

} // namespace

void loadItemTree(platform::TreeView* tree) {
    addItemTrees({tree});
}

void loadItemTrees(platform::TreeView* first, platform::TreeView* second, platform::TreeView* third) {
    const QList<platform::TreeView*> trees{first, second, third};
    for (platform::TreeView* t : trees)
        t->clearNodes();
    addItemTrees(trees);
}

void enableTickCascade(platform::TreeView* tree) {
    // The tree is the connection's context, so the connection ends with it; the node's state after
    // the tick is handed to every descendant.
    QObject::connect(tree, &platform::TreeView::nodeCheck, tree, [](QTreeWidgetItem* node) {
        common::SetSubtreeChecked(node, platform::TreeView::isChecked(node));
    });
}

void setEveryNodeChecked(platform::TreeView* tree, bool checked) {
    // The previous updates flag is restored rather than set true, so a caller that froze painting
    // keeps it frozen; otherwise one repaint follows the whole pass.
    const bool updates = tree->updatesEnabled();
    tree->setUpdatesEnabled(false);
    for (QTreeWidgetItem* node : tree->nodesInOrder())
        tree->setChecked(node, checked);
    tree->setUpdatesEnabled(updates);
}

bool anyNodeChecked(const platform::TreeView* tree) {
    for (QTreeWidgetItem* node : tree->nodesInOrder()) {
        if (platform::TreeView::isChecked(node))
            return true;
    }
    return false;
}

QStringList checkedItemCodes(const platform::TreeView* tree) {
    QStringList codes;
    for (QTreeWidgetItem* node : tree->nodesInOrder()) {
        const QString key = platform::TreeView::keyOf(node);
        if (ItemCategoryTree::isItemKey(key) && platform::TreeView::isChecked(node))
            codes << ItemCategoryTree::codeOfKey(key);
    }
    return codes;
}

} // namespace reports
