#pragma once

#include <QApplication>

namespace platform {

// Puts a filter of the Filter type over every event of the running QApplication, once however often it is asked:
// the application keeps a mark under `mark`. Without a QApplication nothing happens.
template <class Filter> void installApplicationFilterOnce(const char* mark) {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application || application->property(mark).toBool())
        return;
    application->setProperty(mark, true);
    application->installEventFilter(new Filter(application));
}

} // namespace platform
