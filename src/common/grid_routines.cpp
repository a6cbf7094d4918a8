#include "grid_routines.h"

#include "platform/flex_grid.h"
#include "platform/trap_errors.h"
#include "platform/tree_view.h"
#include "platform/twips.h"

#include <QFontMetrics>
#include <QTreeWidgetItem>
#include <cmath>

namespace common {

void AutoFitGridColumns(platform::FlexGrid* grid, const QWidget* form) {
    const QFontMetricsF metrics(form->font());
    for (int c = 0; c < grid->cols(); ++c) {
        double width = 0;
        if (grid->fixedAlignment(c) != platform::AlignGeneral) {
            for (int r = 0; r < grid->rows(); ++r) {
                const double w = platform::pixelsToTwips(1) * metrics.horizontalAdvance(grid->textMatrix(r, c)) + 90;
                width = std::max(width, w);
            }
        }
        grid->setColWidth(c, int(std::lround(width)));
    }
}

void SetSubtreeChecked(QTreeWidgetItem* node, bool state) {
    platform::trapErrors(
        [&] {
            if (!node || node->childCount() == 0)
                return;
            auto* tree = qobject_cast<platform::TreeView*>(node->treeWidget());
            auto mark = [&](QTreeWidgetItem* item) {
                if (tree)
                    tree->setChecked(item, state);
                else
                    item->setCheckState(0, state ? Qt::Checked : Qt::Unchecked);
            };
            // Nodes are told apart by identity, so equal labels cannot end the walk early.
            QTreeWidgetItem* last = node;
            while (last->childCount() > 0)
                last = last->child(last->childCount() - 1);
            QTreeWidgetItem* current = node->child(0);
            while (current) {
                mark(current);
                if (current == last)
                    break;
                if (current->childCount() > 0) {
                    current = current->child(0);
                    continue;
                }
                QTreeWidgetItem* up = current;
                QTreeWidgetItem* next = nullptr;
                while (up && up != node) {
                    QTreeWidgetItem* parent = up->parent();
                    const int at = parent->indexOfChild(up);
                    if (at + 1 < parent->childCount()) {
                        next = parent->child(at + 1);
                        break;
                    }
                    up = parent;
                }
                current = next;
            }
        },
        platform::ErrorWording::Standard, QStringLiteral("提示"));
}

} // namespace common
