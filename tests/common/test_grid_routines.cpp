/*
 * Tests three helpers from common. AutoFitGridColumns sizes each shown grid column to its texts,
 * WidenGridColumns only grows shown columns to their body texts, and SetSubtreeChecked checks or
 * clears the nodes under a tree node. Each grid test builds a form and a child grid, fills texts,
 * alignments and widths, runs a routine, then compares column widths with fittedTwips, which
 * computes the width the routines are expected to give. A column with no alignment set, or one
 * already at width 0 before a widening, is expected to stay hidden. The data-driven test shows the
 * form and waits for it before running the routine, so elidedCells sees the grid as drawn.
 */
#include "common/grid_routines.h"
#include "platform/flex_grid.h"
#include "platform/tree_view.h"
#include "platform/twips.h"
#include "widget_test_support.h"

#include <QFontMetricsF>
#include <QTest>
#include <cmath>
#include <functional>

using platform::Relationship;

using GridRoutine = std::function<void(platform::FlexGrid*, const QWidget*)>;
// Registers the routine type so a QTest data column can carry it, letting one test body run both
// AutoFitGridColumns and WidenGridColumns.
Q_DECLARE_METATYPE(GridRoutine)

namespace {

// The width the routines give a column for one text: the text in the form's font plus 90 twips, or what the grid
// needs to draw it whole in its own font, whichever is more.
int fittedTwips(const platform::FlexGrid& grid, const QWidget& form, const QString& text) {
    // Worked example with 15 twips per pixel: a text 100 pixels wide in the form's font gives 1500
    // + 90 = 1590 twips.
    const int rule =
        int(std::lround(QFontMetricsF(form.font()).horizontalAdvance(text) * platform::kTwipsPerPixel + 90));
    // An empty text has zero advance, so it returns 90 without asking the grid. This is the width
    // the fit test expects for a column whose cells are all empty.
    if (text.isEmpty())
        return rule;
    // The grid's own need is measured in the grid's font, which can be larger or smaller than the
    // form's. columnWidthForText turns that pixel width into the column width the grid asks for,
    // and the result is converted back to twips.
    const qreal drawn = QFontMetricsF(grid.font()).horizontalAdvance(text);
    return std::max(rule, platform::pixelsToTwips(grid.columnWidthForText(drawn)));
}

} // namespace

class TestGridRoutines : public QObject {
    Q_OBJECT
private slots:
    // Column 0 must fit its body text, which is longer than its header. Column 1 holds only empty
    // cells but has an alignment, so it gets the 90-twip floor. Column 2 holds text but no
    // alignment, so it stays hidden at width 0.
    void autoFitMeasuresVisibleColumnsOnly() {
        QWidget form;
        platform::FlexGrid grid(&form);
        grid.setCols(3);
        grid.setRows(3);
        grid.setTextMatrix(0, 0, QStringLiteral("日期"));
        grid.setTextMatrix(1, 0, QStringLiteral("2024-01-01 很长的文字"));
        grid.setTextMatrix(1, 2, QStringLiteral("一段很长很长的隐藏键值"));
        grid.setFixedAlignment(0, platform::AlignCenterCenter);
        grid.setFixedAlignment(1, platform::AlignLeftCenter);
        common::AutoFitGridColumns(&grid, &form);
        const double textWidth = QFontMetricsF(form.font()).horizontalAdvance(QStringLiteral("2024-01-01 很长的文字"));
        // The width is at least the form-font rule, and the next check demands exactly the larger
        // of that rule and the grid's own need.
        QVERIFY(grid.colWidth(0) >= int(std::lround(textWidth * platform::kTwipsPerPixel + 90)));
        QCOMPARE(grid.colWidth(0), fittedTwips(grid, form, QStringLiteral("2024-01-01 很长的文字")));
        QCOMPARE(grid.colWidth(1), 90); // all cells empty, alignment set
        QCOMPARE(grid.colWidth(2), 0);  // general alignment stays hidden
        QVERIFY(grid.isColumnHidden(2));
    }

    // A listing widens a shown column to its widest body text and never narrows one; hidden columns stay so.
    void widenOnlyWidens() {
        QWidget form;
        platform::FlexGrid grid(&form);
        grid.setCols(3);
        grid.setRows(2);
        grid.setTextMatrix(0, 0, QStringLiteral("一个很长很长很长很长的表头"));
        grid.setTextMatrix(1, 0, QStringLiteral("短"));
        grid.setTextMatrix(1, 1, QStringLiteral("一段较长的摘要文字"));
        grid.setTextMatrix(1, 2, QStringLiteral("一段很长很长的隐藏键值"));
        grid.setFixedAlignment(0, platform::AlignCenterCenter);
        grid.setFixedAlignment(1, platform::AlignCenterCenter);
        // Shown columns start at 500 twips, and column 2 starts at 0 so it begins hidden.
        for (int c = 0; c < 3; ++c)
            grid.setColWidth(c, c == 2 ? 0 : 500);
        common::WidenGridColumns(&grid, &form);
        const double textWidth = QFontMetricsF(form.font()).horizontalAdvance(QStringLiteral("一段较长的摘要文字"));
        const int widened = fittedTwips(grid, form, QStringLiteral("一段较长的摘要文字"));
        // Column 0 keeps 500 because its long header is not measured and its one-character body
        // needs less than 500.
        QCOMPARE(grid.colWidth(0), 500); // the header is not measured, a short text narrows nothing
        QVERIFY(grid.colWidth(1) >= int(std::lround(textWidth * platform::kTwipsPerPixel + 90)));
        QCOMPARE(grid.colWidth(1), widened);
        QCOMPARE(grid.colWidth(2), 0);
        // Shortening the only body text and widening again must leave the earlier width, since a
        // widening never narrows.
        grid.setTextMatrix(1, 1, QStringLiteral("短"));
        common::WidenGridColumns(&grid, &form);
        QCOMPARE(grid.colWidth(1), widened);
    }

    // A fitted or widened column shows each of its texts whole as the grid draws them: in the grid's own font,
    // which need not be the form's, and between the cell's margins. Hidden columns stay hidden.
    void fittedColumnsShowTheirTexts_data() {
        // Both routines run with the grid font equal to the form's 9 points and with a larger one;
        // the fit routine also runs with a smaller one.
        QTest::addColumn<GridRoutine>("routine");
        QTest::addColumn<bool>("headerMeasured"); // a widening measures the body only
        QTest::addColumn<int>("gridPoints");      // the grid's font size; the form's is 9 points
        const GridRoutine fit = common::AutoFitGridColumns;
        const GridRoutine widen = common::WidenGridColumns;
        QTest::newRow("fit, the form's font") << fit << true << 9;
        QTest::newRow("fit, a larger grid font") << fit << true << 14;
        QTest::newRow("fit, a smaller grid font") << fit << true << 7;
        QTest::newRow("widen, the form's font") << widen << false << 9;
        QTest::newRow("widen, a larger grid font") << widen << false << 14;
    }
    void fittedColumnsShowTheirTexts() {
        QFETCH(GridRoutine, routine);
        QFETCH(bool, headerMeasured);
        QFETCH(int, gridPoints);
        QWidget form;
        form.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
        form.resize(900, 300);
        platform::FlexGrid grid(&form);
        grid.setGeometry(0, 0, 900, 300);
        QFont font = form.font();
        font.setPointSize(gridPoints);
        grid.setFont(font);
        // The rows give an empty header cell, one-letter and long names, a negative amount with
        // many digits, an empty summary cell and a long key in column 5, which has no alignment.
        const QList<QStringList> rows{{"", "名称", "金额", "日期", "摘要", "键"},
                                      {"1", "A", "40.00", "2024-05-31", "三月场地费", "17"},
                                      {"2", "华润燃气有限公司", "-1234567.89", "2024-05-01", "", "18"},
                                      {"10", "W", "0.00", "2024-12-31", "广告位 WWW", "123456789012"}};
        grid.setCols(6);
        grid.setRows(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < 6; ++c)
                grid.setTextMatrix(r, c, rows[r][c]);
        }
        // Columns 0 to 4 start at only 90 twips with an alignment, so the routine must grow each
        // of them; column 5 starts at 0.
        for (int c = 0; c < 5; ++c) {
            grid.setFixedAlignment(c, platform::AlignCenterCenter);
            grid.setColWidth(c, 90);
        }
        grid.setColWidth(5, 0);
        form.show();
        // Waits until the form is on screen, so the grid has real geometry when the routine and
        // elidedCells run.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        routine(&grid, &form);
        QVERIFY(grid.isColumnHidden(5));
        QStringList cut = elidedCells(&grid);
        // Entries beginning with "0," are for row 0, the header, which a widening does not measure
        // and may leave cut.
        if (!headerMeasured)
            cut.removeIf([](const QString& cell) { return cell.startsWith(QStringLiteral("0,")); });
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        // Each shown column must be at least the fitted width of every text it holds, starting at
        // row 1 for a widening.
        for (int c = 0; c < 5; ++c) {
            for (int r = headerMeasured ? 0 : 1; r < rows.size(); ++r)
                QVERIFY(grid.colWidth(c) >= fittedTwips(grid, form, rows[r][c]));
        }
    }

    // Checking from root must reach a, a1, a2, b and b1 but leave root itself and the other
    // top-level branch unchanged. Clearing from a must then clear a1 while b1, which has the same
    // label, stays checked.
    void subtreeCheckWalksEveryNodeOnce() {
        platform::TreeView tree;
        tree.setCheckBoxes(true);
        // The first branch holds a node labelled like the last node of the last branch.
        tree.addNode({}, Relationship::Last, QStringLiteral("root"), QStringLiteral("收入"));
        tree.addNode(QStringLiteral("root"), Relationship::Child, QStringLiteral("a"), QStringLiteral("甲"));
        tree.addNode(QStringLiteral("a"), Relationship::Child, QStringLiteral("a1"), QStringLiteral("同名"));
        tree.addNode(QStringLiteral("a"), Relationship::Child, QStringLiteral("a2"), QStringLiteral("乙"));
        tree.addNode(QStringLiteral("root"), Relationship::Child, QStringLiteral("b"), QStringLiteral("丙"));
        tree.addNode(QStringLiteral("b"), Relationship::Child, QStringLiteral("b1"), QStringLiteral("同名"));
        tree.addNode({}, Relationship::Last, QStringLiteral("other"), QStringLiteral("支出"));
        tree.addNode(QStringLiteral("other"), Relationship::Child, QStringLiteral("o1"), QStringLiteral("丁"));

        common::SetSubtreeChecked(tree.node(QStringLiteral("root")), true);
        for (const char* key : {"a", "a1", "a2", "b", "b1"})
            QVERIFY2(platform::TreeView::isChecked(tree.node(QString::fromLatin1(key))), key);
        QVERIFY(!platform::TreeView::isChecked(tree.node(QStringLiteral("root"))));
        QVERIFY(!platform::TreeView::isChecked(tree.node(QStringLiteral("other"))));
        QVERIFY(!platform::TreeView::isChecked(tree.node(QStringLiteral("o1"))));

        common::SetSubtreeChecked(tree.node(QStringLiteral("a")), false);
        QVERIFY(!platform::TreeView::isChecked(tree.node(QStringLiteral("a1"))));
        QVERIFY(platform::TreeView::isChecked(tree.node(QStringLiteral("b1"))));

        common::SetSubtreeChecked(tree.node(QStringLiteral("o1")), true); // a leaf: nothing happens
        QVERIFY(!platform::TreeView::isChecked(tree.node(QStringLiteral("o1"))));
    }
};

// QTEST_MAIN creates the QApplication these widget tests need. The moc include supplies the
// Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(TestGridRoutines)
#include "test_grid_routines.moc"
