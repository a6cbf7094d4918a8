/*
 * Qt Test cases for the other detail form: its office list with the 全选 box, and runs over ticked
 * offices, kinds and item nodes, checked through the grid rows and merged cells. init opens a
 * ReportCase and shows a new form, and cleanup deletes the form before closing the case, so each
 * test starts from the opening state. The two characters given to chooseRun select 收入 and 支出, in
 * that order.
 */
#include "platform/message_box.h"
#include "report_test_support.h"
#include "reports/other_detail_form.h"

#include <QListWidget>
#include <QPushButton>

using reports::OtherDetailForm;

// Each slot works on a fresh OtherDetailForm from init.
class TestOtherStatistics : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_case.open();
        m_form = showForm<OtherDetailForm>();
    }
    void cleanup() {
        delete m_form;
        m_case.close();
    }

    // "全选" ticks and unticks every office; it does not follow the ticks set by hand.
    void officeListAndSelectAll() {
        OtherDetailForm* f = m_form;
        QStringList entries;
        for (int i = 0; i < f->List1->count(); ++i)
            entries << f->List1->item(i)->text();
        // Entries read "code name". Office 2 has no name, which leaves the trailing blank. Codes
        // are ordered by length first, so 9 comes before 10.
        QCOMPARE(entries, (QStringList{"2 ", "9 西区", "10 东区"}));
        // The list opens with no current row.
        QCOMPARE(f->List1->currentRow(), -1);
        QTest::mouseClick(f->Check1, Qt::LeftButton);
        QCOMPARE(ticked(), (QStringList{"2 ", "9 西区", "10 东区"}));
        // Unticking an entry by hand leaves 全选 ticked, because the box does not follow the list.
        f->List1->item(0)->setCheckState(Qt::Unchecked);
        QVERIFY(f->Check1->isChecked());
        // The second click unticks every entry, including those that were set by hand.
        QTest::mouseClick(f->Check1, Qt::LeftButton);
        QVERIFY(ticked().isEmpty());
        QCOMPARE(f->List1->accessibleName(), QStringLiteral("管理处"));
    }

    // One block per kind over every ticked office, in key order; a receipt of an expense item is no income, and a
    // payment counts whatever its item's category when the item is ticked.
    void runs_data() {
        // List rows: 0 is office 2, 1 is office 9 and 2 is office 10.
        QTest::addColumn<QList<int>>("offices"); // list rows
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("items"); // the node the user ticks
        QTest::addColumn<QStringList>("rows");
        // Offices 9 and 10 with both kinds, but only the income category ticked. The two 收入 rows
        // share one 合计 row, and the 支出 kind adds nothing.
        QTest::newRow("two offices, only the income category")
            << QList<int>{1, 2} << "11"
            << "*XMLX001"
            << QStringList{"收入|外部单位A|物业费|300.00", "收入||物业费|100.00", "|合计||400.00", "|总计||400.00"};
        // Only 支出, with the whole item tree ticked.
        QTest::newRow("payments of any category")
            << QList<int>{0, 1, 2} << "01"
            << "Root" << QStringList{"支出|外部单位A|维修费|30.00", "|合计||30.00", "|总计||30.00"};
        // Office 2 alone lists nothing, but the 总计 row still appears.
        QTest::newRow("an office without records") << QList<int>{0} << "11"
                                                   << "Root" << QStringList{"|总计||0.00"};
    }
    void runs() {
        QFETCH(QList<int>, offices);
        QFETCH(QString, kinds);
        QFETCH(QString, items);
        QFETCH(QStringList, rows);
        OtherDetailForm* f = m_form;
        for (int i : offices)
            f->List1->item(i)->setCheckState(Qt::Checked);
        chooseRun(f, kinds);
        // The item tree is cleared as a user untick of Root before the test's node is ticked, so
        // only that node's choice counts.
        userTick(f->TreeView2, QStringLiteral("Root"), false);
        userTick(f->TreeView2, items);
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        QCOMPARE(gridRows(f->MSFlexGrid1, detailColumns({DetailColumn::Kind, DetailColumn::Name, DetailColumn::Item,
                                                         DetailColumn::Amount})),
                 rows);
        // A merge reads "first row+span". Only the first case has two 收入 rows, and their kind
        // cells are merged as 1+2.
        QCOMPARE(merges(f->MSFlexGrid1), rows.size() == 4 ? QStringList{"1+2"} : QStringList{});
        // After the run, the grid and the Run button are shown again.
        QVERIFY(f->MSFlexGrid1->isVisible() && f->Command1->isVisible());
        QVERIFY(m_case.messages().messages().isEmpty());
    }

private:
    // Texts of the ticked entries, in list order.
    QStringList ticked() const {
        QStringList out;
        for (int i = 0; i < m_form->List1->count(); ++i)
            if (m_form->List1->item(i)->checkState() == Qt::Checked)
                out << m_form->List1->item(i)->text();
        return out;
    }

    ReportCase m_case;
    OtherDetailForm* m_form = nullptr;
};

// Generates main() for this test class; the moc include serves the Q_OBJECT class in this file.
QTEST_MAIN(TestOtherStatistics)
#include "test_other_statistics.moc"
