/*
 * Drives SummaryStatisticsForm as a user would, over a freshly loaded summary fixture for each
 * test function. The Window helper logs in, builds and shows the form, and maps each of the three
 * tabs (owners, employees, other) to its unit tree, item tree and select-all box. Tests tick the
 * trees, press the run button and then read the grid, its merged cells, any recorded message boxes
 * and the idle state. Together they cover the opening state, resizing, the grid for each tab, the
 * refusals raised by input checks, tab switching, export, a failing statement, and the lock held
 * while a run lets events through.
 */
#include "platform/message_box.h"
#include "report_test_support.h"
#include "reports/report_trees.h"
#include "reports/summary_store.h"
#include "reports/summary_window.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using platform::MessageRecorder;
using platform::TreeView;
using reports::SummaryStatisticsForm;

namespace {

// One grid row as gridRows() gives it.
QString row(const char* index, const char* unit, const char* item, const char* income, const char* expense,
            const char* advance) {
    // Joins the six cells with '|' so that an expected row compares directly against gridRows()
    // output.
    return QStringList{QString::fromUtf8(index),  QString::fromUtf8(unit),    QString::fromUtf8(item),
                       QString::fromUtf8(income), QString::fromUtf8(expense), QString::fromUtf8(advance)}
        .join(u'|');
}

// Reads row 0 across every column, giving the header in the same joined form as row().
QString header(const platform::FlexGrid* g) {
    QStringList cells;
    for (int c = 0; c < g->cols(); ++c)
        cells << g->textMatrix(0, c);
    return cells.join(u'|');
}

// The window of an operator of department D1 on 2024-03-20, over the summary fixture.
struct Window {
    // The login comes before the form is built, because the form shows the operator in its status
    // bar. Teardown runs the other way around: the form is deleted before logging out.
    Window() {
        logInForReports();
        form = new SummaryStatisticsForm;
        form->resize(1400, 860);
        form->show();
    }
    ~Window() {
        delete form;
        logOut();
    }
    // Tab 0 uses TreeView2 and TreeView4, tab 1 uses TreeView3 and TreeView5, and tab 2 uses
    // TreeView6 and TreeView1.
    TreeView* unitTree(int tab) const {
        const TreeView* trees[3] = {form->TreeView2, form->TreeView3, form->TreeView6};
        // The array holds const pointers because the member function is const, so the pointer is
        // cast back for callers that tick nodes.
        return const_cast<TreeView*>(trees[tab]);
    }
    TreeView* itemTree(int tab) const {
        const TreeView* trees[3] = {form->TreeView4, form->TreeView5, form->TreeView1};
        return const_cast<TreeView*>(trees[tab]);
    }
    // Each tab's select-all box sits at index 0, 2 or 5 of Check1.
    QCheckBox* selectAll(int tab) const { return form->Check1[tab == 0 ? 0 : tab == 1 ? 2 : 5]; }
    // As a user would: the select-all box, then the item tree's top node, whose tick passes down.
    void tickEverything(int tab) {
        // The tab is switched first so that the click lands on the box of the page that is on top.
        form->SSTab1->setCurrentIndex(tab);
        // A click toggles the box, so it is clicked only when unchecked, which leaves it ticked
        // either way.
        if (!selectAll(tab)->isChecked())
            QTest::mouseClick(selectAll(tab), Qt::LeftButton);
        userTick(itemTree(tab), QStringLiteral("Root"));
    }
    // Ticks set by the program: exactly these nodes, no cascade.
    void tickOnly(int tab, const QStringList& unitKeys, const QStringList& itemKeys) {
        // Both trees are cleared first, so any ticks from an earlier tickEverything do not survive
        // into the new selection.
        for (TreeView* t : {unitTree(tab), itemTree(tab)})
            reports::setEveryNodeChecked(t, false);
        for (const QString& k : unitKeys)
            tick(unitTree(tab), k);
        for (const QString& k : itemKeys)
            tick(itemTree(tab), k);
    }
    void run() { QTest::mouseClick(form->Command1, Qt::LeftButton); }
    // These are the conditions after a run has finished: buttons back, progress bar hidden, grid
    // shown, tabs enabled and no wait cursor. busyRunLocksTheWindow checks the opposite while the
    // run is under way.
    bool idle() const {
        return form->Command1->isVisible() && form->Command2->isVisible() && form->Command3->isVisible() &&
               !form->ProgressBar1->isVisible() && form->MSFlexGrid1->isVisible() && form->SSTab1->isEnabled() &&
               !QApplication::overrideCursor();
    }

    SummaryStatisticsForm* form = nullptr;
};

} // namespace

class TestSummaryWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;

private slots:
    void init() {
        // Every test function starts from the unchanged fixture, so table drops and inserts in one
        // test cannot leak into the next; each Window is destroyed at the end of its test, before
        // cleanup() releases the database.
        m_db = std::make_unique<TestDatabase>(QStringList{QStringLiteral("summary.sql")});
        VELMORA_REQUIRE_DB(*m_db);
    }
    void cleanup() { m_db.reset(); }

    void opensOnTheOwnersTabWithEmptyTrees() {
        MessageRecorder messages;
        Window w;
        SummaryStatisticsForm* f = w.form;
        QCOMPARE(f->objectName(), QStringLiteral("frm汇总统计"));
        QCOMPARE(f->windowTitle(), QStringLiteral("汇总统计"));
        QCOMPARE(f->SSTab1->currentIndex(), 0);
        QCOMPARE(f->Label1->text(), QStringLiteral("按业主汇总统计"));
        QCOMPARE(f->MSFlexGrid1->rows(), 1);
        QCOMPARE(header(f->MSFlexGrid1), row("序", "小区名称", "项目名称", "收入", "支出", "预收"));
        QCOMPARE(f->MSFlexGrid1->colWidth(1), 4500);
        QCOMPARE(f->DTPicker1->date(), QDate(2024, 3, 1));
        QCOMPARE(f->DTPicker2->date(), QDate(2024, 3, 20));
        QVERIFY(w.idle());
        // Both office trees list the permitted offices; the department tree nests D11 under D1.
        for (TreeView* t : {f->TreeView2, f->TreeView6})
            QCOMPARE(keysInOrder(*t), (QStringList{"G01", "G02", "G10"}));
        QCOMPARE(keysInOrder(*f->TreeView3), (QStringList{"$D1", "$D11", "$D2"}));
        for (TreeView* t : {f->TreeView4, f->TreeView5, f->TreeView1})
            QCOMPARE(keysInOrder(*t).size(), 9);
        for (int tab = 0; tab < 3; ++tab)
            QVERIFY(!w.selectAll(tab)->isChecked());
        QCOMPARE(f->StatusBar1->findChild<QLabel*>(QStringLiteral("Panel2"))->text(), QStringLiteral("张三"));
        // Every input carries a name for screen readers: the dates their captions', the trees what they offer.
        QCOMPARE(f->DTPicker1->accessibleName(), QStringLiteral("开始日期"));
        QCOMPARE(f->DTPicker2->accessibleName(), QStringLiteral("结束日期"));
        for (TreeView* t : {f->TreeView1, f->TreeView2, f->TreeView3, f->TreeView4, f->TreeView5, f->TreeView6})
            QVERIFY(!t->accessibleName().isEmpty());
        QVERIFY(messages.messages().isEmpty());
    }

    void enlargingTheWindowGrowsTheGridAndEveryTree() {
        MessageRecorder messages;
        Window w;
        SummaryStatisticsForm* f = w.form;
        const int tabWidth = f->SSTab1->width();
        const int gridWidth = f->MSFlexGrid1->width();
        const int barWidth = f->Frame3->width();
        // A page is laid out when it is on top.
        auto treeHeights = [&] {
            QList<int> heights;
            for (int tab = 0; tab < 3; ++tab) {
                f->SSTab1->setCurrentIndex(tab);
                heights << w.unitTree(tab)->height() << w.itemTree(tab)->height();
            }
            f->SSTab1->setCurrentIndex(0);
            return heights;
        };
        const QList<int> before = treeHeights();
        // The tab widget keeps its width, the grid and Frame3 take all 200 extra pixels, and each
        // of the six trees grows by 50 of the 100 extra height.
        f->resize(f->width() + 200, f->height() + 100);
        QCOMPARE(f->SSTab1->width(), tabWidth);
        QCOMPARE(f->MSFlexGrid1->width(), gridWidth + 200);
        QCOMPARE(f->Frame3->width(), barWidth + 200);
        const QList<int> after = treeHeights();
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(after[i], before[i] + 50);
        QVERIFY(messages.messages().isEmpty());
    }

    void grid_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("expected");
        // Each merge is written as its first row plus its row count. Worked: office 01 fills rows
        // 1 to 6, giving "1+6", and office 02 fills rows 7 and 8, giving "7+2".
        QTest::addColumn<QStringList>("merged");
        // Office 01: the parent item 水费 counts its own records; the unified payment counts with 维修费; each sum
        // rounds half away from zero and the totals add the rounded sums (39.03; the raw sums give 39.02).
        // Office 02 keeps its zero sum; office 10 has nothing, so the "合计" row takes its place.
        QTest::newRow("按业主") << 0 << QStringList{row("1", "01 一区管理处", "水费", "7.00", "", ""),
                                                    row("2", "01 一区管理处", "冷水", "2.00", "", ""),
                                                    row("3", "01 一区管理处", "物业费", "10.01", "", ""),
                                                    row("4", "01 一区管理处", "停车费", "20.01", "", ""),
                                                    row("5", "01 一区管理处", "维修费", "", "8.00", ""),
                                                    row("6", "01 一区管理处", "预收", "", "", "50.00"),
                                                    row("7", "02 二区管理处", "物业费", "0.00", "", ""),
                                                    row("8", "02 二区管理处", "停车费", "0.01", "", ""),
                                                    row("", "合计", "", "39.03", "8.00", "50.00")}
                                << QStringList{"1+6", "7+2"};
        // D1 has a sub-department and gives no row. E01's two posts in D11 count the record once there, and once
        // more in D2 where E01 also works; E02 has left; the employees' unified payment names no employee.
        QTest::newRow("按员工") << 1 << QStringList{row("1", "D11 财务部", "物业费", "100.00", "", ""),
                                                    row("2", "D11 财务部", "维修费", "", "", ""),
                                                    row("3", "D11 财务部", "预收", "", "", "30.00"),
                                                    row("4", "D2 工程部", "物业费", "100.00", "", ""),
                                                    row("5", "D2 工程部", "维修费", "", "6.00", ""),
                                                    row("6", "D2 工程部", "预收", "", "", "30.00"),
                                                    row("", "合计", "", "200.00", "6.00", "60.00")}
                                << QStringList{"1+3", "4+3"};
        // Only office 01 has records of the other party type, so it is the only unit with rows.
        QTest::newRow("按其他") << 2
                                << QStringList{row("1", "01 一区管理处", "物业费", "12.00", "", ""),
                                               row("2", "01 一区管理处", "维修费", "", "3.50", ""),
                                               row("", "合计", "", "12.00", "3.50", "0.00")}
                                << QStringList{"1+2"};
    }
    void grid() {
        QFETCH(int, tab);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, merged);
        MessageRecorder messages;
        Window w;
        w.tickEverything(tab);
        w.run();
        QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.texts().join(u'|')));
        QCOMPARE(gridRows(w.form->MSFlexGrid1), expected);
        // Each unit's name shows once beside its rows.
        QCOMPARE(merges(w.form->MSFlexGrid1), merged);
        QVERIFY(w.idle());
    }

    void checks_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows"); // data rows when the run passes its checks
        // The root, the three categories (prefixed *) and the five items (prefixed $), that is,
        // every node of an item tree.
        const QStringList all = {"Root", "*XMLX001", "*XMLX002", "*XMLX003", "$D01", "$I01", "$I02", "$X01", "$D0101"};
        QTest::newRow("按业主, no office") << 0 << "" << QStringList{} << all << "请勾选小区!" << 0;
        QTest::newRow("按业主, no item") << 0 << "" << QStringList{"G01"} << QStringList{} << "请选择勾选收支项目!"
                                         << 0;
        QTest::newRow("按业主, a category with items alone")
            << 0 << "" << QStringList{"G01"} << QStringList{"Root", "*XMLX001"} << "请选择勾选收支项目!" << 0;
        // A category without items passes the check and finds no item: the office's advance row and the totals.
        QTest::newRow("按业主, a category without items") << 0 << "DELETE FROM DSDF项目类别 WHERE 代号 = 'X01';"
                                                          << QStringList{"G01"} << QStringList{"*XMLX003"} << "" << 3;
        QTest::newRow("按员工, no department") << 1 << "" << QStringList{} << all << "请勾选部门!" << 0;
        QTest::newRow("按员工, no item") << 1 << "" << QStringList{"$D2"} << QStringList{} << "请选择勾选收支项目!"
                                         << 0;
        // A department with sub-departments passes the check but is no unit itself.
        QTest::newRow("按员工, a parent department alone") << 1 << "" << QStringList{"$D1"} << all << "" << 1;
        QTest::newRow("按其他, no office") << 2 << "" << QStringList{} << all << "请勾选小区!" << 0;
        QTest::newRow("按其他, the root and categories only")
            << 2 << "" << QStringList{"G01"} << QStringList{"Root", "*XMLX001", "*XMLX002", "*XMLX003"}
            << "请勾选项目类别!" << 0;
    }
    void checks() {
        QFETCH(int, tab);
        QFETCH(QString, setup);
        QFETCH(QStringList, units);
        QFETCH(QStringList, items);
        QFETCH(QString, message);
        QFETCH(int, rows);
        if (!setup.isEmpty())
            TestDatabase::run(setup);
        MessageRecorder messages;
        Window w;
        // A refused run empties the grid that an earlier run filled.
        w.tickEverything(tab);
        // A first, full run fills the grid, so the case can show that a refused run empties it
        // again.
        w.run();
        QVERIFY(w.form->MSFlexGrid1->rows() > 1);
        w.tickOnly(tab, units, items);
        w.run();
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        if (!message.isEmpty()) {
            QCOMPARE(messages.messages().first().title, QStringLiteral("系统提示"));
            QCOMPARE(messages.messages().first().icon, platform::Icon::Information);
        }
        // The +1 is the header row, so a refused run leaves only the header.
        QCOMPARE(w.form->MSFlexGrid1->rows(), rows + 1);
        if (rows > 0)
            QCOMPARE(w.form->MSFlexGrid1->textMatrix(rows, reports::SummaryGrid::Unit), QStringLiteral("合计"));
        QVERIFY(w.idle());
    }

    void tabSwitchEmptiesTheGridAndKeepsTheTicks() {
        MessageRecorder messages;
        Window w;
        w.tickEverything(0);
        w.run();
        QVERIFY(w.form->MSFlexGrid1->rows() > 1);
        w.form->SSTab1->setCurrentIndex(1);
        QCOMPARE(w.form->Label1->text(), QStringLiteral("按员工汇总统计"));
        QCOMPARE(header(w.form->MSFlexGrid1), row("序", "部门名称", "项目名称", "收入", "支出", "预收"));
        // A tab switch relabels the header and cuts the grid back to that header.
        QCOMPARE(w.form->MSFlexGrid1->rows(), 1);
        // Nothing to export right after a switch.
        QVERIFY(!pressExport(w.form->Command2).isExportDialog);
        w.form->SSTab1->setCurrentIndex(2);
        QCOMPARE(w.form->Label1->text(), QStringLiteral("按其他汇总统计"));
        QCOMPARE(w.form->MSFlexGrid1->textMatrix(0, reports::SummaryGrid::Unit), QStringLiteral("小区名称"));
        w.form->SSTab1->setCurrentIndex(0);
        // G02 was ticked through the select-all box on tab 0 and is still ticked after visiting
        // the other two tabs.
        QVERIFY(TreeView::isChecked(w.form->TreeView2->node(QStringLiteral("G02"))));
        QVERIFY(w.selectAll(0)->isChecked());
        w.run();
        // The header plus the nine rows that grid_data expects for the owners tab.
        QCOMPARE(w.form->MSFlexGrid1->rows(), 10);
        QVERIFY(messages.messages().isEmpty());
    }

    void exportHandsOverTheGridOnlyWhenItHoldsRows() {
        MessageRecorder messages;
        Window w;
        // Before any run the grid holds only its header, so no export dialog opens.
        QVERIFY(!pressExport(w.form->Command2).isExportDialog);
        w.tickEverything(2);
        w.run();
        const ExportSeen seen = pressExport(w.form->Command2);
        QVERIFY(seen.isExportDialog);
        // The export dialog receives the form's own grid object.
        QCOMPARE(seen.grid, w.form->MSFlexGrid1);
        QVERIFY(messages.messages().isEmpty());
    }

    void failedStatementStopsWithOneMessageAndNoTotals() {
        MessageRecorder messages;
        Window w;
        w.tickEverything(0);
        // The table is dropped after ticking but before the run, so a statement fails mid-run: one
        // message, headed 错误号 and 描述, and no totals row is added.
        TestDatabase::run(QStringLiteral("DROP TABLE DSDF预收记录;"));
        w.run();
        QCOMPARE(messages.messages().size(), 1);
        QVERIFY2(messages.lastText().startsWith(QStringLiteral("错误号：")), qPrintable(messages.lastText()));
        QVERIFY(messages.lastText().contains(QStringLiteral("描述：")));
        QCOMPARE(messages.messages().first().title, QStringLiteral("系统提示"));
        QCOMPARE(w.form->MSFlexGrid1->rows(), 1);
        QVERIFY(w.idle());
    }

    // While the run lets the message loop turn, the user can neither close the window nor switch tabs nor tick;
    // the progress bar stands in for the buttons and moves node by node.
    void busyRunLocksTheWindow() {
        MessageRecorder messages;
        Window w;
        w.tickEverything(0);
        QList<int> progress;
        // Records every value the progress bar takes during the run.
        connect(w.form->ProgressBar1, &QProgressBar::valueChanged, this, [&](int v) { progress << v; });
        bool checked = false;
        // A zero-delay timer fires only once the run lets the event loop turn, so its checks see
        // the window in its busy state.
        QTimer::singleShot(0, this, [&] {
            SummaryStatisticsForm* f = w.form;
            QVERIFY(f->ProgressBar1->isVisible());
            QVERIFY(!f->Command1->isVisible() && !f->Command2->isVisible() && !f->Command3->isVisible());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            // close() returns false, meaning the close is refused while busy.
            QVERIFY(!f->close());
            QTabBar* bar = f->SSTab1->tabBar();
            // A real click on the second tab leaves the index at 0, so the tab bar ignores clicks
            // during the run.
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
            QCOMPARE(f->SSTab1->currentIndex(), 0);
            for (QWidget* input : std::initializer_list<QWidget*>{f->TreeView2, f->TreeView4, f->Check1[0]})
                QVERIFY(!input->isEnabled());
            checked = true;
        });
        w.run();
        // This proves the timer fired inside the run, so the busy checks above actually ran.
        QVERIFY(checked);
        // The bar starts at 0 and steps once for each of the three office nodes in tab 0's tree.
        QCOMPARE(progress, (QList<int>{0, 1, 2, 3}));
        QVERIFY(w.idle());
        QCOMPARE(w.form->MSFlexGrid1->rows(), 10);
        // Idle again, "退出" closes it.
        QTest::mouseClick(w.form->Command3, Qt::LeftButton);
        // Hidden means the exit button closed the window once the run was over.
        QVERIFY(!w.form->isVisible());
        QVERIFY(messages.messages().isEmpty());
    }
};

// The form is a widget, so the test needs a full GUI application.
QTEST_MAIN(TestSummaryWindow)
#include "test_summary_window.moc"
