#pragma once

#include <QFont>

class QMdiArea;
class QWidget;

// The main window's client area (below its banner); the main window sets it when it is built.
void setMdiClient(QMdiArea* area);
QMdiArea* mdiClient();

// Centres a window in the main window's client area. A working window inside the client area (a widget held
// by a QMdiSubWindow, or the sub-window itself) is placed in the area's coordinates; a separate window, such
// as a dialog, is placed over the client area on the screen. A window larger than the area keeps its top and left
// edges at the area's top and left instead of above or beside it. Without a main window nothing moves.
void CenterInMdiClient(QWidget* form);

// Closes a working window: the sub-window that holds it, or the form itself when it stands alone.
void closeForm(QWidget* form);

// The working windows are laid out for 9-point 微软雅黑; where it is missing the Noto CJK face takes its place.
QFont workingWindowFont();

// Centres the form with CenterInMdiClient the first time it is shown, once its frame exists.
void CenterInMdiClientOnFirstShow(QWidget* form);
