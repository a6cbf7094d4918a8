/*
 * Keeps a flag, set after each key press, of whether a typed digit moved the box to another part.
 * The flag lets one separator typed just after such a move be swallowed, and focus or a click
 * clears it. Mouse releases on the inner line edit are caught so that the part under the cursor
 * gets selected.
 */
#include "date_picker.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace platform {

namespace {
bool isSeparator(QChar c) {
    return c == u'-' || c == u'/' || c == u'.';
}
} // namespace

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
    lineEdit()->installEventFilter(this);
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool digit = text.size() == 1 && text.at(0).isDigit();
    // Only the first separator after a move is swallowed; clearing the flag lets a second one
    // through.
    if (text.size() == 1 && isSeparator(text.at(0)) && m_movedOn) {
        m_movedOn = false;
        event->accept();
        return;
    }
    QLineEdit* edit = lineEdit();
    // With all text selected, selecting the first part makes the digit replace that part rather
    // than the whole date.
    if (digit && edit->hasSelectedText() && edit->selectedText() == edit->text())
        setSelectedSection(sectionAt(0));
    const Section before = currentSection();
    QDateEdit::keyPressEvent(event);
    m_movedOn = digit && currentSection() != before;
}

void DatePicker::focusInEvent(QFocusEvent* event) {
    QDateEdit::focusInEvent(event);
    m_movedOn = false;
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease) {
        // The box places the cursor first; then the part under it is selected, as a click on a part selects it.
        lineEdit()->event(event);
        m_movedOn = false;
        if (!lineEdit()->hasSelectedText())
            setSelectedSection(currentSection());
        // Returning true keeps the release from being handled a second time.
        return true;
    }
    return QDateEdit::eventFilter(watched, event);
}

} // namespace platform
