#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "employee/employee_windows.h"
#include "employee/ledger_window.h"
#include "ledger/advances_page.h"
#include "ledger/payments_page.h"
#include "ledger/receipts_page.h"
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
using employee::EmployeeLedgerForm;
using platform::Answer;
using platform::FlexGrid;
using platform::MessageRecorder;

namespace {

const QColor kHighlight(0, 192, 192);

QStringList texts(const QList<QTreeWidgetItem*>& nodes) {
    QStringList out;
    for (const QTreeWidgetItem* n : nodes)
        out << n->text(0);
    return out;
}

QVariant receiptColumn(qint64 key, const QString& col) {
    return db::scalar(QStringLiteral("SELECT %1 FROM DSDF收款记录New WHERE SK_ID = ?").arg(col), {key});
}

bool highlighted(const QTreeWidgetItem* node) {
    return node->background(0).color() == kHighlight && node->background(0).style() != Qt::NoBrush;
}

// The window on the employee fixture, logged in as E001 of department D21 on 2024-03-20.
struct Ledger {
    explicit Ledger(const QString& dept = QStringLiteral("D21")) {
        db::LoginIdentity& who = db::loginIdentity();
        who = {};
        who.employeeNo = QStringLiteral("E001");
        who.employeeName = QStringLiteral("张会计");
        who.deptCode = dept;
        who.deptName = QStringLiteral("客服组");
        who.postCode = QStringLiteral("P1");
        who.postName = QStringLiteral("会计");
        db::setFixedNow(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
        form = new EmployeeLedgerForm;
        form->resize(1400, 860);
        form->show();
    }
    ~Ledger() {
        delete form;
        db::setFixedNow(std::nullopt);
    }
    ledger::ReceiptsPage* receipts() const { return form->receiptsPage(); }
    ledger::AdvancesPage* advances() const { return form->advancesPage(); }
    ledger::PaymentsPage* payments() const { return form->paymentsPage(); }
    platform::TreeView* tree() const { return form->TreeView1; }

    void clickDept(const QString& code) {
        QTreeWidgetItem* node = tree()->node(u'$' + code);
        QVERIFY2(node, qPrintable(code));
        emit tree()->nodeClicked(node);
    }
    void chooseEmployee(int index) {
        form->Combo1->setCurrentIndex(index);
        emit form->Combo1->activated(index);
    }
    // The own department clicked and 王员工 (E003, the second entry) chosen: where most cases start.
    ledger::ReceiptsPage* showEmployee() {
        clickDept(QStringLiteral("D21"));
        chooseEmployee(1);
        return receipts();
    }
    void pickItem(const QString& code) {
        receipts()->Command1->click();
        emit receipts()->TreeView2->nodeClicked(receipts()->TreeView2->node(u'$' + code));
    }

    EmployeeLedgerForm* form = nullptr;
};

} // namespace

class TestEmployeeLedgerWindow : public QObject {
    Q_OBJECT
    FreshDatabase m_db{QStringLiteral("employee_ledger.sql")};

private slots:
    void init() { m_db.open(); }
    void cleanup() { m_db.close(); }

    // What the employee window opens with beyond what it shares with the owner window (test_ledger_twins): no
    // employee listed, the department tree, and which pick lists take typing.
    void openingDepartmentTree() {
        MessageRecorder rec;
        Ledger l;
        EmployeeLedgerForm* f = l.form;
        QCOMPARE(f->Combo1->count(), 0);

        // Top-level departments in query order, each followed by its whole branch; a department reached twice
        // stays at its first place, a loop ends, ended links and what hangs under them stay out.
        platform::TreeView* t = l.tree();
        QCOMPARE(texts(t->nodesInOrder()),
                 (QStringList{"D1 财务部", "D22 工程组", "D23 保洁组", "D2 物业部", "D21 客服组", "D9 "}));
        QCOMPARE(t->topLevelItemCount(), 3);
        QCOMPARE(childTexts(t->node(QStringLiteral("$D2"))), QStringList{"D21 客服组"});
        QCOMPARE(t->node(QStringLiteral("$D23"))->parent(), t->node(QStringLiteral("$D22")));

        // The own department is selected and highlighted, in view, but nothing is listed yet.
        QTreeWidgetItem* own = t->node(QStringLiteral("$D21"));
        QCOMPARE(t->currentItem(), own);
        QVERIFY(highlighted(own));
        QVERIFY(t->node(QStringLiteral("$D2"))->isExpanded());
        QVERIFY(!t->node(QStringLiteral("$D1"))->isExpanded());
        QCOMPARE(f->highlightedDept(), QStringLiteral("D21"));

        QVERIFY(!l.receipts()->Combo6->isEditable());
        QVERIFY(!l.advances()->Combo4->isEditable());
        QVERIFY(l.advances()->Combo7->isEditable());
        QVERIFY(rec.messages().isEmpty());
    }

    void ownDepartmentListsItsEmployees() {
        MessageRecorder rec;
        Ledger l;
        EmployeeLedgerForm* f = l.form;
        l.clickDept(QStringLiteral("D21"));
        // Someone with two posts there is listed twice; the first entry is chosen.
        QCOMPARE(entries(f->Combo1), (QStringList{"E001 张会计", "E003 王员工", "E003 王员工"}));
        QCOMPARE(f->currentParty()->key, QStringLiteral("E001"));
        QVERIFY(f->SSTab1->isEnabled());
        QVERIFY(!f->Command18->isVisible());
        QVERIFY(l.receipts()->Command6->isVisible());
        QCOMPARE(f->Text6->text(), QStringLiteral("0.00"));

        l.chooseEmployee(2);
        QCOMPARE(f->currentParty()->key, QStringLiteral("E003"));
        QCOMPARE(f->Combo1->property("Tag").toString(), QStringLiteral("E003"));
        QCOMPARE(l.receipts()->Text1->text(), QStringLiteral("王员工"));
        QCOMPARE(l.advances()->Text11->text(), QStringLiteral("王员工"));
        QCOMPARE(l.receipts()->MSFlexGrid1->rows(), 4);
        QCOMPARE(l.advances()->MSFlexGrid2->rows(), 2);
        QCOMPARE(l.payments()->MSFlexGrid3->rows(), 2); // the unified payment is nobody's
        QCOMPARE(f->Text6->text(), QStringLiteral("450.00"));
        QCOMPARE(l.receipts()->Text3->text(), QStringLiteral("123.45"));
        QCOMPARE(l.receipts()->Text8->toPlainText(), QStringLiteral("备注一"));

        // The leavers box counts from the next click on the department.
        f->Check1->click();
        QCOMPARE(f->Combo1->count(), 3);
        l.clickDept(QStringLiteral("D21"));
        QCOMPARE(entries(f->Combo1), QStringList{"E004 赵离职"});
        QVERIFY(rec.messages().isEmpty());
    }

    void otherDepartmentsAreRefused() {
        MessageRecorder rec;
        Ledger l;
        EmployeeLedgerForm* f = l.form;
        l.showEmployee();
        l.clickDept(QStringLiteral("D23"));
        QCOMPARE(rec.texts(), QStringList{"您不能选择其他部门!"});
        QCOMPARE(rec.messages().first().title, QStringLiteral("系统提示"));
        QCOMPARE(f->Combo1->count(), 0);
        QVERIFY(!f->SSTab1->isEnabled());
        // The refused node holds the highlight; the employee, the balance and the grids stay as they were.
        QVERIFY(highlighted(l.tree()->node(QStringLiteral("$D23"))));
        QVERIFY(!highlighted(l.tree()->node(QStringLiteral("$D21"))));
        QCOMPARE(f->highlightedDept(), QStringLiteral("D23"));
        QCOMPARE(f->Text6->text(), QStringLiteral("450.00"));
        QCOMPARE(l.receipts()->Text1->text(), QStringLiteral("王员工"));
        QCOMPARE(l.receipts()->MSFlexGrid1->rows(), 4);

        // A parent department is never refused and never lists anyone, the own one's parent included.
        rec.clear();
        l.clickDept(QStringLiteral("D2"));
        QVERIFY(rec.messages().isEmpty());
        QVERIFY(!f->currentParty());
        QVERIFY(f->Text6->text().isEmpty());
        QVERIFY(l.receipts()->Text1->text().isEmpty());
        QCOMPARE(f->Combo1->count(), 0);
        QVERIFY(!f->SSTab1->isEnabled()); // kept as the refusal left it
        QCOMPARE(l.receipts()->MSFlexGrid1->rows(), 4);
        QVERIFY(!highlighted(l.tree()->node(QStringLiteral("$D23"))));
    }

    // A key that moves the department tree's current node runs the department click for the node it reaches,
    // the refusal of another department's leaf included; a click on a node behaves as before.
    void keysInTheDepartmentTreeChooseAsAClickDoes() {
        MessageRecorder rec;
        Ledger l;
        EmployeeLedgerForm* f = l.form;
        platform::TreeView* t = l.tree();
        QTreeWidgetItem* own = t->node(QStringLiteral("$D21"));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(own).center());
        QCOMPARE(f->currentParty()->key, QStringLiteral("E001"));
        l.chooseEmployee(1);
        QVERIFY(rec.messages().isEmpty());

        QTest::keyClick(t, Qt::Key_Down); // D9, a leaf of another department
        QCOMPARE(t->currentItem(), t->node(QStringLiteral("$D9")));
        QCOMPARE(rec.texts(), QStringList{"您不能选择其他部门!"});
        QCOMPARE(f->Combo1->count(), 0);
        QVERIFY(!f->SSTab1->isEnabled());
        QVERIFY(highlighted(t->node(QStringLiteral("$D9"))));
        QVERIFY(!highlighted(own));
        QCOMPARE(f->Text6->text(), QStringLiteral("450.00"));
        QCOMPARE(l.receipts()->Text1->text(), QStringLiteral("王员工"));

        rec.clear();
        QTest::keyClick(t, Qt::Key_Up); // back on the own department: its employees, the first chosen
        QCOMPARE(entries(f->Combo1), (QStringList{"E001 张会计", "E003 王员工", "E003 王员工"}));
        QCOMPARE(f->currentParty()->key, QStringLiteral("E001"));
        QVERIFY(f->SSTab1->isEnabled());
        QVERIFY(highlighted(own));
        QTest::keyClick(t, Qt::Key_Up); // its parent department lists nobody
        QVERIFY(!f->currentParty());
        QCOMPARE(f->Combo1->count(), 0);
        QCOMPARE(f->highlightedDept(), QStringLiteral("D2"));
        QVERIFY(rec.messages().isEmpty());
    }

    // The super-user's department is empty: no node is highlighted, every leaf is refused, and a click finds
    // no earlier highlight to take away.
    void theSuperUserListsNobody_data() {
        QTest::addColumn<QString>("dept");
        QTest::newRow("super-user") << QString();
        QTest::newRow("a department missing from the tree") << QStringLiteral("D41");
    }
    void theSuperUserListsNobody() {
        QFETCH(QString, dept);
        MessageRecorder rec;
        Ledger l(dept);
        QVERIFY(!l.tree()->currentItem());
        QVERIFY(l.form->highlightedDept().isEmpty());
        l.clickDept(QStringLiteral("D1"));
        for (const char* leaf : {"D21", "D9", "D23"})
            l.clickDept(QString::fromLatin1(leaf));
        QCOMPARE(rec.texts(), QStringList(3, QStringLiteral("您不能选择其他部门!")));
        QCOMPARE(l.form->Combo1->count(), 0);
        QVERIFY(l.form->Command18->isVisible());
    }

    void aFailedDepartmentReadLeavesAnEmptyTree() {
        TestDatabase::run(QStringLiteral("DROP TABLE 上级部门new;"));
        MessageRecorder rec;
        Ledger l;
        QCOMPARE(rec.messages().size(), 1);
        QVERIFY(rec.lastText().startsWith(QStringLiteral("错误号：")));
        QVERIFY(rec.lastText().contains(QStringLiteral("描述：")));
        QCOMPARE(l.tree()->nodeCount(), 0);
        // The rest of the window still opens.
        QCOMPARE(l.receipts()->Combo2->count(), 3);
    }

    void thePeriodAppliesAtTheNextAcceptedDepartmentClick() {
        MessageRecorder rec;
        Ledger l;
        EmployeeLedgerForm* f = l.form;
        l.showEmployee();
        f->Combo12->setCurrentIndex(1); // February
        l.chooseEmployee(2);
        QCOMPARE(f->period(), QStringLiteral("202403"));
        QCOMPARE(l.receipts()->MSFlexGrid1->rows(), 4);
        l.clickDept(QStringLiteral("D23")); // refused: the period stays
        QCOMPARE(f->period(), QStringLiteral("202403"));
        l.clickDept(QStringLiteral("D21"));
        QCOMPARE(f->period(), QStringLiteral("202402"));
        l.chooseEmployee(1);
        QCOMPARE(l.receipts()->MSFlexGrid1->rows(), 1);
        QCOMPARE(l.advances()->MSFlexGrid2->rows(), 2);
        QCOMPARE(f->Text6->text(), QStringLiteral("300.00"));
        // The page in view stays in view across choices.
        f->SSTab1->setCurrentIndex(2);
        l.chooseEmployee(2);
        QCOMPARE(f->SSTab1->currentIndex(), 2);
        QVERIFY(l.payments()->MSFlexGrid3->isVisible());
        QVERIFY(!l.receipts()->MSFlexGrid1->isVisible());
    }

    // Receipts take any amount that is wholly a number, 0 and negatives too, and store texts as typed.
    void receiptAmounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << ""
                               << "金额不能为空,请输入金额"
                               << "";
        QTest::newRow("blanks") << "   "
                                << "请输入金额，不能输入其他类型数据"
                                << "";
        QTest::newRow("a tab around it") << "\t5"
                                         << "请输入金额，不能输入其他类型数据"
                                         << "";
        QTest::newRow("letters") << "abc"
                                 << "请输入金额，不能输入其他类型数据"
                                 << "";
        QTest::newRow("zero") << "0"
                              << "数据新增成功!"
                              << "0.00";
        QTest::newRow("negative") << "-5"
                                  << "数据新增成功!"
                                  << "-5.00";
        QTest::newRow("one decimal") << " 12.5 "
                                     << "数据新增成功!"
                                     << "12.50";
    }
    void receiptAmounts() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        MessageRecorder rec;
        Ledger l;
        ledger::ReceiptsPage* p = l.showEmployee();
        p->Command5->click();
        l.pickItem(QStringLiteral("I01"));
        p->Text3->setText(typed);
        p->Text7->setText(QStringLiteral(" 摘要 "));
        p->Command2->click();
        QCOMPARE(rec.texts(), QStringList{message});
        FlexGrid* g = p->MSFlexGrid1;
        if (stored.isEmpty()) {
            QCOMPARE(g->rows(), 4);
            QCOMPARE(p->Command5->text(), QStringLiteral("取消"));
            QCOMPARE(p->focusWidget(), static_cast<QWidget*>(p->Text3));
            return;
        }
        const qint64 key = g->textMatrix(4, p->layout()[Col::Key]).toLongLong();
        QCOMPARE(db::dialect().money(receiptColumn(key, QStringLiteral("金额"))).toString(), stored);
        QCOMPARE(g->textMatrix(4, p->layout()[Col::Amount]), stored);
        // As typed: blanks kept, empty boxes stored as empty text, no office.
        QCOMPARE(receiptColumn(key, QStringLiteral("摘要")).toString(), QStringLiteral(" 摘要 "));
        QVERIFY(!receiptColumn(key, QStringLiteral("开票号")).isNull());
        QVERIFY(!receiptColumn(key, QStringLiteral("备注")).isNull());
        QVERIFY(receiptColumn(key, QStringLiteral("管理处")).isNull());
        QCOMPARE(receiptColumn(key, QStringLiteral("名称")).toString(), QStringLiteral("E003"));
        QCOMPARE(receiptColumn(key, QStringLiteral("对象类型")).toString(), QStringLiteral("员工"));
        QCOMPARE(p->Command5->text(), QStringLiteral("新增"));
    }

    // Each panel's checks in their order: no record to change comes first, even with no employee chosen.
    void panelChecks() {
        MessageRecorder rec;
        Ledger l;
        l.showEmployee();
        l.clickDept(QStringLiteral("D2")); // no employee; the pages stay usable and keep their rows
        ledger::ReceiptsPage* r = l.receipts();
        ledger::AdvancesPage* a = l.advances();
        r->Command5->click();
        r->Command2->click();
        a->Command8->click();
        a->Command9->click();
        QCOMPARE(rec.texts(),
                 (QStringList{"请选择员工", "请选择需要修改的记录", "请选择员工", "请选择需要修改的记录"}));
        rec.clear();
        l.clickDept(QStringLiteral("D21"));
        l.chooseEmployee(1);
        r->Command5->click();
        r->Command2->click();
        r->Text3->setText(QStringLiteral("abc"));
        l.pickItem(QStringLiteral("D01"));
        r->Command2->click();
        QCOMPARE(rec.texts(), (QStringList{"请选择收费项目", "请输入金额，不能输入其他类型数据"}));
    }

    void deletesAndTheBalance() {
        MessageRecorder rec;
        Ledger l;
        EmployeeLedgerForm* f = l.form;
        ledger::ReceiptsPage* r = l.showEmployee();
        // A receipt a write-off has drawn on cannot be deleted; the question carries the information icon.
        r->MSFlexGrid1->setRow(3);
        rec.queue(Answer::Yes);
        r->Command3->click();
        QCOMPARE(rec.texts(),
                 (QStringList{"是否要删除您所选择的记录", "你所选择的员工收款记录在付款中已经使用了，不能进行删除"}));
        QCOMPARE(rec.messages().first().icon, platform::Icon::Information);

        // An advance: the question icon, the balance follows.
        rec.clear();
        f->SSTab1->setCurrentIndex(1);
        ledger::AdvancesPage* a = l.advances();
        rec.queue(Answer::Yes);
        a->MSFlexGrid2->setRow(1);
        a->Command10->click();
        QCOMPARE(rec.texts(), (QStringList{"是否要删除您所选择的记录", "数据删除成功！"}));
        QCOMPARE(rec.messages().first().icon, platform::Icon::Question);
        QCOMPARE(f->Text6->text(), QStringLiteral("250.00"));
        QCOMPARE(a->MSFlexGrid2->rows(), 1);
        QVERIFY(a->Text10->text().isEmpty());

        // A payment drawn from the advance: deleting it gives the amount back.
        rec.clear();
        ledger::PaymentsPage* p = l.payments();
        p->MSFlexGrid3->setRow(1);
        rec.queue(Answer::Yes);
        p->Command13->click();
        QCOMPARE(rec.texts(), (QStringList{"您确定要删除该条付款记录吗?", "数据删除成功！"}));
        QCOMPARE(f->Text6->text(), QStringLiteral("300.00"));
        QCOMPARE(p->MSFlexGrid3->rows(), 1);
        rec.clear();
        p->Command13->click();
        a->Command10->click();
        QCOMPARE(rec.texts(), (QStringList{"请选择需要删除的员工付款记录", "请选择需要删除的员工预收记录"}));

        // With no employee chosen a deletion writes no made-up balance.
        l.clickDept(QStringLiteral("D2"));
        rec.clear();
        r->MSFlexGrid1->setRow(1);
        rec.queue(Answer::Yes);
        r->Command3->click();
        QCOMPARE(rec.lastText(), QStringLiteral("删除成功"));
        QVERIFY(f->Text6->text().isEmpty());
        rec.clear();
        r->MSFlexGrid1->setRow(0);
        r->Command3->click();
        QCOMPARE(rec.texts(), QStringList{"请选择需要删除的员工收款记录"});
    }

    // The advance panel reports each handler's failure in its own wording, and a failure changes nothing.
    void advanceErrorWordings_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("description");
        QTest::newRow("保存") << "Command9"
                              << "错误号："
                              << " 错误描述：";
        QTest::newRow("删除") << "Command10"
                              << "错误号: "
                              << " 错误描述: ";
    }
    void advanceErrorWordings() {
        QFETCH(QString, button);
        QFETCH(QString, number);
        QFETCH(QString, description);
        MessageRecorder rec;
        Ledger l;
        l.showEmployee();
        TestDatabase::run(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON DSDF预收记录 "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        l.form->SSTab1->setCurrentIndex(1);
        if (button == QStringLiteral("Command10"))
            rec.queue(Answer::Yes);
        child<QPushButton>(l.form, qPrintable(button))->click();
        QVERIFY2(rec.lastText().startsWith(number), qPrintable(rec.lastText()));
        QVERIFY2(rec.lastText().contains(description), qPrintable(rec.lastText()));
        QCOMPARE(l.advances()->MSFlexGrid2->rows(), 2);
        QCOMPARE(l.form->Text6->text(), QStringLiteral("450.00"));
    }

    // Each list that fails says so in the standard wording; the window stays usable.
    void failedListingsAreReported() {
        TestDatabase::run(QStringLiteral("DROP TABLE DSDF开票类型New;"));
        MessageRecorder rec;
        Ledger l;
        rec.clear();
        l.showEmployee();
        QCOMPARE(rec.messages().size(), 6); // three lists for each of the two employees chosen
        for (const QString& text : rec.texts())
            QVERIFY2(text.startsWith(QStringLiteral("错误号：")) && text.contains(QStringLiteral("描述：")),
                     qPrintable(text));
        QCOMPARE(l.form->Text6->text(), QStringLiteral("450.00"));
        QVERIFY(l.form->SSTab1->isEnabled());
    }

    void exportHandsEachGridOver() {
        MessageRecorder rec;
        Ledger l;
        l.showEmployee();
        const std::pair<QPushButton*, FlexGrid*> pages[] = {{l.receipts()->Command4, l.receipts()->MSFlexGrid1},
                                                            {l.advances()->Command11, l.advances()->MSFlexGrid2},
                                                            {l.payments()->Command12, l.payments()->MSFlexGrid3}};
        for (int page = 0; page < 3; ++page) {
            l.form->SSTab1->setCurrentIndex(page);
            const ExportSeen seen = pressExport(pages[page].first);
            QVERIFY(seen.isExportDialog);
            QCOMPARE(seen.grid, pages[page].second);
        }
        QVERIFY(rec.messages().isEmpty());
    }

    // The menu's window opens maximised; its 退出 buttons close it, the one under the tree first of all.
    void exitClosesTheSubWindow() {
        QMdiArea area;
        area.resize(1200, 800);
        area.show();
        QWidget* form = createEmployeeLedgerForm();
        QVERIFY(form->windowState() & Qt::WindowMaximized);
        QPointer<QMdiSubWindow> sub = area.addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->showMaximized();
        child<QPushButton>(form, "Command18")->click();
        QTRY_VERIFY(sub.isNull());
    }
};

QTEST_MAIN(TestEmployeeLedgerWindow)
#include "test_employee_ledger_window.moc"
