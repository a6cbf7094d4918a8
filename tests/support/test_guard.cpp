/*
 * Fails a test when the application raises a script fault or when a modal window is left open. It
 * is installed at application start-up: platform script faults go to fail(), and in a widget
 * application a ModalWatch filters every object's events. Each time a modal window is shown,
 * ModalWatch arms a timer of patience() milliseconds. If that same showing is still visible when
 * the timer fires, it reports a fault and then rejects or closes the window. setModalPatience
 * changes the shared delay for later showings.
 */
#include "test_guard.h"

#include "platform/script_faults.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace testguard {

namespace {

// Ten seconds, longer where the build's tests run slower (the sanitizers).
int& patience() {
    // The scale is read only once. Unset or 0 gives max(1, 0) = 1, so 10000 ms; a scale of 3 gives
    // 30000 ms.
    static int ms = 10000 * std::max(1, qEnvironmentVariableIntValue("VELMORA_TEST_TIMEOUT_SCALE"));
    return ms;
}

void fail(const QString& fault) {
    const QByteArray text = fault.toUtf8();
    // A test fails once; what follows its first failure is still worth seeing.
    if (QTest::currentTestFunction() && !QTest::currentTestFailed())
        QTest::qFail(text.constData(), __FILE__, __LINE__);
    else
        qWarning("%s", text.constData());
}

class ModalWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || window->windowModality() == Qt::NonModal)
            return false;
        // Each showing is watched on its own: a dialog closed and shown again starts afresh.
        const quint64 showing = ++m_showings;
        window->setProperty(kShowing, showing);
        // The QPointer becomes null if the window is destroyed before the timer fires.
        QTimer::singleShot(patience(), this, [window = QPointer<QWidget>(window), showing] {
            if (!window || !window->isVisible() || window->property(kShowing).toULongLong() != showing)
                return;
            platform::reportScriptFault(
                QStringLiteral("modal window \"%1\" (%2) stayed open with nothing in the test to close it")
                    .arg(window->windowTitle(), window->objectName()));
            if (auto* dialog = qobject_cast<QDialog*>(window.data()))
                dialog->reject();
            else
                window->close();
        });
        // Returning false lets the Show event reach the window as usual.
        return false;
    }

private:
    static constexpr const char* kShowing = "testguardShowing";
    quint64 m_showings = 0;
};

void install() {
    platform::setScriptFaultHandler(fail);
    // Only a QApplication has widgets to watch; the filter is parented to the application and
    // lives as long as it.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QCoreApplication::instance()->installEventFilter(new ModalWatch(QCoreApplication::instance()));
}

} // namespace

void setModalPatience(int ms) {
    patience() = ms;
}

int modalPatience() {
    return patience();
}

} // namespace testguard

namespace {
void installTestGuard() {
    testguard::install();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installTestGuard)
