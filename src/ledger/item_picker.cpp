#include "item_picker.h"

#include "common/item_category_tree.h"
#include "ledger_widgets.h"
#include "platform/tree_view.h"

#include <QLineEdit>

namespace ledger {

ItemPicker::ItemPicker(platform::TreeView* tree, QLineEdit* box, QWidget* next, Opens opens)
    : QObject(tree), m_tree(tree), m_box(box), m_next(next), m_opens(opens) {
    m_tree->setHeaderHidden(true);
    m_tree->hide();
    connect(m_tree, &platform::TreeView::nodeClicked, this, [this](QTreeWidgetItem* node) { pick(node); });
}

void ItemPicker::load(int roots, common::ItemCategories::Order order) {
    common::ItemCategoryTree::Options options;
    options.roots = roots;
    options.order = order;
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
        m_tree->move(at.x(), at.y() - m_tree->height());
    } else {
        // Just below the box, over the fields under it.
        const QPoint at = m_box->mapTo(within, QPoint(0, m_box->height()));
        const int width = across ? across->mapTo(within, QPoint(across->width(), 0)).x() - at.x() : m_box->width();
        m_tree->setGeometry(at.x(), at.y(), width, 200);
    }
    m_tree->show();
    m_tree->raise();
}

QString ItemPicker::itemCode(const QLineEdit* box) {
    return tag(box);
}

void ItemPicker::pick(QTreeWidgetItem* node) {
    m_box->clear();
    setTag(m_box, QString());
    const QString key = platform::TreeView::keyOf(node);
    if (!key.contains(u'$'))
        return;
    m_box->setText(node->text(0));
    setTag(m_box, common::ItemCategories::codeOfKey(key));
    m_tree->hide();
    m_next->setFocus();
}

} // namespace ledger
