// The owner and employee ledgers are one ledger configured twice: each case runs in both windows, on fixtures
// that hold the same records for owner 1 and for employee E003, and differs only in the data of the table.
#include "common/code_name_list.h"
#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "employee/ledger_window.h"
#include "ledger/advances_page.h"
#include "ledger/payments_page.h"
#include "ledger/receipts_page.h"
#include "ledger/record_grid.h"
#include "owner/ledger_window.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/tree_view.h"
#include "widget_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

using Col = ledger::RecordColumn;
using platform::Answer;
using platform::FlexGrid;
using platform::MessageRecorder;

namespace {

// One ledger: its fixture, how its window opens and how its party (owner 1, employee E003) is chosen, and the
// texts in which the twins differ.
struct Twin {
    const char* name;
    QString fixture;
    QString dept;
    std::function<ledger::LedgerFrame*()> open;
    std::function<void(ledger::LedgerFrame*)> chooseParty;
    QString added;          // the receipts' "数据新增成功"
    QString changed;        // and "数据修改成功"
    QString addedSummary;   // "  四月水费  " as an add stores it
    QString lockedOnChange; // a receipt a write-off holds
    QString deptName;       // the operator's department
};

// What the twins' windows show on opening, where they differ.
struct Opening {
    QString formName;
    QString caption;
    const char* exitButton; // under the tree
    QString checkCaption;   // Check1
    QString statusCaption;  // status bar panel 7
    QString partyHeader;    // the record grids' name column
    int pages;
};
const Opening kOpenings[] = {
    {QStringLiteral("frm业主收支管理"), QStringLiteral("业主收支管理"), "Command20", QStringLiteral("显示已迁出业主"),
     QStringLiteral("业主代收代付"), QStringLiteral("业主姓名"), 4},
    {QStringLiteral("frm员工收支管理"), QStringLiteral("员工收支管理"), "Command18", QStringLiteral("显示已离职员工"),
     QStringLiteral("代收代付管理"), QStringLiteral("员工姓名"), 3},
};

void activate(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}

const Twin kTwins[] = {
    {"owner", QStringLiteral("owner_ledger.sql"), QStringLiteral("D1"), [] { return new owner::OwnerLedgerForm; },
     [](ledger::LedgerFrame* f) {
         activate(f->Combo1, 0); // 南区管理处 (2)
         emit f->TreeView1->nodeClicked(f->TreeView1->node(QStringLiteral("L13S102Z1")));
     },
     QStringLiteral("数据新增成功！"), QStringLiteral("数据修改成功！"), QStringLiteral("四月水费"),
     QStringLiteral("你所选择的业主收款记录在付款中已经使用了，不能进行修改"), QStringLiteral("财务部")},
    {"employee", QStringLiteral("employee_ledger.sql"), QStringLiteral("D21"),
     [] { return new employee::EmployeeLedgerForm; },
     [](ledger::LedgerFrame* f) {
         emit f->TreeView1->nodeClicked(f->TreeView1->node(QStringLiteral("$D21")));
         activate(f->Combo1, 1); // E003 王员工
     },
     QStringLiteral("数据新增成功!"), QStringLiteral("数据修改成功!"), QStringLiteral("  四月水费  "),
     QStringLiteral("你所选择的员工收款记录在付款中已经使用了，不能进行修改"), QStringLiteral("客服组")},
};

void twins() {
    QTest::addColumn<int>("twin");
    for (int i = 0; i < int(std::size(kTwins)); ++i)
        QTest::newRow(kTwins[i].name) << i;
}

QVariant column(const QString& table, const QString& key, qint64 id, const QString& col) {
    return db::scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(col, table, key), {id});
}
QVariant receipt(qint64 id, const QString& col) {
    return column(QStringLiteral("DSDF收款记录New"), QStringLiteral("SK_ID"), id, col);
}

// A twin's window on its own fixture, logged in as E001 on 2024-03-20, with its party chosen unless asked not to.
struct Window {
    explicit Window(const Twin& t, bool chooseParty = true) : twin(t) {
        db::LoginIdentity& who = db::loginIdentity();
        who = {};
        who.employeeNo = QStringLiteral("E001");
        who.employeeName = QStringLiteral("张会计");
        who.deptCode = t.dept;
        who.deptName = t.deptName;
        who.postCode = QStringLiteral("P1");
        who.postName = QStringLiteral("会计");
        db::setFixedNow(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
        form = t.open();
        form->resize(1400, 860);
        form->show();
        if (chooseParty)
            t.chooseParty(form);
    }
    ~Window() {
        delete form;
        db::setFixedNow(std::nullopt);
    }
    ledger::ReceiptsPage* receipts() const { return form->receiptsPage(); }
    ledger::AdvancesPage* advances() const { return form->advancesPage(); }
    void pickItem(const QString& code) {
        receipts()->Command1->click();
        emit receipts()->TreeView2->nodeClicked(receipts()->TreeView2->node(u'$' + code));
    }
    void clickRow(FlexGrid* g, int row) {
        g->setRow(row);
        emit g->cellClicked(row, 1);
    }

    const Twin& twin;
    ledger::LedgerFrame* form = nullptr;
};

} // namespace

class TestLedgerTwins : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;

    void openFixture(int twin) {
        m_db = std::make_unique<TestDatabase>(QStringList{kTwins[twin].fixture});
        VELMORA_REQUIRE_DB(*m_db);
    }
    // The twin of the current data row, on a fresh copy of its fixture.
    const Twin& openTwin() {
        QFETCH(int, twin);
        openFixture(twin);
        return kTwins[twin];
    }

private slots:
    void cleanup() { m_db.reset(); }

    // Both windows open on the working period, with nothing listed until a party is chosen, the pick lists and the
    // item picker loaded and the operator in the status bar.
    void opening_data() { twins(); }
    void opening() {
        QFETCH(int, twin);
        const Twin& t = openTwin();
        const Opening& o = kOpenings[twin];
        MessageRecorder rec;
        Window w(t, false);
        ledger::LedgerFrame* f = w.form;
        QCOMPARE(f->objectName(), o.formName);
        QCOMPARE(f->windowTitle(), o.caption);
        QCOMPARE(dynamic_cast<ledger::LedgerContext*>(f)->period(), QStringLiteral("202403"));
        QVERIFY(!f->Text9->isVisible());
        QCOMPARE(f->Combo11->currentText(), QStringLiteral("2024"));
        QCOMPARE(f->Combo11->count(), 31);
        QCOMPARE(f->Combo12->currentText(), QStringLiteral("03"));
        QVERIFY(!f->SSTab1->isEnabled());
        QCOMPARE(f->SSTab1->currentIndex(), 0);
        QCOMPARE(f->SSTab1->count(), o.pages);
        QVERIFY(f->Text6->text().isEmpty());
        QVERIFY(child<QPushButton>(f, o.exitButton)->isVisible());
        QVERIFY(!w.receipts()->Command6->isVisible());
        QCOMPARE(f->Check1->text(), o.checkCaption);
        QVERIFY(!f->Check1->isChecked());
        QCOMPARE(w.receipts()->MSFlexGrid1->textMatrix(0, w.receipts()->layout()[Col::Party]), o.partyHeader);
        QCOMPARE(f->paymentsPage()->MSFlexGrid3->textMatrix(0, f->paymentsPage()->layout()[Col::Party]), o.partyHeader);

        QCOMPARE(f->StatusBar1->findChildren<QLabel*>().size(), 9);
        QCOMPARE(child<QLabel>(f, "Panel1")->text(), QStringLiteral("操作员"));
        QCOMPARE(child<QLabel>(f, "Panel2")->text(), QStringLiteral("张会计"));
        QCOMPARE(child<QLabel>(f, "Panel4")->text(), t.deptName);
        QCOMPARE(child<QLabel>(f, "Panel6")->text(), QStringLiteral("会计"));
        QCOMPARE(child<QLabel>(f, "Panel7")->text(), o.statusCaption);

        // The pick lists: "无" first, nothing chosen until a panel is cleared or loaded; income and collect-and-pay
        // items in the picker.
        QCOMPARE(entries(w.receipts()->Combo6), (QStringList{"无", "E001 张会计"}));
        QCOMPARE(entries(w.advances()->Combo4), (QStringList{"无", "F1 现金", "F2 转账"}));
        QCOMPARE(w.receipts()->Combo2->currentIndex(), -1);
        QVERIFY(w.receipts()->TreeView2->contains(QStringLiteral("$I0101")));
        QVERIFY(!w.receipts()->TreeView2->contains(QStringLiteral("$X01")));
        QVERIFY(rec.messages().isEmpty());
    }

    void theFixturesMirrorEachOther_data() { twins(); }
    void theFixturesMirrorEachOther() {
        const Twin& t = openTwin();
        MessageRecorder rec;
        Window w(t);
        FlexGrid* g = w.receipts()->MSFlexGrid1;
        QCOMPARE(g->rows(), 4);
        QCOMPARE(g->textMatrix(3, w.receipts()->layout()[Col::Key]), QStringLiteral("6"));
        QCOMPARE(w.form->Text6->text(), QStringLiteral("450.00"));
        QVERIFY(rec.messages().isEmpty());
    }

    // A receipt added and then changed without listing the month again changes that receipt, also after the
    // arrow keys moved the current row: the panel writes the record it holds.
    void addThenChangeTheJustAddedRow_data() { twins(); }
    void addThenChangeTheJustAddedRow() {
        const Twin& t = openTwin();
        MessageRecorder rec;
        Window w(t);
        ledger::ReceiptsPage* p = w.receipts();
        FlexGrid* g = p->MSFlexGrid1;
        p->Command5->click();
        w.pickItem(QStringLiteral("D01"));
        p->Text3->setText(QStringLiteral("88"));
        p->Text7->setText(QStringLiteral("  四月水费  "));
        p->Combo6->setCurrentIndex(1);
        p->Command2->click();
        QCOMPARE(rec.texts(), QStringList{t.added});
        QCOMPARE(g->rows(), 5);
        const qint64 key = g->textMatrix(4, p->layout()[Col::Key]).toLongLong();
        QCOMPARE(receipt(key, QStringLiteral("SK_ID")).toLongLong(), key);
        QCOMPARE(receipt(key, QStringLiteral("摘要")).toString(), t.addedSummary);
        QCOMPARE(receipt(key, QStringLiteral("收款人")).toString(), QStringLiteral("E001"));
        QCOMPARE(g->textMatrix(4, p->layout()[Col::Number]), QStringLiteral("4"));
        QCOMPARE(g->textMatrix(4, p->layout()[Col::Person]), QStringLiteral("张会计"));

        g->setRow(1); // the arrow keys: nothing is loaded
        p->Text3->setText(QStringLiteral("99.9"));
        p->Command2->click();
        QCOMPARE(rec.lastText(), t.changed);
        QCOMPARE(db::dialect().money(receipt(key, QStringLiteral("金额"))).toString(), QStringLiteral("99.90"));
        QCOMPARE(db::dialect().money(receipt(1, QStringLiteral("金额"))).toString(), QStringLiteral("123.45"));
        QCOMPARE(g->textMatrix(4, p->layout()[Col::Amount]), QStringLiteral("99.90"));
        QCOMPARE(g->textMatrix(1, p->layout()[Col::Amount]), QStringLiteral("123.45"));
        QCOMPARE(g->row(), 4);
        // A change stores the texts as typed in both.
        QCOMPARE(receipt(key, QStringLiteral("摘要")).toString(), QStringLiteral("  四月水费  "));
    }

    void lockedReceiptsAndDeletion_data() { twins(); }
    void lockedReceiptsAndDeletion() {
        const Twin& t = openTwin();
        MessageRecorder rec;
        Window w(t);
        ledger::ReceiptsPage* p = w.receipts();
        FlexGrid* g = p->MSFlexGrid1;
        w.clickRow(g, 3);
        p->Text3->setText(QStringLiteral("1"));
        p->Command2->click();
        QCOMPARE(rec.texts(), QStringList{t.lockedOnChange});
        QCOMPARE(db::dialect().money(receipt(6, QStringLiteral("金额"))).toString(), QStringLiteral("30.00"));

        // Deleting row 2 of 1, 2, 3 keeps the numbers and loads the last row.
        rec.clear();
        g->setRow(2);
        rec.queue(Answer::Yes);
        p->Command3->click();
        QCOMPARE(rec.lastText(), QStringLiteral("删除成功"));
        QCOMPARE(receipt(2, QStringLiteral("sc")).toInt(), 1);
        QCOMPARE(g->rows(), 3);
        QCOMPARE(g->textMatrix(2, p->layout()[Col::Number]), QStringLiteral("3"));
        QCOMPARE(p->Text3->text(), QStringLiteral("30.00"));
        QCOMPARE(w.form->Text6->text(), QStringLiteral("450.00"));

        // Deleted by someone else meanwhile: no success is reported, and the row goes.
        TestDatabase::run(QStringLiteral("UPDATE DSDF收款记录New SET sc = 1 WHERE SK_ID = 1;"));
        rec.clear();
        g->setRow(1);
        rec.queue(Answer::Yes);
        p->Command3->click();
        QVERIFY(!rec.texts().contains(QStringLiteral("删除成功")));
        QCOMPARE(g->rows(), 2);
    }

    // A collector who is not the operator is shown as an extra entry, written back by a save, and dropped again
    // when the next row is loaded.
    void aCollectorOfAnotherOperator_data() { twins(); }
    void aCollectorOfAnotherOperator() {
        const Twin& t = openTwin();
        TestDatabase::run(QStringLiteral("UPDATE DSDF收款记录New SET 收款人 = 'E002' WHERE SK_ID = 1;"));
        MessageRecorder rec;
        Window w(t);
        ledger::ReceiptsPage* p = w.receipts();
        QCOMPARE(p->Combo6->currentText(), QStringLiteral("E002 李出纳"));
        QCOMPARE(entries(p->Combo6), (QStringList{"无", "E001 张会计", "E002 李出纳"}));
        p->Text4->setText(QStringLiteral("FP009"));
        p->Command2->click();
        QCOMPARE(receipt(1, QStringLiteral("收款人")).toString(), QStringLiteral("E002"));
        QCOMPARE(receipt(1, QStringLiteral("开票号")).toString(), QStringLiteral("FP009"));
        QCOMPARE(p->MSFlexGrid1->textMatrix(1, p->layout()[Col::Person]), QStringLiteral("李出纳"));

        w.clickRow(p->MSFlexGrid1, 2);
        QCOMPARE(entries(p->Combo6), (QStringList{"无", "E001 张会计"}));
        QCOMPARE(p->Combo6->currentText(), QStringLiteral("无"));
        // The same in the advance panel, whose collector list also takes typing.
        QCOMPARE(w.advances()->Combo7->currentText(), QStringLiteral("E002 李出纳"));
        w.advances()->Command8->click();
        QCOMPARE(entries(w.advances()->Combo7), (QStringList{"无", "E001 张会计"}));
    }

    // A row that cannot be shown whole leaves an empty panel that holds no record.
    void aRowThatCannotBeLoadedLeavesNoRecord_data() { twins(); }
    void aRowThatCannotBeLoadedLeavesNoRecord() {
        const Twin& t = openTwin();
        MessageRecorder rec;
        Window w(t);
        ledger::ReceiptsPage* p = w.receipts();
        FlexGrid* g = p->MSFlexGrid1;
        // A receipt without a date.
        std::optional<ledger::RecordRow> undated = ledger::RecordGridLayout::recordAt(g, 2);
        QVERIFY(undated);
        undated->date = QDate();
        p->layout().showRow(g, 2, *undated);
        QVERIFY(g->textMatrix(2, p->layout()[ledger::RecordColumn::Date]).isEmpty());
        w.clickRow(g, 2);
        QCOMPARE(rec.messages().size(), 1);
        QVERIFY(rec.lastText().startsWith(QStringLiteral("错误号：13")));
        QVERIFY(p->Text3->text().isEmpty());
        QVERIFY(p->Text2->text().isEmpty());
        rec.clear();
        p->Command2->click();
        QCOMPARE(rec.texts(), QStringList{"请选择需要修改的记录"});
        QCOMPARE(db::dialect().money(receipt(1, QStringLiteral("金额"))).toString(), QStringLiteral("123.45"));
    }

    // A row is loaded and written from the record it carries, never from what its cells show.
    void rowsAreReadFromTheirRecords_data() { twins(); }
    void rowsAreReadFromTheirRecords() {
        const Twin& t = openTwin();
        MessageRecorder rec;
        Window w(t);
        ledger::ReceiptsPage* p = w.receipts();
        FlexGrid* g = p->MSFlexGrid1;
        const std::optional<ledger::RecordRow> r = ledger::RecordGridLayout::recordAt(g, 2);
        QVERIFY(r && r->amount);
        for (const Col c : {Col::Key, Col::Date, Col::Amount, Col::ItemCode, Col::Item})
            g->setTextMatrix(2, p->layout()[c], QStringLiteral("x"));
        w.clickRow(g, 2);
        QVERIFY(rec.messages().isEmpty());
        QCOMPARE(p->Text3->text(), r->amount->toString());
        QCOMPARE(p->DTPicker2->date(), r->date);
        QCOMPARE(p->Text2->text(), r->itemName);
        p->Text3->setText(QStringLiteral("7"));
        p->Command2->click();
        QCOMPARE(rec.texts(), QStringList{t.changed});
        QCOMPARE(db::dialect().money(receipt(r->key, QStringLiteral("金额"))).toString(), QStringLiteral("7.00"));
        QCOMPARE(receipt(r->key, QStringLiteral("项目")).toString(), r->itemCode);
    }

    // Line breaks are stored as CR LF and shown as line breaks; an advance added on one line loses them all.
    void multiLineRemarks_data() { twins(); }
    void multiLineRemarks() {
        const Twin& t = openTwin();
        TestDatabase::run(QStringLiteral("UPDATE DSDF收款记录New SET 备注 = '甲' || char(13) || char(10) || '乙' || "
                                         "char(10) || '丙' WHERE SK_ID = 1;"));
        MessageRecorder rec;
        Window w(t);
        ledger::ReceiptsPage* p = w.receipts();
        QCOMPARE(p->Text8->toPlainText(), QStringLiteral("甲\n乙\n丙"));
        p->Text8->setPlainText(QStringLiteral("甲\n乙"));
        p->Command2->click();
        QCOMPARE(receipt(1, QStringLiteral("备注")).toString(), QStringLiteral("甲\r\n乙"));

        p->Command5->click();
        w.pickItem(QStringLiteral("I01"));
        p->Text3->setText(QStringLiteral("1"));
        p->Text8->setPlainText(QStringLiteral("第一行\n第二行"));
        p->Command2->click();
        const qint64 key = p->MSFlexGrid1->textMatrix(4, p->layout()[Col::Key]).toLongLong();
        QCOMPARE(receipt(key, QStringLiteral("备注")).toString(), QStringLiteral("第一行\r\n第二行"));

        ledger::AdvancesPage* a = w.advances();
        a->Command8->click();
        a->Text10->setText(QStringLiteral("5"));
        a->Text14->setPlainText(QStringLiteral("第一行\n第二行"));
        a->Command9->click();
        const qint64 advance = a->MSFlexGrid2->textMatrix(2, a->layout()[Col::Key]).toLongLong();
        QCOMPARE(
            column(QStringLiteral("DSDF预收记录"), QStringLiteral("YS_ID"), advance, QStringLiteral("备注")).toString(),
            QStringLiteral("第一行第二行"));
        QCOMPARE(rec.messages().size(), 3);
    }

    // A balance that cannot be read is reported and leaves the box empty, not "0.00".
    void aBalanceThatCannotBeReadIsNotShown_data() { twins(); }
    void aBalanceThatCannotBeReadIsNotShown() {
        const Twin& t = openTwin();
        TestDatabase::run(QStringLiteral("ALTER TABLE DSDF付款记录New RENAME COLUMN 预收支付 TO 停用;"));
        MessageRecorder rec;
        Window w(t);
        // Once per party listed: the employee ledger lists the first employee on its way to E003.
        QVERIFY(!rec.messages().isEmpty());
        for (const QString& text : rec.texts())
            QVERIFY2(text.startsWith(QStringLiteral("错误号：")) && text.contains(QStringLiteral("预收支付")),
                     qPrintable(text));
        QVERIFY(w.form->Text6->text().isEmpty());
        QCOMPARE(w.receipts()->MSFlexGrid1->rows(), 4);
    }
};

QTEST_MAIN(TestLedgerTwins)
#include "test_ledger_twins.moc"
