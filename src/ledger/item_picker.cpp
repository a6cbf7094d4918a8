/*
 * Attaches a tree of item categories to a line edit as a drop-down. toggle places and shows the
 * tree, and a pick writes the item's name into the box and its code into the box's Tag. An event
 * filter on the tree takes Enter, Space and Esc, so they act on the tree instead of reaching
 * shortcuts or a dialog's buttons. A node is an item when its key contains '$'; any other node
 * only expands or collapses.
 */
#include "item_picker.h"

#include "common/item_category_tree.h"
#include "ledger_widgets.h"
#include "platform/tree_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace ledger {

// The picker is parented to the tree, so it is deleted together with the tree.
ItemPicker::ItemPicker(platform::TreeView* tree, QLineEdit* box, QWidget* next, Opens opens)
    : QObject(tree), m_tree(tree), m_box(box), m_next(next), m_opens(opens) {
    m_tree->setHeaderHidden(true);
    m_tree->hide();
    m_tree->setKeyMovesClick(false);
    m_tree->installEventFilter(this);
    connect(m_tree, &platform::TreeView::nodeClicked, this, [this](QTreeWidgetItem* node) { pick(node); });
}

void ItemPicker::load(int roots, common::ItemCategories::Order order) {
    common::ItemCategoryTree::Options options;
    options.roots = roots;
    options.order = order;
    // Existing nodes are removed first, so a second load replaces the tree rather than adding to
    // it.
    m_tree->clearNodes();
    common::ItemCategoryTree::load(m_tree, options);
}

void ItemPicker::toggle(QWidget* across) {
    if (m_tree->isVisible()) {
        m_tree->hide();
        return;
    }
    QWidget* within = m_tree->parentWidget();
    if (m_opens == Opens::Upwards) {
        // Over whatever stands above the box, its bottom edge on the box's top edge.
        const QPoint at = m_box->mapTo(within, QPoint(0, 0));
        // The tree keeps its size; for example, a box top at y 300 and a tree 200 high put the
        // tree's top at y 100.
        m_tree->move(at.x(), at.y() - m_tree->height());
    } else {
        // Just below the box, over the fields under it.
        const QPoint at = m_box->mapTo(within, QPoint(0, m_box->height()));
        // With `across`, the width reaches that widget's right edge; for example, a box at x 80
        // and across ending at x 480 give 400. The height is always 200.
        const int width = across ? across->mapTo(within, QPoint(across->width(), 0)).x() - at.x() : m_box->width();
        m_tree->setGeometry(at.x(), at.y(), width, 200);
    }
    // Remembered before the tree takes the focus, so Esc can hand it back.
    m_focusBefore = QApplication::focusWidget();
    m_tree->show();
    m_tree->raise();
    if (!m_tree->currentItem() && m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    m_tree->setFocus(Qt::OtherFocusReason);
}

bool ItemPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_tree || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool space = key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier;
    const bool escape = key->key() == Qt::Key_Escape;
    if (!enter && !space && !escape)
        return false;
    // The tree keeps these keys: no shortcut takes them, and a dialog's default button and Esc never see them.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the same key to the tree as a KeyPress, which
        // the code below handles.
        event->accept();
        return true;
    }
    if (escape) {
        close();
        return true;
    }
    // A held key counts once, so Enter still held from the picker's button does not pick.
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!node || key->isAutoRepeat())
        return true;
    if (platform::TreeView::keyOf(node).contains(u'$'))
        pick(node);
    else
        node->setExpanded(!node->isExpanded());
    return true;
}

void ItemPicker::close() {
    // If the remembered widget has been destroyed, the QPointer is null and the focus goes to the
    // box.
    QWidget* back = m_focusBefore ? m_focusBefore.data() : m_box;
    m_tree->hide();
    back->setFocus(Qt::OtherFocusReason);
}

QString ItemPicker::itemCode(const QLineEdit* box) {
    return tag(box);
}

void ItemPicker::pick(QTreeWidgetItem* node) {
    // The box and its Tag are emptied before the key is checked, so clicking a root clears an
    // earlier pick while the tree stays open.
    m_box->clear();
    setTag(m_box, QString());
    const QString key = platform::TreeView::keyOf(node);
    if (!key.contains(u'$'))
        return;
    m_box->setText(node->text(0));
    setTag(m_box, common::ItemCategories::codeOfKey(key));
    m_tree->hide();
    // After a pick, the focus moves to the widget given as next.
    m_next->setFocus();
}

} // namespace ledger
