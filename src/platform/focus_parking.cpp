/*
 * Parks the keyboard focus on a window while its controls may be disabled or hidden, then hands it
 * back. The constructor records the focused control and focuses the window itself; the destructor
 * acts only while the window still holds the focus, giving it to controlToGiveBack's choice.
 */
#include "focus_parking.h"

namespace platform {

namespace {

bool takesTabFocus(const QWidget* w, const QWidget* window) {
    return window->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(window) &&
           (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

} // namespace

FocusParking::FocusParking(QWidget* window) {
    QWidget* focus = window->window()->focusWidget();
    // When the focus lies outside the window, m_window stays null and the destructor does nothing.
    if (!focus || !window->isAncestorOf(focus))
        return;
    m_window = window;
    m_control = focus;
    window->setFocus(Qt::OtherFocusReason);
}

FocusParking::~FocusParking() {
    if (!m_window || m_window->window()->focusWidget() != m_window)
        return;
    if (QWidget* next = controlToGiveBack(m_window, m_control))
        next->setFocus(Qt::OtherFocusReason);
}

QWidget* firstControl(const QWidget* window, bool last) {
    // The tab order is the main window's one chain; the window's own controls are those within it.
    QWidget* found = nullptr;
    // With last set, the walk runs to the chain's end and keeps the final match.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!takesTabFocus(w, window))
            continue;
        found = w;
        if (!last)
            break;
    }
    return found;
}

QWidget* controlToGiveBack(const QWidget* window, QWidget* control) {
    return control && takesTabFocus(control, window) ? control : firstControl(window);
}

} // namespace platform
