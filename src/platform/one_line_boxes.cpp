#include "one_line_boxes.h"

#include "application_filter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <algorithm>

namespace platform {

namespace {

// Each line break (CR, LF or CR LF) and each tab of the text becomes one space.
QString asOneLine(const QString& text) {
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n' && c != u'\t') {
            line += c;
            continue;
        }
        line += u' ';
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
    }
    return line;
}

bool breaksTheLine(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'\r' || c == u'\n' || c == u'\t'; });
}

// A box the user types into; the box of a date or number box is that box's own business.
QLineEdit* typedInto(QLineEdit* box) {
    if (!box || box->isReadOnly() || qobject_cast<QAbstractSpinBox*>(box->parent()))
        return nullptr;
    return box;
}

// An editable combo box has the keyboard focus and the menu for its box.
QLineEdit* boxOf(QObject* receiver) {
    if (auto* combo = qobject_cast<QComboBox*>(receiver))
        return typedInto(combo->lineEdit());
    return typedInto(qobject_cast<QLineEdit*>(receiver));
}

// Inserts a text that breaks the line as one line, as the box inserts what it pastes; a text of one line is left
// to the box.
bool insertAsOneLine(QLineEdit* box, const QString& text) {
    if (!breaksTheLine(text))
        return false;
    box->insert(asOneLine(text));
    return true;
}

// The box takes the text in through the paste keys, the middle button (where the system has a selection), its own
// menu's Paste and a drop; each is caught on its way in, before the box cuts the text at its length.
class OneLineBoxes : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            return pasteKey(watched, static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonRelease:
            return middleButton(watched, static_cast<QMouseEvent*>(event));
        case QEvent::ContextMenu:
            return contextMenu(watched, static_cast<QContextMenuEvent*>(event));
        case QEvent::Drop:
            return drop(watched, static_cast<QDropEvent*>(event));
        default:
            return false;
        }
    }

private:
    static bool pasteKey(QObject* watched, const QKeyEvent* key) {
        QLineEdit* box = boxOf(watched);
        if (!box || !key->matches(QKeySequence::Paste))
            return false;
        // Ctrl+Shift+Insert pastes the selection where the system has one.
        QClipboard* clipboard = QGuiApplication::clipboard();
        const bool selection = key->key() == Qt::Key_Insert &&
                               key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                               clipboard->supportsSelection();
        return insertAsOneLine(box, clipboard->text(selection ? QClipboard::Selection : QClipboard::Clipboard));
    }

    static bool middleButton(QObject* watched, const QMouseEvent* mouse) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        QLineEdit* box = typedInto(qobject_cast<QLineEdit*>(watched));
        if (!box || mouse->button() != Qt::MiddleButton || !clipboard->supportsSelection())
            return false;
        box->deselect();
        return insertAsOneLine(box, clipboard->text(QClipboard::Selection));
    }

    // The box's own menu, whose Paste takes the text as one line. The box of an editable combo box leaves its menu
    // to the combo box.
    static bool contextMenu(QObject* watched, const QContextMenuEvent* event) {
        QLineEdit* box = boxOf(watched);
        if (!box || static_cast<QWidget*>(watched)->contextMenuPolicy() != Qt::DefaultContextMenu)
            return false;
        QMenu* menu = box->createStandardContextMenu();
        for (QAction* action : menu->actions()) {
            // Its text up to the shortcut.
            if (action->text().section(u'\t', 0, 0) != QLineEdit::tr("&Paste"))
                continue;
            QObject::disconnect(action, &QAction::triggered, box, nullptr);
            QObject::connect(action, &QAction::triggered, box, [box] {
                if (!insertAsOneLine(box, QGuiApplication::clipboard()->text()))
                    box->paste();
            });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
        return true;
    }

    // The box handles the drop as ever, of the text made one line.
    static bool drop(QObject* watched, QDropEvent* event) {
        QLineEdit* box = typedInto(qobject_cast<QLineEdit*>(watched));
        if (!box || !event->mimeData()->hasText() || !breaksTheLine(event->mimeData()->text()))
            return false;
        QMimeData oneLine;
        oneLine.setText(asOneLine(event->mimeData()->text()));
        QDropEvent dropped(event->position(), event->possibleActions(), &oneLine, event->buttons(), event->modifiers());
        dropped.setDropAction(event->dropAction());
        QCoreApplication::sendEvent(box, &dropped);
        event->setDropAction(dropped.dropAction());
        event->setAccepted(dropped.isAccepted());
        return true;
    }
};

} // namespace

void installOneLineBoxes() {
    installApplicationFilterOnce<OneLineBoxes>("velmoraOneLineBoxes");
}

} // namespace platform

namespace {
void installOneLineBoxesAtStart() {
    platform::installOneLineBoxes();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installOneLineBoxesAtStart)
