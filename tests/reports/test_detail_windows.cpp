/*
 * Drives the owner, employee and other-party detail windows through data-driven cases, where the
 * three differ only in expected data. init opens a ReportCase, with its fresh database, logged-in
 * operator and recorded messages. cleanup deletes the window before closing the case, and close()
 * fails any case whose messages were left unsettled. makeWindow builds and shows a window for a
 * Window value, and chooseParty with chooseRun sets the choices a run needs. The cases check the
 * frame, the tab order, the refusing checks, failed listings and the busy state during a run.
 */
#include "common/code_name_list.h"
#include "platform/message_box.h"
#include "report_test_support.h"
#include "reports/employee_detail_form.h"
#include "reports/other_detail_form.h"
#include "reports/owner_detail_form.h"
#include "reports/report_windows.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

using reports::DetailForm;

namespace {

// These values are passed as int data columns and index firsts[] in checks_data, so their order
// must stay Owner, Employee, Other.
enum Window { Owner, Employee, Other };

// The factories return plain QWidgets, and the qobject_cast yields null for one that is not a
// DetailForm. An inactive window only draws a warning, but the focus and tab checks later rely on
// it being active.
DetailForm* makeWindow(int which) {
    QWidget* w = which == Owner      ? createOwnerStatisticsForm()
                 : which == Employee ? createEmployeeStatisticsForm()
                                     : createOtherStatisticsForm();
    w->setWindowState(Qt::WindowNoState);
    w->show();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("window not active");
    return qobject_cast<DetailForm*>(w);
}

// Ticks the window's one party of the shared cases: owner 1 of office 9, employee E01 of D1, office 9.
void chooseParty(DetailForm* form, bool on = true) {
    // An empty party tree is first filled by picking combo entry 1. activated is emitted by hand
    // because setCurrentIndex does not emit it.
    if (auto* o = qobject_cast<reports::OwnerDetailForm*>(form)) {
        if (o->TreeView1->nodeCount() == 0) {
            o->Combo1->setCurrentIndex(1);
            emit o->Combo1->activated(1);
        }
        tick(o->TreeView1, QStringLiteral("L12S101Z1"), on);
    } else if (auto* e = qobject_cast<reports::EmployeeDetailForm*>(form)) {
        tick(e->TreeView1, QStringLiteral("$D1#E01"), on);
    } else if (auto* x = qobject_cast<reports::OtherDetailForm*>(form)) {
        // The other-party window lists offices, and row 1 is ticked.
        x->List1->item(1)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace

// What the three detail windows share, in one table where they differ only in data.
class TestDetailWindows : public QObject {
    Q_OBJECT
private slots:
    // Each case opens the shared report setup before its window is made.
    void init() { m_case.open(); }
    void cleanup() {
        // The window is deleted before the case closes, so it never outlives the database and
        // message recorder that close() drops.
        delete m_form;
        m_form = nullptr;
        m_case.close();
    }

    void frame_data() {
        // progress marks the windows expected to carry a progress bar: the two person windows
        // only.
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("formName");
        QTest::addColumn<QString>("titleName");
        QTest::addColumn<QString>("nameHeader");
        QTest::addColumn<QList<int>>("widths"); // columns 2 and 3
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<bool>("progress");
        QTest::newRow("owner") << int(Owner) << "frm业主收支统计表"
                               << "Label4"
                               << "业主姓名" << QList<int>{3500, 1600}
                               << QStringList{"纯收入", "代收", "预收", "代付", "预收支付"} << true;
        QTest::newRow("employee") << int(Employee) << "frm员工收支统计表"
                                  << "Label1"
                                  << "员工姓名" << QList<int>{1600, 1600}
                                  << QStringList{"纯收入", "代收", "预收", "代付", "预收支付"} << true;
        QTest::newRow("other") << int(Other) << "frm其他收支统计表"
                               << "Label4"
                               << "名称" << QList<int>{1800, 2600} << QStringList{"收入", "支出"} << false;
    }
    void frame() {
        QFETCH(int, window);
        QFETCH(QString, formName);
        QFETCH(QString, titleName);
        QFETCH(QString, nameHeader);
        QFETCH(QList<int>, widths);
        QFETCH(QStringList, kinds);
        QFETCH(bool, progress);
        m_form = makeWindow(window);
        QCOMPARE(m_form->objectName(), formName);
        // The title label must show the same text as the window title.
        QCOMPARE(m_form->findChild<QLabel*>(titleName)->text(), m_form->windowTitle());
        QCOMPARE(m_form->MSFlexGrid1->textMatrix(0, reports::detailColumn(DetailColumn::Name)), nameHeader);
        QCOMPARE(m_form->MSFlexGrid1->textMatrix(0, reports::detailColumn(DetailColumn::Item)),
                 QStringLiteral("代收代付项目"));
        QCOMPARE((QList<int>{m_form->MSFlexGrid1->colWidth(reports::detailColumn(DetailColumn::Name)),
                             m_form->MSFlexGrid1->colWidth(reports::detailColumn(DetailColumn::Item))}),
                 widths);
        QStringList captions;
        for (QCheckBox* b : m_form->kindBoxes)
            captions << b->text();
        QCOMPARE(captions, kinds);
        QCOMPARE(m_form->findChild<QProgressBar*>() != nullptr, progress);
        // The start picker opens on the month's first day, and the end picker on the fixed working
        // day that logInForReports set.
        QCOMPARE(m_form->DTPicker1->date(), QDate(2024, 3, 1));
        QCOMPARE(m_form->DTPicker2->date(), QDate(2024, 3, 20));
        // A new window shows only the header row.
        QCOMPARE(m_form->MSFlexGrid1->rows(), 1);
        // Every input is named for screen readers.
        for (QWidget* w : m_form->findChildren<QWidget*>()) {
            // Only combo boxes, spin boxes, line edits and item views count as inputs here.
            const bool input = qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                               qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractItemView*>(w);
            // Widgets inside a combo box or a grid, and a spin box's inner line edit, are left out
            // of the check. Hidden widgets are skipped as well.
            const bool part = qobject_cast<QComboBox*>(w->parentWidget()) ||
                              qobject_cast<platform::FlexGrid*>(w->parentWidget()) ||
                              w->objectName() == QStringLiteral("qt_spinbox_lineedit");
            if (input && !part && w->isVisibleTo(m_form))
                QVERIFY2(!w->accessibleName().isEmpty(), w->metaObject()->className());
        }
        // Opening a window must raise no message.
        QVERIFY(m_case.messages().messages().isEmpty());
    }

    // The window opens with the focus on its first control, and Tab goes on as the window reads, Shift+Tab back: the
    // picker and the item tree down the left column, then the report, the dates, the kinds and the buttons.
    void tabFollowsTheReadingOrder_data() {
        // order holds object names starting from the control that has focus on opening. Each
        // window's own party controls come first, then the shared report controls, its kind boxes
        // and the buttons.
        QTest::addColumn<int>("window");
        QTest::addColumn<QStringList>("order");
        const QStringList report{"TreeView2", "MSFlexGrid1", "DTPicker1", "DTPicker2"};
        const QStringList buttons{"Command1", "Command2", "Command3"};
        const QStringList personKinds{"Check2", "Check3", "Check4", "Check5", "Check6"};
        QTest::newRow("owner") << int(Owner)
                               << QStringList{"Combo1", "Check1", "Check7", "TreeView1"} + report + personKinds +
                                      buttons;
        QTest::newRow("employee") << int(Employee)
                                  << QStringList{"Check1", "TreeView1"} + report + personKinds + buttons;
        QTest::newRow("other") << int(Other)
                               << QStringList{"Check1", "List1"} + report + QStringList{"Check2", "Check3"} + buttons;
    }
    void tabFollowsTheReadingOrder() {
        QFETCH(int, window);
        QFETCH(QStringList, order);
        m_form = makeWindow(window);
        // Records the start plus the focus after each of order.size() presses, so a full cycle
        // ends back at the start and gives size + 1 names.
        const auto walk = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            QStringList walked{QApplication::focusWidget()->objectName()};
            for (qsizetype i = 1; i <= order.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), key, modifiers);
                walked << QApplication::focusWidget()->objectName();
            }
            return walked;
        };
        QCOMPARE(QApplication::focusWidget()->objectName(), order.first());
        // Tab visits the order and wraps to the first control.
        QCOMPARE(walk(Qt::Key_Tab, Qt::NoModifier), order + QStringList{order.first()});
        QStringList backwards = order;
        std::reverse(backwards.begin(), backwards.end());
        // The forward walk ends on the first control, so Shift+Tab starts there, wraps to the last
        // and comes back to the first.
        QCOMPARE(walk(Qt::Key_Backtab, Qt::ShiftModifier), QStringList{order.first()} + backwards);
        QVERIFY(m_case.messages().messages().isEmpty());
    }

    // The checks in order, each ending the run on an empty grid; the first is the window's own.
    void checks_data() {
        // message is the one text the refused run must show. An empty focus means the focus stays
        // on Command1.
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("stage"); // how many checks the choices pass
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString firsts[] = {"请选择业主", "请选择员工", "请选择管理处"};
        for (int w : {Owner, Employee, Other}) {
            const char* name = w == Owner ? "owner" : w == Employee ? "employee" : "other";
            // firsts[w] relies on the Window values being 0, 1 and 2.
            QTest::addRow("%s: nothing chosen", name) << w << 0 << firsts[w] << "";
            // Stage 1 passes the party check, so the reversed dates fail and the focus goes to the
            // start picker.
            QTest::addRow("%s: start after end", name) << w << 1 << "开始日期不能大于截止日期"
                                                       << "DTPicker1";
            // With valid dates but no kind, the focus goes to the first kind box, Check2.
            QTest::addRow("%s: no kind", name) << w << 2 << "请选择需要统计的类别"
                                               << "Check2";
            QTest::addRow("%s: no item", name) << w << 3 << "请选择项目类别项目类别"
                                               << "";
        }
    }
    // A full report is built first, so the empty grid and the zero total afterwards prove the
    // refused run cleared it.
    void checks() {
        QFETCH(int, window);
        QFETCH(int, stage);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        m_form = makeWindow(window);
        // A report first, which the refused run must empty.
        chooseParty(m_form);
        chooseRun(m_form, QStringLiteral("11111"));
        QTest::mouseClick(m_form->Command1, Qt::LeftButton);
        QVERIFY(m_form->MSFlexGrid1->rows() > 1);
        QVERIFY(!m_form->grandTotal().isZero());

        // The party stays ticked only from stage 1 on.
        chooseParty(m_form, stage >= 1);
        // Below stage 3 no kind is ticked, and below stage 2 the start is one day after the end.
        chooseRun(m_form, stage >= 3 ? QStringLiteral("11111") : QStringLiteral("00000"),
                  stage >= 2 ? QDate(2024, 3, 1) : QDate(2024, 4, 1), QDate(2024, 3, 31));
        // At stage 0 a kind is ticked, yet the expected message is still the window's own, since
        // that check comes first.
        if (stage == 0)
            m_form->kindBoxes.first()->setChecked(true);
        // The item root is unticked in every stage, so stage 3 fails only on the item.
        userTick(m_form->TreeView2, QStringLiteral("Root"), false);
        // Focus is placed on Command1 beforehand, so the rows with an empty focus prove that no
        // check moved it.
        m_form->Command1->setFocus();
        // Messages from the first, successful run are cleared so only the refusal's message is
        // compared.
        m_case.messages().clear();
        QTest::mouseClick(m_form->Command1, Qt::LeftButton);
        QCOMPARE(m_case.messages().texts(), QStringList{message});
        QCOMPARE(m_case.messages().messages().first().title, QStringLiteral("系统提示"));
        QCOMPARE(m_case.messages().messages().first().icon, platform::Icon::Information);
        QCOMPARE(m_form->MSFlexGrid1->rows(), 1);
        QVERIFY(m_form->grandTotal().isZero());
        QWidget* focused = QApplication::focusWidget();
        // A null focus widget compares as an empty name and fails against the expected name.
        QCOMPARE(focused ? focused->objectName() : QString(), focus.isEmpty() ? QStringLiteral("Command1") : focus);
    }

    // A listing whose statement fails stops the run: one message, the rows before it, no "总计", the window back.
    void failedListingStopsTheRun_data() {
        // drop names the table removed before the run, which makes a later listing's statement
        // fail. rows is what must remain: the lines of the earlier kinds with their subtotal rows.
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("drop");
        QTest::addColumn<QStringList>("rows"); // columns 1, 2, 4
        QTest::newRow("owner") << int(Owner) << "DSDF预收记录"
                               << QStringList{"纯收入|9栋 101室 甲业主|100.00",
                                              "纯收入|9栋 101室 甲业主|0.00",
                                              "纯收入|9栋 101室 甲业主|0.12",
                                              "纯收入|9栋 101室 甲业主|0.12",
                                              "|合计|100.25",
                                              "代收|9栋 101室 甲业主|50.00",
                                              "|合计|50.00"};
        QTest::newRow("employee") << int(Employee) << "DSDF付款记录New"
                                  << QStringList{"纯收入|张三|10.00", "|合计|10.00",    "代收|张三|20.00",
                                                 "|合计|20.00",       "预收|张三|4.00", "|合计|4.00"};
        QTest::newRow("other") << int(Other) << "DSDF付款记录New"
                               << QStringList{"收入|外部单位A|300.00", "|合计|300.00"};
    }
    void failedListingStopsTheRun() {
        QFETCH(int, window);
        QFETCH(QString, drop);
        QFETCH(QStringList, rows);
        m_form = makeWindow(window);
        chooseParty(m_form);
        chooseRun(m_form, QStringLiteral("11111"));
        TestDatabase::run(QStringLiteral("DROP TABLE %1;").arg(drop));
        // The message comes when the window is back: normal pointer, buttons shown.
        bool backAtMessage = false;
        // The handler runs while the message is being shown, so it captures the window's state at
        // that moment rather than after.
        m_case.messages().onMessage = [&](const platform::RecordedMessage&) {
            backAtMessage = !QApplication::overrideCursor() && m_form->Command1->isVisible() && !m_form->isBusy();
        };
        QTest::mouseClick(m_form->Command1, Qt::LeftButton);
        QVERIFY(backAtMessage);
        QCOMPARE(m_case.messages().texts().size(), 1);
        // Error messages start with a fixed prefix; on failure the whole text is printed.
        QVERIFY2(m_case.messages().lastText().startsWith(QStringLiteral("错误号：")),
                 qPrintable(m_case.messages().lastText()));
        QCOMPARE(gridRows(m_form->MSFlexGrid1,
                          detailColumns({DetailColumn::Kind, DetailColumn::Name, DetailColumn::Amount})),
                 rows);
        // After the failure the grid, the buttons and the choices are back and the pointer is
        // normal, just as after a finished run.
        QVERIFY(m_form->MSFlexGrid1->isVisible());
        QVERIFY(m_form->Command1->isVisible() && m_form->Frame1->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    // While a run is busy the window refuses to close and its choices are out of reach; export and close come back.
    void busyWindow_data() {
        // The same busy checks run for all three windows.
        QTest::addColumn<int>("window");
        QTest::newRow("owner") << int(Owner);
        QTest::newRow("employee") << int(Employee);
        QTest::newRow("other") << int(Other);
    }
    void busyWindow() {
        QFETCH(int, window);
        m_form = makeWindow(window);
        chooseParty(m_form);
        chooseRun(m_form, QStringLiteral("11111"));
        bool closed = true;
        bool inputs = true;
        // The owner and employee runs let pending events through once; the other-party run never does.
        if (window != Other) {
            // A zero-delay timer fires only if the run lets pending events through. It records
            // whether close was refused and whether Frame1 or DTPicker1 stayed enabled. Both flags
            // start true, so a timer that never fires would fail the checks; that is why the
            // other-party window skips them.
            QTimer::singleShot(0, m_form, [&] {
                closed = m_form->close();
                inputs = m_form->Frame1->isEnabled() || m_form->DTPicker1->isEnabled();
                if (const QString dir = qEnvironmentVariable("VELMORA_RENDER_DIR"); !dir.isEmpty())
                    m_form->grab().save(dir + u'/' + m_form->objectName() + QStringLiteral("-busy.png"));
            });
        }
        // The click returns only once the run is done, and the timer, if events were let through,
        // has fired inside it.
        QTest::mouseClick(m_form->Command1, Qt::LeftButton);
        if (window != Other) {
            QVERIFY(!closed);
            QVERIFY(!inputs);
        }
        QVERIFY(m_form->isVisible());
        QVERIFY(!m_form->isBusy());
        // Column 2 of the grid's last row must hold the grand total label.
        QCOMPARE(gridRows(m_form->MSFlexGrid1).last().section(u'|', 2, 2), QStringLiteral("总计"));
        if (const QString dir = qEnvironmentVariable("VELMORA_RENDER_DIR"); !dir.isEmpty())
            m_form->grab().save(dir + u'/' + m_form->objectName() + QStringLiteral(".png"));
        // The export button must open the export dialog on this window's grid.
        const ExportSeen seen = pressExport(m_form->Command2);
        QVERIFY(seen.isExportDialog);
        QCOMPARE(seen.grid, m_form->MSFlexGrid1);
        // Command3 closes the window, which must then be hidden.
        QTest::mouseClick(m_form->Command3, Qt::LeftButton);
        QVERIFY(!m_form->isVisible());
    }

private:
    // Holds the case's database, login and message recorder from init to cleanup.
    ReportCase m_case;
    // Set by each case and deleted in cleanup, so null between cases.
    DetailForm* m_form = nullptr;
};

// A full application main, since these cases show windows and move the focus.
QTEST_MAIN(TestDetailWindows)
#include "test_detail_windows.moc"
