#include "desktop_keys.h"

#include "application_filter.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

namespace platform {

namespace {

class DesktopKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish) {
            // Qt types a tab into a multi-line box unless told that Tab moves the focus.
            if (auto* plain = qobject_cast<QPlainTextEdit*>(watched))
                plain->setTabChangesFocus(true);
            else if (auto* rich = qobject_cast<QTextEdit*>(watched))
                rich->setTabChangesFocus(true);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (qobject_cast<QPushButton*>(watched) || qobject_cast<QToolButton*>(watched))
            return enterOnButton(static_cast<QAbstractButton*>(watched), key);
        if (qobject_cast<QPlainTextEdit*>(watched) || qobject_cast<QTextEdit*>(watched))
            return tabIntoBox(key);
        if (auto* date = qobject_cast<QDateTimeEdit*>(watched))
            return tabOutOfDateBox(date, key) || arrowToDatePart(date, key);
        return false;
    }

private:
    // Outside a dialog Qt lets Enter pass a focused button by, and inside one it may press the default button
    // instead: here it presses the focused one, a push button or a tool button (the pickers' "…"). A held key
    // presses it once.
    static bool enterOnButton(QAbstractButton* button, const QKeyEvent* key) {
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (!key->isAutoRepeat() && button->isEnabled())
            button->click();
        return true;
    }

    // Qt's date box takes Tab for its next part (year, month, day) and lets go only from the last; the desktop's
    // goes on to the next control from any part, the arrows moving between the parts. The box's parent moves the
    // focus on as for any control in it.
    static bool tabOutOfDateBox(QDateTimeEdit* box, const QKeyEvent* key) {
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            return false;
        if (key->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        QWidget* parent = box->parentWidget();
        if (!parent || box->isWindow())
            return false;
        QKeyEvent onParent(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                           ushort(key->count()));
        QCoreApplication::sendEvent(parent, &onParent);
        return true;
    }

    // There the left and right arrows take the previous or the next part whole, to be typed over, and stop at the
    // first and the last; Qt's move the cursor a character at a time.
    static bool arrowToDatePart(QDateTimeEdit* box, const QKeyEvent* key) {
        if ((key->key() != Qt::Key_Left && key->key() != Qt::Key_Right) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const int part = box->currentSectionIndex() + (key->key() == Qt::Key_Right ? 1 : -1);
        box->setSelectedSection(box->sectionAt(std::clamp(part, 0, box->sectionCount() - 1)));
        return true;
    }

    // Tab and Shift+Tab move on (the box is told so when polished) and Ctrl+Tab is left to the tab pages; with
    // Alt or Meta the box would still type the tab, so that key goes nowhere.
    static bool tabIntoBox(const QKeyEvent* key) {
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            return false;
        return key->modifiers().testAnyFlags(Qt::AltModifier | Qt::MetaModifier);
    }
};

} // namespace

void installDesktopKeys() {
    installApplicationFilterOnce<DesktopKeys>("velmoraDesktopKeys");
}

} // namespace platform

namespace {
void installDesktopKeysAtStart() {
    platform::installDesktopKeys();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installDesktopKeysAtStart)
