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

// A working window's frame in the client area. A window of fixed size cannot be maximised, as on the desktop the
// windows were designed for: it shows at its own size, in front of a maximised window that stays maximised behind it.
// A minimised window comes back as it was: maximised if it was maximised.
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

protected:
    void changeEvent(QEvent* event) override {
        bool cameBack = false;
        if (event->type() == QEvent::WindowStateChange) {
            const auto* change = static_cast<const QWindowStateChangeEvent*>(event);
            // The area also maximises the window that becomes active when a maximised one closes.
            if (m_fixed && isMaximized())
                overrideWindowState(windowState() & ~Qt::WindowMaximized);
            else if (!change->isOverride())
                cameBack = comeBackAsBefore(change->oldState());
        }
        QMdiSubWindow::changeEvent(event);
        // The area may have scrolled while the window was down: it comes back to its own place in the area.
        if (cameBack && !isMaximized())
            move(m_normalPlace - scrolled());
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

    const bool m_fixed;
    bool m_maximiseOnRestore = false;
    QPoint m_normalPlace;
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
