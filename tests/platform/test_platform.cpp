#include "db/connection.h"
#include "db/money.h"
#include "platform/desktop_keys.h"
#include "platform/file_service.h"
#include "platform/flex_grid.h"
#include "platform/focus_parking.h"
#include "platform/message_box.h"
#include "platform/script_faults.h"
#include "platform/trap_errors.h"
#include "platform/tree_view.h"
#include "platform/twips.h"

#include "test_guard.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace platform;

namespace {

// Kept out of line, as a statement would be, so the compiler cannot see through the failure.
[[gnu::noinline]] db::Money balanceOrThrow(bool fail) {
    if (fail)
        throw db::DbError(7, QStringLiteral("坏了"));
    return db::Money::fromCents(12345);
}

// Collects the script faults a case provokes on purpose, instead of failing the case.
class FaultCatcher {
public:
    FaultCatcher() : m_previous(setScriptFaultHandler([this](const QString& f) { faults << f; })) {}
    ~FaultCatcher() { setScriptFaultHandler(m_previous); }
    QStringList faults;

private:
    ScriptFaultHandler m_previous;
};

// The texts of a grid's body rows with their back colour, "text:#rrggbb" (no colour: the text alone).
QStringList colouredColumn(const FlexGrid& grid, int col) {
    QStringList out;
    for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
        const QColor c = grid.gridModel()->cellBackColor(r, col);
        out << grid.textMatrix(r, col) + (c.isValid() ? u':' + c.name() : QString());
    }
    return out;
}

} // namespace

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

    // Colours and merges belong to their records: they move with inserted and removed rows and go with a refill.
    void gridColoursAndMergesFollowTheirRows() {
        FlexGrid grid;
        QAbstractItemModelTester tester(grid.gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.setCols(3);
        grid.setBody({{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}});
        grid.setCellBackColor(2, 1, QColor(0xC0, 0xC0, 0));
        grid.setCellForeColor(2, 1, Qt::red);
        grid.mergeCells(3, 1, 2, 2);
        QCOMPARE(grid.gridModel()->span(grid.gridModel()->index(3, 1)), QSize(2, 2));

        grid.addItem({"0", "new"}, 1);
        QCOMPARE(colouredColumn(grid, 1), (QStringList{"new", "a", "b:#c0c000", "c", "d"}));
        QCOMPARE(grid.gridModel()->cellForeColor(3, 1), QColor(Qt::red));
        QCOMPARE(grid.rowSpan(4, 1), 2);
        QCOMPARE(grid.columnSpan(4, 1), 2);

        grid.removeItem(2); // "a"
        QCOMPARE(colouredColumn(grid, 1), (QStringList{"new", "b:#c0c000", "c", "d"}));
        QCOMPARE(grid.rowSpan(3, 1), 2);
        grid.removeItem(2); // "b" and its colour
        QCOMPARE(colouredColumn(grid, 1), (QStringList{"new", "c", "d"}));
        // Inside a merge a removed row shrinks it; a merge of one cell is none.
        grid.removeItem(3);
        QCOMPARE(grid.gridModel()->merges(), (QVector<FlexGridModel::Merge>{{2, 1, 1, 2}}));
        grid.setCols(2);
        QVERIFY(grid.gridModel()->merges().isEmpty());

        grid.setCols(3);
        grid.setCellBackColor(1, 2, Qt::blue);
        grid.mergeCells(1, 0, 1, 3);
        grid.setBody({{"x"}});
        QCOMPARE(colouredColumn(grid, 2), QStringList{""});
        QVERIFY(grid.gridModel()->merges().isEmpty());
        QCOMPARE(grid.columnSpan(1, 0), 1);

        grid.setBody({{"1"}, {"2"}, {"3"}});
        grid.setCellColors({1, 3}, {1, 2}, Qt::cyan, Qt::blue);
        QCOMPARE(colouredColumn(grid, 2), (QStringList{":#00ffff", "", ":#00ffff"}));
        QCOMPARE(grid.gridModel()->cellForeColor(3, 1), QColor(Qt::blue));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, grid.setCellColors({4}, {1}, Qt::cyan, Qt::blue));
    }

    // Merges set from the top down each reach the view; one set above them still replaces those it overlaps.
    void gridMergesInAnyOrder() {
        FlexGrid grid;
        grid.setCols(3);
        grid.setBody({{"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}});
        grid.mergeCells(1, 1, 2, 1);
        grid.mergeCells(3, 1, 3, 1);
        QCOMPARE(grid.rowSpan(1, 1), 2);
        QCOMPARE(grid.rowSpan(3, 1), 3);
        grid.mergeCells(2, 1, 2, 1);
        QCOMPARE(grid.gridModel()->merges(), (QVector<FlexGridModel::Merge>{{2, 1, 2, 1}}));
        QCOMPARE(grid.rowSpan(1, 1), 1);
        QCOMPARE(grid.rowSpan(2, 1), 2);
        QCOMPARE(grid.rowSpan(4, 1), 1);
        grid.mergeCells(5, 1, 2, 1);
        QCOMPARE(grid.rowSpan(5, 1), 2);
        grid.mergeCells(0, 0, 1, 2);
        QCOMPARE(grid.columnSpan(0, 0), 2);
        QCOMPARE(grid.gridModel()->merges().size(), 3);
    }

    // Changing the fixed rows or columns re-lays the model out in the announced way, and the band of fixed rows
    // takes the place of the column header, so the body does not move when the layout is redone.
    void fixedRowsAndColumns() {
        FlexGrid grid;
        QAbstractItemModelTester tester(grid.gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy before(grid.gridModel(), &QAbstractItemModel::layoutAboutToBeChanged);
        QSignalSpy after(grid.gridModel(), &QAbstractItemModel::layoutChanged);
        grid.setCols(3);
        grid.setRows(5);
        grid.setFixedRows(2);
        grid.setFixedCols(0);
        QCOMPARE(before.count(), 2);
        QCOMPARE(after.count(), 2);
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QRect body = grid.viewport()->geometry();
        QCOMPARE(body.top() - grid.frameWidth(), 2 * grid.verticalHeader()->defaultSectionSize());
        grid.setColWidth(1, 2000);
        grid.setTextMatrix(2, 1, QStringLiteral("正文"));
        QCOMPARE(grid.viewport()->geometry(), body);
        QCOMPARE(grid.visualRect(grid.gridModel()->index(2, 0)).top(), 0);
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

    // A body given as lists of texts is kept as given until a cell changes; whatever change comes first, every
    // other cell still reads as it was given, the header included, and a failed change leaves the texts alone.
    void aBodyGivenAsListsKeepsItsTextsThroughAChange_data() {
        QTest::addColumn<QString>("change");
        for (const char* change : {"setText", "insertRow", "removeRow", "mergeEqualRows", "setCols", "setRows",
                                   "setFixedRows", "setBody", "refill"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void aBodyGivenAsListsKeepsItsTextsThroughAChange() {
        QFETCH(QString, change);
        FlexGrid grid;
        QAbstractItemModelTester tester(grid.gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.setCols(4);
        grid.setTextMatrix(0, 1, QStringLiteral("名称"));
        // Texts that look like numbers but are not written as the table keeps numbers, a short row, a long one,
        // an empty text and one shared by its neighbours.
        const QString shared = QStringLiteral("代收");
        QVector<QStringList> body{{"1", shared, "12.50", "007"},
                                  {"2", shared, "-0.00"},
                                  {"3", shared, "", "1.5", QStringLiteral("多余")},
                                  {"4", QStringLiteral("合计"), "-12.05", "+5"}};
        QList<QStringList> expected{{"", QStringLiteral("名称"), "", ""}};
        for (const QStringList& r : std::as_const(body))
            expected << (r + QStringList{"", ""}).mid(0, 4);
        grid.setBody(body);
        auto readsAsExpected = [&] {
            QCOMPARE(grid.rows(), int(expected.size()));
            for (int r = 0; r < grid.rows(); ++r) {
                for (int c = 0; c < grid.cols(); ++c) {
                    QCOMPARE(grid.textMatrix(r, c), expected[r].value(c));
                    QCOMPARE(grid.gridModel()->index(r, c).data().toString(), expected[r].value(c));
                }
            }
        };
        readsAsExpected();
        QVERIFY(grid.textMatrix(3, 2).isNull() && grid.textMatrix(2, 3).isNull()); // given empty, and not given

        QVERIFY_THROWS_EXCEPTION(std::out_of_range, grid.setTextMatrix(9, 0, QStringLiteral("x")));
        readsAsExpected();
        if (change == u"setText") {
            grid.setTextMatrix(2, 3, QStringLiteral("x"));
            expected[2][3] = QStringLiteral("x");
        } else if (change == u"insertRow") {
            grid.addItem({QStringLiteral("新"), shared}, 2);
            expected.insert(2, {QStringLiteral("新"), shared, "", ""});
        } else if (change == u"removeRow") {
            grid.removeItem(1);
            expected.removeAt(1);
        } else if (change == u"mergeEqualRows") {
            grid.gridModel()->mergeEqualRows(1);
            QCOMPARE(grid.gridModel()->merges(), (QVector<FlexGridModel::Merge>{{1, 1, 3, 1}}));
        } else if (change == u"setCols") {
            grid.setCols(3);
            for (QStringList& r : expected)
                r.removeLast();
        } else if (change == u"setRows") {
            grid.setRows(6);
            expected << QStringList{"", "", "", ""};
        } else if (change == u"setFixedRows") {
            grid.setFixedRows(2);
            grid.setTextMatrix(1, 0, QStringLiteral("头"));
            expected[1][0] = QStringLiteral("头");
        } else if (change == u"setBody") {
            CellTable table(4);
            table.appendRow({CellValue::number(9), shared});
            grid.setBody(std::move(table));
            expected = expected.mid(0, 1) << QStringList{"9", shared, "", ""};
        } else {
            grid.setBody({{"a"}});
            expected = expected.mid(0, 1) << QStringList{"a", "", "", ""};
        }
        readsAsExpected();
    }

    // A body built row by row into a table reads back, through every door, as the texts it was given; the grid
    // keeps its header and drops the old body's colours and merges as setBody does.
    void aBodyBuiltRowByRowReadsAsItsTexts() {
        FlexGrid grid;
        QAbstractItemModelTester tester(grid.gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.setCols(4);
        grid.setTextMatrix(0, 2, QStringLiteral("金额"));
        grid.setBody({{QStringLiteral("1"), QStringLiteral("x")}, {QStringLiteral("2"), QStringLiteral("y")}});
        grid.setCellBackColor(1, 2, Qt::red);
        grid.mergeCells(1, 1, 2, 1);
        CellTable body(5); // a column more than the grid: it is dropped
        body.appendRow({CellValue::number(1), QStringLiteral("代收"), CellValue::number(-1205, 2),
                        QStringLiteral("0012"), QStringLiteral("多余")});
        body.appendRow({CellValue::number(2), QStringLiteral("代收"), QStringLiteral("3.50")});
        body.appendRow({QString(), QString(), QStringLiteral("合计"), QStringLiteral("-0.00")});
        grid.setBody(std::move(body));
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        const QList<QStringList> expected{{QString(), QString(), QStringLiteral("金额"), QString()},
                                          {"1", QStringLiteral("代收"), "-12.05", "0012"},
                                          {"2", QStringLiteral("代收"), "3.50", ""},
                                          {"", "", QStringLiteral("合计"), "-0.00"}};
        QCOMPARE(grid.rows(), 4);
        QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(&grid)->tableInterface();
        QVERIFY(table);
        for (int r = 0; r < grid.rows(); ++r) {
            for (int c = 0; c < grid.cols(); ++c) {
                const QModelIndex i = grid.gridModel()->index(r, c);
                QCOMPARE(grid.textMatrix(r, c), expected[r][c]);
                QCOMPARE(i.data(Qt::DisplayRole).toString(), expected[r][c]);
                QCOMPARE(table->cellAt(r, c)->text(QAccessible::Name), expected[r][c]);
            }
        }
        QVERIFY(!grid.gridModel()->cellBackColor(1, 2).isValid());
        QVERIFY(grid.gridModel()->merges().isEmpty());
        // The general alignment still tells numbers from texts.
        auto alignment = [&](int r, int c) {
            return grid.gridModel()->index(r, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                   Qt::AlignHorizontal_Mask;
        };
        QCOMPARE(alignment(1, 2), Qt::AlignRight);
        QCOMPARE(alignment(1, 3), Qt::AlignRight);
        QCOMPARE(alignment(1, 1), Qt::AlignLeft);
        grid.setTextMatrix(2, 3, QStringLiteral("7"));
        QCOMPARE(grid.textMatrix(2, 3), QStringLiteral("7"));
    }

    // Equal neighbours merge in one pass; empty cells never do, and merges already set give way where they overlap.
    void equalNeighboursMerge() {
        FlexGrid grid;
        grid.setCols(3);
        QSignalSpy changed(grid.gridModel(), &FlexGridModel::mergesChanged);
        grid.setBody(
            {{"1", "a"}, {"2", "a"}, {"3", ""}, {"4", ""}, {"5", "12.50"}, {"6", "12.50"}, {"7", "12.50"}, {"8", "a"}});
        changed.clear();
        grid.gridModel()->mergeEqualRows(1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(grid.gridModel()->merges(), (QVector<FlexGridModel::Merge>{{1, 1, 2, 1}, {5, 1, 3, 1}}));
        QCOMPARE(grid.rowSpan(5, 1), 3);
        grid.setTextMatrix(0, 1, QStringLiteral("a")); // the header never joins the body's runs
        grid.gridModel()->mergeEqualRows(1);
        QCOMPARE(grid.gridModel()->merges(), (QVector<FlexGridModel::Merge>{{1, 1, 2, 1}, {5, 1, 3, 1}}));
        grid.mergeCells(6, 1, 3, 2);
        grid.gridModel()->mergeEqualRows(1);
        QCOMPARE(grid.gridModel()->merges(), (QVector<FlexGridModel::Merge>{{1, 1, 2, 1}, {5, 1, 3, 1}}));
        grid.gridModel()->mergeEqualRows(2);
        QCOMPARE(grid.gridModel()->merges().size(), 2);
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

    // The navigation keys move the current row and its highlight however the row was chosen: by a click on a
    // body cell, by a click on its number (a fixed cell, which takes no focus), or whole by the program; Home and End
    // move along the row to its first and last shown cell, and with Ctrl to the grid's first and last cell, as the
    // desktop's grids do. They load nothing: a grid reports only clicks.
    void gridKeysMoveTheRow_data() {
        QTest::addColumn<QString>("chosenBy");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("lands"); // the row reached from row 15 of 30: a number, or "<n" / ">n"
        QTest::addColumn<int>("column");    // the current cell's column then; -1: any shown one
        const std::pair<const char*, int> starts[] = {{"a body click", 2}, {"a number click", 0}, {"the program", -1}};
        const struct {
            const char* name;
            int key;
            int modifiers;
            const char* lands;
            int col;
        } keys[] = {{"Down", Qt::Key_Down, 0, "16", -1},
                    {"Up", Qt::Key_Up, 0, "14", -1},
                    {"Page Down", Qt::Key_PageDown, 0, ">16", -1},
                    {"Page Up", Qt::Key_PageUp, 0, "<14", -1},
                    {"Home", Qt::Key_Home, 0, "15", 1},
                    {"End", Qt::Key_End, 0, "15", 2},
                    {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, "1", 1},
                    {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, "30", 2}};
        for (const auto& [start, col] : starts) {
            for (const auto& k : keys)
                QTest::addRow("%s after %s", k.name, start)
                    << QString::fromLatin1(start) << k.key << k.modifiers << QString::fromLatin1(k.lands) << k.col;
        }
    }
    void gridKeysMoveTheRow() {
        QFETCH(QString, chosenBy);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, lands);
        QFETCH(int, column);
        FlexGrid grid;
        grid.setCols(5);
        QVector<QStringList> body;
        for (int r = 1; r <= 30; ++r)
            body << QStringList{QString::number(r), QStringLiteral("名%1").arg(r), QStringLiteral("%1.00").arg(r),
                                QStringLiteral("code"), QString::number(100 + r)};
        grid.setBody(body);
        grid.setColWidth(3, 0); // hidden columns, as a record grid keeps its codes and key
        grid.setColWidth(4, 0);
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        const QModelIndex start = grid.gridModel()->index(15, 0);
        grid.scrollTo(start);
        if (chosenBy == QLatin1String("the program")) {
            grid.setRow(15);
            grid.selectRow(15); // what the ledgers do with a row they show
            grid.setCol(0);
        } else {
            const int col = chosenBy == QLatin1String("a body click") ? 2 : 0;
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                              grid.visualRect(start.siblingAtColumn(col)).center());
        }
        QCOMPARE(grid.row(), 15);
        QSignalSpy clicked(&grid, &FlexGrid::cellClicked);
        QTest::keyClick(&grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const int row = grid.row();
        if (lands.startsWith(u'>'))
            QVERIFY2(row > lands.mid(1).toInt(), qPrintable(QString::number(row)));
        else if (lands.startsWith(u'<'))
            QVERIFY2(row < lands.mid(1).toInt() && row >= 1, qPrintable(QString::number(row)));
        else
            QCOMPARE(row, lands.toInt());
        const QModelIndexList highlighted = grid.selectionModel()->selectedRows();
        QCOMPARE(highlighted.size(), 1);
        QCOMPARE(highlighted.first().row(), row);
        QVERIFY(grid.currentIndex().isValid() && grid.currentIndex().row() == row);
        QVERIFY(!grid.isColumnHidden(grid.currentIndex().column()));
        if (column >= 0)
            QCOMPARE(grid.currentIndex().column(), column);
        QCOMPARE(clicked.count(), 0);
    }

    // Left and Right move the current cell along its row, and every key starts from the cell the grid has as
    // current: from a row's number (a click on it, or a row the program chose) Right goes to the row's first cell;
    // a grid nothing was clicked in starts from its own current row (shown as it takes the focus), or goes to its
    // first row when that row is a fixed one (nothing chosen). The cell the keys reached stands out of its
    // highlighted row; a grid that is only clicked in is drawn as before, and so is one clicked in after the keys.
    void gridKeysMoveTheCurrentCell_data() {
        QTest::addColumn<QString>("chosenBy");
        QTest::addColumn<int>("key"); // 0: none
        QTest::addColumn<int>("row"); // where the current cell is then; -1: none
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("standsOut");
        QTest::newRow("Right after a number click") << "a number click" << int(Qt::Key_Right) << 15 << 1 << true;
        QTest::newRow("Left after a number click") << "a number click" << int(Qt::Key_Left) << 15 << 1 << true;
        QTest::newRow("Right after a body click") << "a body click" << int(Qt::Key_Right) << 15 << 2 << true;
        QTest::newRow("Left after a body click") << "a body click" << int(Qt::Key_Left) << 15 << 1 << true;
        QTest::newRow("a body click alone") << "a body click" << 0 << 15 << 2 << false;
        QTest::newRow("a body click after the keys") << "keys, then a body click" << 0 << 15 << 2 << false;
        QTest::newRow("Right after the program") << "the program" << int(Qt::Key_Right) << 15 << 1 << true;
        QTest::newRow("Tab into an unclicked grid") << "nothing" << 0 << 1 << 1 << true;
        QTest::newRow("Down in an unclicked grid") << "nothing" << int(Qt::Key_Down) << 2 << 1 << true;
        QTest::newRow("Right in an unclicked grid") << "nothing" << int(Qt::Key_Right) << 1 << 2 << true;
        QTest::newRow("Tab into a grid with no row chosen") << "no row" << 0 << -1 << -1 << false;
        QTest::newRow("Down in a grid with no row chosen") << "no row" << int(Qt::Key_Down) << 1 << 1 << true;
        QTest::newRow("Up in a grid with no row chosen") << "no row" << int(Qt::Key_Up) << 1 << 1 << true;
    }
    void gridKeysMoveTheCurrentCell() {
        QFETCH(QString, chosenBy);
        QFETCH(int, key);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(bool, standsOut);
        QWidget window;
        auto* grid = new FlexGrid(&window);
        auto* before = new QLineEdit(&window);
        before->move(0, 210);
        grid->setCols(5);
        if (chosenBy == u"no row")
            grid->setRows(1); // the grid's current row is its header now
        QVector<QStringList> body;
        for (int r = 1; r <= 30; ++r)
            body << QStringList{QString::number(r), QStringLiteral("名%1").arg(r), QStringLiteral("%1.00").arg(r),
                                QStringLiteral("code"), QString::number(100 + r)};
        grid->setBody(body);
        grid->setColWidth(3, 0);
        grid->setColWidth(4, 0);
        grid->setColAlignment(2, platform::AlignLeftCenter); // the texts at the left, the cells' right ends empty
        grid->resize(400, 200);
        window.resize(400, 240);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QModelIndex chosen = grid->gridModel()->index(15, 0);
        grid->scrollTo(chosen);
        const auto click = [&](int c) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(chosen.siblingAtColumn(c)).center());
        };
        if (chosenBy == u"a number click") {
            click(0);
        } else if (chosenBy == u"a body click") {
            click(key == Qt::Key_Left ? 2 : key ? 1 : 2);
        } else if (chosenBy == u"keys, then a body click") {
            before->setFocus(Qt::TabFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
            QTest::keyClick(grid, Qt::Key_Down);
            click(2);
        } else if (chosenBy == u"the program") {
            grid->setRow(15);
            grid->selectRow(15);
            grid->setCol(0);
            grid->setFocus(Qt::TabFocusReason);
        } else {
            // Reached by Tab from the box.
            before->setFocus(Qt::TabFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), grid);
        if (key)
            QTest::keyClick(grid, Qt::Key(key));
        QCOMPARE(grid->currentIndex().row(), row);
        QCOMPARE(grid->currentIndex().column(), col);
        if (row < 0)
            return;

        // The current cell against a cell beside it in the row, at their right ends (past their short texts).
        const QModelIndex current = grid->currentIndex();
        const QModelIndex other = current.siblingAtColumn(col == 1 ? 2 : 1);
        grid->selectRow(row);
        grid->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        const QImage shown = grid->viewport()->grab().toImage();
        const auto colourAt = [&](const QModelIndex& cell) {
            const QRect r = grid->visualRect(cell);
            return shown.pixelColor(r.right() - 6, r.center().y());
        };
        const QColor highlight = grid->palette().color(QPalette::Active, QPalette::Highlight);
        QCOMPARE(colourAt(other), highlight);
        // Qt's own frame of a current cell tints it faintly; the keys' cell is as light as an unchosen one.
        QCOMPARE(colourAt(current).lightness() - highlight.lightness() > 64, standsOut);
    }

    // Enter and the keypad's Enter press the focused push or tool button once, wherever it stands: in a plain
    // window (where Qt would pass the key by), in a dialog whose default button is another one, or as a button
    // that is not the dialog's default. A held key presses once; a disabled button is not pressed; other keys and
    // Enter with Ctrl keep their meaning.
    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("toolButton");
        QTest::newRow("push button in a window") << false << false;
        QTest::newRow("tool button in a window") << false << true;
        QTest::newRow("push button in a dialog") << true << false;
        QTest::newRow("tool button in a dialog") << true << true;
    }
    void enterPressesTheFocusedButton() {
        QFETCH(bool, dialog);
        QFETCH(bool, toolButton);
        installDesktopKeys(); // a second time changes nothing: each key still presses once
        std::unique_ptr<QWidget> window(dialog ? new QDialog : new QWidget);
        auto* layout = new QVBoxLayout(window.get());
        auto* box = new QLineEdit;
        auto* other = new QPushButton(QStringLiteral("确定"));
        other->setDefault(true);
        QAbstractButton* focused = nullptr;
        if (toolButton) {
            auto* tool = new QToolButton;
            tool->setFocusPolicy(Qt::StrongFocus);
            focused = tool;
        } else {
            auto* push = new QPushButton(QStringLiteral("保存"));
            push->setAutoDefault(false);
            focused = push;
        }
        focused->setText(QStringLiteral("保存"));
        for (QWidget* w : {static_cast<QWidget*>(box), static_cast<QWidget*>(focused), static_cast<QWidget*>(other)})
            layout->addWidget(w);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QSignalSpy pressed(focused, &QAbstractButton::clicked);
        QSignalSpy defaultPressed(other, &QAbstractButton::clicked);
        focused->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), focused);
        QTest::keyClick(focused, Qt::Key_Return);
        QTest::keyClick(focused, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(pressed.count(), 2);
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
        QApplication::sendEvent(focused, &held);
        QCOMPARE(pressed.count(), 2);
        focused->setEnabled(false);
        QTest::keyClick(focused, Qt::Key_Return);
        focused->setEnabled(true);
        QCOMPARE(pressed.count(), 2);
        QCOMPARE(defaultPressed.count(), 0);
        // Enter in a text box is the box's or the dialog's, as before: in a dialog it presses the default button.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(pressed.count(), 2);
        QCOMPARE(defaultPressed.count(), dialog ? 1 : 0);
    }

    // Tab and Shift+Tab leave a multi-line box for the next and previous control; no Tab, with any modifier,
    // types a tab into it, and Ctrl+Tab is left to the window (tab pages switch with it).
    void tabLeavesAMultiLineBox_data() {
        QTest::addColumn<bool>("rich");
        QTest::newRow("plain text box") << false;
        QTest::newRow("rich text box") << true;
    }
    void tabLeavesAMultiLineBox() {
        QFETCH(bool, rich);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit;
        QWidget* box = rich ? static_cast<QWidget*>(new QTextEdit) : new QPlainTextEdit;
        auto* after = new QPushButton(QStringLiteral("保存"));
        for (QWidget* w : {static_cast<QWidget*>(before), box, static_cast<QWidget*>(after)})
            layout->addWidget(w);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto text = [&] {
            return rich ? static_cast<QTextEdit*>(box)->toPlainText()
                        : static_cast<QPlainTextEdit*>(box)->toPlainText();
        };
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("memo"));
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), before);
        const Qt::KeyboardModifiers modified[] = {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier,
                                                  Qt::ControlModifier | Qt::AltModifier};
        for (Qt::KeyboardModifiers modifiers : modified) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Tab, modifiers);
        }
        QCOMPARE(text(), QStringLiteral("memo"));
    }

    // While a window works its focused control may be disabled or hidden: the focus rests on the window, then goes
    // back to that control, or to the window's first control when the control stays disabled. A focus outside the
    // window, or moved out of it by the user meanwhile, is left where it is.
    void focusRestsOnAWorkingWindow_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("staysDisabled");
        QTest::addColumn<bool>("userMovesOut");
        QTest::addColumn<QString>("during");
        QTest::addColumn<QString>("after");
        QTest::newRow("a disabled box") << "Text2" << false << false << "form"
                                        << "Text2";
        QTest::newRow("a hidden button") << "Command1" << false << false << "form"
                                         << "Command1";
        QTest::newRow("a box that stays disabled") << "Text2" << true << false << "form"
                                                   << "Text1";
        QTest::newRow("moved out by the user") << "Text2" << false << true << "outside"
                                               << "outside";
        QTest::newRow("outside the window") << "outside" << false << false << "outside"
                                            << "outside";
    }
    void focusRestsOnAWorkingWindow() {
        QFETCH(QString, start);
        QFETCH(bool, staysDisabled);
        QFETCH(bool, userMovesOut);
        QFETCH(QString, during);
        QFETCH(QString, after);
        QWidget top;
        auto* layout = new QVBoxLayout(&top);
        auto* outside = new QLineEdit;
        outside->setObjectName(QStringLiteral("outside"));
        auto* form = new QWidget;
        form->setObjectName(QStringLiteral("form"));
        auto* controls = new QVBoxLayout(form);
        auto* text1 = new QLineEdit;
        auto* text2 = new QLineEdit;
        auto* command1 = new QPushButton(QStringLiteral("统计"));
        text1->setObjectName(QStringLiteral("Text1"));
        text2->setObjectName(QStringLiteral("Text2"));
        command1->setObjectName(QStringLiteral("Command1"));
        for (QWidget* w : {static_cast<QWidget*>(text1), static_cast<QWidget*>(text2), static_cast<QWidget*>(command1)})
            controls->addWidget(w);
        layout->addWidget(outside);
        layout->addWidget(form);
        top.show();
        QVERIFY(QTest::qWaitForWindowActive(&top));
        const auto focusName = [] {
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing");
        };
        top.findChild<QWidget*>(start)->setFocus(Qt::TabFocusReason);
        {
            FocusParking parking(form);
            for (QLineEdit* box : {text1, text2})
                box->setEnabled(false);
            command1->hide();
            if (userMovesOut)
                QTest::mouseClick(outside, Qt::LeftButton);
            QCOMPARE(focusName(), during);
            text1->setEnabled(true);
            text2->setEnabled(!staysDisabled);
            command1->show();
        }
        QCOMPARE(focusName(), after);
        QCOMPARE(firstControl(form), static_cast<QWidget*>(text1));
        QCOMPARE(firstControl(form, true), static_cast<QWidget*>(command1));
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
        // A handler traps a tree's error as any other, with its number.
        MessageRecorder rec;
        QVERIFY(!trapErrors([&] { tree.addNode({}, Relationship::Last, QStringLiteral("L1"), QString()); }));
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("错误号：35602描述：Key is not unique in collection: L1")});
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

    // As on the desktop the windows come from, a key that moves the current node raises the node click for the
    // node it reaches, once; a key that moves nothing, and the program's own choice of node, raise none.
    void keysThatMoveTheCurrentNodeClickIt_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reached"); // empty: no move, no click
        QTest::newRow("Down") << int(Qt::Key_Down) << QString() << "a2";
        QTest::newRow("Up to the parent node") << int(Qt::Key_Up) << QString() << "A";
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << QString() << "A";
        QTest::newRow("Home") << int(Qt::Key_Home) << QString() << "A";
        QTest::newRow("End") << int(Qt::Key_End) << QString() << "C";
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << QString() << "C";
        QTest::newRow("a node's first letters") << 0 << QStringLiteral("2") << "b1";
        QTest::newRow("Right on a leaf") << int(Qt::Key_Right) << QString() << "";
    }
    void keysThatMoveTheCurrentNodeClickIt() {
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(QString, reached);
        // The second time round the tree is one that the keys only browse: it moves as before and raises nothing.
        for (const bool browsing : {false, true}) {
            TreeView tree;
            tree.addNode({}, Relationship::Last, QStringLiteral("A"), QStringLiteral("A栋"));
            tree.addNode(QStringLiteral("A"), Relationship::Child, QStringLiteral("a1"), QStringLiteral("101 甲"));
            tree.addNode(QStringLiteral("A"), Relationship::Child, QStringLiteral("a2"), QStringLiteral("102 乙"));
            tree.addNode({}, Relationship::Last, QStringLiteral("B"), QStringLiteral("B栋"));
            tree.addNode(QStringLiteral("B"), Relationship::Child, QStringLiteral("b1"), QStringLiteral("201 丙"));
            tree.addNode({}, Relationship::Last, QStringLiteral("C"), QStringLiteral("C栋"));
            tree.expandAll();
            tree.setKeyMovesClick(!browsing);
            tree.resize(200, 300);
            tree.show();
            QVERIFY(QTest::qWaitForWindowExposed(&tree));
            QStringList clicked;
            connect(&tree, &TreeView::nodeClicked, &tree,
                    [&clicked](QTreeWidgetItem* node) { clicked << TreeView::keyOf(node); });

            // The program chooses a node: no click.
            tree.setCurrentItem(tree.node(QStringLiteral("B")));
            QVERIFY(clicked.isEmpty());
            // A click on a node, and another on the node now current, are clicks alike.
            QTreeWidgetItem* a1 = tree.node(QStringLiteral("a1"));
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(a1).center());
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(a1).center());
            QCOMPARE(clicked, (QStringList{"a1", "a1"}));
            clicked.clear();

            if (typed.isEmpty())
                QTest::keyClick(&tree, Qt::Key(key));
            else
                QTest::keyClicks(&tree, typed);
            QCOMPARE(TreeView::keyOf(tree.currentItem()), reached.isEmpty() ? QStringLiteral("a1") : reached);
            QCOMPARE(clicked, reached.isEmpty() || browsing ? QStringList() : QStringList{reached});
        }
    }

    void messagesAreRecordedAndAnswered() {
        MessageRecorder rec;
        rec.queue(Answer::Yes);
        QVERIFY(askYesNo(QStringLiteral("是否删除？")));
        info(QStringLiteral("删除成功"));
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("是否删除？"), QStringLiteral("删除成功")}));
        QCOMPARE(rec.messages().last().title, QStringLiteral("系统提示"));
        QVERIFY(rec.settled());
    }

    // What a test did not script fails it: no window shows and nothing waits for a click.
    void unscriptedStepsAreFaults() {
        FaultCatcher caught;
        QCOMPARE(msgBox(QStringLiteral("无人等待"), Buttons::YesNo), Answer::No);
        {
            MessageRecorder rec;
            QVERIFY(!askYesNo(QStringLiteral("再问？")));
            QVERIFY(!rec.settled());
        }
        {
            MessageRecorder rec;
            rec.queue(Answer::Yes);
        }
        {
            FileServiceRecorder files;
            files.queueSaveName(QStringLiteral("/tmp/a.xlsx"));
        }
        QVERIFY(!openFileInDesktop(QStringLiteral("/tmp/b.xlsx")));
        QVERIFY(getSaveFileName(nullptr, QStringLiteral("保存"), {}, {}).isEmpty());
        QCOMPARE(
            caught.faults,
            (QStringList{"message nobody expected: 无人等待", "question without a scripted answer: 再问？",
                         "1 scripted answer(s) never used", "1 scripted file name(s) never asked for",
                         "file opened with nobody scripting it: /tmp/b.xlsx", "file dialog nobody scripted: 保存"}));
    }

    // A modal window that nothing closes is closed for the test, which fails instead of waiting for its time-out.
    void aModalNobodyClosesIsClosed() {
        FaultCatcher caught;
        const int patience = testguard::modalPatience();
        testguard::setModalPatience(50);
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("无人关闭"));
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        testguard::setModalPatience(patience);
        QCOMPARE(caught.faults.size(), 1);
        QVERIFY2(caught.faults.first().contains(QStringLiteral("无人关闭")), qPrintable(caught.faults.first()));
    }

    // A function's result comes back whole, a failure as nothing: the caller's fallback is what it gets, at any
    // optimisation level (a value assigned inside the trap once came back as garbage).
    void trappedResultsAndFallbacks() {
        MessageRecorder rec;
        QCOMPARE(trapErrors([] { return balanceOrThrow(false); }).value_or(db::Money()).toString(),
                 QStringLiteral("123.45"));
        QCOMPARE(trapErrors([] { return balanceOrThrow(true); }).value_or(db::Money::fromCents(-1)).toString(),
                 QStringLiteral("-0.01"));
        QWidget* const made = trapErrors([]() -> QWidget* { throw std::runtime_error("no window"); }).value_or(nullptr);
        QVERIFY(!made);
        QCOMPARE(rec.texts(),
                 (QStringList{QStringLiteral("错误号：7描述：坏了"), QStringLiteral("错误号：-1描述：no window")}));
        QVERIFY(trapErrors([] {}));
    }

    void errorsAreTrappedWithTheirWording_data() {
        QTest::addColumn<int>("wording");
        QTest::addColumn<QString>("text");
        QTest::newRow("standard") << int(ErrorWording::Standard) << QStringLiteral("错误号：7描述：坏了");
        QTest::newRow("spaced") << int(ErrorWording::Spaced) << QStringLiteral("错误号: 7错误描述: 坏了");
        QTest::newRow("spaced blank") << int(ErrorWording::SpacedBlank) << QStringLiteral("错误号: 7 错误描述: 坏了");
        QTest::newRow("no blank") << int(ErrorWording::SpacedNoBlank) << QStringLiteral("错误号: 7错误描述:坏了");
        QTest::newRow("standard, blank") << int(ErrorWording::StandardBlank)
                                         << QStringLiteral("错误号：7 错误描述：坏了");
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
