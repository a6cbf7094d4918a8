#pragma once

#include "platform/twips.h"

#include <QPoint>
#include <QSize>
#include <QWidget>

namespace reports {

// The smallest statistics window whose resize rule still places every control whole. The report frame starts at
// `reportAt` and holds its grid down to no size at all; the button frame under it, `buttonFrameTwips` high, holds
// its right-most button and the 90 twips the rule keeps right of the grid; the status bar lies under both.
inline QSize reportWindowMinimum(QPoint reportAt, const QWidget* grid, const QWidget* lastButton, int buttonFrameTwips,
                                 int statusTwips) {
    using platform::twipsToPixels;
    return {reportAt.x() + lastButton->geometry().right() + 1 + twipsToPixels(90) + twipsToPixels(30),
            reportAt.y() + grid->y() + twipsToPixels(90) + twipsToPixels(buttonFrameTwips) +
                twipsToPixels(statusTwips)};
}

} // namespace reports
