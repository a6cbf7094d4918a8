#pragma once

#include <QApplication>
#include <QCursor>

namespace platform {

// Shows the wait cursor for the guard's lifetime, also when the work throws.
class Hourglass {
public:
    Hourglass() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

} // namespace platform
