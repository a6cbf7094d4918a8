/*
 * Checks how ItemCategoryTree loads item categories from a seeded database into a TreeView, and
 * how CodeNameList splits, stores and lists "code name" entries. Each data-driven slot pairs a
 * _data table of inputs and expected results with a slot that fetches one row and builds a fresh
 * TestDatabase where the database is needed. That slot then compares the resulting tree keys,
 * top-level count, checkbox state and parent links. The orphan case checks that a load which
 * throws leaves only the nodes added before the failure. The combo-box case fills one QComboBox
 * twice to show that a refill replaces the earlier items.
 */
#include "common/code_name_list.h"
#include "common/item_category_tree.h"
#include "db/connection.h"
#include "platform/tree_view.h"
#include "test_database.h"
#include "widget_test_support.h"

#include <QComboBox>
#include <QTest>

using common::CodeNameList;
using common::ItemCategoryTree;
using platform::TreeView;

class TestItemCategoryTree : public QObject {
    Q_OBJECT
private slots:
    // The shapes the pickers and the report trees ask for, over the same rows.
    void shapes_data() {
        QTest::addColumn<int>("roots");
        QTest::addColumn<bool>("byName");
        QTest::addColumn<QString>("topKey");
        QTest::addColumn<QStringList>("keys");
        // Roots carry a * before their key and categories a $. With every root asked for, the
        // three roots come first, then the first-level codes, then $10101 and $10102 under $101.
        QTest::newRow("all roots by code")
            << int(ItemCategoryTree::AllRoots) << false << ""
            << QStringList{"*XMLX001", "*XMLX002", "*XMLX003", "$101", "$201", "$202", "$ab1", "$10101", "$10102"};
        QTest::newRow("income and collect-and-pay by name")
            << int(ItemCategoryTree::Income | ItemCategoryTree::CollectAndPay) << true << ""
            << QStringList{"*XMLX001", "*XMLX002", "$201", "$101", "$202", "$10101", "$10102"}; // 水 < 物 < 电
        // Only the expense root and its one category $ab1 are left, so $10101 is absent and the
        // parent check in shapes is skipped for this row.
        QTest::newRow("expense only") << int(ItemCategoryTree::Expense) << false << ""
                                      << QStringList{"*XMLX003", "$ab1"};
        // A non-empty top key puts everything under one node keyed Root, which comes first in the
        // walk and turns on checkboxes in shapes.
        QTest::newRow("under a top node") << int(ItemCategoryTree::AllRoots) << false << "Root"
                                          << QStringList{"Root", "*XMLX001", "*XMLX002", "*XMLX003", "$101",
                                                         "$201", "$202",     "$ab1",     "$10101",   "$10102"};
    }
    void shapes() {
        QFETCH(int, roots);
        QFETCH(bool, byName);
        QFETCH(QString, topKey);
        QFETCH(QStringList, keys);
        TestDatabase t({QStringLiteral("reference_items.sql")});
        VELMORA_REQUIRE_DB(t);
        TreeView tree;
        ItemCategoryTree::Options options;
        options.roots = roots;
        options.order = byName ? ItemCategoryTree::Order::ByName : ItemCategoryTree::Order::ByCode;
        options.topKey = topKey;
        options.topText = QStringLiteral("固定收支项目");
        // Checkboxes are asked for only when a top node is, so the row with a top key and the rows
        // without one cover both settings.
        options.checkBoxes = !topKey.isEmpty();
        ItemCategoryTree::load(&tree, options);
        QCOMPARE(keysInOrder(tree), keys);
        QCOMPARE(tree.checkBoxes(), options.checkBoxes);
        // QStringList::filter keeps every key containing *, which counts the roots: 3 in the first
        // row, 2 in the second and 1 in the third.
        const int rootCount = int(keys.filter(QStringLiteral("*")).size());
        // Without a top node the roots are the top-level items; with one, it is the only top-level
        // item and the roots sit under it.
        QCOMPARE(tree.topLevelItemCount(), topKey.isEmpty() ? rootCount : 1);
        if (tree.contains(QStringLiteral("$10101"))) {
            QCOMPARE(tree.node(QStringLiteral("$10101"))->parent(), tree.node(QStringLiteral("$101")));
            // Even two levels below its root, $10101 reports the 收入 category.
            QCOMPARE(ItemCategoryTree::categoryOf(tree.node(QStringLiteral("$10101"))), QStringLiteral("收入"));
        }
    }

    void orphanStopsTheLoad() {
        TestDatabase t;
        VELMORA_REQUIRE_DB(t);
        TestDatabase::run(QStringLiteral(
            "INSERT INTO DSDF项目类别 (代号, 名称, 上级代号, 级别, 顶级类别) VALUES ('1', '甲', 'XMLX001', 1, "
            "'收入');\n"
            "INSERT INTO DSDF项目类别 (代号, 名称, 上级代号, 级别, 顶级类别) VALUES ('2', '乙', '9', 2, '收入');\n"
            "INSERT INTO DSDF项目类别 (代号, 名称, 上级代号, 级别, 顶级类别) VALUES ('3', '丙', '1', 2, '收入');\n"));
        TreeView tree;
        // Row 2 names parent 9, which no row supplies, so the load throws TreeError.
        QVERIFY_THROWS_EXCEPTION(platform::TreeError, ItemCategoryTree::load(&tree));
        // Only the three roots and $1 remain, and $3 is missing even though its parent $1 is
        // present, so the load stops at the first orphan instead of skipping it.
        QCOMPARE(keysInOrder(tree), (QStringList{"*XMLX001", "*XMLX002", "*XMLX003", "$1"}));
    }

    void codeNameEntries_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("entry") << "01 普通发票"
                               << "01"
                               << "普通发票";
        QTest::newRow("name with blanks") << "E01 张 三"
                                          << "E01"
                                          << "张 三";
        QTest::newRow("none") << "无"
                              << ""
                              << "无";
        // Text with no blank gives no code and falls back to the name 无, the same as empty text.
        QTest::newRow("typed word") << "张三"
                                    << ""
                                    << "无";
        QTest::newRow("empty") << ""
                               << ""
                               << "无";
        // A trailing blank alone still splits the text: the code is 07 and the name is empty.
        QTest::newRow("entry without name") << "07 "
                                            << "07"
                                            << "";
    }
    void codeNameEntries() {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(CodeNameList::code(text), code);
        QCOMPARE(CodeNameList::name(text), name);
        const QVariant stored = CodeNameList::storedCode(text);
        // storedCode is a null QVariant exactly when no code was found, and otherwise holds the
        // code as text.
        QCOMPARE(stored.isNull(), code.isEmpty());
        if (!code.isEmpty())
            QCOMPARE(stored.toString(), code);
    }

    void codeNameListFill() {
        QComboBox box;
        const QList<QPair<QString, QString>> rows = {{"01", "现金"}, {"02", QString()}};
        // With the third argument true, a 无 entry is put first, so the two rows land at indexes 1
        // and 2.
        CodeNameList::fill(&box, rows, true);
        QCOMPARE(box.count(), 3);
        QCOMPARE(box.itemText(0), QStringLiteral("无"));
        // A row with an empty name is still listed as its code followed by one blank.
        QCOMPARE(box.itemText(2), QStringLiteral("02 "));
        // fill leaves nothing selected.
        QCOMPARE(box.currentIndex(), -1);
        QCOMPARE(CodeNameList::indexOfCode(&box, QStringLiteral("02")), 2);
        QCOMPARE(CodeNameList::indexOfCode(&box, QStringLiteral("03")), -1);
        // Refilling without the 无 entry leaves two items, so fill drops what the box held before.
        CodeNameList::fill(&box, rows, false);
        QCOMPARE(box.count(), 2);
        QCOMPARE(box.currentIndex(), -1);
    }
};

QTEST_MAIN(TestItemCategoryTree)
#include "test_item_category_tree.moc"
