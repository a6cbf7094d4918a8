#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {

// Keeps the keyboard in a window while it works. A focused control that is disabled or hidden hands the focus on
// along the main window's chain, perhaps to nothing or to another working window, which then becomes the active
// one; so while the guard lives the focus rests on the window itself. Afterwards it goes back to the control that
// had it, or to the window's first control when that one can take it no more. A focus the user has moved
// elsewhere meanwhile stays where it is, and a window without the focus is left alone.
class FocusParking {
public:
    explicit FocusParking(QWidget* window);
    ~FocusParking();
    FocusParking(const FocusParking&) = delete;
    FocusParking& operator=(const FocusParking&) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_control;
};

// The control of the window that Tab reaches first (or last) in its tab order now; null when none takes the focus.
QWidget* firstControl(const QWidget* window, bool last = false);

// The control of the window to give the keyboard back to: `control` while Tab could still reach it, otherwise the
// window's first control; null when none takes the focus.
QWidget* controlToGiveBack(const QWidget* window, QWidget* control);

} // namespace platform
