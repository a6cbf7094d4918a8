/*
 * Qt Test cases that drive the employee detail form through its staff tree, leavers box and Run
 * button, then compare the grid rows, the grand total and the messages the form showed. init opens
 * a ReportCase and shows a fresh form before every test, and cleanup deletes that form before
 * closing the case, so no test sees ticks or reports left by another. The helpers tick, chooseRun,
 * gridRows, keysInOrder and colouredRows come from report_test_support. The five characters given
 * to chooseRun select, in order, 纯收入, 代收, 预收, 代付 and 预付.
 */
#include "platform/message_box.h"
#include "report_test_support.h"
#include "reports/employee_detail_form.h"

#include <QProgressBar>
#include <QPushButton>

using reports::EmployeeDetailForm;

namespace {

// Department keys in the order the staff tree adds them: D22 and D221 sit under D1 and come before
// D2. Every staff tree here starts with this list, and employees follow it.
const QStringList kDepartments{"$D1", "$D22", "$D221", "$D2", "$D21", "$D23"};

} // namespace

class TestEmployeeStatistics : public QObject {
    Q_OBJECT
private slots:
    // A new form per test, so the tree, the boxes and the grid start from their opening state.
    void init() {
        m_case.open();
        m_form = showForm<EmployeeDetailForm>();
    }
    void cleanup() {
        // The form is deleted before the case is closed, the reverse of init.
        delete m_form;
        m_case.close();
    }

    // The tree is complete at opening; the leavers box rebuilds it and drops the ticks, the report stays.
    void staffTreeAndLeaversBox() {
        EmployeeDetailForm* f = m_form;
        QCOMPARE(keysInOrder(*f->TreeView1),
                 (kDepartments + QStringList{"$D1#E01", "$D1#E05", "$D21#E02", "$D22#E01"}));
        // An employee node shows the employee code, a space, then the name.
        QCOMPARE(f->TreeView1->node("$D21#E02")->text(0), QStringLiteral("E02 李四"));
        tick(f->TreeView1, QStringLiteral("$D21#E02"));
        // "10000" runs only the 纯收入 kind.
        chooseRun(f, QStringLiteral("10000"));
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        // The report is kept so the check after the leavers box can show that rebuilding the tree
        // leaves the grid alone.
        const QStringList report = gridRows(f->MSFlexGrid1);
        // The first click switches the tree to leavers, so E03 under D21 replaces the four
        // employees in service.
        QTest::mouseClick(f->Check1, Qt::LeftButton);
        QCOMPARE(keysInOrder(*f->TreeView1), (kDepartments + QStringList{"$D21#E03"}));
        QVERIFY(!anyTicked());
        QCOMPARE(gridRows(f->MSFlexGrid1), report);
        QTest::mouseClick(f->Check1, Qt::LeftButton);
        // The second click brings back the tree in service: 6 departments plus 4 employees make 10
        // nodes.
        QCOMPARE(f->TreeView1->nodeCount(), 10);
        QVERIFY(!anyTicked());
        QVERIFY(m_case.messages().messages().isEmpty());
    }

    // The run follows the order the tree added its nodes, and an employee ticked under two departments is
    // listed and counted twice; the employees' unified payments of every office, whole days, join the total.
    void runFollowsTheTreeOrder() {
        EmployeeDetailForm* f = m_form;
        // The ticks go in the reverse of tree order. The run still lists $D1#E01, then $D21#E02,
        // then $D22#E01, as expected shows.
        for (const char* key : {"$D22#E01", "$D21#E02", "$D1#E01"})
            tick(f->TreeView1, QString::fromLatin1(key));
        chooseRun(f, QStringLiteral("11111"));
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        // E01's five kinds, each row followed by its 合计 row. E01 is ticked under D1 and under D22,
        // so this block appears twice.
        const QStringList e01{
            "纯收入|张三|物业费|10.00|王五", "|合计||10.00|", "代收|张三|水费|20.00|",    "|合计||20.00|",
            "预收|张三|预收|4.00|李四",      "|合计||4.00|",  "代付|张三|电费|6.00|张三", "|合计||6.00|",
            "预付|张三|电费|6.00|张三",      "|合计||6.00|"};
        // Worked total: E01's block sums 10+20+4+6+6 = 46, twice makes 92; 李四 adds 3 for 95; the
        // unified payments add 71, giving 166.00.
        const QStringList expected = e01 + QStringList{"纯收入|李四|物业费|3.00|", "|合计||3.00|"} + e01 +
                                     QStringList{"代付|统一付款||71.00|", "|总计||166.00|"};
        QCOMPARE(gridRows(f->MSFlexGrid1, detailColumns({DetailColumn::Kind, DetailColumn::Name, DetailColumn::Item,
                                                         DetailColumn::Amount, DetailColumn::Collector})),
                 expected);
        // 16600 cents is the 166.00 shown in the last row.
        QCOMPARE(f->grandTotal(), db::Money::fromCents(16600));
        // Eleven coloured rows, the same as the number of 合计 rows in expected (5 + 1 + 5).
        QCOMPARE(colouredRows(f->MSFlexGrid1).size(), 11);
        // The progress bar finishes at one step per tree node.
        QCOMPARE(f->ProgressBar1->value(), f->TreeView1->nodeCount());
        QVERIFY(m_case.messages().messages().isEmpty());
    }

    // Four kinds name only collectors (and list only employees) of the state the box chooses; 纯收入 names all.
    void employmentState_data() {
        QTest::addColumn<bool>("leavers");
        QTest::addColumn<QString>("node");
        // Only the kind, name and collector columns are compared.
        QTest::addColumn<QStringList>("rows"); // columns 1, 2, 11
        // E01 in service, where 纯收入 still names the collector 王五.
        QTest::newRow("in service: a collector who left")
            << false << "$D1#E01" << QStringList{"纯收入|张三|王五", "|合计|", "代收|张三|", "|合计|", "|总计|"};
        // E03, reachable only after the box switches the tree to leavers.
        QTest::newRow("leavers: a collector in service")
            << true << "$D21#E03" << QStringList{"代收|王五|", "|合计|", "|总计|"};
    }
    void employmentState() {
        QFETCH(bool, leavers);
        QFETCH(QString, node);
        QFETCH(QStringList, rows);
        EmployeeDetailForm* f = m_form;
        // The box must be clicked before the tick, because the leavers' node exists only in the
        // rebuilt tree.
        if (leavers)
            QTest::mouseClick(f->Check1, Qt::LeftButton);
        tick(f->TreeView1, node);
        // "11000" runs 纯收入 and 代收.
        chooseRun(f, QStringLiteral("11000"));
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        QCOMPARE(
            gridRows(f->MSFlexGrid1, detailColumns({DetailColumn::Kind, DetailColumn::Name, DetailColumn::Collector})),
            rows);
    }

    // A department alone lists nobody; with 代付 the unified payments still make their row.
    void departmentOnlyWithUnifiedPayments() {
        EmployeeDetailForm* f = m_form;
        tick(f->TreeView1, QStringLiteral("$D23"));
        // Only 代付 runs, from 5 to 31 March. The narrower span below drops the 71.00, so the
        // unified payments lie on 5 or 31 March.
        chooseRun(f, QStringLiteral("00010"), QDate(2024, 3, 5), QDate(2024, 3, 31));
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        QCOMPARE(
            gridRows(f->MSFlexGrid1, detailColumns({DetailColumn::Kind, DetailColumn::Name, DetailColumn::Amount})),
            (QStringList{"代付|统一付款|71.00", "|总计|71.00"}));
        chooseRun(f, QStringLiteral("00010"), QDate(2024, 3, 6), QDate(2024, 3, 30));
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        QCOMPARE(
            gridRows(f->MSFlexGrid1, detailColumns({DetailColumn::Kind, DetailColumn::Name, DetailColumn::Amount})),
            (QStringList{"|总计|0.00"}));
    }

private:
    // True as soon as any node in the staff tree is ticked, whether it is a department or an
    // employee.
    bool anyTicked() const {
        for (const QTreeWidgetItem* n : m_form->TreeView1->nodesInOrder())
            if (platform::TreeView::isChecked(n))
                return true;
        return false;
    }

    // Opened and closed around each test; its messages() holds what the form showed.
    ReportCase m_case;
    // Owned by the test; cleanup deletes it.
    EmployeeDetailForm* m_form = nullptr;
};

// Generates main() for this test class; the moc include is needed because a Q_OBJECT class is
// declared in a .cpp file.
QTEST_MAIN(TestEmployeeStatistics)
#include "test_employee_statistics.moc"
