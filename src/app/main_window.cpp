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
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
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
        // The area also maximises the window that becomes active when a maximised one closes.
        if (m_fixed && event->type() == QEvent::WindowStateChange && isMaximized())
            overrideWindowState(windowState() & ~Qt::WindowMaximized);
        QMdiSubWindow::changeEvent(event);
    }

private:
    // A window of fixed size gets a frame that cannot be resized or maximised.
    static Qt::WindowFlags flagsFor(const QWidget* form) {
        if (!hasFixedSize(form))
            return Qt::SubWindow;
        return Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
               Qt::WindowCloseButtonHint;
    }

    const bool m_fixed;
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
    m_area->viewport()->installEventFilter(this);
    setMdiClient(m_area);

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
        // once the window is in the area. A window placed partly past the area's top or left edge comes back in.
        sub->resize(form->size().grownBy(sub->contentsMargins()));
        sub->move(std::max(0, sub->x()), std::max(0, sub->y()));
        // A window that closes itself (its own exit button) takes its frame with it.
        form->installEventFilter(this);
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

bool MDIForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area->viewport() && event->type() == QEvent::Resize) {
        rebuildBackground();
    } else if (event->type() == QEvent::Hide) {
        auto* form = qobject_cast<QWidget*>(watched);
        auto* sub = form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
        if (sub && form->isHidden())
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
