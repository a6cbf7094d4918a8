#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace app {

// Creates and loads one working window. The window's objectName is its form name (e.g. "frm业主收支管理");
// the main window puts it into a QMdiSubWindow of its client area and keeps at most one instance per name.
using WindowFactory = std::function<QWidget*()>;

// Registers (or replaces) the factory behind a form name; a later menu command opens windows through it.
void registerWindowFactory(const QString& formName, WindowFactory factory);
void unregisterWindowFactory(const QString& formName);
// The factory for a form name; an empty function when nobody registered one.
WindowFactory windowFactory(const QString& formName);
// Every form name with a factory, sorted.
QStringList registeredForms();

} // namespace app
