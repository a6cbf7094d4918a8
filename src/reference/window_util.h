#pragma once

#include <QMdiSubWindow>
#include <QString>
#include <QWidget>

namespace reference {

// Closes a working window, with the child window that holds it in the main window.
inline void unloadWindow(QWidget* form) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        sub->close();
    else
        form->close();
}

// Blanks removed from both ends, as the item window trims what is typed (only the blank, not other spacing).
inline QString trimBlanks(const QString& s) {
    qsizetype from = 0, to = s.size();
    while (from < to && s.at(from) == u' ')
        ++from;
    while (to > from && s.at(to - 1) == u' ')
        --to;
    return s.mid(from, to - from);
}

} // namespace reference
