#include "platform/file_service.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "platform/tree_view.h"
#include "platform/twips.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace platform;

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void gridModelIsSound() {
        FlexGrid grid;
        QAbstractItemModelTester tester(grid.gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.setCols(4);
        grid.setRows(3);
        grid.setTextMatrix(0, 1, QStringLiteral("日期"));
        grid.addItem({QStringLiteral("a"), QStringLiteral("b")});
        grid.addItem({QStringLiteral("x")}, 1);
        grid.removeItem(2);
        grid.setBody({{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
                      {QStringLiteral("5")}});
        grid.setCols(2);
        grid.setRows(1);
        QCOMPARE(grid.textMatrix(0, 1), QStringLiteral("日期"));
        QCOMPARE(grid.rows(), 1);
    }

    void gridBehavesLikeTheControl() {
        FlexGrid grid;
        QCOMPARE(grid.rows(), 2);
        QCOMPARE(grid.cols(), 2);
        QCOMPARE(grid.fixedRows(), 1);
        QCOMPARE(grid.fixedCols(), 1);
        grid.setCols(3);
        grid.setFixedCols(0);
        grid.setRows(1);
        grid.addItem({QStringLiteral("2024-01-02"), QStringLiteral("12.50"), QStringLiteral("7")});
        QCOMPARE(grid.rows(), 2);
        QCOMPARE(grid.textMatrix(1, 1), QStringLiteral("12.50"));
        QCOMPARE(grid.textMatrix(1, 2), QStringLiteral("7"));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, grid.textMatrix(2, 0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, grid.setTextMatrix(0, 3, QString()));

        grid.setColWidth(2, 0);
        QVERIFY(grid.isColumnHidden(2));
        QCOMPARE(grid.colWidth(2), 0);
        grid.setColWidth(1, 1500);
        QCOMPARE(grid.colWidth(1), 1500);
        QCOMPARE(grid.columnWidth(1), 100);

        grid.setColAlignment(1, AlignRightCenter);
        const auto align =
            grid.gridModel()->data(grid.gridModel()->index(1, 1), Qt::TextAlignmentRole).value<Qt::Alignment>();
        QVERIFY(align & Qt::AlignRight);
        QCOMPARE(grid.fixedAlignment(0), int(AlignGeneral));

        grid.setRow(1);
        QCOMPARE(grid.row(), 1);
        grid.setRowData(1, 42);
        QCOMPARE(grid.rowData(1).toInt(), 42);
    }

    void userClickReportsTheCell() {
        FlexGrid grid;
        grid.setCols(2);
        grid.setFixedCols(0);
        grid.setBody({{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QStringLiteral("d")}});
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy clicked(&grid, &FlexGrid::cellClicked);
        const QRect r = grid.visualRect(grid.gridModel()->index(2, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(grid.row(), 2);
        QCOMPARE(grid.col(), 1);
        QCOMPARE(grid.textMatrix(grid.row(), 0), QStringLiteral("c"));
    }

    void treeKeysAreUniqueAndChecked() {
        TreeView tree;
        tree.addNode({}, Relationship::Last, QStringLiteral("L1"), QStringLiteral("一号楼"));
        tree.addNode(QStringLiteral("L1"), Relationship::Child, QStringLiteral("L1S1Z"), QStringLiteral("101 "));
        tree.addNode(QStringLiteral("L1S1Z"), Relationship::Previous, QStringLiteral("L1S0Z"), QStringLiteral("100 "));
        QCOMPARE(tree.node(QStringLiteral("L1"))->child(0)->text(0), QStringLiteral("100 "));
        QVERIFY_THROWS_EXCEPTION(TreeError, tree.addNode({}, Relationship::Last, QStringLiteral("L1"), QString()));
        QVERIFY_THROWS_EXCEPTION(
            TreeError, tree.addNode(QStringLiteral("nope"), Relationship::Child, QStringLiteral("x"), QString()));
        QCOMPARE(tree.nodeCount(), 3);
        QCOMPARE(TreeView::keyOf(tree.node(QStringLiteral("L1S1Z"))), QStringLiteral("L1S1Z"));
        tree.clearNodes();
        QVERIFY(!tree.contains(QStringLiteral("L1")));
    }

    void nodeCheckComesOnlyFromTheUser() {
        TreeView tree;
        tree.setCheckBoxes(true);
        auto* a = tree.addNode({}, Relationship::Last, QStringLiteral("a"), QStringLiteral("甲"));
        QSignalSpy spy(&tree, &TreeView::nodeCheck);
        tree.setChecked(a, true);
        QCOMPARE(spy.count(), 0);
        QVERIFY(TreeView::isChecked(a));
        tree.resize(200, 100);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        a->setCheckState(0, Qt::Unchecked); // what a click on the box does
        QCOMPARE(spy.count(), 1);
    }

    void messagesAreRecordedAndAnswered() {
        MessageRecorder rec;
        rec.queue(Answer::Yes);
        QVERIFY(askYesNo(QStringLiteral("是否删除？")));
        info(QStringLiteral("删除成功"));
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("是否删除？"), QStringLiteral("删除成功")}));
        QCOMPARE(rec.messages().last().title, QStringLiteral("系统提示"));
        QVERIFY(rec.settled());
        QVERIFY(!askYesNo(QStringLiteral("再问？")));
        QVERIFY(!rec.settled());
    }

    void errorsAreTrappedWithTheirWording_data() {
        QTest::addColumn<int>("wording");
        QTest::addColumn<QString>("text");
        QTest::newRow("standard") << int(ErrorWording::Standard) << QStringLiteral("错误号：7描述：坏了");
        QTest::newRow("spaced") << int(ErrorWording::Spaced) << QStringLiteral("错误号: 7错误描述: 坏了");
        QTest::newRow("spaced blank") << int(ErrorWording::SpacedBlank) << QStringLiteral("错误号: 7 错误描述: 坏了");
        QTest::newRow("no blank") << int(ErrorWording::SpacedNoBlank) << QStringLiteral("错误号: 7错误描述:坏了");
    }
    void errorsAreTrappedWithTheirWording() {
        QFETCH(int, wording);
        QFETCH(QString, text);
        MessageRecorder rec;
        const bool ok = trapErrors([] { throw db::DbError(7, QStringLiteral("坏了")); }, ErrorWording(wording));
        QVERIFY(!ok);
        QCOMPARE(rec.lastText(), text);
        QCOMPARE(rec.messages().last().icon, Icon::Information);
    }

    void fileServiceIsScriptable() {
        FileServiceRecorder files;
        files.queueSaveName(QStringLiteral("/tmp/a.xlsx"));
        QCOMPARE(getSaveFileName(nullptr, {}, {}, {}), QStringLiteral("/tmp/a.xlsx"));
        QCOMPARE(getSaveFileName(nullptr, {}, {}, {}), QString());
        QVERIFY(openFileInDesktop(QStringLiteral("/tmp/a.xlsx")));
        QCOMPARE(files.openedFiles(), QStringList{QStringLiteral("/tmp/a.xlsx")});
    }

    void twipsConvertAt96Dpi() {
        QCOMPARE(twipsToPixels(1440), 96);
        QCOMPARE(twipsToPixels(90), 6);
        QCOMPARE(pixelsToTwips(10), 150);
    }
};

QTEST_MAIN(TestPlatform)
#include "test_platform.moc"
