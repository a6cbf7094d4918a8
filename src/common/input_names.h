#pragma once

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace common {

// Screen readers name an input after the caption of its label; the label also gives it its Alt key.
void nameByLabel(QLabel* label, QWidget* box);

// A box takes no more characters than the column that stores it holds (db/column_lengths.h).
void limitLength(QLineEdit* box, int length);
// A multi-line box has no such limit of its own: text beyond it is cut as it is typed or pasted.
void limitLength(QPlainTextEdit* box, int length);

} // namespace common
