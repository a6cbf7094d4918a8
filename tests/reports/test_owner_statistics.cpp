/*
 * Qt Test cases for the owner detail form: its opening state, the owner tree built when an office
 * is chosen, the 全选 box, full and partial runs, a failing lump sum, busy building, layout and
 * painting. Each test gets a fresh form from init, and cleanup deletes it before closing the
 * ReportCase. chooseOffice stands in for a user's pick in Combo1, and runAll makes sure 全选 is
 * ticked before running every kind. kFullReport is the full grid for office 9: a row number, then
 * each row's cells, with the 合计 subtotals, the 统一付款 lump sum and the 总计 row.
 */
#include "common/code_name_list.h"
#include "platform/message_box.h"
#include "report_test_support.h"
#include "reports/owner_detail_form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

using reports::OwnerDetailForm;

namespace {

// Owner 1's five blocks, owner 2's block that cancels out, owner 4's block, the lump sum and the total.
const QStringList kFullReport{
    "1|纯收入|9栋 101室 甲业主|物业费|100.00|2024-03-01|三月物业费|普通发票|FP1|现金|PJ1|张三|备注",
    "2|纯收入|9栋 101室 甲业主|住宅物业费|0.00|2024-03-06|||||||",
    "3|纯收入|9栋 101室 甲业主|停车费|0.12|2024-03-07|||||||",
    "4|纯收入|9栋 101室 甲业主|停车费|0.12|2024-03-08|||||||",
    "5||合计||100.25||||||||",
    "6|代收|9栋 101室 甲业主|水费|50.00|2024-03-31|||||||",
    "7||合计||50.00||||||||",
    "8|预收|9栋 101室 甲业主|预收|200.00|2024-03-10||||||李四|",
    "9||合计||200.00||||||||",
    "10|代付|9栋 101室 甲业主|水费|30.00|2024-03-12||||||张三|",
    "11|代付|9栋 101室 甲业主|电费|10.00|2024-03-14|||||||",
    "12||合计||40.00||||||||",
    "13|预付|9栋 101室 甲业主|维修费|20.00|2024-03-13|||||||",
    "14|预付|9栋 101室 甲业主|电费|10.00|2024-03-14|||||||",
    "15||合计||30.00||||||||",
    "16|纯收入|9栋 1001室 乙业主|物业费|100.00|2024-03-02|||||||",
    "17|纯收入|9栋 1001室 乙业主|物业费|-100.00|2024-03-03|||||||",
    "18|纯收入|10栋 201室 丁业主|物业费|44.00|2024-03-04|||||||",
    "19||合计||44.00||||||||",
    "20|代付|统一付款||45.00||||||||",
    "21||总计||509.25||||||||",
};

} // namespace

// Every slot starts from a form that has just been shown, with no office chosen.
class TestOwnerStatistics : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_case.open();
        m_form = showForm<OwnerDetailForm>();
    }
    void cleanup() {
        delete m_form;
        m_case.close();
    }

    // The opening state: default dates, no office chosen, an empty owner tree, one item tree root,
    // a hidden progress bar and a header-only grid.
    void opens() {
        OwnerDetailForm* f = m_form;
        QCOMPARE(f->objectName(), QStringLiteral("frm业主收支统计表"));
        QCOMPARE(f->windowTitle(), QStringLiteral("业主收支统计表"));
        QCOMPARE(f->DTPicker1->date(), QDate(2024, 3, 1));
        QCOMPARE(f->DTPicker2->date(), QDate(2024, 3, 20));
        QCOMPARE(f->DTPicker1->displayFormat(), QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(f->Combo1->count(), 3);
        // No office is chosen at opening, which is why the owner tree has no nodes.
        QCOMPARE(f->Combo1->currentIndex(), -1);
        QCOMPARE(f->TreeView1->nodeCount(), 0);
        QCOMPARE(f->TreeView2->topLevelItemCount(), 1);
        QVERIFY(!f->ProgressBar1->isVisible());
        QCOMPARE(gridRows(f->MSFlexGrid1), QStringList());
        QStringList header;
        QList<int> widths;
        // The header texts and column widths are read from row 0 of every column.
        for (int c = 0; c < f->MSFlexGrid1->cols(); ++c) {
            header << f->MSFlexGrid1->textMatrix(0, c);
            widths << f->MSFlexGrid1->colWidth(c);
        }
        QCOMPARE(header.join(u'|'),
                 QStringLiteral("序|类型|业主姓名|代收代付项目|金额|收(付)款日期|摘要|开票类型|开票号|"
                                "收(付)款方式|票据号|收(付)款人|备注"));
        QCOMPARE(widths, (QList<int>{500, 800, 3500, 1600, 1600, 1600, 3500, 1600, 1600, 1300, 1600, 1400, 3500}));
        // Column 4 holds the amounts and is right-aligned.
        QCOMPARE(f->MSFlexGrid1->colAlignment(4), int(platform::AlignRightCenter));
        QCOMPARE(f->StatusBar1->findChild<QLabel*>(QStringLiteral("Panel2"))->text(), QStringLiteral("张三"));
        QCOMPARE(f->Combo1->accessibleName(), QStringLiteral("管理处"));
        QVERIFY(m_case.messages().messages().isEmpty());
        // Export right after opening hands over the bare header.
        const ExportSeen seen = pressExport(f->Command2);
        QVERIFY(seen.isExportDialog);
        QCOMPARE(seen.grid, f->MSFlexGrid1);
    }

    // Buildings by the length of the address, then the text; rooms by the length of 室; a vacant room keyed "…Z".
    void ownerTree_data() {
        QTest::addColumn<bool>("movedOut");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("rooms");
        // L12 is 9栋 and L11 is 10栋: the shorter address "9栋" sorts first. Under L12, "101室" comes
        // before "1001室" by length. Room keys end in Z plus an owner number, and the vacant room
        // 102 has nothing after Z.
        QTest::newRow("current owners") << false << QStringList{"L12", "L12S101Z1", "L12S102Z", "L12S103Z2",
                                                                "L11", "L11S104Z4", "L13"}
                                        << QStringList{"101室 甲业主", "102 ", "1001室 乙业主", "201室 丁业主"};
        // With moved-out owners, the numbers after Z change and L12S101Z has no owner of that
        // state. Its text still ends in "(迁出)".
        QTest::newRow("moved out") << true
                                   << QStringList{"L12", "L12S101Z", "L12S102Z", "L12S103Z3", "L11", "L11S104Z5", "L13"}
                                   << QStringList{"101室 (迁出)", "102 (迁出)", "1001室 丙旧户(迁出)",
                                                  "201室 戊旧户(迁出)"};
    }
    void ownerTree() {
        QFETCH(bool, movedOut);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, rooms);
        OwnerDetailForm* f = m_form;
        // The moved-out box before any office does nothing yet, and applies at the office choice.
        if (movedOut)
            QTest::mouseClick(f->Check1, Qt::LeftButton);
        // Still empty after the box click, because the tree is only built when an office is
        // chosen.
        QCOMPARE(f->TreeView1->nodeCount(), 0);
        chooseOffice(QStringLiteral("9"));
        QCOMPARE(keysInOrder(*f->TreeView1), keys);
        QStringList texts;
        // Only child nodes are collected, so texts holds room texts and not buildings.
        for (const QTreeWidgetItem* n : f->TreeView1->nodesInOrder()) {
            if (n->parent())
                texts << n->text(0);
        }
        QCOMPARE(texts, rooms);
        QCOMPARE(f->TreeView1->node("L12")->text(0), QStringLiteral("9栋"));
        QVERIFY(f->TreeView1->isVisible());
        // Once the build ends, the inputs are enabled again and no override cursor is left.
        QVERIFY(f->Frame1->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    // 全选 ticks and unticks every node by itself; a new office drops every tick, the box keeps its state.
    void selectAll() {
        OwnerDetailForm* f = m_form;
        chooseOffice(QStringLiteral("9"));
        // Check7 is 全选; one click ticks every building and room.
        QTest::mouseClick(f->Check7, Qt::LeftButton);
        QCOMPARE(checkedCount(), f->TreeView1->nodeCount());
        // Unticking L12 as the user clears the building and its three rooms, which is 4 nodes.
        userTick(f->TreeView1, QStringLiteral("L12"), false);
        QCOMPARE(checkedCount(), f->TreeView1->nodeCount() - 4); // the building and its three rooms
        QTest::mouseClick(f->Check7, Qt::LeftButton);
        QCOMPARE(checkedCount(), 0);
        // 全选 is ticked again before the office changes, to show that the new tree starts unticked
        // while the box stays ticked.
        QTest::mouseClick(f->Check7, Qt::LeftButton);
        chooseOffice(QStringLiteral("10"));
        // Office 10 has one building with one room.
        QCOMPARE(keysInOrder(*f->TreeView1), (QStringList{"L21", "L21S201Z6"}));
        QCOMPARE(checkedCount(), 0);
        QVERIFY(f->Check7->isChecked());
    }

    // Every owner, item and kind: exact sums, "合计" only under blocks that do not cancel out, the vacant room
    // passed over, the office's lump sum, coloured subtotals and column 1 merged on screen only.
    void fullRun() {
        OwnerDetailForm* f = m_form;
        chooseOffice(QStringLiteral("9"));
        runAll();
        // Owner 2's rows, +100 and -100, have no 合计 row, and the vacant room adds no rows.
        QCOMPARE(gridRows(f->MSFlexGrid1), kFullReport);
        // Read at four decimal places, 5092468 is 509.2468. The whole amounts
        // 100+50+200+40+30+44+45 give 509, and the two 停车费 rows carry the rest. They are shown as
        // 0.12 each, yet the subtotal shows 100.25, so sums are taken before rounding.
        QCOMPARE(f->grandTotal(), db::Money::fromUnits(5092468));
        // The coloured rows are exactly the six 合计 rows. The lump-sum and 总计 rows are not
        // coloured.
        QCOMPARE(colouredRows(f->MSFlexGrid1), (QList<int>{5, 7, 9, 12, 15, 19}));
        // Owner 1's four 纯收入 rows, the pairs of 代付 and 预付 rows, and the three 纯收入 rows of owners 2
        // and 4 (16 to 18) each share one kind cell.
        QCOMPARE(merges(f->MSFlexGrid1), (QStringList{"1+4", "10+2", "13+2", "16+3"}));
        // Row 20, the 统一付款 row, has no background on its amount cell.
        QCOMPARE(f->MSFlexGrid1->gridModel()->index(20, 4).data(Qt::BackgroundRole), QVariant());
        QVERIFY(m_case.messages().messages().isEmpty());
        QVERIFY(f->MSFlexGrid1->isVisible());
        QVERIFY(!f->ProgressBar1->isVisible());
        // The bar is hidden after the run, yet its value has reached one step per owner tree node.
        QCOMPARE(f->ProgressBar1->value(), f->TreeView1->nodeCount());
        QVERIFY(f->Command1->isVisible() && f->Command2->isVisible() && f->Command3->isVisible());
        QVERIFY(f->Frame1->isEnabled() && f->kindBoxes.first()->isEnabled());
        QVERIFY(!QApplication::overrideCursor());

        // A second run replaces the first and counts from 0 again.
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        QCOMPARE(gridRows(f->MSFlexGrid1), kFullReport);
        // The merges are rebuilt once, not added to those of the first run.
        QCOMPARE(merges(f->MSFlexGrid1).size(), 4);

        const ExportSeen seen = pressExport(f->Command2);
        QVERIFY(seen.isExportDialog);
        // The exported grid has the header row plus every report row.
        QCOMPARE(seen.grid->rows(), kFullReport.size() + 1);
        // Row 4 is merged under row 1 on screen, but the export still has the kind text in it.
        QCOMPARE(seen.grid->textMatrix(4, reports::detailColumn(DetailColumn::Kind)),
                 QStringLiteral("纯收入")); // merged on screen, own text kept
    }

    // Smaller runs: which owners, kinds and items reach the report.
    void partialRuns_data() {
        // Node keys of office 9's owner tree to tick, without cascade.
        QTest::addColumn<QStringList>("owners"); // ticked nodes of office 9
        QTest::addColumn<QString>("kinds");
        // These are set with tick, so a category node does not bring its items along.
        QTest::addColumn<QStringList>("itemKeys"); // ticked item nodes, without cascade
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QStringList>("rows"); // kind, name, item, amount
        // Ticking the building without cascade ticks no room, so no owner is listed.
        QTest::newRow("a building alone lists nothing")
            << QStringList{"L12"} << "11111" << QStringList{"Root"} << QDate(2024, 3, 31) << QStringList{"|总计||0.00"};
        // Owner 4 has no 代付 rows of their own with these items, but the office's lump sum still
        // makes its row.
        QTest::newRow("only 代付: the lump sum for owners without payouts")
            << QStringList{"L11S104Z4"} << "00010" << QStringList{"$D01", "$X01"} << QDate(2024, 3, 31)
            << QStringList{"代付|统一付款||45.00", "|总计||45.00"};
        // Only the category node *XMLX002 is ticked. 代付 and 预付 list nothing, while 预收 still lists
        // 200.00.
        QTest::newRow("a category without its items: only advances")
            << QStringList{"L12S101Z1"} << "00111" << QStringList{"*XMLX002"} << QDate(2024, 3, 31)
            << QStringList{"预收|9栋 101室 甲业主|预收|200.00", "|合计||200.00", "|总计||200.00"};
        // One day with only item D01 ticked: 纯收入 and 代收 find nothing.
        QTest::newRow("one day, an item list without 收入 items")
            << QStringList{"L12S101Z1"} << "11000" << QStringList{"$D01"} << QDate(2024, 3, 1)
            << QStringList{"|总计||0.00"};
        // 2024-03-31 takes in 水费 dated that day. With D01 only, the lump sum is 40.00, not the
        // 45.00 of the full run, and the total is 50+30+40 = 120.00.
        QTest::newRow("the last day with a time of day, and the lump sum's last day")
            << QStringList{"L12S101Z1"} << "01010" << QStringList{"$D01"} << QDate(2024, 3, 31)
            << QStringList{"代收|9栋 101室 甲业主|水费|50.00",
                           "|合计||50.00",
                           "代付|9栋 101室 甲业主|水费|30.00",
                           "|合计||30.00",
                           "代付|统一付款||40.00",
                           "|总计||120.00"};
    }
    void partialRuns() {
        QFETCH(QStringList, owners);
        QFETCH(QString, kinds);
        QFETCH(QStringList, itemKeys);
        QFETCH(QDate, last);
        QFETCH(QStringList, rows);
        OwnerDetailForm* f = m_form;
        chooseOffice(QStringLiteral("9"));
        for (const QString& k : owners)
            tick(f->TreeView1, k);
        chooseRun(f, kinds, QDate(2024, 3, 1), last);
        // The item tree is cleared by a user untick of Root, then the listed nodes are ticked
        // alone.
        userTick(f->TreeView2, QStringLiteral("Root"), false);
        for (const QString& k : itemKeys)
            tick(f->TreeView2, k);
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        QCOMPARE(gridRows(f->MSFlexGrid1, detailColumns({DetailColumn::Kind, DetailColumn::Name, DetailColumn::Item,
                                                         DetailColumn::Amount})),
                 rows);
        QVERIFY(m_case.messages().messages().isEmpty());
    }

    // Moved-out owners carry "(迁出)" in column 2.
    void movedOutRun() {
        OwnerDetailForm* f = m_form;
        // Moved-out owners are chosen before the office, so the tree is built from them.
        QTest::mouseClick(f->Check1, Qt::LeftButton);
        chooseOffice(QStringLiteral("9"));
        // L12S103Z3 is room 1001 of the former owner 丙旧户.
        tick(f->TreeView1, QStringLiteral("L12S103Z3"));
        chooseRun(f, QStringLiteral("10000"));
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        QCOMPARE(
            gridRows(f->MSFlexGrid1, detailColumns({DetailColumn::Kind, DetailColumn::Name, DetailColumn::Amount})),
            (QStringList{"纯收入|9栋 1001室 丙旧户(迁出)|33.00", "|合计|33.00", "|总计|33.00"}));
    }

    void failedLumpSumStopsTheRun() {
        OwnerDetailForm* f = m_form;
        chooseOffice(QStringLiteral("9"));
        tick(f->TreeView1, QStringLiteral("L11S104Z4"));
        chooseRun(f, QStringLiteral("10010"));
        // The owners' records list; the unified payments' sum overflows.
        TestDatabase::run(
            QStringLiteral("INSERT INTO DSDF付款记录New (名称, 对象类型, 项目, 付款日期, 金额, 管理处) VALUES "
                           "('统一付款', '业主', 'D01', '2024-03-02', 9223372036854775807, '9'), "
                           "('统一付款', '业主', 'D01', '2024-03-03', 1, '9');"));
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        // The overflow shows exactly one message.
        QCOMPARE(m_case.messages().texts().size(), 1);
        // The owner's rows and 合计 stay, but neither the 统一付款 row nor the 总计 row is added.
        QCOMPARE(
            gridRows(f->MSFlexGrid1, detailColumns({DetailColumn::Kind, DetailColumn::Name, DetailColumn::Amount})),
            (QStringList{"纯收入|10栋 201室 丁业主|44.00", "|合计|44.00"}));
    }

    // While the tree is built the window keeps its close, its trees, its office list and its boxes.
    void busyTreeBuild() {
        OwnerDetailForm* f = m_form;
        bool closed = true;
        bool inputs = true;
        // The zero-delay timer fires from the event loop while the tree is being built. It tries
        // to close the window and reads whether any input is enabled.
        QTimer::singleShot(0, f, [&] {
            closed = f->close();
            inputs = f->Frame1->isEnabled() || f->Combo1->isEnabled() || f->kindBoxes[0]->isEnabled();
        });
        chooseOffice(QStringLiteral("9"));
        // The close attempt during the build was refused.
        QVERIFY(!closed);
        QVERIFY(!inputs);
        QVERIFY(f->isVisible() && f->Frame1->isEnabled());
        QCOMPARE(f->TreeView1->nodeCount(), 7);
        // Once the build ends, the window closes.
        QVERIFY(f->close());
    }

    // The layout rule: the report area fills the window, the trees share the left column; a tiny window skips
    // what would go negative and the sizes come back.
    void layout() {
        OwnerDetailForm* f = m_form;
        f->resize(1200, 800);
        QCOMPARE(f->Frame2->x(), f->Frame1->x() + f->Frame1->width() + 1);
        QCOMPARE(f->Frame3->y(), f->Frame2->y() + f->Frame2->height());
        // The grid leaves a 6-pixel margin at the right of Frame2.
        QCOMPARE(f->MSFlexGrid1->width(), f->Frame2->width() - f->MSFlexGrid1->x() - 6);
        QVERIFY(f->TreeView2->y() > f->TreeView1->y() + f->TreeView1->height());
        // The status bar ends at the window's bottom edge, 800.
        QCOMPARE(f->StatusBar1->y() + f->StatusBar1->height(), 800);
        const QSize grid = f->MSFlexGrid1->size();
        // A window this small would make some sizes negative. The form skips those, so resizing
        // back gives the same grid size.
        f->resize(40, 30);
        f->resize(1200, 800);
        QCOMPARE(f->MSFlexGrid1->size(), grid);
    }

    // What the user sees: the 合计 cells painted in their colours, the merged kind cell drawn once.
    void paints() {
        OwnerDetailForm* f = m_form;
        chooseOffice(QStringLiteral("9"));
        runAll();
        const QImage shot = f->grab().toImage();
        // The screenshot is saved only when VELMORA_RENDER_DIR is set and not empty.
        if (const QString dir = qEnvironmentVariable("VELMORA_RENDER_DIR"); !dir.isEmpty())
            shot.save(dir + QStringLiteral("/owner_statistics.png"));
        platform::FlexGrid* g = f->MSFlexGrid1;
        // Row 5, column 4 is the amount cell of owner 1's first 合计 row. The sample point is 3
        // pixels in from its left edge, halfway down.
        const QRect cell = g->visualRect(g->gridModel()->index(5, 4));
        const QPoint inGrid = g->viewport()->mapTo(f, cell.topLeft() + QPoint(3, cell.height() / 2));
        QCOMPARE(QColor(shot.pixel(inGrid)), QColor(0xC0, 0xFF, 0xFF));
        // Rows 1 and 2 of the kind column report the same rectangle, because the merged cell is
        // drawn once.
        QCOMPARE(g->visualRect(g->gridModel()->index(2, 1)), g->visualRect(g->gridModel()->index(1, 1)));
    }

private:
    // Finds the entry whose code matches. It emits activated itself, because setCurrentIndex alone
    // does not emit that signal, and the form reacts to activated. Fails the test if no entry has
    // the code.
    void chooseOffice(const QString& code) {
        QComboBox* box = m_form->Combo1;
        for (int i = 0; i < box->count(); ++i) {
            if (common::CodeNameList::code(box->itemText(i)) == code) {
                box->setCurrentIndex(i);
                emit box->activated(i);
                return;
            }
        }
        QFAIL("office not listed");
    }
    // Ticks 全选 only when it is off; a click when it is already on would untick every node.
    void runAll() {
        if (!m_form->Check7->isChecked())
            QTest::mouseClick(m_form->Check7, Qt::LeftButton);
        chooseRun(m_form, QStringLiteral("11111"));
        QTest::mouseClick(m_form->Command1, Qt::LeftButton);
    }
    // Counts ticked nodes in the owner tree, buildings and rooms alike.
    int checkedCount() const {
        int n = 0;
        for (const QTreeWidgetItem* node : m_form->TreeView1->nodesInOrder())
            n += platform::TreeView::isChecked(node) ? 1 : 0;
        return n;
    }

    ReportCase m_case;
    OwnerDetailForm* m_form = nullptr;
};

QTEST_MAIN(TestOwnerStatistics)
#include "test_owner_statistics.moc"
