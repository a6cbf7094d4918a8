/*
 * Drives the owner ledger window through its widgets against a fresh copy of a fixture database,
 * and checks what it lists, which rows it writes and which messages it raises. Each slot builds
 * one Ledger, which resets the shared login identity, pins the clock and shows a new form; its
 * destructor deletes the form and releases the clock, so cases do not leak into each other. The
 * helpers follow the order the form needs: an office first, then an owner node, then page actions.
 * Where a case checks messages, its MessageRecorder is made before the Ledger, so messages raised
 * while the form opens are caught too. Results are read back from the grids and, with direct SQL,
 * from the receipt and advance tables.
 */
#include "common/code_name_list.h"
#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "ledger/advances_page.h"
#include "ledger/receipts_page.h"
#include "owner/ledger_window.h"
#include "owner/owner_windows.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/tree_view.h"
#include "test_database.h"
#include "widget_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using Col = ledger::RecordColumn;
using owner::OwnerLedgerForm;
using platform::Answer;
using platform::FlexGrid;
using platform::MessageRecorder;

namespace {

// Collects the column-0 text of each top-level item in tree order; an empty tree gives an empty
// list.
QStringList topTexts(platform::TreeView* tree) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

// Reads one column of one receipt row by its SK_ID. The column name is put into the statement text
// with arg, while the key is bound as a parameter.
QVariant receiptColumn(qint64 key, const QString& col) {
    return db::scalar(QStringLiteral("SELECT %1 FROM DSDF收款记录New WHERE SK_ID = ?").arg(col), {key});
}

// The window on the fixture, logged in as E001 of department D1 on 2024-03-20.
struct Ledger {
    // The identity is a shared global, so each Ledger overwrites it. The default department and
    // post give the ordinary office list, and other codes can be passed for a wider one. The
    // resize and show make isVisible answer true for widgets on the current page.
    explicit Ledger(const QString& dept = QStringLiteral("D1"), const QString& post = QStringLiteral("P1")) {
        db::LoginIdentity& who = db::loginIdentity();
        // Cleared first so no field set by an earlier case survives into this one.
        who = {};
        who.employeeNo = QStringLiteral("E001");
        who.employeeName = QStringLiteral("张会计");
        who.deptCode = dept;
        who.deptName = QStringLiteral("财务部");
        who.postCode = post;
        who.postName = QStringLiteral("会计");
        // Set before the form is built, so anything it takes from the current time while it is
        // constructed sees the pinned moment.
        db::setFixedNow(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
        form = new OwnerLedgerForm;
        form->resize(1400, 860);
        form->show();
    }
    // The form goes first, while the clock is still pinned; the clock is released afterwards.
    ~Ledger() {
        delete form;
        db::setFixedNow(std::nullopt);
    }
    ledger::ReceiptsPage* receipts() const { return form->receiptsPage(); }
    ledger::AdvancesPage* advances() const { return form->advancesPage(); }

    // Matches each entry by its code part, so an entry such as "2 南区管理处" matches "2".
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to run the
    // form's office handling as a user's choice would. QFAIL here leaves only this helper.
    void chooseOffice(const QString& code) {
        for (int i = 0; i < form->Combo1->count(); ++i) {
            if (common::CodeNameList::code(form->Combo1->itemText(i)) == code) {
                form->Combo1->setCurrentIndex(i);
                emit form->Combo1->activated(i);
                return;
            }
        }
        QFAIL("office not listed");
    }
    // Emits nodeClicked directly, without a mouse event and without moving the tree's current
    // item. A missing key fails with the key printed, and leaves only this helper.
    void clickNode(const QString& key) {
        QTreeWidgetItem* node = form->TreeView1->node(key);
        QVERIFY2(node, qPrintable(key));
        emit form->TreeView1->nodeClicked(node);
    }
    // A click of the mouse on the node's text.
    void mouseClickNode(const QString& key) {
        // Unlike clickNode, this goes through a real mouse event, so the tree's current item moves
        // as well. That matters for later key presses.
        platform::TreeView* tree = form->TreeView1;
        QTreeWidgetItem* node = tree->node(key);
        QVERIFY2(node, qPrintable(key));
        tree->scrollToItem(node);
        // The click is sent to the viewport, which is where the view takes mouse events. Its point
        // is the centre of the item's rectangle, read after the scroll.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }
    // Office 2 chosen and its first owner clicked (王业主, three receipts in March): where most cases start.
    ledger::ReceiptsPage* showOwner() {
        chooseOffice(QStringLiteral("2"));
        clickNode(QStringLiteral("L13S102Z1"));
        return receipts();
    }
    // Opens the picker with Command1, then clicks the leaf keyed by '$' and the item code, while
    // roots are keyed with '*'. The last check shows that a picked leaf closes the picker.
    void pickItem(const QString& code) {
        receipts()->Command1->click();
        QVERIFY(receipts()->TreeView2->isVisible());
        emit receipts()->TreeView2->nodeClicked(receipts()->TreeView2->node(u'$' + code));
        QVERIFY(!receipts()->TreeView2->isVisible());
    }

    // Owned by the Ledger and deleted in its destructor.
    OwnerLedgerForm* form = nullptr;
};

} // namespace

// The FreshDatabase member names the fixture script; init opens a new copy before each slot and
// cleanup closes it afterwards.
class TestOwnerLedgerWindow : public QObject {
    Q_OBJECT
    FreshDatabase m_db{QStringLiteral("owner_ledger.sql")};

private slots:
    // Every case starts on a fresh copy of the ledger fixture.
    void init() { m_db.open(); }
    void cleanup() { m_db.close(); }

    // What the owner window opens with beyond what it shares with the employee window (test_ledger_twins): the
    // offices, an empty tree, the unified page's lists and the picker's order.
    void openingOfficesAndPicker() {
        // The recorder is made before the window, so the check at the end also covers anything
        // raised while the form opens.
        MessageRecorder rec;
        Ledger l;
        OwnerLedgerForm* f = l.form;
        QCOMPARE(entries(f->Combo1), (QStringList{"2 南区管理处", "9 西区管理处", "10 东区管理处"}));
        // No office is chosen at start, which is why the owner tree has no nodes yet.
        QCOMPARE(f->Combo1->currentIndex(), -1);
        QCOMPARE(f->TreeView1->nodeCount(), 0);

        // Code lists by code, "无" first, nothing chosen until the first tree click.
        QCOMPARE(entries(l.receipts()->Combo2), (QStringList{"无", "K1 普通发票", "K2 专用发票"}));
        // These boxes are not reached through the pages, so they are found by object name.
        QCOMPARE(child<QComboBox>(f, "Combo8")->currentText(), QStringLiteral("无"));
        QCOMPARE(child<QComboBox>(f, "Combo9")->currentText(), QStringLiteral("无"));

        // The picker: income and collect-and-pay only, items by name within a level.
        platform::TreeView* picker = l.receipts()->TreeView2;
        QVERIFY(!picker->isVisible());
        QCOMPARE(topTexts(picker), (QStringList{"收入", "代收代付"}));
        QCOMPARE(childTexts(picker->node(QStringLiteral("*XMLX002"))), (QStringList{"水费", "电费"}));

        // A click on the moved-out view before any office does nothing.
        f->Check1->click();
        // With no office chosen, the moved-out toggle fills nothing and the tab widget stays
        // disabled.
        QCOMPARE(f->TreeView1->nodeCount(), 0);
        QVERIFY(!f->SSTab1->isEnabled());
        QVERIFY(rec.messages().isEmpty());
    }

    void specialRightSeesEveryOffice() {
        Ledger l(QStringLiteral("D9"), QStringLiteral("P9"));
        // The D9/P9 identity sees four offices, one more than the default identity. The extra
        // office 3 sits at index 1, between 2 and 9, so the list runs 2, 3, 9, 10: by number, not
        // by text, where "10" would come before "2".
        QCOMPARE(l.form->Combo1->count(), 4);
        QCOMPARE(l.form->Combo1->itemText(1), QStringLiteral("3 北区管理处"));
    }

    void officeTree() {
        MessageRecorder rec;
        Ledger l;
        OwnerLedgerForm* f = l.form;
        l.chooseOffice(QStringLiteral("2"));
        // Choosing an office is what enables the tabs; the exit button is not shown here, while
        // the receipts page's Command6 is.
        QVERIFY(f->SSTab1->isEnabled());
        QVERIFY(!f->Command20->isVisible());
        QVERIFY(l.receipts()->Command6->isVisible());
        QVERIFY(f->TreeView1->isVisible());
        QCOMPARE(topTexts(f->TreeView1), (QStringList{"", "2栋", "2栋A座", "9栋", "10栋"}));
        QTreeWidgetItem* b13 = f->TreeView1->node(QStringLiteral("L13"));
        // Rooms by length, then text; a room with two owners has two nodes; a vacant room ends in a blank.
        QCOMPARE(childTexts(b13), (QStringList{"102 ", "201室 王业主", "201室 赵业主", "1001室 孙业主"}));
        // A vacant room's key ends at Z with no owner number; a room with two owners gets Z1 and
        // Z2 nodes.
        QVERIFY(f->TreeView1->contains(QStringLiteral("L13S103Z")));
        QVERIFY(f->TreeView1->contains(QStringLiteral("L13S102Z2")));
        // A building can be listed with no room nodes under it.
        QCOMPARE(f->TreeView1->node(QStringLiteral("L15"))->childCount(), 0);

        // In the moved-out view the same building lists only moved-out owners, each with the mark;
        // a moved-out room with no name shows only the mark after its room text.
        f->Check1->click();
        QCOMPARE(childTexts(f->TreeView1->node(QStringLiteral("L13"))),
                 (QStringList{"102 钱旧户(迁出)", "201室 (迁出)", "1001室 周旧户(迁出)"}));
        QVERIFY(rec.messages().isEmpty());
    }

    void ownerClickAndPeriod() {
        MessageRecorder rec;
        Ledger l;
        OwnerLedgerForm* f = l.form;
        l.chooseOffice(QStringLiteral("2"));
        // The year is set before the owner click, so that click takes it into the period.
        f->Combo11->setCurrentText(QStringLiteral("2024"));
        l.clickNode(QStringLiteral("L13S102Z1"));
        QCOMPARE(f->currentParty()->key, QStringLiteral("1"));
        QCOMPARE(l.receipts()->Text1->text(), QStringLiteral("王业主"));
        QCOMPARE(l.advances()->Text11->text(), QStringLiteral("王业主"));
        QCOMPARE(f->currentParty()->office, QStringLiteral("2"));
        // Grid rows count the header row, so 4 means three receipts and 2 means one advance.
        QCOMPARE(l.receipts()->MSFlexGrid1->rows(), 4);
        QCOMPARE(l.advances()->MSFlexGrid2->rows(), 2);
        // 300.00 + 200.00 advances up to March, less 50.00 paid out of them.
        QCOMPARE(f->Text6->text(), QStringLiteral("450.00"));
        QVERIFY(l.receipts()->MSFlexGrid1->isVisible());
        // The first receipt is loaded into the panel.
        QCOMPARE(l.receipts()->Text3->text(), QStringLiteral("123.45"));
        QCOMPARE(l.receipts()->Combo2->currentText(), QStringLiteral("K1 普通发票"));
        QCOMPARE(l.receipts()->DTPicker2->date(), QDate(2024, 3, 5));
        QCOMPARE(l.receipts()->Text2->text(), QStringLiteral("物业费"));

        // A changed month waits for the next node click; a building click takes it and clears the owner.
        f->Combo12->setCurrentText(QStringLiteral("02"));
        // Changing the month box alone moves neither the period nor the lists.
        QCOMPARE(f->period(), QStringLiteral("202403"));
        QCOMPARE(l.receipts()->MSFlexGrid1->rows(), 4);
        // A building click takes the new period, clears the owner and the balance box, and leaves
        // every grid with its header row only.
        l.clickNode(QStringLiteral("L13"));
        QCOMPARE(f->period(), QStringLiteral("202402"));
        QVERIFY(!f->currentParty());
        QVERIFY(f->Text6->text().isEmpty());
        QCOMPARE(l.receipts()->MSFlexGrid1->rows(), 1);
        QCOMPARE(l.advances()->MSFlexGrid2->rows(), 1);
        QCOMPARE(child<FlexGrid>(f, "MSFlexGrid3")->rows(), 1);

        // For the earlier month the receipts grid is empty while one advance is still listed. The
        // balance is 300.00, so the 200.00 advance and the 50.00 paid out of advances both lie
        // after that month.
        l.clickNode(QStringLiteral("L13S102Z1"));
        QCOMPARE(l.receipts()->MSFlexGrid1->rows(), 1);
        QCOMPARE(l.advances()->MSFlexGrid2->rows(), 2);
        QCOMPARE(f->Text6->text(), QStringLiteral("300.00"));

        // A vacant room is no owner either.
        l.clickNode(QStringLiteral("L13S103Z"));
        // A vacant room clears the chosen owner, as a building does.
        QVERIFY(!f->currentParty());
        QVERIFY(rec.messages().isEmpty());
    }

    // A key that moves the tree's current node runs the node click for the node it reaches: after a click on
    // 王业主, Down shows 赵业主 (the next room node) in the owner boxes, his lists and his balance, and 新增 then
    // writes for him; a vacant room or a building reached by a key ends the owner choice as its click does.
    void keysInTheOwnerTreeChooseAsAClickDoes() {
        MessageRecorder rec;
        Ledger l;
        OwnerLedgerForm* f = l.form;
        platform::TreeView* tree = f->TreeView1;
        l.chooseOffice(QStringLiteral("2"));
        l.mouseClickNode(QStringLiteral("L13"));
        // Right on a closed building only expands it; the current item stays on the building node.
        QTest::keyClick(tree, Qt::Key_Right); // opens the building, moves nowhere
        QVERIFY(tree->node(QStringLiteral("L13"))->isExpanded());
        QCOMPARE(tree->currentItem(), tree->node(QStringLiteral("L13")));
        l.mouseClickNode(QStringLiteral("L13S102Z1"));
        QCOMPARE(l.receipts()->Text1->text(), QStringLiteral("王业主"));
        QCOMPARE(l.receipts()->MSFlexGrid1->rows(), 4);
        QCOMPARE(f->Text6->text(), QStringLiteral("450.00"));

        // Down moves to the next room node, the second owner of room 201, and runs the same code
        // as a click on it.
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->currentItem(), tree->node(QStringLiteral("L13S102Z2")));
        QCOMPARE(f->currentParty()->key, QStringLiteral("2"));
        QCOMPARE(l.receipts()->Text1->text(), QStringLiteral("赵业主"));
        QCOMPARE(l.advances()->Text11->text(), QStringLiteral("赵业主"));
        QCOMPARE(l.receipts()->MSFlexGrid1->rows(), 1);
        QCOMPARE(l.advances()->MSFlexGrid2->rows(), 1);
        QCOMPARE(child<FlexGrid>(f, "MSFlexGrid3")->rows(), 1);
        // An owner with no records shows 0.00, while no owner at all leaves the box empty.
        QCOMPARE(f->Text6->text(), QStringLiteral("0.00"));

        ledger::ReceiptsPage* p = l.receipts();
        // Adding starts from the owner reached by the key, not from the one clicked with the
        // mouse.
        p->Command5->click();
        QCOMPARE(p->Text1->text(), QStringLiteral("赵业主"));
        l.pickItem(QStringLiteral("D01"));
        p->Text3->setText(QStringLiteral("66"));
        p->Command2->click();
        QCOMPARE(p->MSFlexGrid1->rows(), 2);
        // The grid has one data row, so row 1 is the new receipt; its key column comes from the
        // page's layout.
        const qint64 key = p->MSFlexGrid1->textMatrix(1, p->layout()[Col::Key]).toLongLong();
        // The stored owner column holds "2", the key of the owner reached by Down.
        QCOMPARE(receiptColumn(key, QStringLiteral("名称")).toString(), QStringLiteral("2"));

        // A changed month is taken over at the next node reached by a key, as by a click.
        f->Combo12->setCurrentText(QStringLiteral("02"));
        // Up returns to the first owner and picks up the month changed above; no click is needed.
        QTest::keyClick(tree, Qt::Key_Up);
        QCOMPARE(f->currentParty()->key, QStringLiteral("1"));
        QCOMPARE(f->period(), QStringLiteral("202402"));
        // Home goes to the first top-level node, the one with empty text, which is a building
        // node, so the owner choice ends.
        QTest::keyClick(tree, Qt::Key_Home);
        QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
        QVERIFY(!f->currentParty());
        QVERIFY(f->Text6->text().isEmpty());
        QCOMPARE(l.receipts()->MSFlexGrid1->rows(), 1);
        // Across the whole case the only message is the success of the one add.
        QCOMPARE(rec.texts(), QStringList{"数据新增成功！"});
    }

    void movedOutOwnerCarriesTheMark() {
        Ledger l;
        l.chooseOffice(QStringLiteral("2"));
        l.form->Check1->click();
        // The room that shows as vacant in the normal view holds moved-out owner 3 in this view.
        l.clickNode(QStringLiteral("L13S103Z3"));
        QCOMPARE(l.form->currentParty()->displayName, QStringLiteral("钱旧户(迁出)"));
        QCOMPARE(l.form->currentParty()->key, QStringLiteral("3"));
    }

    // The owner goes by the name the tree holds for the node, whatever blanks the room's own text has.
    void aRoomTextWithBlanksKeepsTheOwnersName() {
        // Runs before the Ledger is built, so the tree is filled from the changed room text.
        TestDatabase::run(QStringLiteral("UPDATE 室表 SET 室 = '201 东' WHERE S_ID = 102;"));
        Ledger l;
        l.chooseOffice(QStringLiteral("2"));
        // A node's text is the room text, 室, a blank and the owner's name. Here the room text has
        // its own blank, so the name cannot be found by cutting the text at its first blank.
        QCOMPARE(l.form->TreeView1->node(QStringLiteral("L13S102Z1"))->text(0), QStringLiteral("201 东室 王业主"));
        l.clickNode(QStringLiteral("L13S102Z1"));
        QCOMPARE(l.form->currentParty()->displayName, QStringLiteral("王业主"));
        QCOMPARE(l.receipts()->Text1->text(), QStringLiteral("王业主"));
    }

    // Empty, blank-only and zero input all count as no amount. Letters, trailing letters and more
    // than two decimals count as not a number. A negative value and a decimal padded with blanks
    // are saved.
    void receiptAmounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "金额不能为空,请输入金额";
        QTest::newRow("blanks") << "   "
                                << "金额不能为空,请输入金额";
        QTest::newRow("zero") << "0.00"
                              << "金额不能为空,请输入金额";
        QTest::newRow("letters") << "abc"
                                 << "请输入金额，不能输入其他类型数据";
        QTest::newRow("number then letters") << "12abc"
                                             << "请输入金额，不能输入其他类型数据";
        QTest::newRow("three decimals") << "1.005"
                                        << "请输入金额，不能输入其他类型数据";
        QTest::newRow("negative") << "-20"
                                  << "数据新增成功！";
        QTest::newRow("decimals") << " 1234.5 "
                                  << "数据新增成功！";
    }
    void receiptAmounts() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        MessageRecorder rec;
        Ledger l;
        ledger::ReceiptsPage* p = l.showOwner();
        p->Command5->click();
        // While a new receipt is being entered, Command5 reads 取消.
        QCOMPARE(p->Command5->text(), QStringLiteral("取消"));
        l.pickItem(QStringLiteral("I01"));
        p->Text3->setText(typed);
        p->Command2->click();
        QCOMPARE(rec.texts(), QStringList{message});
        const bool saved = message == QStringLiteral("数据新增成功！");
        // A saved receipt adds a fifth row: the header, three receipts and the new one. A refused
        // one leaves four.
        QCOMPARE(p->MSFlexGrid1->rows(), saved ? 5 : 4);
        // After a save the button goes back to 新增; after a refusal the page stays in add mode, so
        // the user can correct the amount.
        QCOMPARE(p->Command5->text(), saved ? QStringLiteral("新增") : QStringLiteral("取消"));
        if (saved) {
            // What is stored is what the grid shows.
            const qint64 key = p->MSFlexGrid1->textMatrix(4, p->layout()[Col::Key]).toLongLong();
            QCOMPARE(db::dialect().money(receiptColumn(key, QStringLiteral("金额"))).toString(),
                     p->MSFlexGrid1->textMatrix(4, p->layout()[Col::Amount]));
            // The new row is numbered 4, after the three listed receipts.
            QCOMPARE(p->MSFlexGrid1->textMatrix(4, p->layout()[Col::Number]), QStringLiteral("4"));
        }
    }

    // Advance receipts refuse only an empty box as empty; blanks are not an amount; zero and negatives pass.
    void advanceAmounts_data() {
        // These messages end in an ASCII "!", while the receipt messages end in a full-width "！".
        // Each text must match exactly.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "金额不能为空,请输入金额";
        QTest::newRow("blanks") << "   "
                                << "请输入金额，不能输入其他类型数据";
        QTest::newRow("number then letters") << "12abc"
                                             << "请输入金额，不能输入其他类型数据";
        QTest::newRow("zero") << "0"
                              << "数据新增成功!";
        QTest::newRow("negative") << "-20"
                                  << "数据新增成功!";
    }
    void advanceAmounts() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        MessageRecorder rec;
        Ledger l;
        l.showOwner();
        ledger::AdvancesPage* p = l.advances();
        // Command8 starts an advance, Text10 takes its amount and Command9 saves it.
        p->Command8->click();
        p->Text10->setText(typed);
        p->Command9->click();
        QCOMPARE(rec.texts(), QStringList{message});
        // A saved advance makes three rows: the header, the existing advance and the new one.
        QCOMPARE(p->MSFlexGrid2->rows(), message == QStringLiteral("数据新增成功!") ? 3 : 2);
    }

    void receiptAddThenChangeWritesThatRow() {
        MessageRecorder rec;
        Ledger l;
        ledger::ReceiptsPage* p = l.showOwner();
        FlexGrid* g = p->MSFlexGrid1;
        p->Command5->click();
        l.pickItem(QStringLiteral("D01"));
        p->Text3->setText(QStringLiteral("88"));
        // The summary is typed with blanks around it; the add stores it trimmed.
        p->Text7->setText(QStringLiteral("  四月水费  "));
        p->Combo6->setCurrentIndex(1);
        // Another office chosen without a new owner click: the owner's records still go to office 2.
        l.chooseOffice(QStringLiteral("9"));
        // The combo now shows office 9, but the check below finds the receipt stored under office
        // 2.
        QCOMPARE(l.form->currentOfficeCode(), QStringLiteral("9"));
        p->Command2->click();
        const qint64 key = g->textMatrix(4, p->layout()[Col::Key]).toLongLong();
        QCOMPARE(receiptColumn(key, QStringLiteral("管理处")).toString(), QStringLiteral("2"));
        QCOMPARE(receiptColumn(key, QStringLiteral("摘要")).toString(), QStringLiteral("四月水费"));
        // The collector is stored as the operator's employee number, while the grid shows the
        // employee name.
        QCOMPARE(receiptColumn(key, QStringLiteral("收款人")).toString(), QStringLiteral("E001"));
        QCOMPARE(g->textMatrix(4, p->layout()[Col::Person]), QStringLiteral("张会计"));
        QCOMPARE(g->textMatrix(4, p->layout()[Col::ItemCode]), QStringLiteral("D01"));

        // The arrow keys move the current row; 保存 still changes the receipt the panel holds.
        g->setRow(1);
        p->Text3->setText(QStringLiteral("99.9"));
        p->Command2->click();
        QCOMPARE(rec.lastText(), QStringLiteral("数据修改成功！"));
        QCOMPARE(g->rows(), 5);
        QCOMPARE(db::dialect().money(receiptColumn(key, QStringLiteral("金额"))).toString(), QStringLiteral("99.90"));
        // Receipt 1 in row 1 keeps its amount, both in the table and in the grid.
        QCOMPARE(db::dialect().money(receiptColumn(1, QStringLiteral("金额"))).toString(), QStringLiteral("123.45"));
        QCOMPARE(g->textMatrix(4, p->layout()[Col::Amount]), QStringLiteral("99.90"));
        QCOMPARE(g->textMatrix(1, p->layout()[Col::Amount]), QStringLiteral("123.45"));
        // A change stores the summary as typed.
        QCOMPARE(receiptColumn(key, QStringLiteral("摘要")).toString(), QStringLiteral("  四月水费  "));
        QCOMPARE(receiptColumn(key, QStringLiteral("管理处")).toString(), QStringLiteral("2"));
    }

    // An office but no owner: add, save and delete each refuse with their own message, in the
    // order they were clicked.
    void receiptChecks() {
        MessageRecorder rec;
        Ledger l;
        ledger::ReceiptsPage* p = l.receipts();
        l.chooseOffice(QStringLiteral("2"));
        p->Command5->click();
        p->Command2->click();
        p->Command3->click();
        QCOMPARE(rec.texts(), (QStringList{"请选择业主", "请选择需要修改的记录", "请选择需要删除的业主收款记录"}));
        rec.clear();
        // An owner with no receipts. A save has no record to change, and an add followed by a save
        // has no charge item picked.
        l.clickNode(QStringLiteral("L13S102Z2")); // an owner without receipts
        p->Command2->click();
        p->Command5->click();
        p->Command2->click();
        // 取消 with no data row keeps the panel without a record: a save then has nothing to change.
        p->Text3->setText(QStringLiteral("5"));
        p->Command5->click();
        QCOMPARE(p->Text3->text(), QStringLiteral("5"));
        p->Command2->click();
        QCOMPARE(rec.texts(), (QStringList{"请选择需要修改的记录", "请选择收费项目", "请选择需要修改的记录"}));
        // Refusals are informational message boxes that carry the 系统提示 title.
        QCOMPARE(rec.messages().first().title, QStringLiteral("系统提示"));
        QCOMPARE(rec.messages().first().icon, platform::Icon::Information);
    }

    void linkLockAndDelete() {
        MessageRecorder rec;
        Ledger l;
        ledger::ReceiptsPage* p = l.showOwner();
        FlexGrid* g = p->MSFlexGrid1;
        // Row 3 holds receipt 6, which a payment record already uses.
        QCOMPARE(g->textMatrix(3, p->layout()[Col::Key]), QStringLiteral("6"));
        g->setRow(3);
        // A cell click loads row 3 into the panel. Setting the row alone does not.
        emit g->cellClicked(3, 2);
        p->Text3->setText(QStringLiteral("1"));
        p->Command2->click();
        // The refused delete still asks first: the confirmation comes, then the refusal, as the
        // expected list shows.
        rec.queue(Answer::Yes);
        p->Command3->click();
        QCOMPARE(rec.texts(),
                 (QStringList{"你所选择的业主收款记录在付款中已经使用了，不能进行修改", "是否要删除您所选择的记录",
                              "你所选择的业主收款记录在付款中已经使用了，不能进行删除 "}));
        QCOMPARE(rec.messages()[1].buttons, platform::Buttons::YesNo);
        // Neither refusal writes anything: the amount and the sc flag of receipt 6 stay as they
        // were.
        QCOMPARE(db::dialect().money(receiptColumn(6, QStringLiteral("金额"))).toString(), QStringLiteral("30.00"));
        QCOMPARE(receiptColumn(6, QStringLiteral("sc")).toInt(), 0);
        QCOMPARE(g->rows(), 4);

        // Deleting row 2 of 1, 2, 3 keeps the numbers and loads the last row.
        rec.clear();
        g->setRow(2);
        rec.queue(Answer::Yes);
        p->Command3->click();
        QCOMPARE(rec.lastText(), QStringLiteral("删除成功"));
        QVERIFY(rec.settled());
        // A delete sets sc to 1 and leaves the row in the table.
        QCOMPARE(receiptColumn(2, QStringLiteral("sc")).toInt(), 1);
        QCOMPARE(g->rows(), 3);
        // The remaining rows keep the numbers 1 and 3; they are not renumbered.
        QCOMPARE(g->textMatrix(2, p->layout()[Col::Number]), QStringLiteral("3"));
        // The current row moves to the new last row, whose 30.00 receipt fills the panel.
        QCOMPARE(g->row(), 2);
        QCOMPARE(p->Text3->text(), QStringLiteral("30.00"));
        // Deleting a receipt leaves the advance balance at 450.00.
        QCOMPARE(l.form->Text6->text(), QStringLiteral("450.00"));

        // Answering No writes nothing.
        rec.queue(Answer::No);
        p->Command3->click();
        QCOMPARE(g->rows(), 3);

        // A write-off committed after the panel loaded the receipt still locks the change.
        g->setRow(1);
        emit g->cellClicked(1, 1);
        // The payment link is inserted after receipt 1 was loaded. The save still refuses, so the
        // link is checked when the save runs, not when the row is loaded.
        TestDatabase::run(QStringLiteral("INSERT INTO DSDF代收代付New (FK_ID, SK_ID) VALUES (9, 1);"));
        rec.clear();
        p->Text3->setText(QStringLiteral("1"));
        p->Command2->click();
        QCOMPARE(rec.texts(), QStringList{"你所选择的业主收款记录在付款中已经使用了，不能进行修改"});
        QCOMPARE(db::dialect().money(receiptColumn(1, QStringLiteral("金额"))).toString(), QStringLiteral("123.45"));
    }

    void advanceReceipts() {
        MessageRecorder rec;
        Ledger l;
        ledger::AdvancesPage* p = l.advances();
        l.chooseOffice(QStringLiteral("2"));
        p->Command8->click();
        // Adding an advance with no owner chosen is refused.
        QCOMPARE(rec.lastText(), QStringLiteral("请选择业主"));
        l.clickNode(QStringLiteral("L13S102Z1"));
        rec.clear();
        // A collector who is not the operator joins the list, so a save writes him back.
        QCOMPARE(p->Combo7->currentText(), QStringLiteral("E002 李出纳"));
        QCOMPARE(p->Combo5->currentText(), QStringLiteral("无"));
        p->Text10->setText(QStringLiteral("250"));
        // The panel holds advance 2, the 200.00 one, so the save changes it. The balance becomes
        // 300.00 + 250.00 - 50.00 = 500.00.
        p->Command9->click();
        QCOMPARE(rec.lastText(), QStringLiteral("数据修改成功!"));
        QCOMPARE(db::scalar(QStringLiteral("SELECT 收款人 FROM DSDF预收记录 WHERE YS_ID = 2")).toString(),
                 QStringLiteral("E002"));
        QCOMPARE(l.form->Text6->text(), QStringLiteral("500.00"));

        p->Command8->click();
        p->Text10->setText(QStringLiteral("abc"));
        p->Command9->click();
        QCOMPARE(rec.lastText(), QStringLiteral("请输入金额，不能输入其他类型数据"));
        p->Text10->setText(QStringLiteral("0"));
        // A note of two lines is stored with its line break removed.
        p->Text14->setPlainText(QStringLiteral("第一行\n第二行"));
        p->Command9->click();
        QCOMPARE(rec.lastText(), QStringLiteral("数据新增成功!"));
        QCOMPARE(p->MSFlexGrid2->rows(), 3);
        // An amount typed as "0" is listed as 0.00.
        QCOMPARE(p->MSFlexGrid2->textMatrix(2, p->layout()[Col::Amount]), QStringLiteral("0.00"));
        const qint64 key = p->MSFlexGrid2->textMatrix(2, p->layout()[Col::Key]).toLongLong();
        QCOMPARE(db::scalar(QStringLiteral("SELECT 备注 FROM DSDF预收记录 WHERE YS_ID = ?"), {key}).toString(),
                 QStringLiteral("第一行第二行"));

        // Deleted by another user meanwhile: the change is refused, not reported as done.
        TestDatabase::run(QStringLiteral("UPDATE DSDF预收记录 SET sc = 1 WHERE YS_ID = %1;").arg(key));
        rec.clear();
        p->Text10->setText(QStringLiteral("1"));
        p->Command9->click();
        // No success message, and the grid keeps the old amount of 0.00.
        QVERIFY(!rec.texts().contains(QStringLiteral("数据修改成功!")));
        QCOMPARE(p->MSFlexGrid2->textMatrix(2, p->layout()[Col::Amount]), QStringLiteral("0.00"));

        rec.clear();
        rec.queue(Answer::Yes);
        // Row 1 is the 250.00 advance. Deleting it drops the balance from 500.00 to 250.00.
        p->MSFlexGrid2->setRow(1);
        p->Command10->click();
        // The confirmation is a question box, and the last message reports the delete.
        QCOMPARE(rec.messages().first().icon, platform::Icon::Question);
        QCOMPARE(rec.lastText(), QStringLiteral("数据删除成功！"));
        QCOMPARE(l.form->Text6->text(), QStringLiteral("250.00"));
    }

    // A word typed into a list that accepts typing is stored as typed; Enter does not make it an entry.
    void typedTextStaysOutOfTheList_data() {
        // Each row names an editable combo by its object name.
        QTest::addColumn<QString>("box");
        QTest::newRow("receipts collector") << "Combo6";
        QTest::newRow("advances collector") << "Combo7";
        QTest::newRow("advances payment method") << "Combo4";
    }
    void typedTextStaysOutOfTheList() {
        QFETCH(QString, box);
        Ledger l;
        l.showOwner();
        auto* combo = l.form->findChild<QComboBox*>(box);
        QVERIFY(combo);
        const QStringList before = entries(combo);
        combo->setFocus();
        // The combo's text is cleared, E077 is typed and Return is pressed. The check then needs
        // the text kept as typed and the entry list unchanged.
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("E077"));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCOMPARE(combo->currentText(), QStringLiteral("E077"));
        QCOMPARE(entries(combo), before);
    }

    void pickerRootsCannotBePicked() {
        Ledger l;
        ledger::ReceiptsPage* p = l.showOwner();
        p->Command1->click();
        // A root node cannot be picked: the picker stays open, and both the item text and its Tag
        // stay empty.
        emit p->TreeView2->nodeClicked(p->TreeView2->node(QStringLiteral("*XMLX001")));
        QVERIFY(p->TreeView2->isVisible());
        QVERIFY(p->Text2->text().isEmpty());
        QVERIFY(p->Text2->property("Tag").toString().isEmpty());
        // The picker opens upwards: its bottom edge meets the item box's top edge.
        QCOMPARE(p->TreeView2->geometry().bottom() + 1, p->Text2->mapTo(p, QPoint(0, 0)).y());
        // A second press of Command1 closes the picker without picking anything.
        p->Command1->click();
        QVERIFY(!p->TreeView2->isVisible());
        l.pickItem(QStringLiteral("I0101"));
        QCOMPARE(p->Text2->text(), QStringLiteral("住宅物业费"));
        // The picked item's code is kept in the box's Tag property, beside the name it shows.
        QCOMPARE(p->Text2->property("Tag").toString(), QStringLiteral("I0101"));
    }

    void inconsistentItemStopsThePicker() {
        // Adds an item whose parent code matches no item. It is inserted before the window opens,
        // so the picker load meets it.
        TestDatabase::run(QStringLiteral("INSERT INTO DSDF项目类别 (代号, 名称, 上级代号, 级别, 顶级类别) "
                                         "VALUES ('I09', '孤项', 'NOPE', 2, '收入');"));
        MessageRecorder rec;
        Ledger l;
        // Exactly one error message comes while the window opens, and Combo10 is left empty.
        QCOMPARE(rec.messages().size(), 1);
        QVERIFY(rec.lastText().startsWith(QStringLiteral("错误号: ")));
        QVERIFY(rec.lastText().contains(QStringLiteral(" 错误描述: ")));
        QCOMPARE(child<QComboBox>(l.form, "Combo10")->count(), 0);
        // The lists after the picker still load.
        QCOMPARE(l.receipts()->Combo2->count(), 3);
    }

    void failuresAreTrapped() {
        // The invoice-type table is dropped before the window opens, so one loader fails while the
        // form is built.
        TestDatabase::run(QStringLiteral("DROP TABLE DSDF开票类型New;"));
        MessageRecorder rec;
        Ledger l;
        // A failed loader is shown in its own wording and the window opens on.
        QCOMPARE(rec.messages().size(), 1);
        QVERIFY(rec.lastText().startsWith(QStringLiteral("错误号: ")));
        QVERIFY(rec.lastText().contains(QStringLiteral(" 错误描述: ")));
        // The office list and Combo3 still fill, so the failed loader does not stop the others.
        QCOMPARE(l.form->Combo1->count(), 3);
        QCOMPARE(l.receipts()->Combo3->count(), 3);
        rec.clear();

        ledger::ReceiptsPage* p = l.showOwner();
        // The listing lost its invoice-type join: shown in the listing's wording.
        QVERIFY(rec.lastText().contains(QStringLiteral("错误描述: ")));
        rec.clear();
        // From here on every receipt insert is aborted.
        TestDatabase::run(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON DSDF收款记录New "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        const int rows = p->MSFlexGrid1->rows();
        p->Command5->click();
        l.pickItem(QStringLiteral("I01"));
        p->Text3->setText(QStringLiteral("10"));
        p->Command2->click();
        QCOMPARE(rec.messages().size(), 1);
        // The save failure uses full-width colons, "错误号：" and "描述：", unlike the loaders' "错误号: "
        // wording.
        QVERIFY(rec.lastText().startsWith(QStringLiteral("错误号：")));
        QVERIFY(rec.lastText().contains(QStringLiteral("描述：")));
        // After the failure the page stays in add mode with the same row count and the typed
        // amount, so the user can try again.
        QCOMPARE(p->Command5->text(), QStringLiteral("取消"));
        QCOMPARE(p->MSFlexGrid1->rows(), rows);
        QCOMPARE(p->Text3->text(), QStringLiteral("10"));
    }

    // A record another user deleted meanwhile is not deleted a second time with a word of success: the page says
    // it has gone and takes its row out.
    void deleteOfARecordGoneMeanwhile_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("receipts") << 0 << "DSDF收款记录New"
                                  << "SK_ID"
                                  << "该收款记录已不存在，可能已被其他用户删除。";
        QTest::newRow("advances") << 1 << "DSDF预收记录"
                                  << "YS_ID"
                                  << "该预收记录已不存在，可能已被其他用户删除。";
    }
    void deleteOfARecordGoneMeanwhile() {
        QFETCH(int, page);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, message);
        MessageRecorder rec;
        Ledger l;
        l.showOwner();
        // Page 0 is receipts and page 1 is advances. Both start with at least one data row for the
        // first owner.
        FlexGrid* g = page == 0 ? l.receipts()->MSFlexGrid1 : l.advances()->MSFlexGrid2;
        const int rows = g->rows();
        g->setRow(1);
        const int keyColumn = page == 0 ? l.receipts()->layout()[Col::Key] : l.advances()->layout()[Col::Key];
        const QString id = g->textMatrix(1, keyColumn);
        // Marks the row in the grid's first data row as deleted behind the window, by the key the
        // grid shows.
        TestDatabase::run(QStringLiteral("UPDATE %1 SET sc = 1 WHERE %2 = %3;").arg(table, key, id));
        rec.queue(Answer::Yes);
        (page == 0 ? l.receipts()->Command3 : l.advances()->Command10)->click();
        // The user is asked first; then the page reports the record as gone and takes one row out.
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("是否要删除您所选择的记录"), message}));
        QCOMPARE(g->rows(), rows - 1);
    }

    // Each page's 删除 reports a refused statement in its own wording and keeps the row.
    void deleteFailureWording_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("description");
        QTest::newRow("receipts") << 0 << "DSDF收款记录New"
                                  << "错误号："
                                  << "描述：";
        QTest::newRow("advances") << 1 << "DSDF预收记录"
                                  << "错误号: "
                                  << " 错误描述: ";
    }
    void deleteFailureWording() {
        QFETCH(int, page);
        QFETCH(QString, table);
        QFETCH(QString, number);
        QFETCH(QString, description);
        MessageRecorder rec;
        Ledger l;
        l.showOwner();
        // The delete writes through an UPDATE (the sc flag), so a trigger on UPDATE refuses it.
        TestDatabase::run(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                              .arg(table));
        FlexGrid* g = page == 0 ? l.receipts()->MSFlexGrid1 : l.advances()->MSFlexGrid2;
        const int rows = g->rows();
        // No row is set: the delete acts on the row the owner click left current.
        rec.queue(Answer::Yes);
        (page == 0 ? l.receipts()->Command3 : l.advances()->Command10)->click();
        // Two messages are shown: the confirmation and the failure in the page's own wording. The
        // row count stays as it was.
        QCOMPARE(rec.messages().size(), 2);
        QVERIFY2(rec.lastText().startsWith(number), qPrintable(rec.lastText()));
        QVERIFY2(rec.lastText().contains(description), qPrintable(rec.lastText()));
        QCOMPARE(g->rows(), rows);
    }

    // The number of a clicked row stays drawn as the fixed column draws it, on every page.
    void clickedRowNumbersArePainted_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("grid");
        QTest::newRow("receipts") << 0 << "MSFlexGrid1";
        QTest::newRow("advances") << 1 << "MSFlexGrid2";
        QTest::newRow("payments") << 2 << "MSFlexGrid3";
    }
    void clickedRowNumbersArePainted() {
        QFETCH(int, page);
        QFETCH(QString, grid);
        Ledger l;
        l.showOwner();
        // The tab is switched first so the grid is visible, and the window is made active so the
        // grid paints as it does in an active window.
        l.form->SSTab1->setCurrentIndex(page);
        QApplication::setActiveWindow(l.form);
        auto* g = l.form->findChild<FlexGrid*>(grid);
        // Each of the three grids, payments included, has at least one data row for the first
        // owner.
        QVERIFY(g->rows() > 1);
        g->setFocus();
        const int last = g->rows() - 1;
        // A real mouse click on column 1 of the last row, which must become the current row.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(last, 1)).center());
        QCOMPARE(g->row(), last);
        QCOMPARE(unpaintedRowNumbers(g), QStringList());
    }

    void exportHandsTheGridOver() {
        MessageRecorder rec;
        Ledger l;
        l.chooseOffice(QStringLiteral("2"));
        // Nothing is checked first: with no owner the header row alone goes over.
        for (QPushButton* button : {l.receipts()->Command4, l.advances()->Command11}) {
            // Each button's tab is brought up before its button is pressed.
            l.form->SSTab1->setCurrentIndex(button == l.receipts()->Command4 ? 0 : 1);
            const ExportSeen seen = pressExport(button);
            QVERIFY(seen.opened);
            QVERIFY(seen.isExportDialog);
            QCOMPARE(seen.grid,
                     button == l.receipts()->Command4 ? l.receipts()->MSFlexGrid1 : l.advances()->MSFlexGrid2);
        }
        QVERIFY(rec.messages().isEmpty());
    }

    void exitClosesTheSubWindow() {
        QMdiArea area;
        area.resize(1200, 800);
        area.show();
        QWidget* form = createOwnerLedgerForm();
        // createOwnerLedgerForm returns the form already maximized.
        QVERIFY(form->windowState() & Qt::WindowMaximized);
        QPointer<QMdiSubWindow> sub = area.addSubWindow(form);
        // With WA_DeleteOnClose, closing the sub-window deletes it, and the QPointer then turns
        // null.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->showMaximized();
        child<QPushButton>(form, "Command20")->click();
        // The deletion may be deferred, so QTRY_VERIFY polls the pointer until it is null or the
        // wait times out.
        QTRY_VERIFY(sub.isNull());
    }
};

// QTEST_MAIN creates the application object the widgets need; the moc include is required because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestOwnerLedgerWindow)
#include "test_owner_ledger_window.moc"
