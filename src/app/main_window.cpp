#include "main_window.h"

#include "about_window.h"
#include "banner_strip.h"
#include "common/mdi_util.h"
#include "platform/focus_parking.h"
#include "platform/hourglass.h"
#include "platform/trap_errors.h"
#include "program_end.h"
#include "window_registry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

struct Command {
    const char16_t* name;
    const char16_t* form;
};

struct Menu {
    const char16_t* name;
    const char16_t* caption;
    std::vector<Command> commands;
};

bool hasFixedSize(const QWidget* form) {
    return form->minimumSize() == form->maximumSize();
}

// Scrolls the area, as a scroll area does for its focused child, until the control is whole in view; one larger
// than the area shows its top-left corner.
void scrollIntoView(QMdiArea* area, const QWidget* control) {
    QWidget* viewport = area->viewport();
    if (!control || !viewport->isAncestorOf(control) || !control->isVisible())
        return;
    const QRect at(control->mapTo(viewport, QPoint(0, 0)), control->size());
    const QRect view = viewport->rect();
    const auto by = [](int first, int last, int viewFirst, int viewLast) {
        if (first < viewFirst || last - first > viewLast - viewFirst)
            return first - viewFirst;
        return last > viewLast ? last - viewLast : 0;
    };
    if (const int dx = by(at.left(), at.right(), view.left(), view.right()))
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() + dx);
    if (const int dy = by(at.top(), at.bottom(), view.top(), view.bottom()))
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + dy);
}

// A working window's frame in the client area. A window of fixed size cannot be maximised, as on the desktop the
// windows were designed for: it shows at its own size, in front of a maximised window that stays maximised behind it.
// A minimised window comes back as it was: maximised if it was maximised.
//
// The frame keeps the control that had the keyboard as the user left it, and gives it back whenever the window comes
// back. Qt's own choice is no good here: it remembers a control only now and then, and a window once entered by Tab
// moves the focus one control on at every return.
class WorkingWindowFrame : public QMdiSubWindow {
public:
    explicit WorkingWindowFrame(QWidget* form) : QMdiSubWindow(nullptr, flagsFor(form)), m_fixed(hasFixedSize(form)) {
        setAttribute(Qt::WA_DeleteOnClose);
        setWidget(form);
        // Runs before the area's own handling of the activation, which reads the option: a fixed window that
        // becomes active is not maximised, and the maximised window behind it is not restored.
        connect(this, &QMdiSubWindow::aboutToActivate, this, [this] {
            if (QMdiArea* area = mdiArea())
                area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, m_fixed);
        });
    }

    // A control of this window took the keyboard. The user's own moves count: a click or a shortcut at any time,
    // anything else while the window is the active one. The moves Qt makes while it activates, restores or
    // minimises the window are its own and do not.
    void noteFocus(QWidget* control, Qt::FocusReason reason) {
        if (m_settling || isMinimized() || control == widget() || !widget() || !widget()->isAncestorOf(control))
            return;
        const bool chosen = reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        if (chosen || isActiveInArea())
            m_control = control;
    }

    bool isActiveInArea() const { return mdiArea() && mdiArea()->activeSubWindow() == this; }
    bool isSettling() const { return m_settling; }

    // Gives the keyboard back to the control that had it, or to the window's first control when that one can take
    // it no more. A window that never had the keyboard keeps what it was given as it opened, and one that the user
    // has just left by a click into another window leaves the keyboard there.
    void giveFocusBack() {
        if (!m_control || isMinimized() || !widget())
            return;
        QMdiArea* area = mdiArea();
        if (const QWidget* focus = QApplication::focusWidget();
            focus && area && area->viewport()->isAncestorOf(focus) && !isAncestorOf(focus))
            return;
        QWidget* control = platform::controlToGiveBack(this, m_control);
        if (control && QApplication::focusWidget() != control)
            control->setFocus(Qt::OtherFocusReason);
        if (area)
            scrollIntoView(area, QApplication::focusWidget());
    }

protected:
    void changeEvent(QEvent* event) override {
        bool cameBack = false;
        bool changed = false; // minimised, maximised or restored
        bool minimised = false;
        if (event->type() == QEvent::WindowStateChange) {
            const auto* change = static_cast<const QWindowStateChangeEvent*>(event);
            // The area also maximises the window that becomes active when a maximised one closes.
            if (m_fixed && isMaximized())
                overrideWindowState(windowState() & ~Qt::WindowMaximized);
            else if (!change->isOverride())
                cameBack = comeBackAsBefore(change->oldState());
            changed = !change->isOverride();
            minimised = changed && isMinimized() && !(change->oldState() & Qt::WindowMinimized);
        }
        {
            // Qt hides and shows the window as it changes its state, moving the keyboard as it goes.
            const QScopedValueRollback settling(m_settling, m_settling || changed);
            QMdiSubWindow::changeEvent(event);
        }
        // The area may have scrolled while the window was down: it comes back to its own place in the area.
        if (cameBack && !isMaximized())
            move(m_normalPlace - scrolled());
        if (minimised)
            activateWindowInFront();
        else if (changed && isActiveInArea())
            giveFocusBack();
    }

private:
    // Minimised, the window remembers how it stood; restored from there, it is maximised again if it was, and
    // tells whether it came back.
    bool comeBackAsBefore(Qt::WindowStates before) {
        if (isMinimized() && !(before & Qt::WindowMinimized)) {
            m_maximiseOnRestore = before & Qt::WindowMaximized;
            m_normalPlace = pos() + scrolled();
            return false;
        }
        if (!(before & Qt::WindowMinimized) || isMinimized())
            return false;
        if (!isMaximized() && m_maximiseOnRestore)
            overrideWindowState(windowState() | Qt::WindowMaximized);
        return true;
    }

    // How far the area is scrolled.
    QPoint scrolled() const {
        const QMdiArea* area = mdiArea();
        return area ? QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()) : QPoint();
    }

    // The buttons the form has; a window of fixed size has neither a maximise nor a minimise button.
    static Qt::WindowFlags flagsFor(const QWidget* form) {
        const Qt::WindowFlags buttons =
            hasFixedSize(form) ? Qt::WindowCloseButtonHint
                               : form->windowFlags() & (Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        return Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | buttons;
    }

    // A minimised window hands the keyboard to the window in front of those still open, as on the desktop; Qt
    // would keep it active, with the keys going nowhere.
    void activateWindowInFront() {
        QMdiArea* area = mdiArea();
        if (!area || area->activeSubWindow() != this)
            return;
        const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
        for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
            if (*it != this && (*it)->isVisible() && !(*it)->isMinimized()) {
                area->setActiveSubWindow(*it);
                return;
            }
        }
    }

    const bool m_fixed;
    bool m_maximiseOnRestore = false;
    QPoint m_normalPlace;
    QPointer<QWidget> m_control; // the control that had the keyboard last, as the user left it
    bool m_settling = false;     // Qt is changing the window's state
};

QPointer<MDIForm1>& theMainWindow() {
    static QPointer<MDIForm1> window;
    return window;
}

} // namespace

MDIForm1::MDIForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("物业管理Corvane"));
    m_backgroundFile = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("MDI.BMP"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_banner = new BannerStrip(QImage(QStringLiteral(":/assets/banner.png")), central);
    layout->addWidget(m_banner);
    m_area = new QMdiArea(central);
    m_area->setObjectName(QStringLiteral("MDIClient"));
    // As on the desktop, the area scrolls to a window that reaches past it.
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setBackground(palette().brush(QPalette::Dark));
    layout->addWidget(m_area, 1);
    setCentralWidget(central);
    setMdiClient(m_area);
    // Sees Ctrl+Tab before the area, which filters the whole application for it, and with it the area's resizes
    // and the working windows hiding themselves.
    qApp->installEventFilter(this);
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // Ctrl+Tab to a minimised window brings it back, as its menu command does.
        if (sub && sub->isMinimized() && m_switchingByKeys)
            sub->showNormal();
        refreshScrollRange();
        // Before Qt picks a control of its own, which it does only when the keyboard is outside the window.
        if (auto* frame = dynamic_cast<WorkingWindowFrame*>(sub))
            frame->giveFocusBack();
    });

    const std::vector<Menu> menus = {
        {u"基本设置L",
         u"基本设置",
         {{u"项目设置", u"frm项目设置"}, {u"开票类型设置", u"frm开票类型设置"}, {u"收款方式设置", u"frm收款方式设置"}}},
        {u"收支管理L",
         u"收支管理",
         {{u"业主收支管理", u"frm业主收支管理"},
          {u"员工收支管理", u"frm员工收支管理"},
          {u"其他收支管理", u"frm其他收支管理"}}},
        {u"统计报表L",
         u"统计报表",
         {{u"业主收支统计表", u"frm业主收支统计表"},
          {u"员工收支统计表", u"frm员工收支统计表"},
          {u"其他收支统计表", u"frm其他收支统计表"},
          {u"汇总统计", u"frm汇总统计"}}},
        {u"退出系统", u"退出系统", {{u"退出", nullptr}}},
        {u"关于", u"关于", {{u"关于软件", nullptr}}},
    };
    for (const Menu& m : menus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf16(m.caption));
        menu->setObjectName(QString::fromUtf16(m.name));
        for (const Command& c : m.commands) {
            QAction* action = menu->addAction(QString::fromUtf16(c.name));
            action->setObjectName(QString::fromUtf16(c.name));
            if (c.form) {
                const QString form = QString::fromUtf16(c.form);
                connect(action, &QAction::triggered, this, [this, form] { openWindow(form); });
            }
        }
    }
    connect(findChild<QAction*>(QStringLiteral("退出")), &QAction::triggered, this, [] { app::endProgram(0); });
    connect(findChild<QAction*>(QStringLiteral("关于软件")), &QAction::triggered, this, &MDIForm1::showAbout);
}

MDIForm1::~MDIForm1() {
    if (mdiClient() == m_area)
        setMdiClient(nullptr);
    // The area deactivates its windows as it goes, after this window's own part is gone.
    disconnect(m_area, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
}

QMdiSubWindow* MDIForm1::findWindow(const QString& formName) const {
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        if (sub->widget() && sub->widget()->objectName() == formName)
            return sub;
    }
    return nullptr;
}

QMdiSubWindow* MDIForm1::openWindow(const QString& formName) {
    const app::WindowFactory factory = app::windowFactory(formName);
    if (!factory && !findWindow(formName))
        return nullptr;
    return showOne(formName, factory, true);
}

QMdiSubWindow* MDIForm1::showAbout() {
    return showOne(
        QStringLiteral("frmAbout"), [] { return new frmAbout; }, false);
}

QMdiSubWindow* MDIForm1::showOne(const QString& formName, const std::function<QWidget*()>& create, bool hourglass) {
    std::optional<platform::Hourglass> wait;
    if (hourglass)
        wait.emplace();
    QMdiSubWindow* sub = findWindow(formName);
    if (!sub) {
        // A window whose loading fails shows its own message; a failure that escapes it is shown here
        // rather than taking the program down.
        QWidget* const form = platform::trapErrors([&] { return create(); }).value_or(nullptr);
        if (!form)
            return nullptr;
        if (form->objectName().isEmpty())
            form->setObjectName(formName);
        const bool maximised = form->windowState() & Qt::WindowMaximized;
        sub = new WorkingWindowFrame(form);
        m_area->addSubWindow(sub);
        // Its designed size, also when it opens maximised: restoring it gives that size. The frame is known
        // once the window is in the area. A window that opens maximised is restored at the area's top-left corner;
        // any other one stays where the area placed it, but comes back in past the area's top or left edge.
        sub->resize(form->size().grownBy(sub->contentsMargins()));
        sub->move(maximised ? QPoint(0, 0) : QPoint(std::max(0, sub->x()), std::max(0, sub->y())));
        if (maximised)
            sub->showMaximized();
        else
            sub->show();
    } else if (sub->isMinimized()) {
        sub->showNormal();
    }
    m_area->setActiveSubWindow(sub);
    sub->raise();
    return sub;
}

void MDIForm1::setBackgroundFile(const QString& path) {
    m_backgroundFile = path;
    rebuildBackground();
}

void MDIForm1::rebuildBackground() {
    const QSize size = m_area->viewport()->size();
    if (isMinimized() || size.isEmpty())
        return;
    ++m_backgroundBuilds;
    m_background = QPixmap();
    m_area->setBackground(palette().brush(QPalette::Dark));
    QImage picture(m_backgroundFile);
    if (picture.isNull()) {
        // No picture: the plain surface the builder would have drawn.
        m_area->setBackground(palette().brush(QPalette::Button));
        return;
    }
    m_background = QPixmap::fromImage(picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_area->setBackground(QBrush(m_background));
}

void MDIForm1::refreshScrollRange() {
    // The area works its scroll range out from the active window when that one is maximised and from every window
    // otherwise, but only when a window moves or changes size, and after a maximised one becomes active. Told that
    // a window moved, it works the range out for the window that is active now.
    const QList<QMdiSubWindow*> subs = m_area->subWindowList();
    if (subs.isEmpty())
        return;
    QMoveEvent moved(subs.first()->pos(), subs.first()->pos());
    QCoreApplication::sendEvent(subs.first(), &moved);
}

bool MDIForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area->viewport() && event->type() == QEvent::Resize) {
        rebuildBackground();
    } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::KeyPress && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            (key->modifiers() & Qt::ControlModifier) && widget && m_area->isAncestorOf(widget)) {
            m_switchingByKeys = true;
        } else if (event->type() == QEvent::KeyRelease && key->key() == Qt::Key_Control && m_switchingByKeys) {
            // The area activates the window chosen when Ctrl is let go, after this filter has seen the key.
            QMetaObject::invokeMethod(
                this, [this] { m_switchingByKeys = false; }, Qt::QueuedConnection);
        }
    } else if (event->type() == QEvent::FocusIn) {
        // The window keeps the control that has the keyboard, and the area brings a control the keyboard moves to
        // into view. A click, or the keyboard coming back to the program or from a menu, leaves the area as it is.
        auto* control = qobject_cast<QWidget*>(watched);
        WorkingWindowFrame* frame = nullptr;
        for (QWidget* up = control; up && !frame; up = up->parentWidget())
            frame = dynamic_cast<WorkingWindowFrame*>(up);
        if (frame && frame->mdiArea() == m_area) {
            const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
            frame->noteFocus(control, reason);
            const bool moved = reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason &&
                               reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason;
            if (moved && frame->isActiveInArea() && !frame->isSettling())
                scrollIntoView(m_area, control);
        }
    } else if (event->type() == QEvent::Hide) {
        // A window that hides itself (its own exit button) takes its frame with it; a minimised frame hides
        // its window and stays open. This filter sees every widget: the frame's own menus come and go.
        auto* form = qobject_cast<QWidget*>(watched);
        auto* sub = form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
        if (sub && sub->widget() == form && form->isHidden() && !sub->isMinimized() && !sub->isShaded())
            QMetaObject::invokeMethod(sub, &QMdiSubWindow::close, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MDIForm1::focusNextPrevChild(bool next) {
    // A Tab inside a working window goes round that window; it comes here when none of its controls has the focus
    // (the focused one was disabled or hidden under it). It goes into the active window then, as on the desktop,
    // rather than to whatever control comes next in the main window's chain, in some window behind it.
    if (QMdiSubWindow* active = m_area->activeSubWindow()) {
        if (QWidget* control = platform::firstControl(active, !next))
            control->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QMainWindow::focusNextPrevChild(next);
}

void MDIForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        rebuildBackground();
}

void MDIForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    app::endProgram(0);
}

namespace app {

MDIForm1* showMainWindow() {
    QPointer<MDIForm1>& w = theMainWindow();
    if (!w) {
        w = new MDIForm1;
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    w->showMaximized();
    w->raise();
    w->activateWindow();
    return w;
}

MDIForm1* mainWindow() {
    return theMainWindow();
}

} // namespace app
