#include "app/about_window.h"
#include "app/banner_strip.h"
#include "app/main_window.h"
#include "app/program_end.h"
#include "app/window_registry.h"
#include "app/working_windows.h"
#include "common/mdi_util.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "ledger/payments_page.h"
#include "ledger/receipts_page.h"
#include "owner/ledger_window.h"
#include "platform/file_service.h"
#include "platform/message_box.h"
#include "platform/tree_view.h"
#include "test_database.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionComplex>
#include <QStyleOptionTitleBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

const QString kOwnerForm = QStringLiteral("frm业主收支管理");
// A ledger window's designed size: 17595 × 10650 twips.
const QSize kLedgerSize(1173, 710);

// A stand-in working window that counts how often it was made and whether the hourglass showed meanwhile.
struct Probe {
    int created = 0;
    bool hourglassWhileLoading = false;
    bool maximised = false;
};

QWidget* makeProbeWindow(Probe& probe, const QString& formName) {
    ++probe.created;
    probe.hourglassWhileLoading =
        QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    auto* w = new QWidget;
    w->setObjectName(formName);
    auto* edit = new QLineEdit(w);
    edit->setObjectName(QStringLiteral("Text1"));
    if (probe.maximised)
        w->setWindowState(Qt::WindowMaximized);
    return w;
}

// 王芳 (1001) of the demo data, who sees every office, with every working window registered for the menus, and
// the messages recorded; afterwards nobody is logged in and no window is registered.
struct EveryWindow {
    TestDatabase db{QStringList{}, true};
    platform::MessageRecorder messages;

    EveryWindow() {
        db::LoginIdentity::fromFields(
            QStringLiteral("1001,王芳,D01,财务部,P01,财务主管,LB01,职能管理,GL01,管理岗").split(u','),
            db::loginIdentity());
        app::registerWorkingWindows();
    }
    ~EveryWindow() {
        for (const QString& form : app::registeredForms())
            app::unregisterWindowFactory(form);
        db::loginIdentity() = {};
    }
};

// Makes a statistics window's choices pass the checks of 统计: the first office, every node of every tree, every
// office of a list, the first kind.
void chooseEverything(QWidget* form) {
    if (auto* office = form->findChild<QComboBox*>(QStringLiteral("Combo1")); office && office->count() > 0) {
        office->setCurrentIndex(0);
        emit office->activated(0);
    }
    for (platform::TreeView* tree : form->findChildren<platform::TreeView*>()) {
        for (QTreeWidgetItem* node : tree->nodesInOrder())
            tree->setChecked(node, true);
    }
    for (QListWidget* list : form->findChildren<QListWidget*>()) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Checked);
    }
    if (auto* kind = form->findChild<QCheckBox*>(QStringLiteral("Check2")))
        kind->setChecked(true);
}

// The controls of a window that Tab can reach now.
int tabStops(const QWidget* window) {
    int stops = 0;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            ++stops;
    }
    return stops;
}

// A control as "class name in window", the window being the form of its sub-window.
QString nameOf(const QWidget* w) {
    if (!w)
        return QStringLiteral("nothing");
    QString name = QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
    for (const QWidget* up = w; up; up = up->parentWidget()) {
        if (const auto* sub = qobject_cast<const QMdiSubWindow*>(up); sub && sub->widget())
            return name + QStringLiteral(" in ") + sub->widget()->objectName();
    }
    return name;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private:
    QList<int> m_ends;
    std::unique_ptr<MDIForm1> m_window;

    QAction* command(const QString& name) { return m_window->findChild<QAction*>(name); }

    // The main window as it opens on a 1366×768 screen.
    void showAtOpeningSize() {
        m_window->resize(1066, 666);
        QApplication::processEvents();
    }

    // Ctrl+Tab as the user types it: the area activates the window before the active one; Ctrl+Shift+Tab the one
    // after it.
    void ctrlTab(bool back = false) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyPress(focus, Qt::Key_Control);
        if (back)
            QTest::keyClick(focus, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyRelease(focus, Qt::Key_Control, Qt::ControlModifier);
    }

    // A key as the platform delivers it: to the main window, which hands it to its focused control.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(m_window->windowHandle(), Qt::Key(key), modifiers);
    }

    // The fixed window active, whole at its own size under its caption, in front at `at`; the ledger maximised.
    void expectInFront(QMdiSubWindow* fixed, QMdiSubWindow* ledger, QPoint at) {
        QMdiArea* area = m_window->mdiArea();
        QCOMPARE(area->activeSubWindow(), fixed);
        QVERIFY(!fixed->isMaximized());
        QCOMPARE(fixed->widget()->size(), fixed->widget()->minimumSize());
        QCOMPARE(fixed->widget()->minimumSize(), fixed->widget()->maximumSize());
        QVERIFY(fixed->rect().contains(fixed->widget()->geometry()));
        QVERIFY(fixed->widget()->y() > 20); // its caption above it
        QCOMPARE(fixed->pos(), at);
        QCOMPARE(area->subWindowList(QMdiArea::StackingOrder).last(), fixed);
        QWidget* middle = area->viewport()->childAt(fixed->geometry().center());
        QVERIFY(middle == fixed || fixed->isAncestorOf(middle));
        QVERIFY(ledger->isMaximized());
        QTRY_COMPARE(ledger->geometry(), area->viewport()->rect());
    }

    // A click on one of the buttons a maximised window shows at the right of the menu bar: minimise, restore and
    // close, in that order.
    void clickMenuBarButton(QStyle::SubControl which) {
        QWidget* buttons = m_window->menuBar()->cornerWidget(Qt::TopRightCorner);
        QVERIFY(buttons && buttons->isVisible());
        QStyleOptionComplex option;
        option.initFrom(buttons);
        option.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
        const QRect button = buttons->style()->subControlRect(QStyle::CC_MdiControls, &option, which, buttons);
        QTest::mouseClick(buttons, Qt::LeftButton, {}, button.center());
    }

    // Whether the area shows `part` of `widget` (in its coordinates) whole: inside the area, and neither covered by
    // another window nor cut off by a window or box around it.
    bool shows(QWidget* widget, const QRect& part) {
        QWidget* viewport = m_window->mdiArea()->viewport();
        const QRect at(widget->mapTo(viewport, part.topLeft()), part.size());
        if (!viewport->rect().contains(at))
            return false;
        for (const QPoint corner : {at.topLeft(), at.topRight(), at.bottomLeft(), at.bottomRight(), at.center()}) {
            QWidget* top = viewport->childAt(corner);
            if (!top || (top != widget && !widget->isAncestorOf(top)))
                return false;
        }
        return true;
    }

    // Where a window stands in the area's whole extent, whichever part of it is scrolled into view.
    QRect contentGeometry(const QMdiSubWindow* sub) const {
        const QMdiArea* area = m_window->mdiArea();
        return sub->geometry().translated(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
    }

    // Scrolls the area as a user does, by clicks on its scroll bars' arrows, until it shows `part` of `widget`.
    bool scrollIntoView(QWidget* widget, const QRect& part) {
        QMdiArea* area = m_window->mdiArea();
        QWidget* viewport = area->viewport();
        // The area shows or hides its bars once the events of the last change are through.
        QApplication::processEvents();
        for (int click = 0; click < 200 && !shows(widget, part); ++click) {
            const QRect at(widget->mapTo(viewport, part.topLeft()), part.size());
            QScrollBar* bar = nullptr;
            bool forward = true;
            if (at.bottom() > viewport->rect().bottom())
                bar = area->verticalScrollBar();
            else if (at.top() < 0)
                bar = area->verticalScrollBar(), forward = false;
            else if (at.right() > viewport->rect().right())
                bar = area->horizontalScrollBar();
            else if (at.left() < 0)
                bar = area->horizontalScrollBar(), forward = false;
            if (!bar || !bar->isVisible())
                return false; // in the area but covered or cut off, or past it with nothing to scroll by
            // The arrows are squares at the bar's two ends.
            const int side = std::min(bar->width(), bar->height());
            const QPoint arrow = bar->orientation() == Qt::Vertical
                                     ? QPoint(side / 2, forward ? bar->height() - side / 2 : side / 2)
                                     : QPoint(forward ? bar->width() - side / 2 : side / 2, side / 2);
            QTest::mouseClick(bar, Qt::LeftButton, {}, arrow);
        }
        return shows(widget, part);
    }

    // A click on a button in the title bar of a window that is not maximised, scrolled into view first.
    void clickTitleBarButton(QMdiSubWindow* sub, QStyle::SubControl which) {
        QStyleOptionTitleBar option;
        option.initFrom(sub);
        option.subControls = QStyle::SC_All;
        option.titleBarFlags = sub->windowFlags();
        option.titleBarState = sub->windowState();
        option.rect = QRect(0, 0, sub->width(), sub->contentsMargins().top());
        const QRect button = sub->style()->subControlRect(QStyle::CC_TitleBar, &option, which, sub);
        QVERIFY(button.isValid());
        QVERIFY(scrollIntoView(sub, button));
        // The frame takes the button under the pointer from the pointer's last move, which must be a move.
        QTest::mouseMove(sub, button.center() - QPoint(2, 0));
        QTest::mouseMove(sub, button.center());
        QTest::mouseClick(sub, Qt::LeftButton, {}, button.center());
    }

    // The owner ledger as a user leaves it half done: the first office chosen by key, the first owner clicked in
    // its tree, and the amount typed into 金额, which keeps the keyboard.
    owner::OwnerLedgerForm* ownerLedgerWithAnEntry(const QString& typed = QStringLiteral("77.00")) {
        command(QStringLiteral("业主收支管理"))->trigger();
        auto* form = qobject_cast<owner::OwnerLedgerForm*>(m_window->findWindow(kOwnerForm)->widget());
        if (!form)
            return nullptr;
        form->Combo1->setFocus();
        QTest::keyClick(form->Combo1, Qt::Key_Down);
        platform::TreeView* tree = form->TreeView1;
        QTreeWidgetItem* owner = nullptr;
        for (QTreeWidgetItem* node : tree->nodesInOrder()) {
            const QString key = platform::TreeView::keyOf(node);
            if (!owner && key.indexOf(u'Z') >= 0 && !key.endsWith(u'Z'))
                owner = node;
        }
        if (!owner)
            return nullptr;
        tree->scrollToItem(owner);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(owner).center());
        QLineEdit* amount = form->receiptsPage()->Text3;
        amount->setFocus();
        QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(amount, typed);
        return form;
    }

    // 其他收支管理 opened in front of a maximised owner ledger.
    QMdiSubWindow* otherInFrontOfALedger() {
        command(QStringLiteral("业主收支管理"))->trigger();
        command(QStringLiteral("其他收支管理"))->trigger();
        return m_window->mdiArea()->activeSubWindow();
    }

    // A minimised window: a bar at the foot of the area, in view, its form hidden, still listed in the area.
    void expectMinimised(QMdiSubWindow* sub) {
        QMdiArea* area = m_window->mdiArea();
        QVERIFY(sub->isMinimized());
        QVERIFY(sub->isVisible());
        QVERIFY(!sub->widget()->isVisible());
        QVERIFY(area->subWindowList().contains(sub));
        QVERIFY(area->viewport()->rect().contains(sub->geometry()));
        QVERIFY(sub->height() < 40);
    }

    // Every control of the window, on each of its pages, can be scrolled into view whole; one larger than the area,
    // corner by corner.
    void expectEveryControlInReach(QMdiSubWindow* sub) {
        QWidget* form = sub->widget();
        auto* tabs = form->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
        for (int page = 0; page < (tabs ? tabs->count() : 1); ++page) {
            if (tabs)
                tabs->setCurrentIndex(page);
            // Sizes settle once the area has shown or hidden its bars.
            QApplication::processEvents();
            int controls = 0;
            for (QWidget* control : form->findChildren<QWidget*>()) {
                const QString name = control->objectName();
                if (!control->isVisible() || name.isEmpty() || name.startsWith(u"qt_") || control->rect().isEmpty())
                    continue;
                ++controls;
                const QSize view = m_window->mdiArea()->viewport()->size() / 2;
                QList<QRect> parts{control->rect()};
                if (control->width() > 2 * view.width() - 2 || control->height() > 2 * view.height() - 2) {
                    const QSize corner = control->size().boundedTo(view);
                    parts = {
                        QRect(QPoint(0, 0), corner),
                        QRect(QPoint(control->width() - corner.width(), control->height() - corner.height()), corner)};
                }
                for (const QRect& part : parts)
                    QVERIFY2(scrollIntoView(control, part),
                             qPrintable(QStringLiteral("%1, page %2: %3").arg(form->objectName()).arg(page).arg(name)));
            }
            QVERIFY(controls > 5);
        }
        QCOMPARE(m_window->mdiArea()->activeSubWindow(), sub);
    }

private slots:
    void init() {
        m_ends.clear();
        app::setProgramEndHandler([this](int code) { m_ends << code; });
        m_window = std::make_unique<MDIForm1>();
        m_window->setBackgroundFile(QStringLiteral(VELMORA_ASSET_DIR "/MDI.BMP"));
        m_window->resize(1000, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() {
        m_window.reset();
        app::unregisterWindowFactory(kOwnerForm);
        app::setProgramEndHandler({});
    }

    void menusInOrder() {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("物业管理Corvane"));
        QStringList layout;
        for (QAction* top : m_window->menuBar()->actions()) {
            QStringList line{top->menu()->objectName() + u'=' + top->text()};
            for (QAction* a : top->menu()->actions()) {
                QCOMPARE(a->objectName(), a->text());
                QVERIFY(a->shortcut().isEmpty());
                QVERIFY(!a->text().contains(u'&'));
                QVERIFY(a->isEnabled() && a->isVisible());
                line << a->text();
            }
            layout << line.join(u' ');
        }
        QCOMPARE(layout, (QStringList{"基本设置L=基本设置 项目设置 开票类型设置 收款方式设置",
                                      "收支管理L=收支管理 业主收支管理 员工收支管理 其他收支管理",
                                      "统计报表L=统计报表 业主收支统计表 员工收支统计表 其他收支统计表 汇总统计",
                                      "退出系统=退出系统 退出", "关于=关于 关于软件"}));
    }

    void oneInstancePerWindow() {
        Probe probe;
        app::registerWindowFactory(kOwnerForm, [&] { return makeProbeWindow(probe, kOwnerForm); });
        command(QStringLiteral("业主收支管理"))->trigger();
        QCOMPARE(probe.created, 1);
        QVERIFY(probe.hourglassWhileLoading);
        QVERIFY(!QApplication::overrideCursor());
        QMdiSubWindow* first = m_window->findWindow(kOwnerForm);
        QVERIFY(first);
        QCOMPARE(m_window->mdiArea()->activeSubWindow(), first);
        first->widget()->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("kept"));

        // Another window in front; choosing the command again brings the same one forward, state unchanged.
        auto* other = m_window->mdiArea()->addSubWindow(new QWidget);
        other->show();
        m_window->mdiArea()->setActiveSubWindow(other);
        command(QStringLiteral("业主收支管理"))->trigger();
        QCOMPARE(probe.created, 1);
        QCOMPARE(m_window->mdiArea()->activeSubWindow(), first);
        QCOMPARE(first->widget()->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), QStringLiteral("kept"));
        QVERIFY(!QApplication::overrideCursor());

        // Closed by its own exit button (the window closes itself): the next choice loads it afresh.
        QPointer<QMdiSubWindow> closed = first;
        first->widget()->close();
        QTRY_VERIFY(!closed);
        QVERIFY(!m_window->findWindow(kOwnerForm));
        command(QStringLiteral("业主收支管理"))->trigger();
        QCOMPARE(probe.created, 2);
        QMdiSubWindow* second = m_window->findWindow(kOwnerForm);
        QVERIFY(second);
        QCOMPARE(second->widget()->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), QString());

        // Closed by its close box.
        closed = second;
        second->close();
        QTRY_VERIFY(!closed);
        command(QStringLiteral("业主收支管理"))->trigger();
        QCOMPARE(probe.created, 3);
    }

    // Every working window registered for the menus opens through its menu command, once.
    void everyRegisteredWindowOpens() {
        EveryWindow every;
        VELMORA_REQUIRE_DB(every.db);
        const QStringList forms = app::registeredForms();
        QVERIFY(forms.contains(kOwnerForm));
        for (const QString& form : forms) {
            // A menu command is named as its window, without the "frm".
            QAction* cmd = command(form.mid(3));
            QVERIFY2(cmd, qPrintable(form + QStringLiteral(": no menu command")));
            cmd->trigger();
            QMdiSubWindow* sub = m_window->findWindow(form);
            QVERIFY2(sub, qPrintable(form + QStringLiteral(" did not open")));
            QVERIFY2(sub->isVisible(), qPrintable(form));
            cmd->trigger();
            QCOMPARE(m_window->findWindow(form), sub);
            QCOMPARE(m_window->mdiArea()->activeSubWindow(), sub);
        }
        QCOMPARE(m_window->mdiArea()->subWindowList().size(), forms.size());
        QVERIFY2(every.messages.messages().isEmpty(), qPrintable(every.messages.texts().join(u'|')));
    }

    // A window whose making fails opens nothing and says why; the program goes on.
    void aWindowThatFailsToLoadOpensNothing() {
        platform::MessageRecorder messages;
        app::registerWindowFactory(kOwnerForm, []() -> QWidget* { throw db::DbError(5, QStringLiteral("坏了")); });
        command(QStringLiteral("业主收支管理"))->trigger();
        QVERIFY(!m_window->findWindow(kOwnerForm));
        QVERIFY(m_window->mdiArea()->subWindowList().isEmpty());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("错误号：5描述：坏了")});
        QVERIFY(!QApplication::overrideCursor());
    }

    void maximisedWindowOpensMaximised() {
        Probe probe;
        probe.maximised = true;
        app::registerWindowFactory(kOwnerForm, [&] { return makeProbeWindow(probe, kOwnerForm); });
        QVERIFY(m_window->openWindow(kOwnerForm)->isMaximized());
    }

    void commandWithoutWindowOpensNothing() {
        platform::MessageRecorder messages;
        for (const char* name : {"项目设置", "开票类型设置", "收款方式设置", "员工收支管理", "其他收支管理",
                                 "业主收支统计表", "员工收支统计表", "其他收支统计表"}) {
            command(QString::fromUtf8(name))->trigger();
        }
        QVERIFY(m_window->mdiArea()->subWindowList().isEmpty());
        QVERIFY(messages.messages().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    void exitAndCloseEndTheProgramAtOnce() {
        platform::MessageRecorder messages;
        Probe probe;
        app::registerWindowFactory(kOwnerForm, [&] { return makeProbeWindow(probe, kOwnerForm); });
        command(QStringLiteral("业主收支管理"))->trigger();
        command(QStringLiteral("退出"))->trigger();
        QCOMPARE(m_ends, QList<int>{0});
        m_window->close();
        QCOMPARE(m_ends, (QList<int>{0, 0}));
        QVERIFY(messages.messages().isEmpty());
    }

    void bannerSlices_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("slices");
        // 876 px is 13140 twips: no slice fits; 877 px is 13155 twips: one.
        QTest::newRow("narrower than the banner") << 700 << 0;
        QTest::newRow("just too narrow for a slice") << 876 << 0;
        QTest::newRow("room for one slice") << 877 << 1;
        QTest::newRow("wide") << 1400 << 27;
    }
    void bannerSlices() {
        QFETCH(int, width);
        QFETCH(int, slices);
        m_window->resize(width, 600);
        BannerStrip* strip = m_window->banner();
        QTRY_COMPARE(strip->width(), width);
        QCOMPARE(strip->objectName(), QStringLiteral("Picture1"));
        QCOMPARE(strip->height(), 54);
        const QImage& banner = strip->banner();
        const QImage& surface = strip->surface();
        QCOMPARE(banner.size(), QSize(1028, 54));
        QCOMPARE(surface.size(), QSize(width, 54));

        QCOMPARE(strip->sliceLefts().size(), slices);
        for (int i = 0; i < slices; ++i) {
            const int left = strip->sliceLefts().at(i);
            QCOMPARE(left, 590 + 20 * (i + 1));
            for (int dx : {0, 10, 19})
                QCOMPARE(surface.pixel(left + dx, 30), banner.pixel(590 + dx, 30));
        }
        // The tail fills the last 4000 twips, over the banner itself when the strip is narrow.
        const int tail = strip->tailLeft();
        QCOMPARE(tail, width - 267);
        QCOMPARE(surface.pixel(width - 1, 20), banner.pixel(1027, 20));
        QCOMPARE(surface.pixel(tail, 20), banner.pixel(590, 20));
        // The head stays at natural size.
        for (int x : {0, 40, 300})
            if (x < tail)
                QCOMPARE(surface.pixel(x, 20), banner.pixel(x, 20));
        // Between the head and the first slice the banner shows as it is.
        if (slices > 0)
            QCOMPARE(surface.pixel(600, 30), banner.pixel(600, 30));
    }

    void backgroundFollowsResize() {
        QMdiArea* area = m_window->mdiArea();
        QTRY_COMPARE(m_window->backgroundPicture().size(), area->viewport()->size());
        const int builds = m_window->backgroundBuilds();
        m_window->resize(640, 480);
        QTRY_COMPARE(m_window->backgroundPicture().size(), area->viewport()->size());
        QVERIFY(m_window->backgroundBuilds() > builds);
        QCOMPARE(m_window->backgroundBuilds(), builds + 1); // once a resize, however the area learns of it
        QCOMPARE(area->background().textureImage().size(), area->viewport()->size());
        m_window->resize(1200, 820);
        QTRY_COMPARE(m_window->backgroundPicture().size(), area->viewport()->size());
        QCOMPARE(area->background().texture().size(), area->viewport()->size());

        // Stretched: the picture's corners land in the client area's corners.
        const QImage source(QStringLiteral(VELMORA_ASSET_DIR "/MDI.BMP"));
        const QImage shown = m_window->backgroundPicture().toImage();
        const QColor a = source.pixelColor(0, 0), b = shown.pixelColor(0, 0);
        QVERIFY(qAbs(a.red() - b.red()) < 8 && qAbs(a.green() - b.green()) < 8 && qAbs(a.blue() - b.blue()) < 8);
    }

    void restoreAfterMinimiseRebuildsTheBackground() {
        m_window->showMinimized();
        const int builds = m_window->backgroundBuilds();
        m_window->showNormal();
        QTRY_VERIFY(m_window->backgroundBuilds() > builds);
        QCOMPARE(m_window->backgroundPicture().size(), m_window->mdiArea()->viewport()->size());
    }

    void missingBackgroundGivesPlainAreaAndNoMessage() {
        platform::MessageRecorder messages;
        m_window->setBackgroundFile(QStringLiteral("/nonexistent/MDI.BMP"));
        m_window->resize(800, 600);
        QTRY_VERIFY(m_window->backgroundPicture().isNull());
        QCOMPARE(m_window->mdiArea()->background().color(), m_window->palette().color(QPalette::Button));
        QVERIFY(messages.messages().isEmpty());
    }

    void aboutBox() {
        command(QStringLiteral("关于软件"))->trigger();
        QMdiSubWindow* sub = m_window->findWindow(QStringLiteral("frmAbout"));
        QVERIFY(sub);
        auto* about = qobject_cast<frmAbout*>(sub->widget());
        QVERIFY(about);
        QCOMPARE(sub->windowTitle(), QStringLiteral("关于Velmora"));
        QCOMPARE(about->size(), QSize(576, 472));
        QCOMPARE(about->Label7->text(), QStringLiteral("Velmora V1.0.0"));
        QCOMPARE(about->lblTitle->text(), QStringLiteral("Velmora的一部分"));
        QCOMPARE(about->lblVersion->text(), QStringLiteral("版本"));
        QCOMPARE(about->cmdOK->text(), QStringLiteral("确定"));
        QCOMPARE(about->cmdSysInfo->text(), QStringLiteral("系统信息"));
        QCOMPARE(about->Picture1->height(), 54);
        QCOMPARE(about->Picture1->pixmap().size(), QSize(1028, 54));

        // Centred in the client area.
        const QSize area = m_window->mdiArea()->viewport()->size();
        QCOMPARE(sub->pos(), QPoint((area.width() - sub->width()) / 2, (area.height() - sub->height()) / 2));

        // One instance.
        command(QStringLiteral("关于软件"))->trigger();
        QCOMPARE(m_window->mdiArea()->subWindowList().size(), 1);
    }

    void aboutBoxClosesOnEnterAndEsc_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void aboutBoxClosesOnEnterAndEsc() {
        QFETCH(int, key);
        QPointer<QMdiSubWindow> sub = m_window->showAbout();
        auto* about = qobject_cast<frmAbout*>(sub->widget());
        QTest::keyClick(about, Qt::Key(key));
        QTRY_VERIFY(!sub);
    }

    void systemInformation_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("message");
        QTest::newRow("no program on this machine") << false << true << true;
        QTest::newRow("program found and started") << true << true << false;
        QTest::newRow("program found but will not start") << true << false << true;
    }
    void systemInformation() {
        QFETCH(bool, installed);
        QFETCH(bool, starts);
        QFETCH(bool, message);
        QTemporaryDir bin;
        if (installed) {
            QFile tool(bin.filePath(QStringLiteral("hardinfo")));
            QVERIFY(tool.open(QIODevice::WriteOnly));
            tool.write("#!/bin/sh\n");
            tool.close();
            tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());
        platform::MessageRecorder messages;
        platform::FileServiceRecorder programs;
        programs.startSucceeds = starts;
        QPointer<QMdiSubWindow> sub = m_window->showAbout();
        QTest::mouseClick(qobject_cast<frmAbout*>(sub->widget())->cmdSysInfo, Qt::LeftButton);
        qputenv("PATH", path);

        QCOMPARE(programs.startedPrograms().size(), installed ? 1 : 0);
        if (installed)
            QCOMPARE(programs.startedPrograms().first(), QStringList{bin.filePath(QStringLiteral("hardinfo"))});
        if (message) {
            QCOMPARE(messages.texts(), QStringList{"此时系统信息不可用"});
            QCOMPARE(messages.messages().first().title, QStringLiteral("Corvane"));
            QCOMPARE(messages.messages().first().icon, platform::Icon::None);
            QCOMPARE(messages.messages().first().buttons, platform::Buttons::Ok);
        } else {
            QVERIFY(messages.messages().isEmpty());
        }
        QVERIFY(sub);
    }

    // A centred working window larger than the client area (a maximised main window on a 1366×768 screen is
    // enough for 其他收支管理) keeps its title bar and left edge inside the area; a smaller one is centred.
    void centredWindowsStayInTheClientArea_data() {
        QTest::addColumn<QString>("command"); // empty: a separate dialog of the given size
        QTest::addColumn<QSize>("mainSize");
        const QSize small(700, 420);
        const QSize large(1600, 1000);
        for (const char* name : {"其他收支管理", "项目设置", "开票类型设置", "收款方式设置", "关于软件"}) {
            QTest::addRow("%s, small main window", name) << QString::fromUtf8(name) << small;
            QTest::addRow("%s, large main window", name) << QString::fromUtf8(name) << large;
        }
        QTest::newRow("separate dialog, small main window") << QString() << small;
    }
    void centredWindowsStayInTheClientArea() {
        QFETCH(QString, command);
        QFETCH(QSize, mainSize);
        EveryWindow every;
        VELMORA_REQUIRE_DB(every.db);
        m_window->resize(mainSize);
        QApplication::processEvents();
        const QSize area = m_window->mdiArea()->viewport()->size();
        QWidget* window = nullptr;
        QPoint at;
        std::unique_ptr<QWidget> dialog;
        if (command.isEmpty()) {
            dialog = std::make_unique<QWidget>(m_window.get(), Qt::Dialog);
            dialog->resize(area + QSize(200, 150));
            CenterInMdiClient(dialog.get());
            window = dialog.get();
            at = m_window->mdiArea()->viewport()->mapFromGlobal(dialog->pos());
        } else {
            this->command(command)->trigger();
            const QList<QMdiSubWindow*> subs = m_window->mdiArea()->subWindowList();
            QCOMPARE(subs.size(), 1);
            window = subs.first();
            at = window->pos();
        }
        const QSize outer = window->frameGeometry().size();
        QCOMPARE(at, QPoint(std::max(0, (area.width() - outer.width()) / 2),
                            std::max(0, (area.height() - outer.height()) / 2)));
        if (mainSize.width() < 1000)
            QVERIFY(outer.height() > area.height()); // the case in point
        QVERIFY2(every.messages.messages().isEmpty(), qPrintable(every.messages.texts().join(u'|')));
    }

    // With a ledger open maximised, a fixed-size window opens at its own size, whole, under its caption, centred
    // and in front; the ledger stays maximised behind it, and Ctrl+Tab between the two changes neither. Restored,
    // the ledger takes its designed size.
    void fixedWindowBesideAMaximisedLedger_data() {
        QTest::addColumn<QString>("command");
        for (const char* name : {"其他收支管理", "项目设置", "开票类型设置", "收款方式设置", "关于软件"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }
    void fixedWindowBesideAMaximisedLedger() {
        QFETCH(QString, command);
        EveryWindow every;
        VELMORA_REQUIRE_DB(every.db);
        showAtOpeningSize();
        QMdiArea* area = m_window->mdiArea();
        this->command(QStringLiteral("业主收支管理"))->trigger();
        QMdiSubWindow* ledger = m_window->findWindow(kOwnerForm);
        QVERIFY(ledger->isMaximized());
        const QSize inner = area->viewport()->size();

        this->command(command)->trigger();
        QMdiSubWindow* fixed = area->activeSubWindow();
        QVERIFY(fixed && fixed != ledger);
        const QSize outer = fixed->size();
        const QPoint centred(std::max(0, (inner.width() - outer.width()) / 2),
                             std::max(0, (inner.height() - outer.height()) / 2));
        expectInFront(fixed, ledger, centred);
        if (QTest::currentTestFailed())
            return;

        ctrlTab();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(area->activeSubWindow(), ledger);
        QTRY_COMPARE(ledger->geometry(), area->viewport()->rect());
        QCOMPARE(area->subWindowList(QMdiArea::StackingOrder).last(), ledger);
        QVERIFY(!fixed->isMaximized());
        QCOMPARE(fixed->geometry(), QRect(centred, outer));
        ctrlTab();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(area->activeSubWindow(), fixed);
        expectInFront(fixed, ledger, centred);
        if (QTest::currentTestFailed())
            return;

        ledger->showNormal();
        QCOMPARE(ledger->pos(), QPoint(0, 0));
        QCOMPARE(ledger->widget()->size(), kLedgerSize);
        QVERIFY2(every.messages.messages().isEmpty(), qPrintable(every.messages.texts().join(u'|')));
    }

    // The area maximises the window that becomes active after a maximised one closes, and a window opened
    // maximised puts the one maximised before it back to its designed size: a fixed-size window stays as it is.
    void aFixedWindowIsNeverMaximised() {
        EveryWindow every;
        VELMORA_REQUIRE_DB(every.db);
        showAtOpeningSize();
        QMdiArea* area = m_window->mdiArea();
        command(QStringLiteral("收款方式设置"))->trigger();
        QMdiSubWindow* fixed = area->activeSubWindow();
        const QRect own = fixed->geometry();
        command(QStringLiteral("业主收支管理"))->trigger();
        QPointer<QMdiSubWindow> owner = m_window->findWindow(kOwnerForm);
        QVERIFY(owner->isMaximized());
        owner->close();
        QTRY_VERIFY(!owner);
        QCOMPARE(area->activeSubWindow(), fixed);
        QVERIFY(!fixed->isMaximized());
        QCOMPARE(fixed->geometry(), own);

        command(QStringLiteral("业主收支管理"))->trigger();
        owner = m_window->findWindow(kOwnerForm);
        command(QStringLiteral("员工收支管理"))->trigger();
        QMdiSubWindow* employee = m_window->findWindow(QStringLiteral("frm员工收支管理"));
        QVERIFY(employee->isMaximized());
        QVERIFY(!owner->isMaximized());
        QCOMPARE(owner->pos(), QPoint(0, 0));
        QCOMPARE(owner->widget()->size(), kLedgerSize);
        QCOMPARE(fixed->geometry(), own);
        employee->close();
        QTRY_VERIFY(area->subWindowList().size() == 2);
        QVERIFY(!fixed->isMaximized());
        QCOMPARE(fixed->geometry(), own);
        QVERIFY2(every.messages.messages().isEmpty(), qPrintable(every.messages.texts().join(u'|')));
    }

    // At the main window's opening size 其他收支管理 reaches past the bottom of the area: a scroll bar brings
    // its bottom row of buttons into view, the maximised ledger behind it notwithstanding.
    void theAreaScrollsToAWindowPastIt() {
        EveryWindow every;
        VELMORA_REQUIRE_DB(every.db);
        showAtOpeningSize();
        QMdiArea* area = m_window->mdiArea();
        QMdiSubWindow* other = otherInFrontOfALedger();
        QScrollBar* bar = area->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        const auto buttonsInView = [&] {
            for (QPushButton* b : other->findChildren<QPushButton*>()) {
                const QRect r(b->mapTo(area->viewport(), QPoint(0, 0)), b->size());
                if (b->isVisible() && !area->viewport()->rect().contains(r))
                    return false;
            }
            return true;
        };
        QVERIFY(!buttonsInView()); // the case in point
        // A click on the bar's track below its handle.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - bar->width() - 2));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(buttonsInView());
        QVERIFY(m_window->findWindow(kOwnerForm)->isMaximized());
        QVERIFY2(every.messages.messages().isEmpty(), qPrintable(every.messages.texts().join(u'|')));
    }

    // A statistics window in front of a maximised ledger works on a key: the control that has the focus is disabled
    // or hidden meanwhile. The focus stays in the window, which stays active, and comes back to that control;
    // Return then presses the report's button, and Tab and Shift+Tab go round the report's own controls only.
    void theFocusStaysInAWorkingStatisticsWindow_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::newRow("业主收支统计表, 管理处 changed") << "业主收支统计表"
                                                        << "Combo1" << int(Qt::Key_Down);
        QTest::newRow("业主收支统计表, 统计") << "业主收支统计表"
                                              << "Command1" << int(Qt::Key_Return);
        QTest::newRow("员工收支统计表, 显示已离职员工") << "员工收支统计表"
                                                        << "Check1" << int(Qt::Key_Space);
        QTest::newRow("员工收支统计表, 统计") << "员工收支统计表"
                                              << "Command1" << int(Qt::Key_Return);
        QTest::newRow("其他收支统计表, 统计") << "其他收支统计表"
                                              << "Command1" << int(Qt::Key_Return);
        QTest::newRow("汇总统计, 统计") << "汇总统计"
                                        << "Command1" << int(Qt::Key_Return);
    }
    void theFocusStaysInAWorkingStatisticsWindow() {
        QFETCH(QString, command);
        QFETCH(QString, control);
        QFETCH(int, key);
        EveryWindow every;
        VELMORA_REQUIRE_DB(every.db);
        showAtOpeningSize();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QMdiArea* area = m_window->mdiArea();
        this->command(QStringLiteral("业主收支管理"))->trigger();
        QMdiSubWindow* ledger = m_window->findWindow(kOwnerForm);
        this->command(command)->trigger();
        QMdiSubWindow* report = area->activeSubWindow();
        QVERIFY(report && report != ledger);
        QWidget* form = report->widget();
        chooseEverything(form);
        auto* office = form->findChild<QComboBox*>(QStringLiteral("Combo1"));
        if (control == QStringLiteral("Combo1"))
            office->setCurrentIndex(-1);
        auto* focused = form->findChild<QWidget*>(control);
        QVERIFY(focused);
        focused->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), focused);
        int ledgerPresses = 0;
        for (QAbstractButton* b : ledger->findChildren<QAbstractButton*>())
            connect(b, &QAbstractButton::clicked, this, [&ledgerPresses] { ++ledgerPresses; });
        auto* run = qobject_cast<QPushButton*>(focused);
        const QSignalSpy runs(form->findChild<QPushButton*>(QStringLiteral("Command1")), &QAbstractButton::clicked);

        // While the window works, and once it is done.
        QPointer<QWidget> whileWorking;
        QTimer::singleShot(0, form, [&whileWorking] { whileWorking = QApplication::focusWidget(); });
        this->key(key);
        if (office && control == QStringLiteral("Combo1"))
            QCOMPARE(office->currentIndex(), 0);
        QCOMPARE(runs.size(), run ? 1 : 0);
        QVERIFY2(whileWorking && report->isAncestorOf(whileWorking), qPrintable(nameOf(whileWorking)));
        QCOMPARE(nameOf(QApplication::focusWidget()), nameOf(focused));
        QCOMPARE(area->activeSubWindow(), report);
        if (const QString dir = qEnvironmentVariable("VELMORA_RENDER_DIR"); !dir.isEmpty())
            m_window->grab().save(dir + QStringLiteral("/focus_%1_%2.png").arg(form->objectName(), control));

        this->key(Qt::Key_Return);
        QCOMPARE(runs.size(), run ? 2 : 0);
        QCOMPARE(ledgerPresses, 0);
        QCOMPARE(area->activeSubWindow(), report);

        const int presses = tabStops(form) + 3;
        for (const int k : {int(Qt::Key_Tab), int(Qt::Key_Backtab)}) {
            for (int i = 0; i < presses; ++i) {
                this->key(k, k == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                QWidget* now = QApplication::focusWidget();
                QVERIFY2(now && report->isAncestorOf(now),
                         qPrintable(QStringLiteral("after %1 presses: %2").arg(i + 1).arg(nameOf(now))));
                QCOMPARE(area->activeSubWindow(), report);
            }
        }
        QCOMPARE(ledgerPresses, 0);
        QVERIFY2(every.messages.messages().isEmpty(), qPrintable(every.messages.texts().join(u'|')));
    }

    // A working window whose focused control is disabled under it (its panel switched off while it works) keeps
    // the keyboard: Tab goes to its own first control and Shift+Tab to its last, not to a window behind it.
    void tabWithNoControlFocusedStaysInTheActiveWindow_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("lands");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << "Command1";
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << "Command2";
    }
    void tabWithNoControlFocusedStaysInTheActiveWindow() {
        QFETCH(int, key);
        QFETCH(QString, lands);
        QMdiArea* area = m_window->mdiArea();
        const auto open = [area](const QString& name) {
            auto* form = new QWidget;
            form->setObjectName(name);
            auto* layout = new QVBoxLayout(form);
            auto* panel = new QGroupBox(form);
            panel->setObjectName(QStringLiteral("Frame1"));
            auto* boxes = new QVBoxLayout(panel);
            for (const char* box : {"Text1", "Text2"}) {
                auto* edit = new QLineEdit(panel);
                edit->setObjectName(QString::fromLatin1(box));
                boxes->addWidget(edit);
            }
            layout->addWidget(panel);
            for (const char* button : {"Command1", "Command2"}) {
                auto* b = new QPushButton(QString::fromLatin1(button), form);
                b->setObjectName(QString::fromLatin1(button));
                layout->addWidget(b);
            }
            QMdiSubWindow* sub = area->addSubWindow(form);
            sub->show();
            return sub;
        };
        // Behind it one window opened before it and one after it, first and last in the main window's chain.
        QMdiSubWindow* before = open(QStringLiteral("before"));
        QMdiSubWindow* front = open(QStringLiteral("front"));
        QMdiSubWindow* after = open(QStringLiteral("after"));
        area->setActiveSubWindow(front);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        front->findChild<QLineEdit*>(QStringLiteral("Text2"))->setFocus(Qt::TabFocusReason);
        front->findChild<QGroupBox*>(QStringLiteral("Frame1"))->setEnabled(false);
        QVERIFY(!front->isAncestorOf(QApplication::focusWidget())); // the case in point

        this->key(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(nameOf(QApplication::focusWidget()), nameOf(front->findChild<QPushButton*>(lands)));
        QCOMPARE(area->activeSubWindow(), front);
        QVERIFY(before->isVisible() && after->isVisible());
    }

    // Minimising a ledger with an entry half typed leaves it minimised in the area, whichever way it went down; its
    // menu command, Ctrl+Tab and its own restore button each bring it back as it was, the entry still there.
    void minimisingKeepsTheWindow_data() {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QString>("back");
        for (const char* back : {"menu command", "Ctrl+Tab", "restore button"}) {
            QTest::addRow("maximised, back by its %s", back) << true << QString::fromLatin1(back);
            QTest::addRow("restored, back by its %s", back) << false << QString::fromLatin1(back);
        }
    }
    void minimisingKeepsTheWindow() {
        QFETCH(bool, maximised);
        QFETCH(QString, back);
        EveryWindow every;
        VELMORA_REQUIRE_DB(every.db);
        showAtOpeningSize();
        QMdiArea* area = m_window->mdiArea();
        owner::OwnerLedgerForm* form = ownerLedgerWithAnEntry();
        QVERIFY(form);
        const QString ownerName = form->receiptsPage()->Text1->text();
        QVERIFY(!ownerName.isEmpty());
        QPointer<QMdiSubWindow> sub = m_window->findWindow(kOwnerForm);
        QVERIFY(sub->isMaximized());
        QRect restored;
        if (maximised) {
            clickMenuBarButton(QStyle::SC_MdiMinButton);
        } else {
            clickMenuBarButton(QStyle::SC_MdiNormalButton);
            QVERIFY(!sub->isMaximized());
            restored = contentGeometry(sub);
            clickTitleBarButton(sub, QStyle::SC_TitleBarMinButton);
        }
        QApplication::processEvents();
        QVERIFY(sub);
        expectMinimised(sub);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_window->findWindow(kOwnerForm), sub.data());

        if (back == u"menu command") {
            command(QStringLiteral("业主收支管理"))->trigger();
        } else if (back == u"Ctrl+Tab") {
            command(QStringLiteral("其他收支管理"))->trigger();
            QVERIFY(area->activeSubWindow() != sub);
            ctrlTab();
        } else {
            clickTitleBarButton(sub, QStyle::SC_TitleBarNormalButton);
        }
        QApplication::processEvents();
        QVERIFY(sub);
        QCOMPARE(area->activeSubWindow(), sub.data());
        QVERIFY(!sub->isMinimized());
        QCOMPARE(sub->isMaximized(), maximised);
        if (!maximised)
            QCOMPARE(contentGeometry(sub), restored);
        QVERIFY(form->isVisible());
        QCOMPARE(sub->widget(), form);
        QCOMPARE(form->receiptsPage()->Text3->text(), QStringLiteral("77.00"));
        QCOMPARE(form->receiptsPage()->Text1->text(), ownerName);
        QVERIFY2(every.messages.messages().isEmpty(), qPrintable(every.messages.texts().join(u'|')));
    }

    // The control that had the keyboard when the ledger went behind another window has it again when the ledger
    // comes back, whichever way it comes back, maximised or not, trip after trip: a "7" typed then goes on the amount
    // in 金额, and on 付款记录 the keyboard stays on 修改 instead of moving one button on at every trip.
    void theFocusComesBackToItsControl_data() {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QString>("other"); // the window beside the ledger
        QTest::addColumn<QString>("way");   // how the keyboard goes to it and back
        QTest::addColumn<QString>("control");
        const QString report = QStringLiteral("业主收支统计表");
        const QString other = QStringLiteral("其他收支管理");
        for (const char* way : {"Ctrl+Tab", "Ctrl+Shift+Tab", "menu entry"}) {
            QTest::addRow("maximised, %s, %s", qPrintable(report), way) << true << report << way << "Text3";
            QTest::addRow("maximised, %s, %s", qPrintable(other), way) << true << other << way << "Text3";
            QTest::addRow("restored, %s, %s", qPrintable(report), way) << false << report << way << "Text3";
            QTest::addRow("restored, %s, %s", qPrintable(other), way) << false << other << way << "Text3";
        }
        QTest::newRow("restored, click on its frame") << false << other << "frame"
                                                      << "Text3";
        QTest::newRow("maximised, 修改") << true << report << "Ctrl+Tab"
                                         << "Command17";
        QTest::newRow("restored, 修改") << false << other << "menu entry"
                                        << "Command17";
    }
    void theFocusComesBackToItsControl() {
        QFETCH(bool, maximised);
        QFETCH(QString, other);
        QFETCH(QString, way);
        QFETCH(QString, control);
        EveryWindow every;
        VELMORA_REQUIRE_DB(every.db);
        showAtOpeningSize();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QMdiArea* area = m_window->mdiArea();
        // Restored, the ledger stands beside the other window, opened first; maximised, it is left for one opened
        // after it.
        if (!maximised) {
            command(other)->trigger();
            if (area->activeSubWindow()->isMaximized())
                clickMenuBarButton(QStyle::SC_MdiNormalButton);
        }
        owner::OwnerLedgerForm* form = ownerLedgerWithAnEntry(QStringLiteral("66"));
        QVERIFY(form);
        QMdiSubWindow* ledger = m_window->findWindow(kOwnerForm);
        if (!maximised)
            clickMenuBarButton(QStyle::SC_MdiNormalButton);
        QCOMPARE(ledger->isMaximized(), maximised);
        QLineEdit* amount = form->receiptsPage()->Text3;
        QWidget* focused = amount;
        if (control == u"Command17") {
            form->SSTab1->setCurrentIndex(2);
            focused = form->paymentsPage()->Command17;
            focused->setFocus(Qt::TabFocusReason);
        }
        QCOMPARE(nameOf(QApplication::focusWidget()), nameOf(focused));
        const QDate date = form->receiptsPage()->DTPicker2->date();

        for (int trip = 1; trip <= 3; ++trip) {
            // Maximised, the first trip opens the other window.
            if ((maximised && trip == 1) || way == u"menu entry" || way == u"frame")
                command(other)->trigger();
            else
                ctrlTab(way != u"Ctrl+Tab");
            QVERIFY(area->activeSubWindow() != ledger);
            QWidget* there = QApplication::focusWidget();
            QVERIFY2(there && area->activeSubWindow()->isAncestorOf(there), qPrintable(nameOf(there)));
            if (way == u"frame") {
                // On its caption, left of the window in front.
                const QPoint at(ledger->contentsMargins().top() + 10, ledger->contentsMargins().top() / 2);
                QCOMPARE(area->viewport()->childAt(ledger->mapTo(area->viewport(), at)), ledger);
                QTest::mouseClick(ledger, Qt::LeftButton, {}, at);
            } else if (way == u"menu entry") {
                command(QStringLiteral("业主收支管理"))->trigger();
            } else {
                ctrlTab(way != u"Ctrl+Tab");
            }
            QApplication::processEvents();
            QCOMPARE(area->activeSubWindow(), ledger);
            QCOMPARE(ledger->isMaximized(), maximised);
            QVERIFY2(QApplication::focusWidget() == focused,
                     qPrintable(QStringLiteral("trip %1: %2").arg(trip).arg(nameOf(QApplication::focusWidget()))));
        }
        if (focused == amount) {
            key(Qt::Key_7);
            QCOMPARE(amount->text(), QStringLiteral("667"));
            QCOMPARE(form->receiptsPage()->DTPicker2->date(), date);
        }
        QVERIFY2(every.messages.messages().isEmpty(), qPrintable(every.messages.texts().join(u'|')));
    }

    // Minimising the ledger hands the keyboard to the window in front of those still open, here 开票类型设置; however
    // the ledger comes back, the keyboard comes back to 金额 with it, and a "7" typed then goes on the amount.
    void minimisingHandsTheKeyboardOn_data() { minimisingKeepsTheWindow_data(); }
    void minimisingHandsTheKeyboardOn() {
        QFETCH(bool, maximised);
        QFETCH(QString, back);
        EveryWindow every;
        VELMORA_REQUIRE_DB(every.db);
        showAtOpeningSize();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QMdiArea* area = m_window->mdiArea();
        // A small window, which leaves the minimised ledger's bar at the foot of the area in sight.
        command(QStringLiteral("开票类型设置"))->trigger();
        QMdiSubWindow* other = area->activeSubWindow();
        QWidget* otherControl = QApplication::focusWidget();
        QVERIFY2(otherControl && other->isAncestorOf(otherControl), qPrintable(nameOf(otherControl)));
        owner::OwnerLedgerForm* form = ownerLedgerWithAnEntry(QStringLiteral("66"));
        QVERIFY(form);
        QMdiSubWindow* ledger = m_window->findWindow(kOwnerForm);
        QLineEdit* amount = form->receiptsPage()->Text3;
        if (!maximised)
            clickMenuBarButton(QStyle::SC_MdiNormalButton);
        QCOMPARE(nameOf(QApplication::focusWidget()), nameOf(amount));

        if (maximised)
            clickMenuBarButton(QStyle::SC_MdiMinButton);
        else
            clickTitleBarButton(ledger, QStyle::SC_TitleBarMinButton);
        QApplication::processEvents();
        QVERIFY(ledger->isMinimized());
        QCOMPARE(area->activeSubWindow(), other);
        QCOMPARE(nameOf(QApplication::focusWidget()), nameOf(otherControl));

        if (back == u"menu command")
            command(QStringLiteral("业主收支管理"))->trigger();
        else if (back == u"Ctrl+Tab")
            ctrlTab();
        else
            clickTitleBarButton(ledger, QStyle::SC_TitleBarNormalButton);
        QApplication::processEvents();
        QCOMPARE(area->activeSubWindow(), ledger);
        QVERIFY(!ledger->isMinimized());
        QCOMPARE(ledger->isMaximized(), maximised);
        QCOMPARE(nameOf(QApplication::focusWidget()), nameOf(amount));
        key(Qt::Key_7);
        QCOMPARE(amount->text(), QStringLiteral("667"));
        QVERIFY2(every.messages.messages().isEmpty(), qPrintable(every.messages.texts().join(u'|')));
    }

    // At the small size Tab and Shift+Tab walk every control of the window in front, the area scrolling each one
    // whole into view as it takes the keyboard (one larger than the area, its top-left corner), so that Return never
    // presses a button out of sight.
    void theFocusedControlIsInView_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("restored");
        QTest::newRow("业主收支管理 maximised") << "业主收支管理" << false;
        QTest::newRow("业主收支管理 restored") << "业主收支管理" << true;
        QTest::newRow("其他收支管理") << "其他收支管理" << false;
    }
    void theFocusedControlIsInView() {
        QFETCH(QString, command);
        QFETCH(bool, restored);
        EveryWindow every;
        VELMORA_REQUIRE_DB(every.db);
        m_window->resize(910, 512);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QMdiArea* area = m_window->mdiArea();
        QWidget* form = nullptr;
        if (command == u"业主收支管理") {
            form = ownerLedgerWithAnEntry();
            QVERIFY(form);
            if (restored)
                clickMenuBarButton(QStyle::SC_MdiNormalButton);
        } else {
            this->command(command)->trigger();
            form = area->activeSubWindow()->widget();
        }
        QApplication::processEvents();
        QWidget* viewport = area->viewport();
        const auto inView = [viewport](const QWidget* w) {
            const QRect at(w->mapTo(viewport, QPoint(0, 0)), w->size().boundedTo(viewport->size()));
            return viewport->rect().contains(at);
        };
        const int presses = tabStops(form) + 3;
        QSet<QString> visited;
        for (const int k : {int(Qt::Key_Tab), int(Qt::Key_Backtab)}) {
            for (int i = 0; i < presses; ++i) {
                key(k, k == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                QWidget* now = QApplication::focusWidget();
                QVERIFY2(now && form->isAncestorOf(now), qPrintable(nameOf(now)));
                QVERIFY2(inView(now), qPrintable(QStringLiteral("after %1 presses: %2").arg(i + 1).arg(nameOf(now))));
                if (const QString dir = qEnvironmentVariable("VELMORA_RENDER_DIR");
                    !dir.isEmpty() && !visited.contains(now->objectName()))
                    m_window->grab().save(
                        dir +
                        QStringLiteral("/in_view_%1_%2_%3.png").arg(QTest::currentDataTag(), now->objectName()).arg(i));
                visited << now->objectName();
            }
        }
        // The controls the area used to leave out of sight were among them.
        if (command == u"业主收支管理") {
            for (const char* name : {"DTPicker2", "Text7", "Text8", "Command4", "Command6"})
                QVERIFY2(visited.contains(QString::fromLatin1(name)), name);
        }
        QVERIFY2(every.messages.messages().isEmpty(), qPrintable(every.messages.texts().join(u'|')));
    }

    // A minimised window still closes by its close button, and its form's own 退出 still closes it after it came back.
    void aMinimisedWindowStillCloses() {
        EveryWindow every;
        VELMORA_REQUIRE_DB(every.db);
        showAtOpeningSize();
        command(QStringLiteral("业主收支管理"))->trigger();
        QPointer<QMdiSubWindow> sub = m_window->findWindow(kOwnerForm);
        clickMenuBarButton(QStyle::SC_MdiMinButton);
        expectMinimised(sub);
        clickTitleBarButton(sub, QStyle::SC_TitleBarCloseButton);
        QTRY_VERIFY(!sub);

        command(QStringLiteral("业主收支管理"))->trigger();
        sub = m_window->findWindow(kOwnerForm);
        clickMenuBarButton(QStyle::SC_MdiMinButton);
        expectMinimised(sub);
        command(QStringLiteral("业主收支管理"))->trigger();
        QVERIFY(sub && sub->isMaximized());
        auto* form = qobject_cast<owner::OwnerLedgerForm*>(sub->widget());
        QTest::mouseClick(form->Command20, Qt::LeftButton);
        QTRY_VERIFY(!sub);
        QVERIFY(!m_window->findWindow(kOwnerForm));
    }

    // A statistics window opens with the focus on its first control, the top of its left column.
    void aStatisticsWindowOpensOnItsFirstControl_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("first");
        QTest::newRow("业主收支统计表") << "业主收支统计表"
                                        << "Combo1";
        QTest::newRow("员工收支统计表") << "员工收支统计表"
                                        << "Check1";
        QTest::newRow("其他收支统计表") << "其他收支统计表"
                                        << "Check1";
    }
    void aStatisticsWindowOpensOnItsFirstControl() {
        QFETCH(QString, command);
        QFETCH(QString, first);
        EveryWindow every;
        VELMORA_REQUIRE_DB(every.db);
        showAtOpeningSize();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        this->command(QStringLiteral("业主收支管理"))->trigger();
        this->command(command)->trigger();
        QMdiSubWindow* report = m_window->mdiArea()->activeSubWindow();
        QVERIFY(report);
        QTRY_COMPARE(nameOf(QApplication::focusWidget()), nameOf(report->widget()->findChild<QWidget*>(first)));
        QVERIFY2(every.messages.messages().isEmpty(), qPrintable(every.messages.texts().join(u'|')));
    }

    // Menus and other parts of a window's frame come and go without taking the window with them: only the form
    // hiding itself closes it.
    void theSystemMenuLeavesTheWindowOpen() {
        EveryWindow every;
        VELMORA_REQUIRE_DB(every.db);
        showAtOpeningSize();
        for (const char* name : {"业主收支管理", "其他收支管理"}) {
            command(QString::fromUtf8(name))->trigger();
            QPointer<QMdiSubWindow> sub = m_window->mdiArea()->activeSubWindow();
            QVERIFY(sub);
            QTimer::singleShot(0, sub, [sub] {
                if (QMenu* menu = sub->systemMenu(); menu && menu->isVisible())
                    QTest::keyClick(menu, Qt::Key_Escape);
            });
            sub->showSystemMenu();
            QTRY_VERIFY(!sub->systemMenu()->isVisible());
            QTest::qWait(50);
            QVERIFY2(sub && sub->isVisible(), name);
        }
        QVERIFY2(every.messages.messages().isEmpty(), qPrintable(every.messages.texts().join(u'|')));
    }

    // Only the windows whose design gives them a minimise button show one: not the employee ledger, not a window
    // of fixed size such as the about box.
    void minimiseButtons_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("minimise");
        for (const char* name : {"业主收支管理", "业主收支统计表", "员工收支统计表", "其他收支统计表", "汇总统计"})
            QTest::newRow(name) << QString::fromUtf8(name) << true;
        for (const char* name :
             {"员工收支管理", "其他收支管理", "项目设置", "开票类型设置", "收款方式设置", "关于软件"})
            QTest::newRow(name) << QString::fromUtf8(name) << false;
    }
    void minimiseButtons() {
        QFETCH(QString, command);
        QFETCH(bool, minimise);
        EveryWindow every;
        VELMORA_REQUIRE_DB(every.db);
        showAtOpeningSize();
        this->command(command)->trigger();
        QMdiSubWindow* sub = m_window->mdiArea()->activeSubWindow();
        QVERIFY(sub);
        QCOMPARE(sub->windowFlags().testFlag(Qt::WindowMinimizeButtonHint), minimise);
        QCOMPARE(sub->windowFlags().testFlag(Qt::WindowCloseButtonHint), true);
        QAction* fromMenu = sub->systemMenu()->actions().at(3); // 还原, 移动, 大小, 最小化, ...
        QCOMPARE(fromMenu->isVisible(), minimise);
        if (sub->isMaximized()) {
            // Where the owner ledger shows its minimise button.
            clickMenuBarButton(QStyle::SC_MdiMinButton);
            QCOMPARE(sub->isMinimized(), minimise);
        }
        QVERIFY2(every.messages.messages().isEmpty(), qPrintable(every.messages.texts().join(u'|')));
    }

    // Whatever the area's size and the windows' states, every control of the window in front can be scrolled into
    // view: maximised windows keep the size their controls need, and the area scrolls over them.
    void everyControlCanBeScrolledIntoView_data() {
        QTest::addColumn<QStringList>("commands"); // opened in this order
        QTest::addColumn<QSize>("mainSize");
        QTest::addColumn<bool>("restored");     // the last one restored by its button in the menu bar
        QTest::addColumn<bool>("thereAndBack"); // Ctrl+Tab to the window before it and back, then both checked
        const QSize small(910, 512);
        for (const char* name :
             {"业主收支管理", "员工收支管理", "业主收支统计表", "员工收支统计表", "其他收支统计表", "汇总统计"}) {
            QTest::addRow("%s maximised", name) << QStringList{QString::fromUtf8(name)} << small << false << false;
            QTest::addRow("%s restored", name) << QStringList{QString::fromUtf8(name)} << small << true << false;
        }
        for (const char* name : {"其他收支管理", "项目设置", "开票类型设置", "收款方式设置", "关于软件"})
            QTest::newRow(name) << QStringList{QString::fromUtf8(name)} << small << false << false;
        const QStringList ownerAndOther{QStringLiteral("业主收支管理"), QStringLiteral("其他收支管理")};
        QTest::newRow("其他收支管理 over 业主收支管理, 910×512") << ownerAndOther << small << false << true;
        QTest::newRow("其他收支管理 over 业主收支管理, 1066×666") << ownerAndOther << QSize(1066, 666) << false << true;
        QTest::newRow("汇总统计 over 员工收支管理, 910×512")
            << QStringList{QStringLiteral("员工收支管理"), QStringLiteral("汇总统计")} << small << true << true;
    }
    void everyControlCanBeScrolledIntoView() {
        QFETCH(QStringList, commands);
        QFETCH(QSize, mainSize);
        QFETCH(bool, restored);
        QFETCH(bool, thereAndBack);
        EveryWindow every;
        VELMORA_REQUIRE_DB(every.db);
        m_window->resize(mainSize);
        QApplication::processEvents();
        for (const QString& name : commands)
            command(name)->trigger();
        QMdiArea* area = m_window->mdiArea();
        QMdiSubWindow* last = area->activeSubWindow();
        QMdiSubWindow* first = m_window->findWindow(QStringLiteral("frm") + commands.first());
        if (restored) {
            clickMenuBarButton(QStyle::SC_MdiNormalButton);
            QVERIFY(!last->isMaximized());
        }
        if (thereAndBack) {
            ctrlTab();
            QCOMPARE(area->activeSubWindow(), first);
            ctrlTab();
        }
        expectEveryControlInReach(last);
        if (thereAndBack && !QTest::currentTestFailed()) {
            ctrlTab();
            expectEveryControlInReach(first);
        }
        QVERIFY2(every.messages.messages().isEmpty(), qPrintable(every.messages.texts().join(u'|')));
    }

    // With 其他收支管理 reaching past the area in front of a maximised ledger, Ctrl+Tab to the ledger and back leaves
    // the area's scroll bar in place, and the wheel over the window scrolls the area.
    void theScrollBarOutlastsCtrlTab_data() {
        QTest::addColumn<QSize>("mainSize");
        QTest::newRow("1066×666") << QSize(1066, 666);
        QTest::newRow("910×512") << QSize(910, 512);
    }
    void theScrollBarOutlastsCtrlTab() {
        QFETCH(QSize, mainSize);
        EveryWindow every;
        VELMORA_REQUIRE_DB(every.db);
        m_window->resize(mainSize);
        QApplication::processEvents();
        QMdiArea* area = m_window->mdiArea();
        QMdiSubWindow* other = otherInFrontOfALedger();
        QScrollBar* bar = area->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        const int range = bar->maximum();
        QVERIFY(range > 0);
        ctrlTab();
        QVERIFY(area->activeSubWindow() != other);
        QApplication::processEvents(); // as between two key presses
        QVERIFY(!bar->isVisible());    // the ledger in front fills the area
        ctrlTab();
        QCOMPARE(area->activeSubWindow(), other);
        QApplication::processEvents();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->maximum(), range);
        QCOMPARE(bar->value(), 0);

        // The wheel turned down over the window's caption.
        const QPoint at(other->width() / 2, other->contentsMargins().top() / 2);
        QWheelEvent wheel(at, other->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // As the window system delivers it: a wheel turn that the window does not take goes on to the area.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(other, &wheel); // sendEvent would take the spontaneity off again
        QVERIFY(bar->value() > 0);
        QVERIFY2(every.messages.messages().isEmpty(), qPrintable(every.messages.texts().join(u'|')));
    }

    void centreASeparateDialog() {
        QWidget dialog(m_window.get(), Qt::Dialog);
        dialog.resize(300, 200);
        CenterInMdiClient(&dialog);
        const QSize area = m_window->mdiArea()->viewport()->size();
        QCOMPARE(dialog.pos(), m_window->mdiArea()->viewport()->mapToGlobal(
                                   QPoint((area.width() - 300) / 2, (area.height() - 200) / 2)));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
