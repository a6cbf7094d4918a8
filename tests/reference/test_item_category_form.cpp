/*
 * Drives the item category form through its widgets against a seeded test database and checks the
 * tree, the detail panel, the message boxes shown and the rows written. Fixture sets a fixed
 * employee number and a fixed clock, opens the form, and finds the tree, four line edits, a remark
 * box and four buttons by object name. Each test clicks nodes and buttons as a user would, then
 * reads what the message recorder captured and queries the table directly. Command 1 toggles add
 * mode, command 2 saves, and command 3 deletes.
 */
#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "platform/message_box.h"
#include "platform/tree_view.h"
#include "reference/reference_windows.h"
#include "test_database.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using platform::Answer;
using platform::MessageRecorder;
using platform::TreeView;

namespace {

// Message texts the form shows when it refuses an action or asks to confirm a delete; tests
// compare them exactly with the recorded texts.
const QString kPickForChange = QStringLiteral("请选择需要修改的项目（顶层项目不能修改）");
const QString kPickForDelete = QStringLiteral("请选择需要删除的项目（顶层项目不能删除）");
const QString kHasChildrenChange = QStringLiteral("您选择的项目下含有子项目，不能修改");
const QString kHasChildrenDelete = QStringLiteral("您选择的项目下含有子项目，不能删除");
const QString kAsk = QStringLiteral("是否要删除您所选择的记录");

struct Fixture {
    // The employee number and the fixed clock are set before the form opens, so the operator and
    // updatedate columns written by saves are predictable: E99 and 2025-03-09 14:30:05. The form
    // is opened only when the test database came up.
    explicit Fixture(const QStringList& fixtures = {QStringLiteral("reference_items.sql")}) : database(fixtures) {
        db::loginIdentity().employeeNo = QStringLiteral("E99");
        db::setFixedNow(QDateTime(QDate(2025, 3, 9), QTime(14, 30, 5)));
        if (database.ok())
            open();
    }
    // Clears the fixed clock so that it does not leak into later tests, each of which builds its
    // own Fixture.
    ~Fixture() { db::setFixedNow(std::nullopt); }

    // Can be called again to rebuild the form after rows were inserted; reset drops the previous
    // form. Expanding every node gives nested items a visible rectangle, which clickNode needs in
    // order to click them.
    void open() {
        form.reset(createItemCategoryForm());
        form->show();
        // Makes the form the active window, so that focus changes made by the form show up in
        // QApplication::focusWidget for the focus checks.
        QApplication::setActiveWindow(form.get());
        tree = form->findChild<TreeView*>(QStringLiteral("TreeView1"));
        tree->expandAll();
        // Indices 1 to 4 match the Text and Command numbers in the object names, so slot 0 of each
        // array stays null.
        for (int i = 1; i <= 4; ++i)
            box[i] = form->findChild<QLineEdit*>(QStringLiteral("Text%1").arg(i));
        remark = form->findChild<QPlainTextEdit*>(QStringLiteral("Text5"));
        for (int i = 1; i <= 4; ++i)
            command[i] = form->findChild<QPushButton*>(QStringLiteral("Command%1").arg(i));
    }
    // A missing key fails the test; because QVERIFY2 returns only from this helper, the caller
    // goes on running. Scrolling first keeps the centre of the node inside the viewport, so the
    // click lands on it.
    void clickNode(const QString& key) {
        QTreeWidgetItem* node = tree->node(key);
        QVERIFY2(node, qPrintable(key));
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }
    void click(int i) { QTest::mouseClick(command[i], Qt::LeftButton); }
    // The detail panel in box order: code, name, parent category, top category, then the remark.
    QStringList panel() const {
        return {box[1]->text(), box[2]->text(), box[3]->text(), box[4]->text(), remark->toPlainText()};
    }
    // Returns an empty list for an unknown key, because the loop checks n before reading any
    // child.
    QStringList childKeys(const QString& key) const {
        QStringList keys;
        const QTreeWidgetItem* n = tree->node(key);
        for (int i = 0; n && i < n->childCount(); ++i)
            keys << TreeView::keyOf(n->child(i));
        return keys;
    }
    // The eighth column is 1 when the remark is NULL and 0 when it is not. It tells a NULL remark
    // from an empty one, since both read back as an empty string. No matching row gives an empty
    // list, which the delete tests use as proof of removal.
    QStringList row(const QString& code) const {
        QSqlQuery q = db::exec(QStringLiteral("SELECT 名称, 上级代号, 级别, 顶级类别, 备注, CzyDH, updatedate, "
                                              "备注 IS NULL FROM DSDF项目类别 WHERE 代号 = ?"),
                               {code});
        if (!q.next())
            return {};
        QStringList cells;
        for (int i = 0; i < 8; ++i)
            cells << q.value(i).toString();
        return cells;
    }
    // Adds an item under the node with the given key, as a user would.
    void add(const QString& parentKey, const QString& code, const QString& name, const QString& note = {}) {
        // Add mode must be entered before the node is clicked, because in add mode a tree click
        // picks the parent instead of loading the item.
        click(1);
        clickNode(parentKey);
        box[1]->setText(code);
        box[2]->setText(name);
        remark->setPlainText(note);
        click(2);
    }

    // Declared first, so the database exists before the constructor body opens the form. Members
    // are destroyed in reverse order, so the form goes before the recorder and the database.
    TestDatabase database;
    MessageRecorder messages;
    std::unique_ptr<QWidget> form;
    TreeView* tree = nullptr;
    QLineEdit* box[5] = {};
    QPlainTextEdit* remark = nullptr;
    QPushButton* command[5] = {};
};

} // namespace

class TestItemCategoryForm : public QObject {
    Q_OBJECT
private slots:
    // The fixture holds three roots, keys beginning with * and items with $. Clicking an item
    // fills the panel and locks the code box. Clicking a root empties the panel and shows no
    // message.
    void loadsTheTree() {
        Fixture f;
        VELMORA_REQUIRE_DB(f.database);
        QCOMPARE(f.form->objectName(), QStringLiteral("frm项目设置"));
        QCOMPARE(f.form->windowTitle(), QStringLiteral("项目类别设置"));
        QCOMPARE(f.tree->topLevelItemCount(), 3);
        QCOMPARE(TreeView::keyOf(f.tree->topLevelItem(0)), QStringLiteral("*XMLX001"));
        QCOMPARE(f.tree->topLevelItem(1)->text(0), QStringLiteral("代收代付"));
        QCOMPARE(TreeView::keyOf(f.tree->topLevelItem(2)), QStringLiteral("*XMLX003"));
        QCOMPARE(f.childKeys(QStringLiteral("$101")),
                 (QStringList{QStringLiteral("$10101"), QStringLiteral("$10102")}));
        QCOMPARE(f.childKeys(QStringLiteral("*XMLX003")), QStringList{QStringLiteral("$ab1")});
        QCOMPARE(f.command[1]->text(), QStringLiteral("新增"));
        // A screen reader names each box after its label.
        QCOMPARE((QStringList{f.box[1]->accessibleName(), f.box[2]->accessibleName(), f.box[3]->accessibleName(),
                              f.box[4]->accessibleName(), f.remark->accessibleName()}),
                 (QStringList{QStringLiteral("项目代号"), QStringLiteral("项目名称"), QStringLiteral("上级类别"),
                              QStringLiteral("所属大类"), QStringLiteral("备注")}));

        f.clickNode(QStringLiteral("$10101"));
        QCOMPARE(f.panel(), (QStringList{QStringLiteral("10101"), QStringLiteral("住宅物业费"),
                                         QStringLiteral("物业费"), QStringLiteral("收入"), QString()}));
        QVERIFY(f.box[1]->isReadOnly());
        f.clickNode(QStringLiteral("$101"));
        QCOMPARE(f.panel().at(4), QStringLiteral("按月收取"));
        f.clickNode(QStringLiteral("*XMLX002"));
        QCOMPARE(f.panel(), (QStringList{QString(), QString(), QString(), QString(), QString()}));
        QVERIFY(f.messages.messages().isEmpty());
    }

    // A key that moves the tree's current node loads it as a click does; while adding, it chooses the parent.
    void keysInTheTreeChooseAsAClickDoes() {
        Fixture f;
        VELMORA_REQUIRE_DB(f.database);
        f.clickNode(QStringLiteral("$10101"));
        // $10101 is the first child of $101, so Up moves to the parent and loads it just as a
        // click would.
        QTest::keyClick(f.tree, Qt::Key_Up);
        QCOMPARE(TreeView::keyOf(f.tree->currentItem()), QStringLiteral("$101"));
        QCOMPARE(f.panel().at(0), QStringLiteral("101"));
        QCOMPARE(f.panel().at(4), QStringLiteral("按月收取"));
        QTest::keyClick(f.tree, Qt::Key_Down);
        QCOMPARE(f.panel(), (QStringList{QStringLiteral("10101"), QStringLiteral("住宅物业费"),
                                         QStringLiteral("物业费"), QStringLiteral("收入"), QString()}));

        f.click(1);
        // In add mode the parent box shows the chosen node's name and box 4 its top category, here
        // $101 under 收入. The code box stays editable.
        QTest::keyClick(f.tree, Qt::Key_Up);
        QCOMPARE(f.box[3]->text(), QStringLiteral("物业费"));
        QCOMPARE(f.box[4]->text(), QStringLiteral("收入"));
        QVERIFY(!f.box[1]->isReadOnly());
        QVERIFY(f.messages.messages().isEmpty());
    }

    void emptyTableShowsOnlyTheRoots() {
        // No fixture files, so the table starts empty. Save and delete with nothing chosen each
        // refuse, and focus returns to the tree.
        Fixture f(QStringList{});
        VELMORA_REQUIRE_DB(f.database);
        QCOMPARE(f.tree->nodeCount(), 3);
        f.click(2);
        f.click(3);
        QCOMPARE(f.messages.texts(), (QStringList{kPickForChange, kPickForDelete}));
        QCOMPARE(QApplication::focusWidget(), f.tree);
    }

    // An orphan row stops loading there; the nodes before it stay.
    void loadingStopsAtAnOrphan() {
        // The rows are inserted after the fixture already opened the form, so open() rebuilds it
        // to load them. Row 2 names a parent that does not exist.
        Fixture f(QStringList{});
        VELMORA_REQUIRE_DB(f.database);
        TestDatabase::run(QStringLiteral(
            "INSERT INTO DSDF项目类别 (代号, 名称, 上级代号, 级别, 顶级类别) VALUES ('1', '甲', 'XMLX001', 1, "
            "'收入');\n"
            "INSERT INTO DSDF项目类别 (代号, 名称, 上级代号, 级别, 顶级类别) VALUES ('2', '乙', 'nobody', 2, '收入');\n"
            "INSERT INTO DSDF项目类别 (代号, 名称, 上级代号, 级别, 顶级类别) VALUES ('3', '丙', '1', 2, '收入');\n"));
        f.open();
        QCOMPARE(f.messages.messages().size(), 1);
        // Row 3 is missing even though its parent 1 was loaded, so loading ends at the orphan
        // instead of skipping it. Only one error message is shown.
        QVERIFY(f.messages.lastText().startsWith(QStringLiteral("错误号：35601描述：")));
        QVERIFY(f.tree->contains(QStringLiteral("$1")));
        QVERIFY(!f.tree->contains(QStringLiteral("$3")));
    }

    void addsUnderARootAndUnderAnItem() {
        Fixture f;
        VELMORA_REQUIRE_DB(f.database);
        // The stored row shows trimmed name and note, the root's code without * as parent, level
        // 1, the root's category, the fixed operator and time, and a non-NULL remark. The panel
        // keeps the untrimmed text, and the button is back to 新增.
        f.add(QStringLiteral("*XMLX003"), QStringLiteral("ab2"), QStringLiteral(" 差旅费 "), QStringLiteral(" 出差 "));
        QVERIFY(f.messages.messages().isEmpty());
        QCOMPARE(f.row(QStringLiteral("ab2")),
                 (QStringList{QStringLiteral("差旅费"), QStringLiteral("XMLX003"), QStringLiteral("1"),
                              QStringLiteral("支出"), QStringLiteral("出差"), QStringLiteral("E99"),
                              QStringLiteral("2025-03-09 14:30:05"), QStringLiteral("0")}));
        QCOMPARE(f.childKeys(QStringLiteral("*XMLX003")),
                 (QStringList{QStringLiteral("$ab1"), QStringLiteral("$ab2")}));
        QCOMPARE(f.command[1]->text(), QStringLiteral("新增"));
        QCOMPARE(f.panel().mid(0, 2), (QStringList{QStringLiteral("ab2"), QStringLiteral(" 差旅费 ")}));

        // Straight after the add the parent is still chosen, and it has a child now.
        f.click(2);
        // The chosen node is still the root *XMLX003. The change check on children comes first,
        // and delete refuses the root before any question.
        QCOMPARE(f.messages.texts(), QStringList{kHasChildrenChange});
        f.click(3);
        QCOMPARE(f.messages.lastText(), kPickForDelete);

        f.messages.clear();
        f.add(QStringLiteral("$ab2"), QStringLiteral("ab201"), QStringLiteral("机票"));
        QVERIFY(f.messages.messages().isEmpty());
        // Under an item the level is one more than the parent's, here 2, and the top category is
        // inherited from ab2.
        QCOMPARE(f.row(QStringLiteral("ab201")).mid(0, 4), (QStringList{QStringLiteral("机票"), QStringLiteral("ab2"),
                                                                        QStringLiteral("2"), QStringLiteral("支出")}));
        QCOMPARE(f.row(QStringLiteral("ab201")).at(7), QStringLiteral("1")); // empty remark is NULL
        f.click(2);
        f.click(3);
        QCOMPARE(f.messages.texts(), (QStringList{kHasChildrenChange, kHasChildrenDelete}));
    }

    // Refusals of 保存 in add mode under 支出, each with its message and focus; nothing is written.
    void refusedAdds_data() {
        // Each row sets the code and name typed, whether a parent is picked, the one expected
        // message, and the box that should get focus.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pickParent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focusBox");
        QTest::newRow("empty code") << ""
                                    << "甲" << true << "请输入项目编号" << 1;
        QTest::newRow("only blanks") << "   "
                                     << "甲" << true << "请输入项目编号" << 1;
        QTest::newRow("inner blank") << "a b"
                                     << "甲" << true << "项目编号不能包含空格" << 1;
        // The duplicate test uses the trimmed code, so " ab1" hits the existing ab1, and "AB1"
        // below shows that it ignores case.
        QTest::newRow("leading blank, trimmed code exists") << " ab1"
                                                            << "甲" << true << "项目编号重复" << 1;
        // The eight-character limit counts the untrimmed text: "12345678 " is nine characters and
        // is refused, while " 301 " passes in eightCharactersAreAccepted.
        QTest::newRow("eight and a blank") << "12345678 "
                                           << "甲" << true << "项目编号不能大于8个字符" << 1;
        QTest::newRow("nine characters") << "123456789"
                                         << "甲" << true << "项目编号不能大于8个字符" << 1;
        QTest::newRow("duplicate other case") << "AB1"
                                              << "甲" << true << "项目编号重复" << 1;
        QTest::newRow("empty name") << "301"
                                    << "  " << true << "请输入项目名称" << 2;
        QTest::newRow("root name") << "301"
                                   << " 代收代付 " << true << "项目名称不能为收入、代收代付、支出" << 2;
        QTest::newRow("no parent") << "301"
                                   << "甲" << false << "请选择上级类别" << 3;
    }
    void refusedAdds() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, pickParent);
        QFETCH(QString, message);
        QFETCH(int, focusBox);
        Fixture f;
        VELMORA_REQUIRE_DB(f.database);
        f.click(1);
        if (pickParent)
            f.clickNode(QStringLiteral("*XMLX003"));
        f.box[1]->setText(code);
        f.box[2]->setText(name);
        f.click(2);
        QCOMPARE(f.messages.texts(), QStringList{message});
        QCOMPARE(f.messages.messages().first().title, QStringLiteral("系统提示"));
        QCOMPARE(QApplication::focusWidget(), f.box[focusBox]);
        // Six rows are loaded from reference_items.sql, so an unchanged count shows nothing was
        // written. The button still reading 取消 shows add mode was kept.
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM DSDF项目类别")).toInt(), 6);
        QCOMPARE(f.command[1]->text(), QStringLiteral("取消"));
    }

    void eightCharactersAreAccepted() {
        Fixture f;
        VELMORA_REQUIRE_DB(f.database);
        // Under $201 the new row gets parent 201, level 2 and that branch's top category.
        f.add(QStringLiteral("$201"), QStringLiteral("12345678"), QStringLiteral("甲"));
        QVERIFY(f.messages.messages().isEmpty());
        QCOMPARE(f.row(QStringLiteral("12345678")).mid(1, 3),
                 (QStringList{QStringLiteral("201"), QStringLiteral("2"), QStringLiteral("代收代付")}));

        // Blanks around a code are trimmed off before it is stored, so they do not refuse it.
        f.add(QStringLiteral("$201"), QStringLiteral(" 301 "), QStringLiteral("乙"));
        QVERIFY(f.messages.messages().isEmpty());
        QCOMPARE(f.row(QStringLiteral("301")).mid(1, 1), QStringList{QStringLiteral("201")});
    }

    // Changing the item clicked in change mode; used only by deleted records counts as free.
    void change_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("free") << "$10101"
                              << "修改成功!";
        QTest::newRow("deleted records only") << "$202"
                                              << "修改成功!";
        QTest::newRow("live receipt") << "$201"
                                      << "【水费】在收款记录中已经使用，不能修改";
        QTest::newRow("live payment, other case") << "$ab1"
                                                  << "【办公费】在付款记录中已经使用，不能修改";
        QTest::newRow("has children") << "$101"
                                      << "您选择的项目下含有子项目，不能修改";
    }
    void change() {
        QFETCH(QString, key);
        QFETCH(QString, message);
        Fixture f;
        VELMORA_REQUIRE_DB(f.database);
        // Drops the $ prefix from the tree key to get the table code.
        const QString code = key.mid(1);
        const QStringList before = f.row(code);
        f.clickNode(key);
        f.box[2]->setText(QStringLiteral(" 新名 "));
        f.remark->setPlainText(QStringLiteral("r"));
        f.click(2);
        QCOMPARE(f.messages.texts(), QStringList{message});
        if (message == QStringLiteral("修改成功!")) {
            const QStringList after = f.row(code);
            QCOMPARE(after.at(0), QStringLiteral("新名"));
            // A change rewrites only the name, the remark and the operator; the tree node shows
            // the new trimmed name.
            QCOMPARE(after.mid(1, 3), before.mid(1, 3)); // parent, level and root stay
            QCOMPARE(after.at(4), QStringLiteral("r"));
            QCOMPARE(after.at(5), QStringLiteral("E99"));
            QCOMPARE(f.tree->node(key)->text(0), QStringLiteral("新名"));
        } else {
            // On refusal every column, the timestamp included, stays as it was.
            QCOMPARE(f.row(code), before);
        }
    }

    void deleteItem_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("deleted");
        // Messages are listed in order. Cases refused before the question, such as children or a
        // root, record no kAsk.
        QTest::newRow("free") << "$10101" << Answer::Yes << QStringList{kAsk, QStringLiteral("删除成功")} << true;
        QTest::newRow("deleted records only")
            << "$202" << Answer::Yes << QStringList{kAsk, QStringLiteral("删除成功")} << true;
        QTest::newRow("answered no") << "$10101" << Answer::No << QStringList{kAsk} << false;
        QTest::newRow("live receipt") << "$201" << Answer::Yes
                                      << QStringList{kAsk, QStringLiteral("水费在收款记录中已经使用，不能删除")}
                                      << false;
        QTest::newRow("live payment") << "$ab1" << Answer::Yes
                                      << QStringList{kAsk, QStringLiteral("办公费在付款记录中已经使用，不能删除")}
                                      << false;
        QTest::newRow("has children") << "$101" << Answer::Yes << QStringList{kHasChildrenDelete} << false;
        QTest::newRow("root") << "*XMLX002" << Answer::Yes << QStringList{kPickForDelete} << false;
    }
    void deleteItem() {
        QFETCH(QString, key);
        QFETCH(Answer, answer);
        QFETCH(QStringList, messages);
        QFETCH(bool, deleted);
        Fixture f;
        VELMORA_REQUIRE_DB(f.database);
        f.clickNode(key);
        // An answer is queued only when the confirmation will appear, since the refusals before it
        // ask nothing.
        if (messages.first() == kAsk)
            f.messages.queue(answer);
        f.click(3);
        QVERIFY(f.messages.settled());
        QCOMPARE(f.messages.texts(), messages);
        if (messages.contains(QStringLiteral("删除成功"))) {
            const platform::RecordedMessage& done = f.messages.messages().last();
            QCOMPARE(done.title, QStringLiteral("Corvane"));
            QCOMPARE(done.icon, platform::Icon::None);
            QCOMPARE(f.panel(), (QStringList{QString(), QString(), QString(), QString(), QString()}));
        }
        // Root keys have no row under that code, so only $ keys are checked against the table.
        if (key.startsWith(u'$'))
            QCOMPARE(f.row(key.mid(1)).isEmpty(), deleted);
        QCOMPARE(f.tree->contains(key), !deleted);

        // Nothing is chosen after a delete.
        if (deleted) {
            f.messages.clear();
            f.click(3);
            QCOMPARE(f.messages.texts(), QStringList{kPickForDelete});
        }
    }

    // A child added by another user after the tree was read still keeps its parent.
    void deleteRefusesAChildTheTreeDoesNotShow() {
        Fixture f;
        VELMORA_REQUIRE_DB(f.database);
        // The new child is not in the tree, and its parent code carries a trailing blank. The
        // delete still finds it, so the child check reads the table and treats '202 ' as 202.
        TestDatabase::run(QStringLiteral("INSERT INTO DSDF项目类别 (代号, 名称, 上级代号, 级别, 顶级类别) "
                                         "VALUES ('20201', '峰电', '202 ', 2, '代收代付');"));
        f.clickNode(QStringLiteral("$202"));
        f.click(3);
        QCOMPARE(f.messages.texts(), QStringList{kHasChildrenDelete});
        QCOMPARE(QApplication::focusWidget(), f.tree);
        QVERIFY(!f.row(QStringLiteral("202")).isEmpty());
    }

    void cancelForgetsTheChosenNode() {
        Fixture f;
        VELMORA_REQUIRE_DB(f.database);
        // Leaving add mode with a parent picked must drop that choice. Otherwise the save and
        // delete below would act on $10101.
        f.click(1);
        f.clickNode(QStringLiteral("$10101"));
        f.click(1);
        QCOMPARE(f.command[1]->text(), QStringLiteral("新增"));
        f.box[1]->setText(QStringLiteral("x"));
        f.box[2]->setText(QStringLiteral("y"));
        f.click(2);
        f.click(3);
        QCOMPARE(f.messages.texts(), (QStringList{kPickForChange, kPickForDelete}));
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM DSDF项目类别")).toInt(), 6);

        // In add mode a root can be the parent, but 删除 refuses it.
        f.messages.clear();
        f.click(1);
        f.clickNode(QStringLiteral("*XMLX001"));
        // When a root is the parent, its name fills both the parent box and the top-category box.
        QCOMPARE(f.panel().mid(2, 2), (QStringList{QStringLiteral("收入"), QStringLiteral("收入")}));
        f.click(3);
        QCOMPARE(f.messages.texts(), QStringList{kPickForDelete});
    }
};

// Creates the QApplication these widget tests need and runs every private slot as a test.
QTEST_MAIN(TestItemCategoryForm)
#include "test_item_category_form.moc"
