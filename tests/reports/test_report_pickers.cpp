/*
 * Qt Test cases for the shared report pickers: the item tree and its downward tick cascade, the
 * office combo, list and trees, the department walk and the staff tree. init builds a TestDatabase
 * from reports.sql and sets a login identity with department D1 and post P1. cleanup drops the
 * database and resets the identity, so each test loads from fresh data. The helpers read trees in
 * node order by key, and userTicks changes a check state the way a click does.
 */
#include "common/department_tree.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "platform/message_box.h"
#include "platform/tree_view.h"
#include "reports/report_pickers.h"
#include "reports/report_trees.h"
#include "test_database.h"
#include "widget_test_support.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>

using platform::MessageRecorder;
using platform::TreeView;

namespace {

// Keys of ticked nodes in the order the tree holds them.
QStringList checkedKeys(const TreeView& tree) {
    QStringList keys;
    for (const QTreeWidgetItem* n : tree.nodesInOrder()) {
        if (TreeView::isChecked(n))
            keys << TreeView::keyOf(n);
    }
    return keys;
}

// Returns an empty string for a top-level node.
QString parentKey(const TreeView& tree, const QString& key) {
    const QTreeWidgetItem* parent = tree.node(key)->parent();
    return parent ? TreeView::keyOf(parent) : QString();
}

// A user's click on a node's check box: the tree changes the state, then tells its handlers.
void userTicks(TreeView& tree, const QString& key, bool on) {
    tree.node(key)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

const QStringList kItemKeys{"Root", "*XMLX001", "*XMLX002", "*XMLX003", "$10",   "$2",
                            "$D01", "$D02",     "$I01",     "$X01",     "$I0101"};

} // namespace

class TestReportPickers : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Each test gets its own database built from reports.sql.
        m_db = std::make_unique<TestDatabase>(QStringList{QStringLiteral("reports.sql")});
        VELMORA_REQUIRE_DB(*m_db);
        // The identity is reset first, so only the department and post codes below are set.
        db::loginIdentity() = {};
        db::loginIdentity().deptCode = QStringLiteral("D1");
        db::loginIdentity().postCode = QStringLiteral("P1");
    }
    void cleanup() {
        m_db.reset();
        // Cleared again so the identity cannot carry over to the next test.
        db::loginIdentity() = {};
    }

    // Root over the three categories, then the items by level and code (10 before 2), collapsed and unticked.
    void itemTreeShape() {
        MessageRecorder messages;
        TreeView tree;
        loadItemTreeInto(tree);
        QCOMPARE(keysInOrder(tree), kItemKeys);
        QCOMPARE(tree.topLevelItemCount(), 1);
        QCOMPARE(tree.node("Root")->text(0), QStringLiteral("固定收支项目"));
        QCOMPARE(tree.node("$I0101")->text(0), QStringLiteral("住宅物业费"));
        // A level-2 item hangs under its level-1 item.
        QCOMPARE(parentKey(tree, "$I0101"), QStringLiteral("$I01"));
        // A level-1 item hangs under its category.
        QCOMPARE(parentKey(tree, "$D01"), QStringLiteral("*XMLX002"));
        QVERIFY(checkedKeys(tree).isEmpty());
        QVERIFY(!tree.node("Root")->isExpanded());
        QVERIFY(messages.messages().isEmpty());
    }

    // A level-1 item under no category stops the loading with the trees' own wording; earlier nodes stay.
    void itemTreeStopsAtAnOrphan() {
        // The parent code XMLX009 matches no category, so C00 has nowhere to go.
        TestDatabase::run(QStringLiteral("INSERT INTO DSDF项目类别 (代号, 名称, 上级代号, 级别, 顶级类别) "
                                         "VALUES ('C00', '孤儿', 'XMLX009', 1, '收入');"));
        MessageRecorder messages;
        TreeView a, b, c;
        reports::loadItemTrees(&a, &b, &c);
        QCOMPARE(messages.texts().size(), 1);
        // These trees' error text uses an ASCII colon and a space, unlike the office and
        // department loaders' "错误号：".
        QVERIFY2(messages.lastText().startsWith(QStringLiteral("错误号: 35601 错误描述: ")),
                 qPrintable(messages.lastText()));
        // C00 sorts after "2" and "10" among level-1 codes, so those two made it.
        const QStringList added{"Root", "*XMLX001", "*XMLX002", "*XMLX003", "$10", "$2"};
        QCOMPARE(keysInOrder(a), added);
        QCOMPARE(keysInOrder(b), added);
        QCOMPARE(keysInOrder(c), added);
    }

    // The summary's three trees are copies: a tick in one stays there.
    void itemTreesAreIndependent() {
        TreeView a, b, c;
        reports::loadItemTrees(&a, &b, &c);
        QCOMPARE(keysInOrder(c), kItemKeys);
        // The cascade is enabled on tree a only, and its ticks do not reach b or c.
        reports::enableTickCascade(&a);
        userTicks(a, "Root", true);
        QCOMPARE(checkedKeys(a), kItemKeys);
        QVERIFY(checkedKeys(b).isEmpty());
        QVERIFY(checkedKeys(c).isEmpty());
    }

    // The cascade runs down only, on user ticks only.
    void tickCascade_data() {
        // Each click is applied with userTicks in order; the first character gives the state.
        QTest::addColumn<QStringList>("clicks"); // "+key" ticks, "-key" unticks, by the user
        QTest::addColumn<QStringList>("ticked");
        QTest::newRow("root ticks all") << QStringList{"+Root"} << kItemKeys;
        // Unticking I01 also unticks its child I0101, but Root and *XMLX001 stay ticked.
        QTest::newRow("untick an item: ancestors stay")
            << QStringList{"+Root", "-$I01"}
            << QStringList{"Root", "*XMLX001", "*XMLX002", "*XMLX003", "$10", "$2", "$D01", "$D02", "$X01"};
        // Ticking every item of a category does not tick the category itself.
        QTest::newRow("every item of a category: the category stays clear")
            << QStringList{"+$D01", "+$D02"} << QStringList{"$D01", "$D02"};
        QTest::newRow("a category at every depth")
            << QStringList{"+*XMLX001"} << QStringList{"*XMLX001", "$10", "$2", "$I01", "$I0101"};
        QTest::newRow("a leaf alone") << QStringList{"+$I0101"} << QStringList{"$I0101"};
    }
    void tickCascade() {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, ticked);
        TreeView tree;
        loadItemTreeInto(tree);
        reports::enableTickCascade(&tree);
        for (const QString& c : clicks)
            userTicks(tree, c.mid(1), c.startsWith(u'+'));
        QCOMPARE(checkedKeys(tree), ticked);
        // checkedItemCodes returns the ticked item codes in tree order, with their leading $
        // removed. Root and categories are left out.
        QCOMPARE(reports::checkedItemCodes(&tree), [&] {
            QStringList codes;
            for (const QString& k : ticked)
                if (k.startsWith(u'$'))
                    codes << k.mid(1);
            return codes;
        }());
        // The program's own ticks start no cascade.
        reports::setEveryNodeChecked(&tree, false);
        tree.setChecked(tree.node("Root"), true);
        QCOMPARE(checkedKeys(tree), QStringList{"Root"});
        // A single ticked node is enough for anyNodeChecked.
        QVERIFY(reports::anyNodeChecked(&tree));
    }

    // Offices as "code name" (a NULL name leaves the blank), by code length then code; nothing chosen or ticked.
    void officePickers() {
        MessageRecorder messages;
        const QStringList entries{"2 ", "9 西区", "10 东区"};
        QComboBox combo;
        // The stale entry is dropped by the load, which leaves exactly three offices.
        combo.addItem(QStringLiteral("旧"));
        reports::loadOfficeCombo(&combo);
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.itemText(2), entries[2]);
        QCOMPARE(combo.currentIndex(), -1);
        QVERIFY(combo.currentText().isEmpty());

        QListWidget list;
        reports::loadOfficeList(&list);
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.item(i)->text();
        QCOMPARE(texts, entries);
        QCOMPARE(list.currentRow(), -1);
        QVERIFY(reports::checkedOfficeCodes(&list).isEmpty());
        // The ticks are set out of list order, but the codes come back in list order.
        list.item(2)->setCheckState(Qt::Checked);
        list.item(0)->setCheckState(Qt::Checked);
        QCOMPARE(reports::checkedOfficeCodes(&list), (QStringList{"2", "10"}));
        reports::setEveryEntryChecked(&list, true);
        QCOMPARE(reports::checkedOfficeCodes(&list), (QStringList{"2", "9", "10"}));
        reports::setEveryEntryChecked(&list, false);
        QVERIFY(reports::checkedOfficeCodes(&list).isEmpty());

        TreeView owners, others;
        // Office tree keys are "G" plus the code, and both trees get the same nodes.
        reports::loadOfficeTrees(&owners, &others);
        QCOMPARE(keysInOrder(owners), (QStringList{"G2", "G9", "G10"}));
        QCOMPARE(keysInOrder(others), keysInOrder(owners));
        QCOMPARE(others.node("G9")->text(0), QStringLiteral("9 西区"));
        QVERIFY(messages.messages().isEmpty());
    }

    void officePickersReportFailures() {
        // Without 设置管理处, every office query fails.
        TestDatabase::run(QStringLiteral("DROP TABLE 设置管理处;"));
        MessageRecorder messages;
        QComboBox combo;
        reports::loadOfficeCombo(&combo);
        QListWidget list;
        reports::loadOfficeList(&list);
        QCOMPARE(combo.count(), 0);
        QCOMPARE(list.count(), 0);
        // One message per loader, with the combo and the list left empty.
        QCOMPARE(messages.texts().size(), 2);
        QVERIFY(messages.lastText().startsWith(QStringLiteral("错误号：")));
        QCOMPARE(messages.messages().last().title, QStringLiteral("系统提示"));
    }

    // D22 has two live parents: it stays under the first that reaches it, and D2's later child D23 is kept.
    // The loop L1/L2 and D4 (its link ended) never show.
    void departmentWalk() {
        // Rows as read from the database, placed from the top down.
        const QList<common::DeptRow> placed = common::placeDepartments(common::readDeptRows());
        QStringList got;
        for (const common::DeptRow& d : placed)
            got << d.code + u'<' + d.parentCode;
        QCOMPARE(got, (QStringList{"D1<", "D22<D1", "D221<D22", "D2<", "D21<D2", "D23<D2"}));
    }

    void departmentWalk_cases_data() {
        QTest::addColumn<QStringList>("rows"); // "code<parent"
        QTest::addColumn<QStringList>("placed");
        // Depth-first: D, B's child, comes before B's later sibling C.
        QTest::newRow("siblings in row order, branch first")
            << QStringList{"A<", "B<A", "C<A", "D<B"} << QStringList{"A<", "B<A", "D<B", "C<A"};
        // B is placed once under A. C then follows B, and the loop does not repeat it.
        QTest::newRow("a loop below a top department")
            << QStringList{"A<", "B<A", "B<C", "C<B"} << QStringList{"A<", "B<A", "C<B"};
        // B keeps only its place under A; its top-level row adds no second B.
        QTest::newRow("top-level and child rows of one department")
            << QStringList{"A<", "B<", "B<A", "C<B"} << QStringList{"A<", "B<A", "C<B"};
        // "a" does not match "A", so b never finds a parent and is dropped.
        QTest::newRow("codes compare exactly") << QStringList{"A<", "b<a"} << QStringList{"A<"};
    }
    void departmentWalk_cases() {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, placed);
        QList<common::DeptRow> input;
        // Each row becomes code, an empty second field, then the parent code.
        for (const QString& r : rows)
            input.append({r.section(u'<', 0, 0), QString(), r.section(u'<', 1)});
        QStringList got;
        for (const common::DeptRow& d : common::placeDepartments(input))
            got << d.code + u'<' + d.parentCode;
        QCOMPARE(got, placed);
    }

    // All departments first, then the employees of the state under each department of a post.
    void staffTree_data() {
        QTest::addColumn<int>("staff");
        QTest::addColumn<QStringList>("employees");
        // Four employees in service, each under its department; E01 appears under D1 and D22.
        QTest::newRow("in service") << int(reports::Staff::InService)
                                    << QStringList{"$D1#E01", "$D1#E05", "$D21#E02", "$D22#E01"};
        QTest::newRow("leavers") << int(reports::Staff::Leavers) << QStringList{"$D21#E03"};
        // Staff::None adds no employees, only the department nodes.
        QTest::newRow("departments only") << int(reports::Staff::None) << QStringList{};
    }
    void staffTree() {
        QFETCH(int, staff);
        QFETCH(QStringList, employees);
        MessageRecorder messages;
        TreeView tree;
        reports::loadDeptTree(&tree, reports::Staff(staff));
        const QStringList departments{"$D1", "$D22", "$D221", "$D2", "$D21", "$D23"};
        QCOMPARE(keysInOrder(tree), departments + employees);
        QCOMPARE(tree.node("$D22")->text(0), QStringLiteral("D22 维修组"));
        QCOMPARE(parentKey(tree, "$D22"), QStringLiteral("$D1"));
        if (!employees.isEmpty()) {
            const QString first = employees.first();
            // An employee's parent is its department node, the part of the key before '#'.
            QCOMPARE(parentKey(tree, first), first.section(u'#', 0, 0));
        }
        if (tree.contains("$D1#E05"))
            QCOMPARE(tree.node("$D1#E05")->text(0), QStringLiteral("E05 "));
        QVERIFY(messages.messages().isEmpty());
    }

    void deptTreeFailures_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("nodes");
        // Without the department table nothing is loaded.
        QTest::newRow("department statement") << "DROP TABLE 上级部门new;" << 0;
        // Without the post table the six departments stay but no employee is added.
        QTest::newRow("employee statement") << "DROP TABLE 岗位信息new;" << 6;
    }
    void deptTreeFailures() {
        QFETCH(QString, sql);
        QFETCH(int, nodes);
        TestDatabase::run(sql);
        MessageRecorder messages;
        TreeView tree;
        reports::loadDeptTree(&tree, reports::Staff::InService);
        QCOMPARE(tree.nodeCount(), nodes);
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY2(messages.lastText().startsWith(QStringLiteral("错误号：")), qPrintable(messages.lastText()));
    }

private:
    // Loads a single item tree into a tree built on the stack.
    static void loadItemTreeInto(TreeView& tree) { reports::loadItemTree(&tree); }
    std::unique_ptr<TestDatabase> m_db;
};

QTEST_MAIN(TestReportPickers)
#include "test_report_pickers.moc"
