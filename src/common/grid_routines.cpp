#include "grid_routines.h"

#include "platform/flex_grid.h"
#include "platform/trap_errors.h"
#include "platform/tree_view.h"
#include "platform/twips.h"

#include <QFontMetrics>
#include <QTreeWidgetItem>
#include <cmath>

namespace common {

namespace {

// The width of a column from the given row down, in twips: each text measured in the form's font plus 90 twips,
// and never narrower than the grid needs to draw the text whole in its own font between its cell margins.
int fittedWidth(const platform::FlexGrid* grid, int col, int fromRow, const QWidget* form) {
    const QFontMetricsF formMetrics(form->font());
    const QFontMetricsF gridMetrics(grid->font());
    const bool sameFont = form->font() == grid->font();
    double width = 0;
    qreal widestDrawn = -1; // an empty text needs no room of its own
    for (int r = fromRow; r < grid->rows(); ++r) {
        const QString text = grid->textMatrix(r, col);
        const qreal measured = formMetrics.horizontalAdvance(text);
        width = std::max(width, platform::pixelsToTwips(1) * measured + 90);
        if (!text.isEmpty())
            widestDrawn = std::max(widestDrawn, sameFont ? measured : gridMetrics.horizontalAdvance(text));
    }
    if (widestDrawn >= 0)
        width = std::max(width, double(platform::pixelsToTwips(grid->columnWidthForText(widestDrawn))));
    return int(std::lround(width));
}

} // namespace

void AutoFitGridColumns(platform::FlexGrid* grid, const QWidget* form) {
    for (int c = 0; c < grid->cols(); ++c) {
        const bool shown = grid->fixedAlignment(c) != platform::AlignGeneral;
        grid->setColWidth(c, shown ? fittedWidth(grid, c, 0, form) : 0);
    }
}

void WidenGridColumns(platform::FlexGrid* grid, const QWidget* form) {
    for (int c = 0; c < grid->cols(); ++c) {
        if (grid->fixedAlignment(c) == platform::AlignGeneral)
            continue;
        const int width = fittedWidth(grid, c, grid->fixedRows(), form);
        if (width > grid->colWidth(c))
            grid->setColWidth(c, width);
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
