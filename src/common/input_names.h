#pragma once

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace common {

// Screen readers name an input after the caption of its label; the label also gives it its Alt key.
void nameByLabel(QLabel* label, QWidget* box);

// A box takes no more than the column that stores it holds (db/column_lengths.h), counted as the server counts
// (UTF-16 units, two for a character beyond the basic plane), and takes or leaves each character whole: what is
// typed or pasted past the limit is cut before the first character that does not fit, and half a character
// pasted from elsewhere is dropped.
void limitLength(QLineEdit* box, int length);
// A multi-line box has no limit of its own: the same cut is made in what was just typed or pasted.
void limitLength(QPlainTextEdit* box, int length);

} // namespace common
