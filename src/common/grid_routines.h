#pragma once

#include <QString>

class QTreeWidgetItem;
class QWidget;

namespace platform {
class FlexGrid;
}

namespace common {

// Each column as wide as its widest text plus 90 twips, measured in the form's font; columns whose header
// alignment is 9 (general) get width 0 and stay hidden.
void AutoFitGridColumns(platform::FlexGrid* grid, const QWidget* form);
// Widens each column whose header alignment is not 9 where its widest text below the header, plus 90 twips, is
// wider than the column; no column is narrowed.
void WidenGridColumns(platform::FlexGrid* grid, const QWidget* form);

// Gives every descendant of node the state, in pre-order; the node itself is left as it is.
void SetSubtreeChecked(QTreeWidgetItem* node, bool state);

} // namespace common
