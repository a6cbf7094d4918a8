#pragma once

#include "common/input_names.h"
#include "db/money_record.h"

#include <QLabel>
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

using common::nameByLabel;

using db::trimBlanks;

} // namespace reference
