#include "input_names.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace common {

void nameByLabel(QLabel* label, QWidget* box) {
    label->setBuddy(box);
    box->setAccessibleName(label->text().trimmed());
}

void limitLength(QLineEdit* box, int length) {
    box->setMaxLength(length);
}

void limitLength(QPlainTextEdit* box, int length) {
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, length] {
        const QString text = box->toPlainText();
        if (text.size() <= length)
            return;
        // Keep the cursor where the typing was, or at the new end when it lay in the cut part.
        const int position = std::min(box->textCursor().position(), length);
        box->setPlainText(text.left(length));
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(position);
        box->setTextCursor(cursor);
    });
}

} // namespace common
