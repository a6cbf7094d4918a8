/*
 * A Qt Test suite that drives the owner write-off (FrmZhDSDF), advance payment (FrmZhYSZF) and
 * payment edit (FrmZhFKXG) dialogs against a database built from SQL fixtures. Each test builds a
 * Fixture: a fresh database, a recorder of the message boxes shown, and a TestLedger that plays
 * the ledger window. The test then opens a dialog, works it with simulated clicks and keys, and
 * checks the recorded messages, the ledger callbacks (refresh count, balance text) and the rows
 * read back with SQL. init fixes the clock and the logged-in employee before every test, and
 * cleanup releases the clock afterwards.
 */
#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "ledger/ledger_context.h"
#include "ledger/payments_page.h"
#include "ledger/record_grid.h"
#include "ledger/record_store.h"
#include "owner/owner_dialogs.h"
#include "owner/owner_texts.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/tree_view.h"
#include "test_database.h"
#include "widget_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using db::Money;
using WO = ledger::WriteOffColumn;

namespace {

// init hands this to db::setFixedNow, so default picker dates and the saved update stamps can be
// compared with it exactly.
const QDateTime kNow(QDate(2024, 4, 2), QTime(10, 30, 0));

// The ledger window as the dialogs see it: owner 7, chosen under office 01.
class TestLedger : public ledger::LedgerContext {
public:
    // The party every opener receives; openingNeedsAnOwnerAndTakesTheOwnersOffice clears it to
    // reach the no-owner path and then sets it again.
    std::optional<ledger::Party> owner = ledger::Party::owner(7, QStringLiteral("李四"), QStringLiteral("01"));
    // Last text a dialog pushed through setAdvanceBalanceText; tests compare it with the advance
    // balance they expect after a save.
    QString balance;
    // Counts reloadPayments calls; a value of 0 after a failed save shows the dialog did not
    // report back to the ledger.
    int refreshes = 0;
    QWidget window;
    // Set only by the payments page test, so that a reload also relists that page's grid;
    // otherwise null and reloads only count.
    ledger::PaymentsPage* page = nullptr;

    std::optional<ledger::Party> currentParty() const override { return owner; }
    // Fixed period, which the advance dialog is expected to copy.
    QString period() const override { return QStringLiteral("202403"); }
    void setAdvanceBalanceText(const QString& text) override { balance = text; }
    void reloadPayments() override {
        ++refreshes;
        if (page)
            page->listRecords();
    }
    QWidget* ledgerWindow() override { return &window; }
};

// A fresh database from the fixtures, the messages shown and the ledger the dialogs report to.
struct Fixture {
    // The default list loads only the base data; aFailureMidwayWritesNothing adds a second file on
    // top.
    explicit Fixture(const QStringList& fixtures = {QStringLiteral("dialogs_base.sql")}) : db(fixtures) {}
    // Declared first, so the database exists before the recorder and ledger are built, and
    // outlives them.
    TestDatabase db;
    platform::MessageRecorder messages;
    TestLedger ledger;
};

void clickCell(platform::FlexGrid* grid, int row, int col) {
    // The cell's rectangle in viewport coordinates; it is invalid when the row or column does not
    // exist or the cell is not shown, which the next check reports.
    const QRect r = grid->visualRect(grid->model()->index(row, col));
    QVERIFY(r.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

// An owner as a dialog is made for it, with the office the ledger hands over when one is given.
ledger::Party ownerOf(int ownerId, const QString& office = {}) {
    // The display name is left empty; tests that check the name build the party with Party::owner
    // directly.
    return ledger::Party::owner(ownerId, QString(), office);
}

// Payment 10 of owner 7 as the payments grid hands it to the edit dialog.
void setPayment10(owner::FrmZhFKXG& d) {
    d.XM_DH = QStringLiteral("Z01");
    // 12000 cents is 120.00, the amount the edit dialog shows in Text3 for payment 10.
    d.JE = Money::fromCents(12000);
    d.FKRQ = QDate(2024, 3, 10);
    d.FK_ID = 10;
}

// The operator, time and office a saved payout carries, in three columns from czyDH on.
void checkStamp(const QSqlQuery& q, int czyDH) {
    // E01 is the employee number init sets, and 01 is the office, so the stamp shows the save came
    // from this login under that office.
    QCOMPARE(q.value(czyDH).toString(), QStringLiteral("E01"));
    QCOMPARE(db::dialect().dateTime(q.value(czyDH + 1)), kNow);
    QCOMPARE(q.value(czyDH + 2).toString(), QStringLiteral("01"));
}

// Types an amount into the editor and presses Enter.
void enterAmount(ledger::WriteOffDialog& d, const QString& text) {
    // Cleared first so the typed text replaces the amount the editor opened with rather than being
    // appended to it.
    d.Text1->clear();
    QTest::keyClicks(d.Text1, text);
    QTest::keyClick(d.Text1, Qt::Key_Return);
}

// The row of a receipt in the write-off grid, 0 when not listed.
int rowOf(const platform::FlexGrid* grid, qint64 receiptId) {
    // Row 0 is the header, so the search starts at 1 and 0 can mean "not listed".
    for (int r = 1; r < grid->rows(); ++r)
        if (grid->textMatrix(r, int(WO::ReceiptKey)).toLongLong() == receiptId)
            return r;
    return 0;
}

} // namespace

// Qt Test runs each private slot as one test, calling init before it and cleanup after it.
class TestOwnerDialogs : public QObject {
    Q_OBJECT
private slots:
    void init() {
        db::setFixedNow(kNow);
        // The operator every save is expected to stamp into CzyDH.
        db::loginIdentity().employeeNo = QStringLiteral("E01");
    }
    // Releases the fixed clock so nothing after the suite sees the test time.
    void cleanup() { db::setFixedNow(std::nullopt); }

    void writeOffMainPath() {
        Fixture f;
        VELMORA_REQUIRE_DB(f.db);
        // Counted before the dialog opens; only the two rows given amounts should add payouts.
        const int payments = TestDatabase::rowCount(QStringLiteral("DSDF付款记录New"));
        {
            // Opened with office 01 and parented to the ledger window, as the real opener does.
            owner::FrmZhDSDF d(f.ledger, ownerOf(7, QStringLiteral("01")), &f.ledger.window);
            d.show();
            auto* grid = d.findChild<platform::FlexGrid*>(QStringLiteral("MSFlexGrid1"));
            QVERIFY(grid);
            QCOMPARE(d.windowTitle(), QStringLiteral("业主代收代付"));
            QCOMPARE(gridRow(grid, 0), (QStringList{"序", "收款日期", "项目", "摘要", "金额", "余额", "本次结算金额",
                                                    "SK_ID", "项目代号"}));
            // Used up (2), income, deleted, other parties' receipts are not offered; 0.01 left is.
            QCOMPARE(grid->rows(), 5);
            // Receipt 1 keeps its full 100.00, and the payout column starts empty.
            QCOMPARE(gridRow(grid, 1),
                     (QStringList{"1", "2024-01-05", "代收水费", "一月水费", "100.00", "100.00", "", "1", "D01"}));
            // Receipt 3 of 30.00 has only 0.01 left and is still offered.
            QCOMPARE(gridRow(grid, 2).mid(4, 4), (QStringList{"30.00", "0.01", "", "3"}));
            QCOMPARE(gridRow(grid, 3).mid(4, 4), (QStringList{"40.00", "40.00", "", "4"})); // its payout was deleted
            // Receipt 9 has neither date nor summary; the blank cells are kept rather than filled.
            QCOMPARE(gridRow(grid, 4), (QStringList{"4", "", "代收电费", "", "20.00", "20.00", "", "9", "D02"}));
            // The SK_ID and item-code columns are carried in the grid but hidden at width 0.
            QCOMPARE(grid->colWidth(7), 0);
            QCOMPARE(grid->colWidth(8), 0);
            // The staff combo offers 无 first and then one entry per employee as "code name".
            QCOMPARE(entries(d.Combo1), (QStringList{"无", "E01 张三"}));
            QCOMPARE(d.Combo1->currentText(), QStringLiteral("无"));
            QCOMPARE(d.Combo2->currentText(), QStringLiteral("无"));
            QCOMPARE(d.DTPicker1->date(), kNow.date());

            // Clicking a payout cell opens the amount editor over it.
            clickCell(grid, 1, int(WO::Payout));
            QVERIFY(d.Text1->isVisible());
            // Enter commits the amount formatted to two decimals, then moves the editor down one
            // row.
            enterAmount(d, QStringLiteral("30"));
            QCOMPARE(grid->textMatrix(1, int(WO::Payout)), QStringLiteral("30.00"));
            QVERIFY(d.Text1->isVisible()); // walked down to row 2
            enterAmount(d, QStringLiteral("0.01"));
            QCOMPARE(grid->textMatrix(2, int(WO::Payout)), QStringLiteral("0.01"));
            // Clicking any other column closes the editor without writing.
            clickCell(grid, 3, int(WO::Item));
            QVERIFY(!d.Text1->isVisible());

            d.Combo2->setCurrentIndex(1);
            d.Text4->setText(QStringLiteral("KP7"));
            d.Text3->setPlainText(QStringLiteral("  核销备注 "));
            // Command1 is 核销: it writes the payouts, shows the success message, accepts the dialog
            // and reloads the ledger once.
            QTest::mouseClick(d.Command1, Qt::LeftButton);
            QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("核销代收代付成功")});
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(f.ledger.refreshes, 1);
        }
        // Two payouts: one for receipt 1 (30.00) and one for receipt 3 (0.01); the rows left blank
        // add nothing.
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF付款记录New")), payments + 2);
        // The join reads the receipt each payout is linked to, and ordering by FK_ID puts receipt
        // 1's payout first; the query relies on the new payouts having FK_ID above 10.
        QSqlQuery q = db::exec(QStringLiteral("SELECT p.金额, p.项目, p.摘要, p.开票类型, p.开票号, p.付款方式, "
                                              "p.付款人, p.备注, p.管理处, p.CzyDH, l.SK_ID "
                                              "FROM DSDF付款记录New p INNER JOIN DSDF代收代付New l ON l.FK_ID = "
                                              "p.FK_ID WHERE p.FK_ID > 10 ORDER BY p.FK_ID"));
        QVERIFY(q.next());
        QCOMPARE(db::dialect().money(q.value(0)).toString(), QStringLiteral("30.00"));
        // The payout's summary is copied from its receipt's summary.
        QCOMPARE(q.value(2).toString(), QStringLiteral("一月水费"));
        // Combo2 at index 1 stores the invoice type code, not the "code name" text.
        QCOMPARE(q.value(3).toString(), QStringLiteral("01"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("KP7"));
        // The payment method was never chosen, so it is stored as NULL.
        QVERIFY(q.value(5).isNull());
        // The payer left at 无 is stored as an empty string, not NULL, unlike the advance payment
        // dialog.
        QVERIFY(!q.value(6).isNull());
        QCOMPARE(q.value(6).toString(), QString());
        // The remark is saved without its leading and trailing spaces.
        QCOMPARE(q.value(7).toString(), QStringLiteral("核销备注"));
        QCOMPARE(q.value(8).toString(), QStringLiteral("01"));
        QCOMPARE(q.value(9).toString(), QStringLiteral("E01"));
        QCOMPARE(q.value(10).toLongLong(), 1);
        QVERIFY(q.next());
        // The newest payout is the one for receipt 3; its id is kept so it can be deleted below.
        const qint64 secondPayout = db::scalar(QStringLiteral("SELECT MAX(FK_ID) FROM DSDF付款记录New")).toLongLong();
        QCOMPARE(q.value(10).toLongLong(), 3);
        // Releases the query before the next dialogs run their own queries on the same connection.
        q.finish();

        // Receipt 3 is used up now; deleting its payout on the payments page brings it back, still linked.
        {
            owner::FrmZhDSDF d(f.ledger, ownerOf(7));
            d.show();
            // Receipt 3 has no amount left, so it is no longer listed.
            QCOMPARE(rowOf(d.MSFlexGrid1, 3), 0);
            // 100.00 less the 30.00 written off leaves 70.00 on receipt 1.
            QCOMPARE(d.MSFlexGrid1->textMatrix(rowOf(d.MSFlexGrid1, 1), int(WO::Remainder)), QStringLiteral("70.00"));
        }
        // Deleting the payout through the record API frees its amount again.
        QCOMPARE(ledger::deleteRecord(ledger::RecordKind::Payment, secondPayout), ledger::WriteResult::Done);
        owner::FrmZhDSDF d(f.ledger, ownerOf(7));
        d.show();
        // Receipt 3 is offered again with its 0.01, since the deleted payout no longer counts
        // against it.
        QCOMPARE(d.MSFlexGrid1->textMatrix(rowOf(d.MSFlexGrid1, 3), int(WO::Remainder)), QStringLiteral("0.01"));
        QVERIFY(ledger::receiptLinked(3)); // the receipts page still refuses to change it
    }

    void amountEditorChecks() {
        Fixture f;
        VELMORA_REQUIRE_DB(f.db);
        owner::FrmZhDSDF d(f.ledger, ownerOf(7));
        d.show();
        auto* grid = d.MSFlexGrid1;
        clickCell(grid, 1, int(WO::Payout));
        // Text that is not a number gives the format message and writes nothing.
        enterAmount(d, QStringLiteral("abc"));
        // 100.01 is above receipt 1's remainder, and the message names the remainder 100.00.
        enterAmount(d, QStringLiteral("100.01"));
        QCOMPARE(f.messages.texts(), (QStringList{"输入格式不正确，请输入正确金额", "输入金额不能大于余额(100.00)"}));
        // After a rejected amount the editor stays open with the text selected, ready to be typed
        // over.
        QVERIFY(d.Text1->isVisible());
        QCOMPARE(d.Text1->selectedText(), QStringLiteral("100.01"));
        QCOMPARE(grid->textMatrix(1, int(WO::Payout)), QString());
        enterAmount(d, QStringLiteral("100"));
        QCOMPARE(grid->textMatrix(1, int(WO::Payout)), QStringLiteral("100.00"));
        // A negative amount passes both checks and is written as -5.00 on row 2.
        enterAmount(d, QStringLiteral("-5"));
        QCOMPARE(grid->textMatrix(2, int(WO::Payout)), QStringLiteral("-5.00"));
        // An empty editor takes an earlier amount back.
        clickCell(grid, 1, int(WO::Payout));
        // The editor reopens holding the amount already in the cell.
        QCOMPARE(d.Text1->text(), QStringLiteral("100.00"));
        enterAmount(d, QString());
        QCOMPARE(grid->textMatrix(1, int(WO::Payout)), QString());
        // Typed but not committed: dropped.
        clickCell(grid, 3, int(WO::Payout));
        QTest::keyClicks(d.Text1, QStringLiteral("7"));
        // Moving to another cell without pressing Enter discards the typed 7.
        clickCell(grid, 3, int(WO::Date));
        QCOMPARE(grid->textMatrix(3, int(WO::Payout)), QString());
        // Enter on the last row hides the editor and hands the focus to 核销.
        clickCell(grid, 4, int(WO::Payout));
        enterAmount(d, QStringLiteral("20"));
        QVERIFY(!d.Text1->isVisible());
        QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.Command1));
        // Nothing above added a message beyond the first two rejections.
        QCOMPARE(f.messages.texts().size(), 2);
    }

    void writeOffWithNothingToWriteOff() {
        Fixture f;
        VELMORA_REQUIRE_DB(f.db);
        {
            // No open receipt: 核销 does nothing, the dialog stays.
            owner::FrmZhDSDF d(f.ledger, ownerOf(99));
            d.show();
            // Owner 99 has no open receipt, so only the header row is listed.
            QCOMPARE(d.MSFlexGrid1->rows(), 1);
            QTest::mouseClick(d.Command1, Qt::LeftButton);
            QVERIFY(d.isVisible());
            QCOMPARE(f.ledger.refreshes, 0);
            // Command2 closes the dialog as rejected.
            QTest::mouseClick(d.Command2, Qt::LeftButton);
            QCOMPARE(d.result(), int(QDialog::Rejected));
        }
        // Receipts but no amount: nothing written, the list refreshed, no message, closed.
        const int payments = TestDatabase::rowCount(QStringLiteral("DSDF付款记录New"));
        owner::FrmZhDSDF d(f.ledger, ownerOf(7));
        d.show();
        // With receipts listed but no amounts entered, 核销 still accepts and reloads, yet writes
        // nothing and shows no message.
        QTest::mouseClick(d.Command1, Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(f.ledger.refreshes, 1);
        QVERIFY(f.messages.texts().isEmpty());
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF付款记录New")), payments);
    }

    void aFailureMidwayWritesNothing() {
        // The second fixture adds a trigger that refuses the link for receipt 3.
        Fixture f({QStringLiteral("dialogs_base.sql"), QStringLiteral("dialogs_link_trigger.sql")});
        VELMORA_REQUIRE_DB(f.db);
        const int payments = TestDatabase::rowCount(QStringLiteral("DSDF付款记录New"));
        const int links = TestDatabase::rowCount(QStringLiteral("DSDF代收代付New"));
        owner::FrmZhDSDF d(f.ledger, ownerOf(7, QStringLiteral("01")));
        d.show();
        clickCell(d.MSFlexGrid1, 1, int(WO::Payout));
        enterAmount(d, QStringLiteral("10"));
        // The first Enter filled row 1 and moved the editor to row 2, so this amount goes to
        // receipt 3.
        enterAmount(d, QStringLiteral("0.01")); // receipt 3, whose link the database refuses
        QTest::mouseClick(d.Command1, Qt::LeftButton);
        QCOMPARE(f.messages.texts().size(), 1);
        // The error message carries an error number and a description that includes the database's
        // own text.
        QVERIFY2(f.messages.lastText().startsWith(QStringLiteral("错误号：")), qPrintable(f.messages.lastText()));
        QVERIFY(f.messages.lastText().contains(QStringLiteral("描述：")));
        QVERIFY(f.messages.lastText().contains(QStringLiteral("link refused")));
        // Neither the payout for receipt 1 nor the refused one remains, so the writes for one 核销
        // succeed or fail together.
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF付款记录New")), payments);
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF代收代付New")), links);
        QVERIFY(d.isVisible());
        QCOMPARE(f.ledger.refreshes, 0);
        // The entered amounts stay in the grid so the user can press 核销 again.
        QCOMPARE(d.MSFlexGrid1->textMatrix(1, int(WO::Payout)), QStringLiteral("10.00"));
        QCOMPARE(d.MSFlexGrid1->textMatrix(2, int(WO::Payout)), QStringLiteral("0.01"));
    }

    void aWriteOffMadeMeanwhileIsNotOverrun() {
        Fixture f;
        VELMORA_REQUIRE_DB(f.db);
        owner::FrmZhDSDF d(f.ledger, ownerOf(7, QStringLiteral("01")));
        d.show();
        clickCell(d.MSFlexGrid1, 1, int(WO::Payout));
        enterAmount(d, QStringLiteral("20")); // fits the 100.00 shown

        // Another client pays out 90.00 of the same receipt meanwhile.
        {
            // An empty string from openSecondConnection means the second connection opened.
            QCOMPARE(f.db.openSecondConnection(QStringLiteral("other")), QString());
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("other")));
            // The test's own note gives this payout as 90.00, leaving 10.00 of receipt 1's 100.00.
            QVERIFY(q.exec(QStringLiteral("INSERT INTO DSDF付款记录New (名称, 对象类型, 项目, 金额, sc) VALUES ('7', "
                                          "'业主', 'D01', 900000, 0)")));
            QVERIFY(
                q.exec(QStringLiteral("INSERT INTO DSDF代收代付New (FK_ID, SK_ID) VALUES (last_insert_rowid(), 1)")));
        }
        // The block has ended and its query is destroyed, so the connection can be removed without
        // a query still using it.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        const int payments = TestDatabase::rowCount(QStringLiteral("DSDF付款记录New"));

        // On save the remainders are checked against the database, not against the grid: 20 is
        // refused because only 10.00 is left.
        QTest::mouseClick(d.Command1, Qt::LeftButton);
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("输入金额不能大于余额(10.00)")});
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF付款记录New")), payments);
        QVERIFY(d.isVisible());
        QCOMPARE(f.ledger.refreshes, 0);
        // The refusal also relists the grid, so the row shows the 10.00 now left.
        QCOMPARE(d.MSFlexGrid1->textMatrix(1, int(WO::Remainder)), QStringLiteral("10.00"));

        clickCell(d.MSFlexGrid1, 1, int(WO::Payout));
        // 10 equals the remainder exactly and is accepted.
        enterAmount(d, QStringLiteral("10"));
        QTest::mouseClick(d.Command1, Qt::LeftButton);
        QCOMPARE(f.messages.lastText(), QStringLiteral("核销代收代付成功"));
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF付款记录New")), payments + 1);
    }

    void openingNeedsAnOwnerAndTakesTheOwnersOffice() {
        Fixture f;
        VELMORA_REQUIRE_DB(f.db);
        // With no owner chosen, each opener below must refuse.
        f.ledger.owner.reset();
        platform::FlexGrid grid;
        owner::openAdvancePayment(f.ledger);
        owner::openWriteOff(f.ledger);
        owner::openPaymentEdit(f.ledger, grid);
        // All three openers show the same message and none of them opens a modal dialog.
        QCOMPARE(f.messages.texts(), QStringList(3, QStringLiteral("请选择需要付款的业主")));
        QVERIFY(!QApplication::activeModalWidget());

        f.ledger.owner = ledger::Party::owner(7, QStringLiteral("李四"), QStringLiteral("01"));
        bool seen = false;
        // onNextModal runs this check on the next modal of that type while it is open.
        onNextModal<owner::FrmZhDSDF>([&](owner::FrmZhDSDF& d) {
            seen = true;
            // The party key is the owner id as text, and the office comes from the ledger's
            // current party.
            QCOMPARE(d.party().key, QStringLiteral("7"));
            QCOMPARE(d.party().office, QStringLiteral("01"));
        });
        owner::openWriteOff(f.ledger);
        QVERIFY(seen);
        seen = false;
        onNextModal<owner::FrmZhYSZF>([&](owner::FrmZhYSZF& d) {
            seen = true;
            QCOMPARE(d.party().key, QStringLiteral("7"));
            QCOMPARE(d.party().displayName, QStringLiteral("李四"));
            // The period is taken from the ledger.
            QCOMPARE(d.period(), QStringLiteral("202403"));
            QCOMPARE(d.party().office, QStringLiteral("01"));
        });
        owner::openAdvancePayment(f.ledger);
        QVERIFY(seen);
    }

    void thePaymentsPageButtonsDriveTheDialogs() {
        Fixture f;
        VELMORA_REQUIRE_DB(f.db);
        // The page uses the owner texts and lists its records in MSFlexGrid3.
        ledger::PaymentsPage page(f.ledger, owner::ownerLedgerTexts(), &f.ledger.window);
        // Linked so that the ledger's reloadPayments relists this page.
        f.ledger.page = &page;
        f.ledger.reloadPayments();
        // A header plus one payment row.
        QCOMPARE(page.MSFlexGrid3->rows(), 2); // payment 10, the only live one of 2024-03

        // 修改 takes the grid's row, codes from the hidden columns, names from the visible ones.
        bool seen = false;
        onNextModal<owner::FrmZhFKXG>([&](owner::FrmZhFKXG& d) {
            seen = true;
            QCOMPARE(d.FK_ID, 10);
            QCOMPARE(d.XM_DH, QStringLiteral("Z01"));
            // Payer, invoice type and method reach the dialog as "code name", built from a hidden
            // code column and a visible name column.
            QCOMPARE(d.FKR, QStringLiteral("E02 王五"));
            QCOMPARE(d.KPLX, QStringLiteral("01 普通发票"));
            QCOMPARE(d.FKFS, QStringLiteral("1 现金"));
            QCOMPARE(d.Text3->text(), QStringLiteral("120.00"));
            // Lowering the amount of this advance payout from 120 to 100 and saving with Command2.
            d.Text3->setText(QStringLiteral("100"));
            QTest::mouseClick(d.Command2, Qt::LeftButton);
        });
        // Command17 is the page's 修改 button; it opens the edit dialog for the selected grid row.
        QTest::mouseClick(page.Command17, Qt::LeftButton);
        QVERIFY(seen);
        QCOMPARE(f.messages.lastText(), QStringLiteral("修改成功"));
        // The relisted grid shows the saved amount.
        QCOMPARE(page.MSFlexGrid3->textMatrix(1, page.layout()[ledger::RecordColumn::Amount]),
                 QStringLiteral("100.00"));
        // Returning 20.00 of the payout raises the advance balance from 380.00 to 400.00.
        QCOMPARE(f.ledger.balance, QStringLiteral("400.00"));

        // 代收代付 writes off into the list of the period.
        seen = false;
        onNextModal<owner::FrmZhDSDF>([&](owner::FrmZhDSDF& d) {
            seen = true;
            // A date inside the ledger's period, so the new payout appears in the relisted page.
            d.DTPicker1->setDate(QDate(2024, 3, 15));
            clickCell(d.MSFlexGrid1, 1, int(WO::Payout));
            enterAmount(d, QStringLiteral("25"));
            QTest::mouseClick(d.Command1, Qt::LeftButton);
        });
        QTest::mouseClick(page.Command15, Qt::LeftButton);
        QVERIFY(seen);
        QCOMPARE(f.messages.lastText(), QStringLiteral("核销代收代付成功"));
        // Header, the edited payment and the new write-off payout.
        QCOMPARE(page.MSFlexGrid3->rows(), 3);
        QCOMPARE(f.ledger.balance, QStringLiteral("400.00")); // a write-off does not draw on the advance
    }

    void advancePaymentAndBalance() {
        Fixture f;
        VELMORA_REQUIRE_DB(f.db);
        // Constructed before show so the period can be checked before the dialog is displayed.
        owner::FrmZhYSZF d(f.ledger, ledger::Party::owner(7, QStringLiteral("李四"), QStringLiteral("01")),
                           &f.ledger.window);
        QCOMPARE(d.period(), QStringLiteral("202403"));
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("业主预收支付"));
        QCOMPARE(d.Text6->text(), QStringLiteral("李四"));
        // Text1 shows the owner's current advance balance.
        QCOMPARE(d.Text1->text(), QStringLiteral("380.00"));
        QCOMPARE(d.DTPicker1->date(), kNow.date());
        QCOMPARE(entries(d.Combo1), (QStringList{"无", "E01 张三"}));
        QCOMPARE(entries(d.Combo2), (QStringList{"无", "01 普通发票", "02 增值税发票"}));
        QCOMPARE(entries(d.Combo3), (QStringList{"无", "1 现金", "2 转账"}));
        QCOMPARE(d.Combo1->currentIndex(), 0);
        auto* tree = d.TreeView1;
        // The item picker tree stays hidden until Command1 is pressed.
        QVERIFY(!tree->isVisible());
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->node(QStringLiteral("*XMLX003"))->text(0), QStringLiteral("支出"));
        // Nodes are looked up by key, and items hang under their parent item's node.
        QCOMPARE(tree->node(QStringLiteral("$Z0101"))->parent(), tree->node(QStringLiteral("$Z01")));

        // Saving with no item chosen is refused first.
        QTest::mouseClick(d.Command2, Qt::LeftButton);
        QCOMPARE(f.messages.lastText(), QStringLiteral("请选择收费项目"));

        // The root picks nothing and leaves the picker open; an item fills the box and closes it.
        QTest::mouseClick(d.Command1, Qt::LeftButton);
        QVERIFY(tree->isVisible());
        const auto clickNode = [&](const QString& key) {
            QTreeWidgetItem* node = tree->node(key);
            // Expanded so nested nodes have an on-screen rectangle to click.
            tree->expandAll();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        };
        clickNode(QStringLiteral("*XMLX003"));
        QVERIFY(tree->isVisible());
        QVERIFY(d.Text2->text().isEmpty());
        clickNode(QStringLiteral("$Z01"));
        QVERIFY(!tree->isVisible());
        QCOMPARE(d.Text2->text(), QStringLiteral("维修支出"));
        // The box shows the item name, while itemCode holds the code that is saved.
        QCOMPARE(d.itemCode(), QStringLiteral("Z01"));

        QTest::mouseClick(d.Command2, Qt::LeftButton);
        QCOMPARE(f.messages.lastText(), QStringLiteral("金额不能为空,请输入金额"));
        // The amount is checked only after an item is chosen: first for being empty, then for
        // being a number.
        d.Text3->setText(QStringLiteral("12a"));
        QTest::mouseClick(d.Command2, Qt::LeftButton);
        QCOMPARE(f.messages.lastText(), QStringLiteral("请输入金额，不能输入其他类型数据"));
        QVERIFY(d.isVisible());
        const int payments = TestDatabase::rowCount(QStringLiteral("DSDF付款记录New"));
        QCOMPARE(f.ledger.refreshes, 0);

        // More than the balance is allowed; the balance box then shows the overdraft.
        d.Text3->setText(QStringLiteral("500"));
        d.DTPicker1->setDate(QDate(2024, 3, 20));
        // Index 2 is the second method, so its code 2 is stored.
        d.Combo3->setCurrentIndex(2);
        d.Text5->setText(QStringLiteral("PJ-5"));
        QTest::mouseClick(d.Command2, Qt::LeftButton);
        QCOMPARE(f.messages.lastText(), QStringLiteral("付款成功！"));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(f.ledger.balance, QStringLiteral("-120.00"));
        QCOMPARE(f.ledger.refreshes, 1);
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF付款记录New")), payments + 1);
        // The newest payout, read back column by column.
        QSqlQuery q = db::exec(QStringLiteral(
            "SELECT 名称, 对象类型, 项目, 付款日期, 金额, 摘要, 开票类型, 付款方式, 票据号, 付款人, 预收支付, 备注, "
            "sc, "
            "CzyDH, updatedate, 管理处 FROM DSDF付款记录New WHERE FK_ID = (SELECT MAX(FK_ID) FROM DSDF付款记录New)"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("7"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("业主"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("Z01"));
        QCOMPARE(db::dialect().date(q.value(3)), QDate(2024, 3, 20));
        QCOMPARE(db::dialect().money(q.value(4)).toString(), QStringLiteral("500.00"));
        // The summary is written as a non-NULL value even though it was never filled in.
        QVERIFY(!q.value(5).isNull());
        // Invoice type left at 无 is stored as NULL.
        QVERIFY(q.value(6).isNull());
        QCOMPARE(q.value(7).toString(), QStringLiteral("2"));
        QCOMPARE(q.value(8).toString(), QStringLiteral("PJ-5"));
        // The payer left at 无 is NULL here, while the write-off dialog stores an empty string.
        QVERIFY(q.value(9).isNull());
        // 预收支付 is set to 1 for a payout drawn on the advance, and sc is written as 0.
        QCOMPARE(q.value(10).toInt(), 1);
        QCOMPARE(q.value(12).toInt(), 0);
        // The operator stamp occupies columns 13 to 15 of this query.
        checkStamp(q, 13);
    }

    void paymentEditKeepsWhatWasNotTouched() {
        Fixture f;
        VELMORA_REQUIRE_DB(f.db);
        // Payment 10 as the payments grid lists it; its payer is not the operator.
        ledger::RecordRow payment;
        payment.key = 10;
        payment.partyName = QStringLiteral("李四");
        payment.itemName = QStringLiteral("维修支出");
        payment.itemCode = QStringLiteral("Z01");
        payment.amount = Money::fromCents(12000);
        payment.date = QDate(2024, 3, 10);
        payment.summary = QStringLiteral("修门");
        payment.invoiceTypeName = QStringLiteral("普通发票");
        payment.invoiceTypeCode = QStringLiteral("01");
        payment.invoiceNo = QStringLiteral("FP1");
        payment.methodName = QStringLiteral("现金");
        payment.methodCode = QStringLiteral("1");
        payment.billNo = QStringLiteral("PJ1");
        payment.personName = QStringLiteral("王五");
        payment.personCode = QStringLiteral("E02");
        payment.remark = QStringLiteral("旧备注");
        platform::FlexGrid grid;
        const ledger::RecordGridLayout layout(ledger::RecordKind::Payment);
        grid.setCols(layout.count());
        // showRows writes the row under the header and selects it, as the row check below
        // confirms.
        layout.showRows(&grid, {payment});
        // Visible columns first, then the hidden codes and the record key last.
        const QStringList cells{"1",   "李四", "维修支出", "120.00", "2024-03-10", "修门", "普通发票", "FP1", "现金",
                                "PJ1", "王五", "旧备注",   "E02",    "1",          "01",   "Z01",      "10"};
        QCOMPARE(gridRow(&grid, 1), cells);
        QCOMPARE(grid.row(), 1);
        bool seen = false;
        onNextModal<owner::FrmZhFKXG>([&](owner::FrmZhFKXG& d) {
            seen = true;
            // Each combo value is the hidden code and the visible name joined with a space.
            QCOMPARE(d.FKR, QStringLiteral("E02 王五"));
            QCOMPARE(d.KPLX, QStringLiteral("01 普通发票"));
            QCOMPARE(d.FKFS, QStringLiteral("1 现金"));
            QCOMPARE(d.JE.toString(), QStringLiteral("120.00"));
            QCOMPARE(d.FK_ID, 10);
            QCOMPARE(d.XM_DH, QStringLiteral("Z01"));
            QCOMPARE(d.Combo1->currentText(), QStringLiteral("E02 王五"));
            // Text1 shows the owner's advance balance.
            QCOMPARE(d.Text1->text(), QStringLiteral("380.00"));
            QCOMPARE(d.DTPicker1->date(), QDate(2024, 3, 10));
            QCOMPARE(d.Text8->toPlainText(), QStringLiteral("旧备注"));

            // An advance payout may change its amount; the payer nobody touched stays.
            d.Text3->setText(QStringLiteral("100"));
            // Index 0 is 无, so the invoice type is cleared and saved as NULL.
            d.Combo2->setCurrentIndex(0);
            QTest::mouseClick(d.Command2, Qt::LeftButton);
            QCOMPARE(f.messages.lastText(), QStringLiteral("修改成功"));
            QCOMPARE(d.result(), int(QDialog::Accepted));
        });
        owner::openPaymentEdit(f.ledger, grid);
        QVERIFY(seen);
        // Lowering the payout from 120.00 to 100.00 raises the balance from 380.00 to 400.00.
        QCOMPARE(f.ledger.balance, QStringLiteral("400.00"));
        QCOMPARE(f.ledger.refreshes, 1);
        QSqlQuery q =
            db::exec(QStringLiteral("SELECT 金额, 付款人, 开票类型, 付款方式, 预收支付, CzyDH, updatedate, 管理处 "
                                    "FROM DSDF付款记录New WHERE FK_ID = 10"));
        QVERIFY(q.next());
        QCOMPARE(db::dialect().money(q.value(0)).toString(), QStringLiteral("100.00"));
        // The payer E02 is kept even though the saving operator is E01.
        QCOMPARE(q.value(1).toString(), QStringLiteral("E02"));
        QVERIFY(q.value(2).isNull());
        QCOMPARE(q.value(3).toString(), QStringLiteral("1"));
        QCOMPARE(q.value(4).toInt(), 1);
        // The stamp starts at column 5 and carries the saving operator.
        checkStamp(q, 5);
    }

    void paymentEditKeepsCodesWhoseRowsHaveGone() {
        Fixture f;
        VELMORA_REQUIRE_DB(f.db);
        // The payer has left the staff list and the invoice type its table: the grid lists both as "无".
        db::exec(QStringLiteral("UPDATE DSDF付款记录New SET 付款人 = 'E99', 开票类型 = '77' WHERE FK_ID = 10"));
        owner::FrmZhFKXG d(f.ledger, ownerOf(7));
        setPayment10(d);
        // 无 given for payer and invoice type, as the grid hands them over for such codes.
        d.FKR = QStringLiteral("无");
        d.KPLX = QStringLiteral("无");
        d.FKFS = QStringLiteral("1 现金");
        d.show();
        d.Text4->setText(QStringLiteral("FP2"));
        QTest::mouseClick(d.Command2, Qt::LeftButton);
        QCOMPARE(f.messages.lastText(), QStringLiteral("修改成功"));
        QSqlQuery q =
            db::exec(QStringLiteral("SELECT 付款人, 开票类型, 付款方式, 开票号 FROM DSDF付款记录New WHERE FK_ID = 10"));
        QVERIFY(q.next());
        // Because the combos were left untouched, the stored codes are kept rather than cleared.
        QCOMPARE(q.value(0).toString(), QStringLiteral("E99"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("77"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("1"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("FP2"));
    }

    void paymentEditLocksTheAmountOfAWriteOffPayout() {
        Fixture f;
        VELMORA_REQUIRE_DB(f.db);
        owner::FrmZhFKXG d(f.ledger, ownerOf(7));
        d.XM_DH = QStringLiteral("D02");
        d.XM_Name = QStringLiteral("代收电费");
        d.JE = Money::fromCents(5000);
        d.FKRQ = QDate(2024, 1, 20);
        d.FKR = QStringLiteral("无");
        d.KPLX = QStringLiteral("无");
        d.FKFS = QStringLiteral("无");
        d.ZY = QStringLiteral("一月电费");
        // Payment 1 is a write-off payout, so its amount may not change.
        d.FK_ID = 1;
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("业主付款修改"));
        QCOMPARE(d.Text3->text(), QStringLiteral("50.00"));
        // Any new amount is refused, even one just 0.01 lower.
        d.Text3->setText(QStringLiteral("49.99"));
        d.Text5->setText(QStringLiteral("PJ-9"));
        QTest::mouseClick(d.Command2, Qt::LeftButton);
        QCOMPARE(f.messages.texts(),
                 QStringList{QStringLiteral("您所选择的付款记录属于代收代付记录不能修改金额,金额将被恢复 ")});
        // The amount is restored to the stored value, and nothing else is saved: the bill number
        // is still NULL.
        QCOMPARE(d.Text3->text(), QStringLiteral("50.00"));
        QVERIFY(d.isVisible());
        QVERIFY(db::scalar(QStringLiteral("SELECT 票据号 FROM DSDF付款记录New WHERE FK_ID = 1")).isNull());

        // Equal in value counts as unchanged: the other fields are saved.
        d.Text3->setText(QStringLiteral("50"));
        QTest::mouseClick(d.Command2, Qt::LeftButton);
        QCOMPARE(f.messages.lastText(), QStringLiteral("修改成功"));
        QCOMPARE(db::scalar(QStringLiteral("SELECT 票据号 FROM DSDF付款记录New WHERE FK_ID = 1")).toString(),
                 QStringLiteral("PJ-9"));
        QCOMPARE(db::dialect()
                     .money(db::scalar(QStringLiteral("SELECT 金额 FROM DSDF付款记录New WHERE FK_ID = 1")))
                     .toString(),
                 QStringLiteral("50.00"));
        // The payer was NULL and the combo was left at 无, so it stays NULL.
        QVERIFY(db::scalar(QStringLiteral("SELECT 付款人 FROM DSDF付款记录New WHERE FK_ID = 1")).isNull());
    }

    void aHalfLoadedEditCannotSave() {
        Fixture f;
        VELMORA_REQUIRE_DB(f.db);
        // Without this lookup table, loading the dialog fails partway.
        TestDatabase::run(QStringLiteral("DROP TABLE DSDF收款方式New;"));
        owner::FrmZhFKXG d(f.ledger, ownerOf(7));
        setPayment10(d);
        d.KPH = QStringLiteral("FP1");
        d.show();
        // The load failure is reported once, with an error number.
        QCOMPARE(f.messages.texts().size(), 1);
        QVERIFY(f.messages.lastText().startsWith(QStringLiteral("错误号：")));
        // The boxes after the failure were never filled; saving them would blank the stored payment.
        QVERIFY(d.Text4->text().isEmpty());
        // Save stays disabled, so the half-filled boxes cannot overwrite the stored payment.
        QVERIFY(!d.Command2->isEnabled());
    }

    void editingAPaymentDeletedMeanwhileFails() {
        Fixture f;
        VELMORA_REQUIRE_DB(f.db);
        owner::FrmZhFKXG d(f.ledger, ownerOf(7));
        setPayment10(d);
        d.show();
        // The payment is deleted while the dialog is still open.
        QCOMPARE(ledger::deleteRecord(ledger::RecordKind::Payment, 10), ledger::WriteResult::Done);
        d.Text4->setText(QStringLiteral("changed"));
        QTest::mouseClick(d.Command2, Qt::LeftButton);
        // The save notices the deletion, shows this message and keeps the dialog open without
        // reloading the ledger.
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("该付款记录已被删除，不能修改")});
        QVERIFY(d.isVisible());
        QCOMPARE(f.ledger.refreshes, 0);
        // The deleted row can still be read, and its invoice number is unchanged, so the save
        // wrote nothing.
        QCOMPARE(db::scalar(QStringLiteral("SELECT 开票号 FROM DSDF付款记录New WHERE FK_ID = 10")).toString(),
                 QStringLiteral("FP1"));
    }
};

// Creates the QApplication the widgets need and runs every test slot.
QTEST_MAIN(TestOwnerDialogs)
#include "test_owner_dialogs.moc"
