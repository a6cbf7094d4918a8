#include "common/grid_routines.h"
#include "platform/flex_grid.h"
#include "platform/tree_view.h"
#include "platform/twips.h"

#include <QFontMetricsF>
#include <QTest>
#include <cmath>

using platform::Relationship;

class TestGridRoutines : public QObject {
    Q_OBJECT
private slots:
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
        QCOMPARE(grid.colWidth(0), int(std::lround(textWidth * platform::kTwipsPerPixel + 90)));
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
        for (int c = 0; c < 3; ++c)
            grid.setColWidth(c, c == 2 ? 0 : 500);
        common::WidenGridColumns(&grid, &form);
        const double textWidth = QFontMetricsF(form.font()).horizontalAdvance(QStringLiteral("一段较长的摘要文字"));
        QCOMPARE(grid.colWidth(0), 500); // the header is not measured, a short text narrows nothing
        QCOMPARE(grid.colWidth(1), int(std::lround(textWidth * platform::kTwipsPerPixel + 90)));
        QCOMPARE(grid.colWidth(2), 0);
        grid.setTextMatrix(1, 1, QStringLiteral("短"));
        common::WidenGridColumns(&grid, &form);
        QCOMPARE(grid.colWidth(1), int(std::lround(textWidth * platform::kTwipsPerPixel + 90)));
    }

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

QTEST_MAIN(TestGridRoutines)
#include "test_grid_routines.moc"
