#pragma once

#include <QString>

class QTreeWidgetItem;
class QWidget;

namespace platform {
class FlexGrid;
}

namespace common {

// Each column as wide as its widest text plus 90 twips, measured in the form's font, and at least as wide as the
// grid needs to draw each of its texts whole (the grid's font and cell margins); columns whose header alignment
// is 9 (general) get width 0 and stay hidden.
void AutoFitGridColumns(platform::FlexGrid* grid, const QWidget* form);
// Widens each column whose header alignment is not 9 where its texts below the header, measured as above, need
// more than the column's width; no column is narrowed.
void WidenGridColumns(platform::FlexGrid* grid, const QWidget* form);

// Gives every descendant of node the state, in pre-order; the node itself is left as it is.
void SetSubtreeChecked(QTreeWidgetItem* node, bool state);

} // namespace common
