/*
 * Holds the main window's MDI area in a guarded pointer and uses it to centre and close working
 * windows. CenterInMdiClient reads the area at call time, so it does nothing until setMdiClient
 * has run. CentreOnFirstShow delays that centring to the first Show event, then detaches and
 * deletes itself.
 */
#include "mdi_util.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <algorithm>

namespace {

QPointer<QMdiArea>& client() {
    // QPointer clears itself when the area is destroyed, so mdiClient then returns null and
    // centring stops.
    static QPointer<QMdiArea> area;
    return area;
}

} // namespace

void setMdiClient(QMdiArea* area) {
    client() = area;
}

QMdiArea* mdiClient() {
    return client().data();
}

QFont workingWindowFont() {
    return QFont(QStringList{QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")}, 9);
}

void closeForm(QWidget* form) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        sub->close();
    else
        form->close();
}

void CenterInMdiClient(QWidget* form) {
    QMdiArea* area = mdiClient();
    if (!form || !area)
        return;
    QWidget* window = form;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        window = sub;
    const QSize inner = area->viewport()->size();
    // Before its first showing a window knows no frame yet.
    const QSize outer = window->isVisible() ? window->frameGeometry().size() : window->size();
    // A window larger than the client area keeps its title bar and left edge in it, where they can be reached.
    const QPoint pos(std::max(0, (inner.width() - outer.width()) / 2),
                     std::max(0, (inner.height() - outer.height()) / 2));
    // Sub-windows move in viewport coordinates; other windows move to the viewport point mapped
    // onto the screen. For example, a 800x600 viewport and a 300x200 window give (250, 200).
    if (qobject_cast<QMdiSubWindow*>(window))
        window->move(pos);
    else
        window->move(area->viewport()->mapToGlobal(pos));
}

namespace {

class CentreOnFirstShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            // Removing the filter first means later Show events leave the window where the user
            // put it; returning false lets the show go on.
            watched->removeEventFilter(this);
            CenterInMdiClient(static_cast<QWidget*>(watched));
            deleteLater();
        }
        return false;
    }
};

} // namespace

void CenterInMdiClientOnFirstShow(QWidget* form) {
    form->installEventFilter(new CentreOnFirstShow(form));
}
