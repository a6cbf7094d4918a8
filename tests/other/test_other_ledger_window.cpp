/*
 * Drives the other-party ledger window through its widgets, as a user would, on a database opened
 * fresh from other_ledger.sql for each test. The window has a receipts page and a payments page
 * with the same controls under different object names; kPages holds both sets, so one test body
 * can run over either page. Ledger logs in with a department and post, fixes the clock, and builds
 * and shows the form, restoring both afterwards. Message boxes are caught by MessageRecorder,
 * which can also queue answers to questions, and stored values are read back with direct SQL by
 * table and key.
 */
#include "../spreadsheet/workbook_reader.h"
#include "common/export_dialog.h"
#include "common/mdi_util.h"
#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "ledger/record_grid.h"
#include "other/ledger_window.h"
#include "other/other_page.h"
#include "other/other_windows.h"
#include "platform/file_service.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/tree_view.h"
#include "test_database.h"
#include "widget_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using other::OtherLedgerForm;
using platform::Answer;
using platform::FlexGrid;
using platform::MessageRecorder;

namespace {

const QDateTime kNow(QDate(2024, 3, 20), QTime(10, 0));

// The given names of one page's controls; the tables below run over both pages.
struct Page {
    // The page's record table and its key column, used by column() to read what a save wrote.
    const char* table;
    const char* key;
    // Entries of kPages are flat lists, so these fields must keep the same order as the names
    // given there.
    const char *grid, *year, *month, *refresh, *office, *tree, *treeButton;
    const char *name, *item, *amount, *summary, *invoiceType, *invoiceNo, *method, *billNo, *person, *remark;
    const char *add, *save, *remove, *exportGrid, *exit;
};
// Index 0 is the receipts page (key SK_ID), index 1 the payments page (FK_ID). Helpers compare a
// page's address with kPages[0], so a page must always be passed by reference into this array,
// never as a copy.
const Page kPages[2] = {
    {"DSDF收款记录New", "SK_ID",  "MSFlexGrid1", "Combo9",   "Combo10",  "Command13", "Combo7",   "TreeView2",
     "Command1",        "Text1",  "Text2",       "Text3",    "Text7",    "Combo2",    "Text4",    "Combo3",
     "Text5",           "Combo1", "Text8",       "Command5", "Command2", "Command3",  "Command4", "Command6"},
    {"DSDF付款记录New", "FK_ID",  "MSFlexGrid2", "Combo11",   "Combo12",   "Command14", "Combo8",   "TreeView1",
     "Command7",        "Text6",  "Text9",       "Text10",    "Text13",    "Combo5",    "Text11",   "Combo6",
     "Text12",          "Combo4", "Text14",      "Command11", "Command10", "Command9",  "Command8", "Command12"},
};
using Col = ledger::RecordColumn;
// Both pages' grids: items, and the office after the remark.
const ledger::RecordGridLayout kLayout(ledger::RecordKind::Receipt, true);
// Maps a column role to its index in the grid, using the one receipt layout with items and office.
// The opening and export checks show both pages' grids follow it: 18 columns, key last.
int col(Col c) {
    return kLayout[c];
}
// The last of the 18 columns, holding the record key as text.
const int kKeyColumn = col(Col::Key);

// Row 0 holds the headers, so keys are read from row 1 on, in the order the grid shows them.
QStringList keys(const FlexGrid* g) {
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, kKeyColumn);
    return out;
}

// The window on the fixture, logged in as E001 on 2024-03-20.
struct Ledger {
    // The identity is cleared before setting, so nothing from an earlier test stays. The clock is
    // fixed before the form is built: right after opening, the period shows 202403 and the payment
    // date picker shows the date of kNow.
    explicit Ledger(const QString& dept = QStringLiteral("D1"), const QString& post = QStringLiteral("P1")) {
        db::LoginIdentity& who = db::loginIdentity();
        who = {};
        who.employeeNo = QStringLiteral("E001");
        who.deptCode = dept;
        who.postCode = post;
        db::setFixedNow(kNow);
        form = new OtherLedgerForm;
        form->show();
    }
    // The form is deleted before the clock and identity are reset.
    ~Ledger() {
        delete form;
        db::setFixedNow(std::nullopt);
        db::loginIdentity() = {};
    }
    // Copying is deleted because each copy would delete the same raw form pointer.
    Ledger(const Ledger&) = delete;
    Ledger& operator=(const Ledger&) = delete;

    // Finds a child widget of the form by its object name; box, list and button are typed
    // shorthands for it.
    template <typename T> T* c(const char* name) const { return child<T>(form, name); }
    QLineEdit* box(const char* name) const { return c<QLineEdit>(name); }
    QComboBox* list(const char* name) const { return c<QComboBox>(name); }
    QPushButton* button(const char* name) const { return c<QPushButton>(name); }
    FlexGrid* grid(const Page& p) const { return c<FlexGrid>(p.grid); }

    // Switches tabs by comparing the page's address with kPages[0].
    void show(const Page& p) { form->SSTab1->setCurrentIndex(&p == &kPages[0] ? 0 : 1); }
    // Shows the page and clicks its row.
    void clickRow(const Page& p, int row) {
        show(p);
        FlexGrid* g = grid(p);
        // Sets the current row first and then emits the click on column 1, the name column, so the
        // form treats the clicked row as the current one.
        g->setRow(row);
        emit g->cellClicked(row, 1);
    }
    // Opens the page's item tree where it is closed and clicks the node.
    void pickItem(const Page& p, const QString& key) {
        auto* tree = c<platform::TreeView>(p.tree);
        // The tree is hidden until its button is pressed. Once it is open, the node is clicked by
        // emitting the tree's signal for the node's key.
        if (!tree->isVisible())
            c<QToolButton>(p.treeButton)->click();
        QVERIFY(tree->isVisible());
        emit tree->nodeClicked(tree->node(key));
    }
    void choose(QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        // findText needs the exact entry text, such as "9 西区管理处". On a miss, the check fails with
        // that text as its message.
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    }
    // A complete new record typed into the page's panel (add mode).
    void typeNewRecord(const Page& p, const QString& name) {
        show(p);
        button(p.add)->click();
        box(p.name)->setText(name);
        // Name, item and amount are the fields the save checks demand (see saveGuards). Each page
        // picks a node of its own tree, and everything else keeps the panel's defaults.
        pickItem(p, &p == &kPages[0] ? QStringLiteral("$I0101") : QStringLiteral("$X01"));
        box(p.amount)->setText(QStringLiteral("10"));
    }

    OtherLedgerForm* form = nullptr;
};

// Same reading as the record-store tests, but by the page's table and key column names.
QVariant column(const Page& p, qint64 key, const QString& col) {
    return db::scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(col, QString::fromUtf8(p.table), QString::fromUtf8(p.key)),
        {key});
}

// Formats a stored amount through the dialect, so -12.5 reads back as "-12.50".
QString money(const QVariant& v) {
    return db::dialect().money(v).toString();
}

} // namespace

class TestOtherLedgerWindow : public QObject {
    Q_OBJECT
    FreshDatabase m_db{QStringLiteral("other_ledger.sql")};

private slots:
    // The database is opened before and closed after each test, so every test starts from the
    // fixture rows.
    void init() { m_db.open(); }
    void cleanup() { m_db.close(); }

    void opening() {
        MessageRecorder rec;
        Ledger l;
        OtherLedgerForm* f = l.form;
        QCOMPARE(f->objectName(), QStringLiteral("frm其他收支管理"));
        QCOMPARE(f->windowTitle(), QStringLiteral("其他收支管理"));
        // Equal minimum and maximum sizes mean the window has a fixed size.
        QCOMPARE(f->minimumSize(), f->maximumSize());
        QVERIFY(!(f->windowState() & Qt::WindowMaximized));
        QCOMPARE(f->SSTab1->count(), 2);
        QCOMPARE(f->SSTab1->tabText(0), QStringLiteral("收款记录"));
        QCOMPARE(f->SSTab1->tabText(1), QStringLiteral("付款记录"));
        QCOMPARE(f->SSTab1->currentIndex(), 0);

        for (const Page& p : kPages) {
            // 31 year entries, with year and month preset from kNow.
            QCOMPARE(l.list(p.year)->count(), 31);
            QCOMPARE(l.list(p.year)->currentText() + l.list(p.month)->currentText(), QStringLiteral("202403"));
            // Department D1 with post P1 may see offices 2 and 9, and the first one is preselected
            // on both pages.
            QCOMPARE(entries(l.list(p.office)), (QStringList{"2 南区管理处", "9 西区管理处"}));
            QCOMPARE(l.list(p.office)->currentIndex(), 0);
            // Each code list starts with the 无 entry for no code, followed by entries of the form
            // code, blank, name.
            QCOMPARE(entries(l.list(p.invoiceType)), (QStringList{"无", "K1 普通发票", "K2 专用发票"}));
            QCOMPARE(entries(l.list(p.method)), (QStringList{"无", "F1 现金", "F2 转账"}));
            QCOMPARE(entries(l.list(p.person)), (QStringList{"无", "E001 张会计"}));
            QCOMPARE(l.button(p.add)->text(), QStringLiteral("新增"));
            QVERIFY(!l.c<platform::TreeView>(p.tree)->isVisible());
        }
        QCOMPARE(f->permittedOffices(), (QStringList{"2", "9"}));
        QCOMPARE(f->period(), QStringLiteral("202403"));
        // Only the receipts person list (Combo1) takes typed text; the payments one (Combo4) does
        // not.
        QVERIFY(l.list("Combo1")->isEditable());
        QVERIFY(!l.list("Combo4")->isEditable());

        // Each page's own items: level by level, by name within a level.
        auto* income = l.c<platform::TreeView>("TreeView2");
        QCOMPARE(income->topLevelItemCount(), 1);
        QCOMPARE(income->topLevelItem(0)->text(0), QStringLiteral("收入"));
        QCOMPARE(income->topLevelItem(0)->child(0)->text(0), QStringLiteral("场地费"));
        QVERIFY(income->contains(QStringLiteral("$I0101")));
        QVERIFY(!income->contains(QStringLiteral("$D01")));
        auto* expense = l.c<platform::TreeView>("TreeView1");
        QCOMPARE(expense->topLevelItem(0)->text(0), QStringLiteral("支出"));
        QCOMPARE(expense->nodeCount(), 3);

        // Receipts: the month of office 2, the first shown in the panel. Payments: listed, panel empty.
        FlexGrid* receipts = l.grid(kPages[0]);
        QCOMPARE(keys(receipts), (QStringList{"1", "2", "3"}));
        QCOMPARE(gridRow(receipts, 0), (QStringList{"序", "名称", "项目", "金额", "收款日期", "摘要", "开票类型",
                                                    "开票号", "收款方式", "票据号", "收款人", "备注", "管理处", "工号",
                                                    "收款方式代号", "开票类型代号", "项目代号", "SK_ID"}));
        // Row 1 is fully filled. Row 2 shows 0 as its amount, 无 for its missing codes, and empty
        // code columns.
        QCOMPARE(gridRow(receipts, 1),
                 (QStringList{"1", "华润燃气", "物业费", "123.45", "2024-03-05", "三月场地", "普通发票", "FP1", "现金",
                              "PJ1", "张会计", "备注一", "2 南区管理处", "E001", "F1", "K1", "I01", "1"}));
        QCOMPARE(gridRow(receipts, 2), (QStringList{"2", "个体商户", "场地费", "0", "2024-03-31", "", "无", "", "无",
                                                    "", "无", "", "2 南区管理处", "", "", "", "I02", "2"}));
        // Every column from the person code through the key has width 0, so it is hidden, while
        // the summary column stays visible.
        for (int c = col(Col::PersonCode); c <= kKeyColumn; ++c)
            QCOMPARE(receipts->colWidth(c), 0);
        QVERIFY(receipts->colWidth(col(Col::Summary)) > 0);
        // The receipts panel shows grid row 1, with the person list set to its "code name" entry.
        QCOMPARE(l.box("Text1")->text(), QStringLiteral("华润燃气"));
        QCOMPARE(l.box("Text2")->text(), QStringLiteral("物业费"));
        QCOMPARE(l.list("Combo1")->currentText(), QStringLiteral("E001 张会计"));
        QCOMPARE(l.c<QPlainTextEdit>("Text8")->toPlainText(), QStringLiteral("备注一"));

        // The payments grid has row 1 current, yet its panel stays empty. The date picker holds
        // the clock's date.
        FlexGrid* payments = l.grid(kPages[1]);
        QCOMPARE(keys(payments), QStringList{"1"});
        QCOMPARE(payments->textMatrix(0, kKeyColumn), QStringLiteral("FK_ID"));
        QCOMPARE(payments->row(), 1);
        QVERIFY(l.box("Text6")->text().isEmpty());
        QCOMPARE(l.list("Combo4")->currentText(), QStringLiteral("无"));
        QCOMPARE(l.c<QDateEdit>("DTPicker1")->date(), kNow.date());
        QVERIFY(rec.messages().isEmpty());
    }

    void officesFollowTheVisibilityRule_data() {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("post");
        QTest::addColumn<QStringList>("offices");
        QTest::newRow("own department") << "D1"
                                        << "P1" << QStringList{"2 南区管理处", "9 西区管理处"};
        // Department D9 with post P9 has a right that also shows office 3.
        QTest::newRow("special right") << "D9"
                                       << "P9" << QStringList{"2 南区管理处", "3 北区管理处", "9 西区管理处"};
    }
    void officesFollowTheVisibilityRule() {
        QFETCH(QString, dept);
        QFETCH(QString, post);
        QFETCH(QStringList, offices);
        Ledger l(dept, post);
        for (const Page& p : kPages) {
            QCOMPARE(entries(l.list(p.office)), offices);
            QCOMPARE(l.list(p.office)->currentIndex(), 0);
        }
    }

    // Without a permitted office the writes stay locked; 刷新, 退出 and the item trees still work.
    void noOfficeLocksTheWrites_data() {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("post");
        QTest::newRow("department without offices") << "D7"
                                                    << "P7";
        QTest::newRow("super-user") << ""
                                    << "";
    }
    void noOfficeLocksTheWrites() {
        QFETCH(QString, dept);
        QFETCH(QString, post);
        MessageRecorder rec;
        Ledger l(dept, post);
        // One information message at opening, and no other message however many clicks follow.
        QCOMPARE(rec.texts(), QStringList{"无专项权限!"});
        QCOMPARE(rec.messages().first().icon, platform::Icon::Information);
        QCOMPARE(rec.messages().first().title, QStringLiteral("系统提示"));
        QVERIFY(l.form->permittedOffices().isEmpty());
        for (const Page& p : kPages) {
            // Add, save, delete and export are disabled on both pages.
            for (const char* name : {p.add, p.save, p.remove, p.exportGrid})
                QVERIFY2(!l.button(name)->isEnabled(), name);
            QVERIFY(l.button(p.refresh)->isEnabled());
            QVERIFY(l.button(p.exit)->isEnabled());
            QVERIFY(l.c<QToolButton>(p.treeButton)->isEnabled());
            // The grid holds only its header and the office list is empty, so a refresh lists
            // nothing and loads nothing into the panel.
            QCOMPARE(l.grid(p)->rows(), 1);
            QCOMPARE(l.list(p.office)->count(), 0);
            l.button(p.refresh)->click();
            QCOMPARE(l.grid(p)->rows(), 1);
            QVERIFY(l.box(p.name)->text().isEmpty());
        }
        QCOMPARE(rec.messages().size(), 1);
    }

    void listingByMonthAndOffice() {
        MessageRecorder rec;
        Ledger l;
        const Page& r = kPages[0];
        const Page& p = kPages[1];
        FlexGrid* g = l.grid(r);
        // A new choice does nothing until 刷新.
        l.button(r.add)->click();
        l.choose(l.list(r.month), QStringLiteral("02"));
        l.choose(l.list(r.office), QStringLiteral("9 西区管理处"));
        // Changing month and office alone neither relists nor changes the period until 刷新 is
        // clicked.
        QCOMPARE(keys(g), (QStringList{"1", "2", "3"}));
        QCOMPARE(l.form->period(), QStringLiteral("202403"));
        l.button(r.refresh)->click();
        // Office 9 in February has no rows: the grid keeps only its header, add mode ends and the
        // panel is emptied.
        QCOMPARE(g->rows(), 1);
        QCOMPARE(l.form->period(), QStringLiteral("202402"));
        QCOMPARE(l.button(r.add)->text(), QStringLiteral("新增"));
        QVERIFY(l.box(r.name)->text().isEmpty());

        l.choose(l.list(r.month), QStringLiteral("03"));
        l.button(r.refresh)->click();
        // Office 9 in March holds key 5, which is loaded into the panel.
        QCOMPARE(keys(g), QStringList{"5"});
        QCOMPARE(l.box(r.name)->text(), QStringLiteral("西区商户"));

        // The payments page keeps its own office; its listing loads no row and keeps add mode.
        l.button(p.add)->click();
        l.choose(l.list(p.office), QStringLiteral("9 西区管理处"));
        l.button(p.refresh)->click();
        QCOMPARE(keys(l.grid(p)), QStringList{"2"});
        QCOMPARE(l.grid(p)->row(), 1);
        QCOMPARE(l.button(p.add)->text(), QStringLiteral("取消"));
        QVERIFY(l.box(p.name)->text().isEmpty());

        // A long summary widens its column; a month of short texts leaves it so.
        TestDatabase::run(
            QStringLiteral("UPDATE DSDF收款记录New SET 摘要 = '%1' WHERE SK_ID = 5;").arg(QString(80, u'长')));
        // Column 5 is the summary column.
        const int before = g->colWidth(5);
        l.button(r.refresh)->click();
        const int widened = g->colWidth(5);
        QVERIFY(widened > before);
        // Office 2's short summaries keep the widened width: a listing only ever grows a column
        // here.
        l.choose(l.list(r.office), QStringLiteral("2 南区管理处"));
        l.button(r.refresh)->click();
        QCOMPARE(g->colWidth(5), widened);
        QVERIFY(rec.messages().isEmpty());
    }

    // What 保存 stores of the typed texts: per page, and on an add apart from a change.
    void saveCleansTextsPerPageAndMode_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QStringList>("typed");   // name, summary, invoice no., bill no., remark
        QTest::addColumn<QVariantList>("stored"); // the same columns as stored; an invalid QVariant is NULL
        // An invalid QVariant marks a column expected to be NULL.
        const QVariant null;
        const QStringList spaced{" 甲方 ", " 三月 ", " FP ", " PJ ", "一\n二"};
        const QStringList blanks{"   ", "  ", "  ", "", ""};
        // On a receipt add only the summary is trimmed (to NULL when blank) and the remark loses
        // its line breaks. Name, invoice number and bill number stay exactly as typed.
        QTest::newRow("receipt, add") << 0 << true << spaced << QVariantList{" 甲方 ", "三月", " FP ", " PJ ", "一二"};
        QTest::newRow("receipt, add of blanks") << 0 << true << blanks << QVariantList{"   ", null, "  ", "", null};
        QTest::newRow("receipt, change") << 0 << false << spaced
                                         << QVariantList{" 甲方 ", " 三月 ", " FP ", " PJ ", "一二"};
        // A payment add trims all four boxes: blanks give NULL for summary, invoice and bill
        // numbers, but empty text for the name.
        QTest::newRow("payment, add") << 1 << true << spaced << QVariantList{"甲方", "三月", "FP", "PJ", "一二"};
        // A payment's name of blanks alone is stored as the empty name.
        QTest::newRow("payment, add of blanks") << 1 << true << blanks << QVariantList{"", null, null, null, null};
        // A payment change trims only the summary and joins the remark's lines. A receipt change
        // keeps even the summary's blanks.
        QTest::newRow("payment, change") << 1 << false << spaced
                                         << QVariantList{" 甲方 ", "三月", " FP ", " PJ ", "一二"};
        QTest::newRow("payment, change of blanks") << 1 << false << blanks << QVariantList{"   ", null, "  ", "", null};
    }
    void saveCleansTextsPerPageAndMode() {
        QFETCH(int, page);
        QFETCH(bool, adding);
        QFETCH(QStringList, typed);
        QFETCH(QVariantList, stored);
        const Page& p = kPages[page];
        MessageRecorder rec;
        Ledger l;
        FlexGrid* g = l.grid(p);
        const int rows = g->rows();
        // Adding types a new record into the page, while changing loads grid row 1 into the panel.
        if (adding)
            l.typeNewRecord(p, typed[0]);
        else
            l.clickRow(p, 1);
        QLineEdit* const boxes[] = {l.box(p.name), l.box(p.summary), l.box(p.invoiceNo), l.box(p.billNo)};
        for (int i = 0; i < 4; ++i)
            boxes[i]->setText(typed[i]);
        l.c<QPlainTextEdit>(p.remark)->setPlainText(typed[4]);
        // The same amount for every row, so both modes must store -12.50.
        l.box(p.amount)->setText(QStringLiteral("-12.5"));
        l.button(p.save)->click();
        QCOMPARE(rec.texts(), QStringList{adding ? "数据新增成功" : "数据修改成功"});

        // An added row is appended at the end of the grid; a change stays on row 1.
        const int row = adding ? rows : 1;
        QCOMPARE(g->rows(), adding ? rows + 1 : rows);
        // The key comes from the grid's hidden key column, tying the grid row to the stored
        // record.
        const qint64 key = g->textMatrix(row, kKeyColumn).toLongLong();
        const QString cols[] = {QStringLiteral("名称"), QStringLiteral("摘要"), QStringLiteral("开票号"),
                                QStringLiteral("票据号"), QStringLiteral("备注")};
        for (int i = 0; i < 5; ++i) {
            const QVariant got = column(p, key, cols[i]);
            // NULL is checked apart from the text, because a NULL and empty text both read as "".
            QVERIFY2(got.isNull() == !stored[i].isValid(), qPrintable(cols[i]));
            QCOMPARE(got.toString(), stored[i].toString());
        }
        QCOMPARE(money(column(p, key, QStringLiteral("金额"))), QStringLiteral("-12.50"));
        // Every save here writes the type value 其他, the preselected office 2, the login operator,
        // the fixed clock, and sc 0.
        QCOMPARE(column(p, key, QStringLiteral("对象类型")).toString(), QStringLiteral("其他"));
        QCOMPARE(column(p, key, QStringLiteral("管理处")).toString(), QStringLiteral("2"));
        QCOMPARE(column(p, key, QStringLiteral("CzyDH")).toString(), QStringLiteral("E001"));
        QCOMPARE(db::dialect().dateTime(column(p, key, QStringLiteral("updatedate"))), kNow);
        QCOMPARE(column(p, key, QStringLiteral("sc")).toInt(), 0);

        // The grid shows the texts as typed, the line break kept as it is stored (CR LF); the panel stays on the
        // record in change mode.
        QCOMPARE(g->textMatrix(row, col(Col::Number)), QString::number(row));
        QCOMPARE(g->textMatrix(row, col(Col::Party)), typed[0]);
        QCOMPARE(g->textMatrix(row, col(Col::Amount)), QStringLiteral("-12.50"));
        QCOMPARE(g->textMatrix(row, col(Col::Remark)), QString(typed[4]).replace(u'\n', QStringLiteral("\r\n")));
        QCOMPARE(g->textMatrix(row, col(Col::Office)), QStringLiteral("2 南区管理处"));
        QCOMPARE(g->row(), row);
        QCOMPARE(l.button(p.add)->text(), QStringLiteral("新增"));
        // The arrow keys move the current row; 保存 still writes the record the panel shows, and adds no other.
        const QVariant firstAmount = column(p, 1, QStringLiteral("金额"));
        // setRow moves the current row without a click, so the panel still shows the saved record.
        g->setRow(1);
        l.box(p.amount)->setText(QStringLiteral("7"));
        l.button(p.save)->click();
        // The second save changes the record the panel shows, found by key, and appends no row.
        QCOMPARE(g->rows(), adding ? rows + 1 : rows);
        QCOMPARE(money(column(p, key, QStringLiteral("金额"))), QStringLiteral("7.00"));
        if (adding)
            QCOMPARE(column(p, 1, QStringLiteral("金额")), firstAmount);
    }

    // A save refits the page's grid and a listing widens it: every text the grid shows afterwards is shown whole,
    // the money above all, and the hidden columns stay hidden.
    void gridsShowTheirTextsAfterSavesAndListings_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("action");
        for (int page : {0, 1}) {
            // Six rows: each page with an add, a change, and a plain refresh.
            for (const char* action : {"add", "change", "refresh"})
                QTest::addRow("%s, %s", page == 0 ? "receipts" : "payments", action)
                    << page << QString::fromLatin1(action);
        }
    }
    void gridsShowTheirTextsAfterSavesAndListings() {
        QFETCH(int, page);
        QFETCH(QString, action);
        const Page& p = kPages[page];
        MessageRecorder rec;
        Ledger l;
        FlexGrid* g = l.grid(p);
        // Add and change both save the amount 40; refresh only relists the month.
        if (action == QLatin1String("add")) {
            l.typeNewRecord(p, QStringLiteral("A"));
            l.box(p.amount)->setText(QStringLiteral("40"));
            l.button(p.save)->click();
            QCOMPARE(rec.texts(), QStringList{"数据新增成功"});
        } else if (action == QLatin1String("change")) {
            l.clickRow(p, 1);
            l.box(p.amount)->setText(QStringLiteral("40"));
            l.button(p.save)->click();
            QCOMPARE(rec.texts(), QStringList{"数据修改成功"});
        } else {
            l.show(p);
            l.button(p.refresh)->click();
        }
        // Column 3 is the amount column; its first row shows decimals, e.g. "40.00".
        QVERIFY(g->textMatrix(1, 3).contains(u'.'));
        const QStringList cut = elidedCells(g);
        // Any cells collected from elidedCells are joined into the failure message.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        // Columns 13 on, from the employee number through the key, stay hidden after each action.
        for (int c = 13; c < g->cols(); ++c)
            QVERIFY(g->isColumnHidden(c));
    }

    void saveGuards() {
        MessageRecorder rec;
        Ledger l;
        const Page& r = kPages[0];
        const qint64 before = db::scalar(QStringLiteral("SELECT COUNT(*) FROM DSDF收款记录New")).toLongLong();
        // Add mode with an empty panel: the save stops at the name check.
        l.button(r.add)->click();
        l.button(r.save)->click();
        // A single blank passes the name check, since the next message is the item one.
        l.box(r.name)->setText(QStringLiteral(" "));
        l.button(r.save)->click();
        // The root picks nothing and the tree stays open.
        l.pickItem(r, QStringLiteral("*XMLX001"));
        QVERIFY(l.c<platform::TreeView>(r.tree)->isVisible());
        // Nothing was picked from the root, so the item check fails a second time.
        l.button(r.save)->click();
        l.pickItem(r, QStringLiteral("$I0101"));
        // The item box shows the picked node's name, not its key.
        QCOMPARE(l.box(r.item)->text(), QStringLiteral("住宅物业费"));
        l.button(r.save)->click();
        l.box(r.amount)->setText(QStringLiteral("12abc"));
        l.button(r.save)->click();
        l.box(r.amount)->setText(QStringLiteral("0"));
        // Index -1 leaves no office chosen; the amount "0" has already passed both amount checks.
        l.list(r.office)->setCurrentIndex(-1);
        l.button(r.save)->click();
        // The message order shows the checks run name, item, empty amount, numeric amount, office,
        // and each one stops the save.
        QCOMPARE(rec.texts(), (QStringList{"请输入名称", "请选择收费项目", "请选择收费项目", "金额不能为空,请输入金额",
                                           "请输入金额，不能输入其他类型数据", "请选择管理处"}));
        // No row was inserted and add mode (button 取消) is still on.
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM DSDF收款记录New")).toLongLong(), before);
        QCOMPARE(l.button(r.add)->text(), QStringLiteral("取消"));

        // The payments panel is empty after the opening: a typed record is no record to change.
        rec.clear();
        const Page& p = kPages[1];
        // Texts typed without add mode and without a loaded row: the save refuses, as there is no
        // record to change.
        l.box(p.name)->setText(QStringLiteral("甲"));
        l.box(p.amount)->setText(QStringLiteral("1"));
        l.button(p.save)->click();
        // An empty month: nothing to change or delete; 新增 then 取消 leaves the panel empty.
        l.choose(l.list(p.month), QStringLiteral("02"));
        l.button(p.refresh)->click();
        l.button(p.save)->click();
        l.button(p.remove)->click();
        QCOMPARE(rec.texts(),
                 (QStringList{"请选择需要修改的记录", "请选择需要修改的记录", "请选择需要删除的收款记录"}));
        // A second click on 取消 ends add mode but leaves the typed name in the box. A save then
        // refuses for lack of a loaded record.
        l.button(p.add)->click();
        l.box(p.name)->setText(QStringLiteral("甲"));
        l.button(p.add)->click();
        QCOMPARE(l.button(p.add)->text(), QStringLiteral("新增"));
        QCOMPARE(l.box(p.name)->text(), QStringLiteral("甲"));
        l.button(p.save)->click();
        QCOMPARE(rec.lastText(), QStringLiteral("请选择需要修改的记录"));
        // Added there, it is row 1, which the panel shows in change mode.
        l.typeNewRecord(p, QStringLiteral("乙"));
        l.button(p.save)->click();
        QCOMPARE(rec.lastText(), QStringLiteral("数据新增成功"));
        QCOMPARE(l.grid(p)->rows(), 2);
        QCOMPARE(l.grid(p)->textMatrix(1, col(Col::Number)), QStringLiteral("1"));
        QCOMPARE(l.button(p.add)->text(), QStringLiteral("新增"));
    }

    // A row click ends add mode and loads the whole row, the office list included; a code the lists lack is
    // shown as an entry of its own and written back as it was.
    void rowLoadAndOfficeList() {
        MessageRecorder rec;
        Ledger l;
        const Page& r = kPages[0];
        // The unsaved typed name is dropped when a row is clicked.
        l.button(r.add)->click();
        l.box(r.name)->setText(QStringLiteral("未存"));
        l.clickRow(r, 2);
        QCOMPARE(l.button(r.add)->text(), QStringLiteral("新增"));
        QCOMPARE(l.box(r.name)->text(), QStringLiteral("个体商户"));
        QCOMPARE(l.box(r.amount)->text(), QStringLiteral("0"));
        // Row 2 loads whole: amount "0", its own date, and 无 for its missing codes.
        QCOMPARE(l.c<QDateEdit>("DTPicker2")->date(), QDate(2024, 3, 31));
        QCOMPARE(l.list(r.invoiceType)->currentText(), QStringLiteral("无"));
        QCOMPARE(l.list(r.person)->currentText(), QStringLiteral("无"));

        // A record saved into office 9 while office 2's month is listed: its row carries office 9.
        l.typeNewRecord(r, QStringLiteral("西区客户"));
        l.choose(l.list(r.office), QStringLiteral("9 西区管理处"));
        l.button(r.save)->click();
        FlexGrid* g = l.grid(r);
        // The added record is the last grid row.
        const int added = g->rows() - 1;
        QCOMPARE(g->textMatrix(added, col(Col::Office)), QStringLiteral("9 西区管理处"));
        QCOMPARE(column(r, g->textMatrix(added, kKeyColumn).toLongLong(), QStringLiteral("管理处")).toString(),
                 QStringLiteral("9"));
        // A row click sets the office list to that row's office, whichever office the listing
        // used.
        l.clickRow(r, 1);
        QCOMPARE(l.list(r.office)->currentText(), QStringLiteral("2 南区管理处"));
        l.clickRow(r, added);
        QCOMPARE(l.list(r.office)->currentText(), QStringLiteral("9 西区管理处"));

        const Page& p = kPages[1];
        // Payment row 1's person E002 is not in the opening list, so the row click adds an entry
        // for it, which stays selected.
        l.clickRow(p, 1);
        QCOMPARE(l.list(p.person)->currentText(), QStringLiteral("E002 李出纳"));
        QCOMPARE(entries(l.list(p.person)), (QStringList{"无", "E001 张会计", "E002 李出纳"}));
        QCOMPARE(l.list(p.invoiceType)->currentText(), QStringLiteral("K2 专用发票"));
        QCOMPARE(l.box(p.item)->text(), QStringLiteral("保洁费"));
        // A save with no edits writes the loaded codes back unchanged, E002 and K2 included.
        l.button(p.save)->click();
        QCOMPARE(rec.lastText(), QStringLiteral("数据修改成功"));
        QCOMPARE(column(p, 1, QStringLiteral("付款人")).toString(), QStringLiteral("E002"));
        QCOMPARE(column(p, 1, QStringLiteral("开票类型")).toString(), QStringLiteral("K2"));

        // A collector typed without a blank is none; one typed as code and name keeps that code, unchecked.
        l.clickRow(r, 1);
        // Typed text without a blank carries no code: the record's person becomes NULL and the
        // grid shows 无.
        l.list(r.person)->setEditText(QStringLiteral("张三"));
        l.button(r.save)->click();
        QVERIFY(column(r, 1, QStringLiteral("收款人")).isNull());
        QCOMPARE(g->textMatrix(1, col(Col::Person)), QStringLiteral("无"));
        // For "code name" text, the part before the blank is stored unchecked and the grid shows
        // the part after it. The list gains no entry.
        l.list(r.person)->setEditText(QStringLiteral("E009 王五"));
        l.button(r.save)->click();
        QCOMPARE(column(r, 1, QStringLiteral("收款人")).toString(), QStringLiteral("E009"));
        QCOMPARE(g->textMatrix(1, col(Col::Person)), QStringLiteral("王五"));
        QCOMPARE(entries(l.list(r.person)), (QStringList{"无", "E001 张会计"}));
    }

    // A record another user deleted after the panel loaded it is neither changed nor deleted again.
    void recordDeletedMeanwhile_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("goneOnChange");
        QTest::addColumn<QString>("goneOnDelete");
        QTest::newRow("receipts") << 0 << "该收款记录已被删除，修改未保存"
                                  << "该收款记录已不存在，可能已被其他用户删除。";
        QTest::newRow("payments") << 1 << "该付款记录已被删除，修改未保存"
                                  << "该付款记录已不存在，可能已被其他用户删除。";
    }
    void recordDeletedMeanwhile() {
        QFETCH(int, page);
        QFETCH(QString, goneOnChange);
        QFETCH(QString, goneOnDelete);
        const Page& p = kPages[page];
        MessageRecorder rec;
        Ledger l;
        l.clickRow(p, 1);
        const QVariant amount = column(p, 1, QStringLiteral("金额"));
        // Marks the loaded record deleted behind the form's back, as another user's delete would.
        TestDatabase::run(QStringLiteral("UPDATE %1 SET sc = 1 WHERE %2 = 1;")
                              .arg(QString::fromUtf8(p.table), QString::fromUtf8(p.key)));
        l.box(p.amount)->setText(QStringLiteral("1"));
        // The save refuses with the page's message: the amount stays as read and sc stays 1.
        l.button(p.save)->click();
        QCOMPARE(rec.texts(), QStringList{goneOnChange});
        QCOMPARE(column(p, 1, QStringLiteral("金额")), amount);
        QCOMPARE(column(p, 1, QStringLiteral("sc")).toInt(), 1);

        rec.clear();
        const int rows = l.grid(p)->rows();
        // Yes answers the confirmation. The delete then reports the record gone, and the grid
        // still drops its row.
        rec.queue(Answer::Yes);
        l.button(p.remove)->click();
        QCOMPARE(rec.texts(), (QStringList{"是否要删除您所选择的记录", goneOnDelete}));
        QCOMPARE(l.grid(p)->rows(), rows - 1);
    }

    void deleting() {
        MessageRecorder rec;
        Ledger l;
        const Page& r = kPages[0];
        FlexGrid* g = l.grid(r);
        // The middle row: the numbers keep their gap, the last row is loaded.
        l.clickRow(r, 2);
        rec.queue(Answer::Yes);
        l.button(r.remove)->click();
        QCOMPARE(rec.texts(), (QStringList{"是否要删除您所选择的记录", "删除成功"}));
        // The confirmation is a yes/no question with the information icon.
        QCOMPARE(rec.messages().first().buttons, platform::Buttons::YesNo);
        QCOMPARE(rec.messages().first().icon, platform::Icon::Information);
        QCOMPARE(column(r, 2, QStringLiteral("sc")).toInt(), 1);
        QCOMPARE(keys(g), (QStringList{"1", "3"}));
        // Grid row 2 now holds key 3 and still shows the number 3: rows are not renumbered.
        QCOMPARE(g->textMatrix(2, col(Col::Number)), QStringLiteral("3"));
        // The current row stays at 2, so the panel loads the row that moved up.
        QCOMPARE(g->row(), 2);
        QCOMPARE(l.box(r.name)->text(), QStringLiteral("某广告公司"));

        // No deletes nothing.
        rec.queue(Answer::No);
        l.button(r.remove)->click();
        QCOMPARE(g->rows(), 3);
        // Key 3 is still live after the No answer.
        QCOMPARE(column(r, 3, QStringLiteral("sc")).toInt(), 0);

        // In add mode the highlighted row goes all the same; with rows left, add mode ends.
        l.button(r.add)->click();
        rec.queue(Answer::Yes);
        l.button(r.remove)->click();
        QCOMPARE(keys(g), QStringList{"1"});
        QCOMPARE(l.button(r.add)->text(), QStringLiteral("新增"));
        QCOMPARE(l.box(r.name)->text(), QStringLiteral("华润燃气"));

        // The only row: the panel is emptied and add mode stays.
        l.button(r.add)->click();
        l.box(r.name)->setText(QStringLiteral("新"));
        rec.queue(Answer::Yes);
        l.button(r.remove)->click();
        QCOMPARE(g->rows(), 1);
        QVERIFY(l.box(r.name)->text().isEmpty());
        QCOMPARE(l.button(r.add)->text(), QStringLiteral("取消"));
        QVERIFY(rec.settled());
    }

    // The whole 18-column grid goes to the workbook; the hidden columns are offered with their headers and come
    // out at width 0.
    void exportWritesTheWholeGrid_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("keyHeader");
        QTest::newRow("receipts") << 0 << "SK_ID";
        QTest::newRow("payments") << 1 << "FK_ID";
    }
    void exportWritesTheWholeGrid() {
        QFETCH(int, page);
        QFETCH(QString, keyHeader);
        const Page& p = kPages[page];
        // The temporary directory removes the exported file when the test ends.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("其他.xlsx"));
        MessageRecorder rec;
        platform::FileServiceRecorder files;
        Ledger l;
        // Switches tabs by index here, since the page comes from the data table as an int.
        l.form->SSTab1->setCurrentIndex(page);
        bool exported = false;
        // Queued before the click, this runs once the export dialog's modal loop starts. If the
        // active modal widget is not the export dialog, it returns and exported stays false, so
        // the test fails.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<common::frmToExcel*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            QCOMPARE(dialog->Grid, l.grid(p));
            QCOMPARE(dialog->Grid1->cols(), 18);
            // The key column is offered ticked with √ but at width 0, like the other hidden
            // columns.
            QCOMPARE(dialog->Grid1->textMatrix(1, kKeyColumn), QStringLiteral("√"));
            QCOMPARE(dialog->Grid1->colWidth(kKeyColumn), 0);
            QVERIFY(dialog->Text1[1]->text().isEmpty());
            // Text1[0] is the file path; Text1[2] is the sheet name that readBack opens below.
            dialog->Text1[0]->setText(path);
            dialog->Text1[1]->setText(QStringLiteral("其他收支"));
            dialog->Text1[2]->setText(QStringLiteral("明细"));
            dialog->Toolbar1->findChild<QAction*>(QStringLiteral("输出"))->trigger();
            // An accepted dialog means the workbook was written. Otherwise it is rejected so the
            // click returns.
            exported = dialog->result() == QDialog::Accepted;
            if (!exported)
                dialog->reject();
        });
        l.button(p.exportGrid)->click();
        QVERIFY(exported);
        QVERIFY2(rec.messages().isEmpty(), qPrintable(rec.texts().join(u'|')));

        QString error;
        const QJsonObject book = readBack(path, QStringLiteral("明细"), &error);
        QVERIFY2(!book.isEmpty(), qPrintable(error));
        // Numeric cells are read as doubles and printed with QString::number, so the key 1 reads
        // "1".
        auto text = [&](const char* ref) {
            const QJsonValue v = cellOf(book, QString::fromLatin1(ref)).value(QStringLiteral("value"));
            return v.isDouble() ? QString::number(v.toDouble()) : v.toString();
        };
        // Headers are on row 4 and data starts at row 5. Column B is grid column 1 (name), N is
        // column 13 and R the key column.
        QCOMPARE(text("B4"), QStringLiteral("名称"));
        QCOMPARE(text("N4"), QStringLiteral("工号"));
        QCOMPARE(text("R4"), keyHeader);
        QCOMPARE(text("R5"), QStringLiteral("1"));
        const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
        // Columns N to R, the grid's hidden ones, come out hidden in the workbook, while M
        // (office) does not.
        for (const char* col : {"N", "O", "P", "Q", "R"})
            QVERIFY2(widths.value(QString::fromLatin1(col)).toObject().value(QStringLiteral("hidden")).toBool(), col);
        QVERIFY(!widths.value(QStringLiteral("M")).toObject().value(QStringLiteral("hidden")).toBool());
    }

    void failuresAreShown() {
        MessageRecorder rec;
        Ledger l;
        const Page& p = kPages[1];
        // An SQLite trigger that aborts every insert into the payments table, so the save's insert
        // fails.
        TestDatabase::run(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON DSDF付款记录New "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        l.typeNewRecord(p, QStringLiteral("甲"));
        l.button(p.save)->click();
        QCOMPARE(rec.messages().size(), 1);
        QVERIFY2(rec.lastText().startsWith(QStringLiteral("错误号：")), qPrintable(rec.lastText()));
        QVERIFY(rec.lastText().contains(QStringLiteral("描述：")));
        // The failed save leaves the grid at its header and one payment, with add mode and the
        // typed name kept.
        QCOMPARE(l.grid(p)->rows(), 2);
        QCOMPARE(l.button(p.add)->text(), QStringLiteral("取消"));
        QCOMPARE(l.box(p.name)->text(), QStringLiteral("甲"));

        // A listing that fails is shown, and its grid is shown again, empty.
        rec.clear();
        // Dropping the invoice-type table makes the next receipts listing fail.
        TestDatabase::run(QStringLiteral("DROP TABLE DSDF开票类型New;"));
        l.show(kPages[0]);
        l.button(kPages[0].refresh)->click();
        QCOMPARE(rec.messages().size(), 1);
        QVERIFY(rec.lastText().startsWith(QStringLiteral("错误号：")));
        // The failed listing leaves only the header, and the grid is still visible.
        QCOMPARE(l.grid(kPages[0])->rows(), 1);
        QVERIFY(l.grid(kPages[0])->isVisible());
    }

    // Opened in the main window's client area: centred, at its own fixed size; either 退出 closes it.
    void opensCentredAndExits() {
        // Only the department is set here, and the clock is not fixed.
        db::loginIdentity().deptCode = QStringLiteral("D1");
        QMdiArea area;
        area.resize(1200, 800);
        area.show();
        setMdiClient(&area);
        QWidget* form = createOtherLedgerForm();
        QCOMPARE(form->objectName(), QStringLiteral("frm其他收支管理"));
        QVERIFY(!(form->windowState() & Qt::WindowMaximized));
        QPointer<QMdiSubWindow> sub = area.addSubWindow(form);
        // With this attribute, closing deletes the sub-window, which sets the QPointer to null.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        const QSize inner = area.viewport()->size();
        // The sub-window sits centred in the area's viewport, halfway across each spare dimension.
        QCOMPARE(sub->pos(), QPoint((inner.width() - sub->width()) / 2, (inner.height() - sub->height()) / 2));
        // Command12 is the payments page's exit button.
        form->findChild<QPushButton*>(QStringLiteral("Command12"))->click();
        // QTRY_VERIFY waits, since the sub-window is deleted only after the close returns.
        QTRY_VERIFY(sub.isNull());
        // The client area and identity are reset so later tests do not see this area or
        // department.
        setMdiClient(nullptr);
        db::loginIdentity() = {};
    }
};

QTEST_MAIN(TestOtherLedgerWindow)
#include "test_other_ledger_window.moc"
