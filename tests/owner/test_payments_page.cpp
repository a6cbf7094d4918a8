/*
 * Tests ledger::PaymentsPage and the record store behind it against the owner_payments.sql
 * fixture; init and cleanup give every slot a fresh database. The Fixture puts the page into a
 * TestLedgerContext window and points the context's reload hook at listRecords, so a reload the
 * page asks for shows up in the grid. Deleting goes through the Command13 button with the
 * confirmation answered ahead of time by a MessageRecorder. Other slots cover the grid layout, the
 * buttons that need an owner, failure wording, painted row numbers, exit, export and the advance
 * balance read.
 */
#include "db/connection.h"
#include "ledger/ledger_context.h"
#include "ledger/payments_page.h"
#include "ledger/record_store.h"
#include "ledger_test_context.h"
#include "owner/owner_texts.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "test_database.h"
#include "widget_test_support.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>

using Col = ledger::RecordColumn;
using platform::Answer;

namespace {

// Reads one column of every data row; row 0 is the header and is skipped.
QStringList column(const platform::FlexGrid* g, int col) {
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out.append(g->textMatrix(r, col));
    return out;
}

int scOf(int key) {
    // sc is the deleted flag: it stays 0 while a payment is live and becomes 1 when the page
    // deletes it, because the row is kept.
    return db::scalar(QStringLiteral("SELECT sc FROM DSDF付款记录New WHERE FK_ID = ?"), {key}).toInt();
}

// The page inside the test window, reloading itself when asked, as the ledger window's ZH_FkRecord does.
struct Fixture {
    TestLedgerContext ctx;
    ledger::PaymentsPage* page;
    platform::FlexGrid* grid;
    Fixture() {
        page = new ledger::PaymentsPage(ctx, owner::ownerLedgerTexts(), &ctx.window);
        // The lambda captures this, so a Fixture is only ever used where it was built and never
        // copied.
        ctx.onReload = [this] { page->listRecords(); };
        ctx.showPage(page, QSize(1200, 600));
        // The grid is found by object name; the name must match the page's grid, or grid is null.
        grid = page->findChild<platform::FlexGrid*>(QStringLiteral("MSFlexGrid3"));
    }
    // Columns are looked up through the page's own layout so that the tests never depend on
    // hard-coded positions.
    int col(ledger::RecordColumn c) const { return page->layout()[c]; }
    void click(const char* button) {
        QTest::mouseClick(page->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }
    // 删除 with the question it asks answered.
    void pressDelete(platform::MessageRecorder& rec, Answer answer) {
        // The answer is queued before the click because the question is asked while the click is
        // being handled.
        rec.queue(answer);
        click("Command13");
    }
};

} // namespace

class TestPaymentsPage : public QObject {
    Q_OBJECT
    FreshDatabase m_db{QStringLiteral("owner_payments.sql")};

private slots:
    // Every case starts on a fresh copy of the payments fixture.
    void init() { m_db.open(); }
    void cleanup() { m_db.close(); }

    void listsLivePaymentsOfTheOwnerAndMonthByKey() {
        // Owner 7 and March 2024 select the three fixture rows that the comment below separates
        // from the near misses.
        const auto rows = ledger::listRecords(ledger::RecordKind::Payment,
                                              ledger::Party::owner(7, QString(), QString()), db::Period(2024, 3));
        QList<qint64> keys;
        for (const auto& r : rows)
            keys.append(r.key);
        // 3 is deleted, 4 is April, 5 another owner, 6 an employee with the same digits.
        QCOMPARE(keys, (QList<qint64>{1, 2, 9}));
        // Key 9 is listed even though it has no stored amount; the grid later shows such a row as
        // "0".
        QVERIFY(!rows[2].amount.has_value());
    }

    void paymentOfAnUnknownOwnerIsNotListed() {
        // Owner 99 is unknown to the fixture. A live March payment in its name is still not
        // listed, so listing needs the owner, not just a matching name.
        db::exec(QStringLiteral("INSERT INTO DSDF付款记录New (名称, 对象类型, 项目, 付款日期, 金额) "
                                "VALUES ('99', '业主', 'Z01', '2024-03-01', 10000)"));
        QVERIFY(ledger::listRecords(ledger::RecordKind::Payment, ledger::Party::owner(99, QString(), QString()),
                                    db::Period(2024, 3))
                    .isEmpty());
    }

    void gridShowsNamesAndHiddenCodes() {
        Fixture f;
        // The grid has 17 columns. The summary column is 4000 wide, and the key column has width
        // 0, so it holds data but is not seen.
        QCOMPARE(f.grid->cols(), 17);
        QCOMPARE(f.grid->textMatrix(0, f.col(Col::Item)), QStringLiteral("代收代付项目"));
        QCOMPARE(f.grid->colWidth(f.col(Col::Summary)), 4000);
        QCOMPARE(f.grid->colWidth(f.col(Col::Key)), 0);
        f.page->listRecords();
        // Four rows: the header plus the three payments listed for owner 7.
        QCOMPARE(f.grid->rows(), 4);
        QStringList first;
        for (int c = 0; c < 17; ++c)
            first.append(f.grid->textMatrix(1, c));
        // The last value, "1", is the hidden key of the first payment.
        QCOMPARE(first, (QStringList{"1", "李四", "退款", "100.00", "2024-03-31", "退预收", "普通发票", "FP1", "现金",
                                     "PJ1", "张三", "备注一", "E01", "S1", "K1", "Z01", "1"}));
        // Stored codes that match no row: "无" shown, hidden codes empty, the item code kept.
        QCOMPARE(f.grid->textMatrix(2, f.col(Col::InvoiceType)), QStringLiteral("无"));
        QCOMPARE(f.grid->textMatrix(2, f.col(Col::Method)), QStringLiteral("无"));
        QCOMPARE(f.grid->textMatrix(2, f.col(Col::Person)), QStringLiteral("无"));
        QCOMPARE(f.grid->textMatrix(2, f.col(Col::PersonCode)), QString());
        QCOMPARE(f.grid->textMatrix(2, f.col(Col::MethodCode)), QString());
        QCOMPARE(f.grid->textMatrix(2, f.col(Col::ItemCode)), QStringLiteral("D01"));
        // Row 3 is key 9, whose missing amount is shown as "0".
        QCOMPARE(f.grid->textMatrix(3, f.col(Col::Amount)), QStringLiteral("0"));
        // After listing, the first data row is current and selected.
        QCOMPARE(f.grid->row(), 1);
        QVERIFY(f.grid->selectionModel()->isRowSelected(1, {}));

        // A click on a node that is no owner leaves nothing to list.
        f.ctx.party.reset();
        f.page->listRecords();
        QCOMPARE(f.grid->rows(), 1);
    }

    void deleteSoftDeletesKeepsNumbersAndRaisesTheBalance() {
        Fixture f;
        f.page->listRecords();
        platform::MessageRecorder rec;

        // No.
        f.pressDelete(rec, Answer::No);
        // Answering No gives only the question, with no further message, and the payment's sc
        // stays 0.
        QCOMPARE(rec.messages().size(), 1);
        QCOMPARE(rec.messages()[0].text, QStringLiteral("您确定要删除该条付款记录吗?"));
        QCOMPARE(rec.messages()[0].title, QStringLiteral("系统提示"));
        QCOMPARE(rec.messages()[0].icon, platform::Icon::Question);
        QCOMPARE(scOf(1), 0);

        // Row 2 of three: the rows below move up with their numbers.
        f.grid->setRow(2);
        rec.clear();
        f.pressDelete(rec, Answer::Yes);
        QCOMPARE(rec.lastText(), QStringLiteral("数据删除成功！"));
        QCOMPARE(scOf(2), 1);
        QCOMPARE(column(f.grid, f.col(Col::Number)), (QStringList{"1", "3"}));
        // Deleting key 2 leaves a balance of 400.00.
        QCOMPARE(f.ctx.balance, QStringLiteral("400.00"));
        QVERIFY(f.grid->selectionModel()->isRowSelected(f.grid->row(), {}));

        // The advance payout: the balance goes up by its amount.
        f.grid->setRow(1);
        f.pressDelete(rec, Answer::Yes);
        QCOMPARE(scOf(1), 1);
        QCOMPARE(f.ctx.balance, QStringLiteral("500.00"));
        QCOMPARE(column(f.grid, f.col(Col::Number)), (QStringList{"3"}));

        // The only row: header alone, then the refusal.
        f.pressDelete(rec, Answer::Yes);
        QCOMPARE(f.grid->rows(), 1);
        rec.clear();
        f.click("Command13");
        // With nothing listed, delete asks no question and shows only the refusal.
        QCOMPARE(rec.texts(), (QStringList{"请选择需要删除的业主付款记录"}));
        QVERIFY(rec.settled());
        // None of the successful deletes called the reload hook: the page removed the rows from
        // the grid itself.
        QCOMPARE(f.ctx.reloads, 0);
    }

    void deleteOfAPaymentGoneMeanwhileIsNoSuccess() {
        Fixture f;
        f.page->listRecords();
        // The payment is marked deleted behind the page's back while it is still listed.
        db::exec(QStringLiteral("UPDATE DSDF付款记录New SET sc = 1 WHERE FK_ID = 1"));
        platform::MessageRecorder rec;
        f.pressDelete(rec, Answer::Yes);
        QVERIFY(!rec.texts().contains(QStringLiteral("数据删除成功！")));
        QCOMPARE(rec.lastText(), QStringLiteral("该付款记录已不存在，可能已被其他用户删除。"));
        // The list is read again and shows what is left.
        QCOMPARE(f.ctx.reloads, 1);
        QCOMPARE(column(f.grid, f.col(Col::Key)), (QStringList{"2", "9"}));
    }

    void dialogButtonsNeedAnOwner() {
        Fixture f;
        f.ctx.party.reset();
        platform::MessageRecorder rec;
        f.click("Command14");
        f.click("Command15");
        // Both dialog buttons refuse with the same message while no owner is chosen.
        QCOMPARE(rec.texts(), (QStringList{"请选择需要付款的业主", "请选择需要付款的业主"}));
    }

    void failuresAreShownInTheirWording() {
        Fixture f;
        f.page->listRecords();
        // With the table gone, the delete fails. Its message uses an ASCII colon and a blank,
        // unlike the balance message further down.
        db::exec(QStringLiteral("DROP TABLE DSDF付款记录New"));
        platform::MessageRecorder rec;
        f.pressDelete(rec, Answer::Yes);
        QVERIFY2(rec.lastText().startsWith(QStringLiteral("错误号: ")) &&
                     rec.lastText().contains(QStringLiteral(" 错误描述: ")),
                 qPrintable(rec.lastText()));
        // The row stays listed: nothing was deleted.
        QCOMPARE(f.grid->rows(), 4);
        rec.clear();
        f.page->listRecords();
        QVERIFY2(rec.lastText().startsWith(QStringLiteral("错误号: ")) &&
                     rec.lastText().contains(QStringLiteral("错误描述: ")),
                 qPrintable(rec.lastText()));
        // A failed listing shows the same kind of error and leaves the grid with only its header.
        QCOMPARE(f.grid->rows(), 1);
    }

    // Every row shows its number in the fixed column, through listing, clicking, deleting and listing again.
    void rowNumbersArePainted() {
        Fixture f;
        // The window is made active and the grid given focus so that painting happens in the
        // focused state, as it does for a user.
        QApplication::setActiveWindow(&f.ctx.window);
        f.grid->setFocus();
        f.page->listRecords();
        QCOMPARE(unpaintedRowNumbers(f.grid), QStringList());
        // The click lands in the middle of column 3 of data row 2.
        const QRect second = f.grid->visualRect(f.grid->model()->index(2, 3));
        QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(f.grid->row(), 2);
        QCOMPARE(unpaintedRowNumbers(f.grid), QStringList());
        platform::MessageRecorder rec;
        f.pressDelete(rec, Answer::Yes);
        QCOMPARE(column(f.grid, f.col(Col::Number)), (QStringList{"1", "3"}));
        // An empty list from unpaintedRowNumbers means no row is missing its number.
        QCOMPARE(unpaintedRowNumbers(f.grid), QStringList());
        // After a reload, the two remaining payments plus the header give three rows.
        f.ctx.reloadPayments();
        QCOMPARE(f.grid->rows(), 3);
        QCOMPARE(unpaintedRowNumbers(f.grid), QStringList());
    }

    void exitClosesTheWindow() {
        Fixture f;
        QVERIFY(f.ctx.window.isVisible());
        // Command16 is the exit button; it hides the whole test window.
        f.click("Command16");
        QVERIFY(!f.ctx.window.isVisible());
    }

    void exportHandsTheGridToTheExportDialog() {
        Fixture f;
        // An empty list still opens the dialog.
        const ExportSeen seen = pressExport(f.page->findChild<QPushButton*>(QStringLiteral("Command12")));
        QVERIFY(seen.opened);
        QVERIFY(seen.isExportDialog);
        QCOMPARE(seen.grid, f.grid);
    }
    // A balance that cannot be read is said in the standard wording and shows nothing, for owners and employees.
    void aFailedBalanceIsShownAndLeavesNothing() {
        platform::MessageRecorder rec;
        // Dropping the advance table makes the balance read fail for both kinds of party.
        TestDatabase::run(QStringLiteral("DROP TABLE DSDF预收记录;"));
        const QString period = QStringLiteral("202403");
        QCOMPARE(ledger::shownAdvanceBalance(ledger::Party::owner(1, QString(), QString()), period), QString());
        QCOMPARE(ledger::shownAdvanceBalance(ledger::Party::employee(QStringLiteral("E001"), QString()), period),
                 QString());
        // Each failed read shows one message, two in all. Their error wording uses full-width
        // colons and the Information icon.
        QCOMPARE(rec.messages().size(), 2);
        QVERIFY(rec.messages().first().text.startsWith(QStringLiteral("错误号：")));
        QVERIFY(rec.messages().first().text.contains(QStringLiteral("描述：")));
        QCOMPARE(rec.messages().first().title, QStringLiteral("系统提示"));
        QCOMPARE(rec.messages().first().icon, platform::Icon::Information);
    }
};

QTEST_MAIN(TestPaymentsPage)
#include "test_payments_page.moc"
