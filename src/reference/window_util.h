#pragma once

#include "db/money_record.h"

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

using db::trimBlanks;

} // namespace reference
