#pragma once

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

// Assistive technology names an input box after the caption of its label.
inline void nameByLabel(QLabel* label, QWidget* box) {
    label->setBuddy(box);
    box->setAccessibleName(label->text());
}

using db::trimBlanks;

} // namespace reference
