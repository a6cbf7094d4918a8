// The employee payment dialogs beside the owner's: the cases where the twins behave alike run through both from
// one table, on dialogs_base.sql, whose owner 7 has the receipts, advances and payouts that employee E02 has in
// employee_dialogs.sql, keys 20 higher.
#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "employee/employee_dialogs.h"
#include "employee/employee_texts.h"
#include "ledger/payments_page.h"
#include "ledger/record_store.h"
#include "ledger_test_context.h"
#include "owner/owner_dialogs.h"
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
#include <functional>
#include <memory>

using db::Money;
using WO = ledger::WriteOffColumn;

namespace {

// The clock is fixed to this instant in init, so every stored updatedate must equal it and the
// advance dialog's date box starts on its date.
const QDateTime kNow(QDate(2024, 4, 2), QTime(10, 30, 0));

// One ledger's dialogs, made for its party as its payments page would, and what differs between the twins.
struct Twin {
    const char* name;
    ledger::Party party;
    // Example: the owner's offered receipts 1, 3, 4 and 9 are the employee's 21, 23, 24 and 29.
    qint64 base; // added to the receipt and payout keys of owner 7's records
    // The office expected on stored payouts. The owner expects "01" and the employee a null
    // QString variant, so tests compare both nullness and text.
    QVariant office;
    // Each factory returns a dialog made with new; the test takes ownership by wrapping it in a
    // unique_ptr or unique_ptr<QDialog>.
    std::function<ledger::WriteOffDialog*(ledger::LedgerContext&)> writeOff;
    std::function<ledger::AdvancePaymentDialog*(ledger::LedgerContext&)> advancePayment;
    // The edit dialog for payout `key` of the twin's, dated 2024-03-10, with the amount and item given.
    std::function<ledger::PaymentEditDialog*(ledger::LedgerContext&, qint64 key, const QString& item, Money amount)>
        paymentEdit;
    QString paid;       // the advance payout's success message
    QString dateFormat; // the advance payout's date box
    // Chooses two expectations in aFailedAdvanceLoad: the wording of the error message, and
    // whether the method list is still filled after the item tree fails to load.
    bool loadGoesOnAfterAFailure;
};

// Builds the record the edit dialogs are handed, always dated 2024-03-10, with "无" for payer,
// invoice type and method.
ledger::PaymentToEdit listed(qint64 key, const QString& item, Money amount) {
    ledger::PaymentToEdit p;
    p.key = key;
    p.itemCode = item;
    p.amount = amount;
    p.date = QDate(2024, 3, 10);
    p.payer = p.invoiceType = p.method = QStringLiteral("无");
    return p;
}

// Typed but null: isNull() is true and toString() gives an empty QString, which matches a NULL 管理处
// column on both checks.
const QVariant kNoOffice(QMetaType::fromType<QString>());

// Index 0 is the owner and index 1 the employee. The data rows carry these indices, and
// thePaymentsPageOpensTheDialogs uses index 1 directly.
const Twin kTwins[] = {
    {"owner", ledger::Party::owner(7, QStringLiteral("李四"), QStringLiteral("01")), 0, QVariant(QStringLiteral("01")),
     [](ledger::LedgerContext& c) {
         return new owner::FrmZhDSDF(c, ledger::Party::owner(7, QString(), QStringLiteral("01")));
     },
     [](ledger::LedgerContext& c) {
         return new owner::FrmZhYSZF(c, ledger::Party::owner(7, QStringLiteral("李四"), QStringLiteral("01")));
     },
     [](ledger::LedgerContext& c, qint64 key, const QString& item, Money amount) {
         auto* d = new owner::FrmZhFKXG(c, ledger::Party::owner(7, QString(), QString()));
         d->setPayment(listed(key, item, amount));
         return static_cast<ledger::PaymentEditDialog*>(d);
     },
     QStringLiteral("付款成功！"), QStringLiteral("yyyy-MM-dd"), true},
    {"employee", ledger::Party::employee(QStringLiteral("E02"), QStringLiteral("王五")), 20, kNoOffice,
     [](ledger::LedgerContext& c) {
         return new employee::FrmEmDSDF(c, ledger::Party::employee(QStringLiteral("E02"), QString()));
     },
     [](ledger::LedgerContext& c) {
         return new employee::FrmEmYSZF(c, ledger::Party::employee(QStringLiteral("E02"), QStringLiteral("王五")));
     },
     [](ledger::LedgerContext& c, qint64 key, const QString& item, Money amount) {
         auto* d = new employee::FrmEmFKXG(c, ledger::Party::employee(QStringLiteral("E02"), QString()));
         d->setPayment(listed(key, item, amount));
         return static_cast<ledger::PaymentEditDialog*>(d);
     },
     QStringLiteral("付款成功"), QLocale().dateFormat(QLocale::ShortFormat), false},
};

// Adds the twin column and one row per entry of kTwins, named after the entry, so each test whose
// _data slot calls this runs once for the owner and once for the employee.
void twins() {
    QTest::addColumn<int>("twin");
    for (int i = 0; i < int(std::size(kTwins)); ++i)
        QTest::newRow(kTwins[i].name) << i;
}

// Clicks the centre of the cell's visual rectangle. If the cell has no valid rectangle, QVERIFY
// records the failure and returns from this helper only, so the calling test goes on.
void clickCell(platform::FlexGrid* grid, int row, int col) {
    const QRect r = grid->visualRect(grid->model()->index(row, col));
    QVERIFY(r.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

// Clears the amount box, types the text and presses Return. In writeOffMainPath two calls in a row
// end up as payouts from the receipts in rows 1 and 2, so each Return takes the amount and the
// next call fills the following row.
void enterAmount(ledger::WriteOffDialog& d, const QString& text) {
    d.Text1->clear();
    QTest::keyClicks(d.Text1, text);
    QTest::keyClick(d.Text1, Qt::Key_Return);
}

// Picks an item of the advance payout's picker by clicking it, opening the picker first where it is closed.
void pickItem(ledger::AdvancePaymentDialog& d, const QString& key) {
    // The picker may already be open from an earlier pick; the click on Command1 is made only
    // while it is hidden.
    if (!d.TreeView1->isVisible())
        QTest::mouseClick(d.Command1, Qt::LeftButton);
    // Expands every branch so that nested items have an on-screen rectangle to click; a collapsed
    // child would have an empty one.
    d.TreeView1->expandAll();
    QTest::mouseClick(d.TreeView1->viewport(), Qt::LeftButton, {},
                      d.TreeView1->visualItemRect(d.TreeView1->node(key)).center());
}

// A refresh that fails as a lost connection would.
void refreshFails(TestLedgerContext& ledger) {
    // Every later reload throws a DbError. The dialogs are expected to report it with a message
    // containing 刷新 while keeping what they stored.
    ledger.onReload = [] { throw db::DbError(-2147467259, QStringLiteral("连接已断开")); };
}

} // namespace

// Each test slot starts on a database built afresh from the two scripts and gets a new message
// recorder and ledger context.
class TestEmployeeDialogs : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;
    // Takes the place of shown message boxes; tests read the recorded texts in order and clear
    // them between steps.
    std::unique_ptr<platform::MessageRecorder> m_messages;
    // Shared by the dialogs under test: tests read its reload count and the balance the dialogs
    // write back, and can set a reload hook.
    std::unique_ptr<TestLedgerContext> m_ledger;

    platform::MessageRecorder& messages() { return *m_messages; }
    // The single context serves both twins; the twin's party is set on it before it is handed out.
    TestLedgerContext& ledgerFor(int twin) {
        m_ledger->party = kTwins[twin].party;
        return *m_ledger;
    }

private slots:
    // Operator E01 is what the tests later expect in CzyDH and czydh and as the second entry of
    // the write-off payer list.
    void init() {
        db::setFixedNow(kNow);
        db::loginIdentity().employeeNo = QStringLiteral("E01");
        m_db = std::make_unique<TestDatabase>(
            QStringList{QStringLiteral("dialogs_base.sql"), QStringLiteral("employee_dialogs.sql")});
        VELMORA_REQUIRE_DB(*m_db);
        m_messages = std::make_unique<platform::MessageRecorder>();
        m_ledger = std::make_unique<TestLedgerContext>();
    }
    // Tears down in reverse order of creation, then clears the fixed clock.
    void cleanup() {
        m_ledger.reset();
        m_messages.reset();
        m_db.reset();
        db::setFixedNow(std::nullopt);
    }

    // Two amounts, one payout and one link each, every column as it should be.
    void writeOffMainPath_data() { twins(); }
    void writeOffMainPath() {
        QFETCH(int, twin);
        const Twin& t = kTwins[twin];
        TestLedgerContext& ledger = ledgerFor(twin);
        std::unique_ptr<ledger::WriteOffDialog> d(t.writeOff(ledger));
        d->show();
        platform::FlexGrid* grid = d->MSFlexGrid1;
        // The header row plus the four receipts that still have something left to pay out.
        QCOMPARE(grid->rows(), 5);
        const QList<qint64> offered{t.base + 1, t.base + 3, t.base + 4, t.base + 9};
        for (int r = 1; r < grid->rows(); ++r)
            QCOMPARE(grid->textMatrix(r, int(WO::ReceiptKey)).toLongLong(), offered[r - 1]);
        // Row 2 has only 0.01 left, and the test pays out exactly that amount below.
        QCOMPARE(grid->textMatrix(2, int(WO::Remainder)), QStringLiteral("0.01"));
        QCOMPARE(grid->textMatrix(3, int(WO::Remainder)), QStringLiteral("40.00"));
        // The payer list holds "无" first and then the logged-in operator.
        QCOMPARE(entries(d->Combo1), (QStringList{"无", "E01 张三"}));

        // Pays 30 from the first offered receipt and 0.01 from the second.
        clickCell(grid, 1, int(WO::Payout));
        enterAmount(*d, QStringLiteral("30"));
        enterAmount(*d, QStringLiteral("0.01"));
        d->DTPicker1->setDate(QDate(2024, 3, 25));
        d->Combo2->setCurrentIndex(1);
        d->Text4->setText(QStringLiteral("KP7"));
        d->Text5->setText(QStringLiteral(" PJ7 "));
        d->Text3->setPlainText(QStringLiteral("  核销备注 "));
        QTest::mouseClick(d->Command1, Qt::LeftButton);
        QCOMPARE(messages().texts(), QStringList{QStringLiteral("核销代收代付成功")});
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // A successful write-off reloads the ledger exactly once.
        QCOMPARE(ledger.reloads, 1);

        // Only payouts with keys above 30 are selected, which on this fixture are the ones written
        // by this test, each joined to its link row.
        QSqlQuery q = db::exec(QStringLiteral(
            "SELECT p.名称, p.对象类型, p.项目, p.付款日期, p.金额, p.摘要, p.开票类型, p.开票号, p.付款方式, "
            "p.票据号, "
            "p.付款人, p.备注, p.预收支付, p.sc, p.CzyDH, p.updatedate, p.管理处, l.SK_ID, l.czydh, l.updatedate "
            "FROM DSDF付款记录New p INNER JOIN DSDF代收代付New l ON l.FK_ID = p.FK_ID WHERE p.FK_ID > 30 "
            "ORDER BY p.FK_ID"));
        // Expected summaries line by line, in FK_ID order, even though no summary is typed in the
        // dialog.
        const QStringList summaries{QStringLiteral("一月水费"), QStringLiteral("二月水费")};
        const QStringList amounts{QStringLiteral("30.00"), QStringLiteral("0.01")};
        for (int line = 0; line < 2; ++line) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), t.party.key);
            QCOMPARE(q.value(1).toString(), t.party.typeLiteral());
            QCOMPARE(q.value(2).toString(), QStringLiteral("D01"));
            QCOMPARE(db::dialect().date(q.value(3)), QDate(2024, 3, 25));
            QCOMPARE(db::dialect().money(q.value(4)).toString(), amounts[line]);
            QCOMPARE(q.value(5).toString(), summaries[line]);
            QCOMPARE(q.value(6).toString(), QStringLiteral("01"));
            QCOMPARE(q.value(7).toString(), QStringLiteral("KP7"));
            // No payment method was chosen, so the column is NULL.
            QVERIFY(q.value(8).isNull());
            QCOMPARE(q.value(9).toString(), QStringLiteral(" PJ7 "));
            QVERIFY(!q.value(10).isNull()); // no payer is an empty text here, not NULL
            QCOMPARE(q.value(10).toString(), QString());
            QCOMPARE(q.value(11).toString(), QStringLiteral("核销备注"));
            // 预收支付 is 0 for a write-off payout, which does not draw on the advance; compare
            // advancePayment, where it is 1.
            QCOMPARE(q.value(12).toInt(), 0);
            QCOMPARE(q.value(13).toInt(), 0);
            QCOMPARE(q.value(14).toString(), QStringLiteral("E01"));
            QCOMPARE(db::dialect().dateTime(q.value(15)), kNow);
            // Checking nullness and text together tells the owner's "01" apart from the employee's
            // NULL.
            QCOMPARE(q.value(16).isNull(), t.office.isNull());
            QCOMPARE(q.value(16).toString(), t.office.toString());
            // Each link points at the receipt of the grid row the payout was taken from.
            QCOMPARE(q.value(17).toLongLong(), offered[line]);
            QCOMPARE(q.value(18).toString(), QStringLiteral("E01"));
            QCOMPARE(db::dialect().dateTime(q.value(19)), kNow);
        }
        // Exactly two payouts, and so two links, were written.
        QVERIFY(!q.next());
    }

    // A statement refused between the first payout and the commit leaves neither payout nor link.
    void aFailureMidwayWritesNothing_data() { twins(); }
    void aFailureMidwayWritesNothing() {
        QFETCH(int, twin);
        const Twin& t = kTwins[twin];
        // The trigger refuses only the link to the receipt in row 2. The first payout and its link
        // go in, then the second link aborts, so the equal row counts checked afterwards show that
        // everything was rolled back.
        TestDatabase::run(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON DSDF代收代付New WHEN NEW.SK_ID = %1 "
                                         "BEGIN SELECT RAISE(ABORT, 'link refused'); END;")
                              .arg(t.base + 3));
        const int payments = TestDatabase::rowCount(QStringLiteral("DSDF付款记录New"));
        const int links = TestDatabase::rowCount(QStringLiteral("DSDF代收代付New"));
        TestLedgerContext& ledger = ledgerFor(twin);
        std::unique_ptr<ledger::WriteOffDialog> d(t.writeOff(ledger));
        d->show();
        clickCell(d->MSFlexGrid1, 1, int(WO::Payout));
        enterAmount(*d, QStringLiteral("10"));
        enterAmount(*d, QStringLiteral("0.01"));
        QTest::mouseClick(d->Command1, Qt::LeftButton);
        QCOMPARE(messages().texts().size(), 1);
        // A full-width colon after 错误号, followed by the database's own text.
        QVERIFY(messages().lastText().startsWith(QStringLiteral("错误号：")));
        QVERIFY(messages().lastText().contains(QStringLiteral("link refused")));
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF付款记录New")), payments);
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF代收代付New")), links);
        // After the failure the dialog stays open with its button enabled, and no reload is made.
        QVERIFY(d->isVisible());
        QVERIFY(d->Command1->isEnabled());
        QCOMPARE(ledger.reloads, 0);
    }

    // Another client pays out of the same receipt after the dialog opened: the remainder is read again.
    void aWriteOffMadeMeanwhileIsNotOverrun_data() { twins(); }
    void aWriteOffMadeMeanwhileIsNotOverrun() {
        QFETCH(int, twin);
        const Twin& t = kTwins[twin];
        TestLedgerContext& ledger = ledgerFor(twin);
        std::unique_ptr<ledger::WriteOffDialog> d(t.writeOff(ledger));
        d->show();
        clickCell(d->MSFlexGrid1, 1, int(WO::Payout));
        // Twenty is typed for the first receipt before another connection pays out of it.
        enterAmount(*d, QStringLiteral("20"));
        {
            // An empty return value means the second connection opened.
            QCOMPARE(m_db->openSecondConnection(QStringLiteral("other")), QString());
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("other")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO DSDF付款记录New (名称, 对象类型, 项目, 金额, sc) VALUES ('%1', "
                                          "'%2', 'D01', 900000, 0)")
                               .arg(t.party.key, t.party.typeLiteral())));
            // last_insert_rowid() runs on the same connection, so it links the payout just
            // inserted there.
            QVERIFY(q.exec(QStringLiteral("INSERT INTO DSDF代收代付New (FK_ID, SK_ID) VALUES (last_insert_rowid(), %1)")
                               .arg(t.base + 1)));
        }
        // The QSqlQuery went out of scope in the block above, so no query still uses the
        // connection when it is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        const int payments = TestDatabase::rowCount(QStringLiteral("DSDF付款记录New"));
        QTest::mouseClick(d->Command1, Qt::LeftButton);
        // After the other client's payout, the remainder read again at save time is 10.00; the
        // typed 20 is refused with that figure, and nothing is stored.
        QCOMPARE(messages().texts(), QStringList{QStringLiteral("输入金额不能大于余额(10.00)")});
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF付款记录New")), payments);
        QVERIFY(d->isVisible());
        // The grid shows the remainder that was read again.
        QCOMPARE(d->MSFlexGrid1->textMatrix(1, int(WO::Remainder)), QStringLiteral("10.00"));
    }

    void advancePayment_data() { twins(); }
    void advancePayment() {
        QFETCH(int, twin);
        const Twin& t = kTwins[twin];
        TestLedgerContext& ledger = ledgerFor(twin);
        std::unique_ptr<ledger::AdvancePaymentDialog> d(t.advancePayment(ledger));
        d->show();
        QCOMPARE(d->Text6->text(), t.party.displayName);
        // The party's advance balance before any payout.
        QCOMPARE(d->Text1->text(), QStringLiteral("380.00"));
        QCOMPARE(d->DTPicker1->date(), kNow.date());
        // The owner's box shows yyyy-MM-dd and the employee's the locale's short format.
        QCOMPARE(d->DTPicker1->displayFormat(), t.dateFormat);
        // Stable lists: by code, whatever order the rows were stored in.
        QCOMPARE(entries(d->Combo2), (QStringList{"无", "01 普通发票", "02 增值税发票"}));
        QCOMPARE(entries(d->Combo3), (QStringList{"无", "1 现金", "2 转账"}));
        QCOMPARE(d->TreeView1->topLevelItemCount(), 1);

        // With no item picked the payout is refused.
        QTest::mouseClick(d->Command2, Qt::LeftButton);
        // An item whose key starts with * still counts as no item picked; the $Z01 item is
        // accepted at the next step.
        pickItem(*d, QStringLiteral("*XMLX003"));
        QTest::mouseClick(d->Command2, Qt::LeftButton);
        pickItem(*d, QStringLiteral("$Z01"));
        // A blank amount is refused as not a number.
        d->Text3->setText(QStringLiteral(" "));
        QTest::mouseClick(d->Command2, Qt::LeftButton);
        QCOMPARE(messages().texts(),
                 (QStringList{"请选择收费项目", "请选择收费项目", "请输入金额，不能输入其他类型数据"}));

        // More than the balance is paid; the balance box shows the overdraft.
        messages().clear();
        const int payments = TestDatabase::rowCount(QStringLiteral("DSDF付款记录New"));
        d->Text3->setText(QStringLiteral("500"));
        d->DTPicker1->setDate(QDate(2024, 3, 20));
        QTest::mouseClick(d->Command2, Qt::LeftButton);
        QCOMPARE(messages().texts(), QStringList{t.paid});
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // Worked: 380.00 - 500.00 = -120.00, written back to the context.
        QCOMPARE(ledger.balance, QStringLiteral("-120.00"));
        QCOMPARE(ledger.reloads, 1);
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF付款记录New")), payments + 1);
        QSqlQuery q =
            db::exec(QStringLiteral("SELECT 名称, 对象类型, 项目, 金额, 预收支付, 付款人, 开票类型, 摘要, 管理处 "
                                    "FROM DSDF付款记录New WHERE FK_ID = (SELECT MAX(FK_ID) FROM "
                                    "DSDF付款记录New)"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), t.party.key);
        QCOMPARE(q.value(1).toString(), t.party.typeLiteral());
        QCOMPARE(q.value(2).toString(), QStringLiteral("Z01"));
        QCOMPARE(db::dialect().money(q.value(3)).toString(), QStringLiteral("500.00"));
        // 1 marks a payout drawn from the advance.
        QCOMPARE(q.value(4).toInt(), 1);
        // With "无" chosen, payer and invoice type are NULL here, whereas a write-off stores an
        // empty payer text.
        QVERIFY(q.value(5).isNull());
        QVERIFY(q.value(6).isNull());
        QVERIFY(!q.value(7).isNull());
        QCOMPARE(q.value(8).isNull(), t.office.isNull());
    }

    // The owner's payout loads each list on its own and goes on after a failure; the employee's stops at it.
    void aFailedAdvanceLoad_data() { twins(); }
    void aFailedAdvanceLoad() {
        QFETCH(int, twin);
        const Twin& t = kTwins[twin];
        // An item whose parent code exists nowhere, so building the item tree fails.
        TestDatabase::run(QStringLiteral("INSERT INTO DSDF项目类别 (代号, 名称, 上级代号, 级别, 顶级类别) "
                                         "VALUES ('Z09', '孤项', 'NOPE', 2, '支出');"));
        std::unique_ptr<ledger::AdvancePaymentDialog> d(t.advancePayment(ledgerFor(twin)));
        d->show();
        QCOMPARE(messages().texts().size(), 1);
        // The owner's message uses an ASCII colon and a space, the employee's a full-width colon.
        QVERIFY(messages().lastText().startsWith(t.loadGoesOnAfterAFailure ? QStringLiteral("错误号: ")
                                                                           : QStringLiteral("错误号：")));
        // The balance is still shown in both twins.
        QCOMPARE(d->Text1->text(), QStringLiteral("380.00"));
        // The owner still fills the method list ("无" and two methods), while the employee's stays
        // empty.
        QCOMPARE(d->Combo3->count(), t.loadGoesOnAfterAFailure ? 3 : 0);
    }

    // The amount of a write-off payout stays; the other fields are saved with the old amount.
    void paymentEditLocksAWriteOffPayout_data() { twins(); }
    void paymentEditLocksAWriteOffPayout() {
        QFETCH(int, twin);
        const Twin& t = kTwins[twin];
        TestLedgerContext& ledger = ledgerFor(twin);
        // Payout base+1 is linked to a receipt, which makes it a write-off payout.
        const qint64 key = t.base + 1;
        std::unique_ptr<ledger::PaymentEditDialog> d(
            t.paymentEdit(ledger, key, QStringLiteral("D02"), Money::fromCents(5000)));
        d->show();
        QCOMPARE(d->Text3->text(), QStringLiteral("50.00"));
        // Unlike the advance dialog, both edit dialogs use yyyy-MM-dd.
        QCOMPARE(d->DTPicker1->displayFormat(), QStringLiteral("yyyy-MM-dd"));
        // The first save only restores 50.00 and warns. The second save goes through with the old
        // amount and the new bill number.
        d->Text3->setText(QStringLiteral("49.99"));
        d->Text5->setText(QStringLiteral("PJ-9"));
        QTest::mouseClick(d->Command2, Qt::LeftButton);
        QCOMPARE(messages().texts(),
                 QStringList{QStringLiteral("您所选择的付款记录属于代收代付记录不能修改金额,金额将被恢复 ")});
        QCOMPARE(d->Text3->text(), QStringLiteral("50.00"));
        QVERIFY(d->isVisible());
        QTest::mouseClick(d->Command2, Qt::LeftButton);
        QCOMPARE(messages().lastText(), QStringLiteral("修改成功"));
        QCOMPARE(db::scalar(QStringLiteral("SELECT 票据号 FROM DSDF付款记录New WHERE FK_ID = ?"), {key}).toString(),
                 QStringLiteral("PJ-9"));
        // The amount did not change, so neither did the balance.
        QCOMPARE(ledger.balance, QStringLiteral("380.00"));
        QCOMPARE(ledger.reloads, 1);
    }

    void editingAPaymentDeletedMeanwhileFails_data() { twins(); }
    void editingAPaymentDeletedMeanwhileFails() {
        QFETCH(int, twin);
        const Twin& t = kTwins[twin];
        TestLedgerContext& ledger = ledgerFor(twin);
        // Payout base+10 is the Z01 payout of 120.00 that the test deletes before saving.
        const qint64 key = t.base + 10;
        std::unique_ptr<ledger::PaymentEditDialog> d(
            t.paymentEdit(ledger, key, QStringLiteral("Z01"), Money::fromCents(12000)));
        d->show();
        // The record is deleted through the record store while the dialog is open.
        QCOMPARE(ledger::deleteRecord(ledger::RecordKind::Payment, key), ledger::WriteResult::Done);
        d->Text4->setText(QStringLiteral("changed"));
        QTest::mouseClick(d->Command2, Qt::LeftButton);
        QCOMPARE(messages().texts(), QStringList{QStringLiteral("该付款记录已被删除，不能修改")});
        QVERIFY(d->isVisible());
        // The refused edit leaves the dialog open and reloads nothing.
        QCOMPARE(ledger.reloads, 0);
    }

    // Once a payout is stored, a refresh that fails is reported as such; the success still shows, the dialog
    // closes and its button cannot pay a second time.
    void aFailedRefreshAfterAStoredPayout_data() {
        // Six rows, one per twin and dialog, named like "employee write-off".
        QTest::addColumn<int>("twin");
        QTest::addColumn<QString>("dialog");
        for (int i = 0; i < int(std::size(kTwins)); ++i) {
            for (const char* dialog : {"advance payment", "write-off", "payment edit"})
                QTest::newRow(qPrintable(
                    QStringLiteral("%1 %2").arg(QString::fromLatin1(kTwins[i].name), QString::fromLatin1(dialog))))
                    << i << QString::fromLatin1(dialog);
        }
    }
    void aFailedRefreshAfterAStoredPayout() {
        QFETCH(int, twin);
        QFETCH(QString, dialog);
        const Twin& t = kTwins[twin];
        TestLedgerContext& ledger = ledgerFor(twin);
        refreshFails(ledger);
        const int payments = TestDatabase::rowCount(QStringLiteral("DSDF付款记录New"));
        std::unique_ptr<QDialog> d;
        // The button that stores, pressed once and then again below.
        QAbstractButton* ok = nullptr;
        QString done;
        // Each branch opens its dialog, fills it so that it can store, and notes the success text
        // it should show.
        if (dialog == QStringLiteral("advance payment")) {
            auto* a = t.advancePayment(ledger);
            d.reset(a);
            a->show();
            pickItem(*a, QStringLiteral("$Z01"));
            a->Text3->setText(QStringLiteral("5"));
            ok = a->Command2;
            done = t.paid;
        } else if (dialog == QStringLiteral("write-off")) {
            auto* w = t.writeOff(ledger);
            d.reset(w);
            w->show();
            clickCell(w->MSFlexGrid1, 1, int(WO::Payout));
            enterAmount(*w, QStringLiteral("5"));
            ok = w->Command1;
            done = QStringLiteral("核销代收代付成功");
        } else {
            auto* e = t.paymentEdit(ledger, t.base + 10, QStringLiteral("Z01"), Money::fromCents(12000));
            d.reset(e);
            e->show();
            e->Text3->setText(QStringLiteral("100"));
            ok = e->Command2;
            done = QStringLiteral("修改成功");
        }
        QTest::mouseClick(ok, Qt::LeftButton);
        const QStringList texts = messages().texts();
        // Two messages: the refresh error first, then the success.
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[0].startsWith(QStringLiteral("错误号：")) && texts[0].contains(QStringLiteral("刷新")),
                 qPrintable(texts[0]));
        QCOMPARE(texts[1], done);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        const int stored = TestDatabase::rowCount(QStringLiteral("DSDF付款记录New"));
        // An edit changes a row in place; the other two dialogs add a payout.
        QCOMPARE(stored, payments + (dialog == QStringLiteral("payment edit") ? 0 : 1));
        // A second press after acceptance adds no payout and no message.
        ok->click();
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF付款记录New")), stored);
        QCOMPARE(messages().texts().size(), 2);
    }

    // The employee payments page opens the dialogs for the chosen employee only.
    void thePaymentsPageOpensTheDialogs() {
        // Index 1 is the employee twin.
        TestLedgerContext& ledger = ledgerFor(1);
        ledger::PaymentsPage page(ledger, employee::employeeLedgerTexts(), &ledger.window);
        // Each reload relists the page, so its grid follows what the dialogs store.
        ledger.onReload = [&] { page.listRecords(); };
        // With no employee chosen, all three buttons only warn.
        ledger.party.reset();
        ledger.reloadPayments();
        // Command14 opens the advance payout, Command15 the write-off and Command17 the edit, as
        // the modal checks below show.
        QTest::mouseClick(page.Command14, Qt::LeftButton);
        QTest::mouseClick(page.Command15, Qt::LeftButton);
        QTest::mouseClick(page.Command17, Qt::LeftButton);
        QCOMPARE(messages().texts(), QStringList(3, QStringLiteral("请选择需要付款的员工")));
        // None of the three presses opened a modal dialog.
        QVERIFY(!QApplication::activeModalWidget());

        ledger.party = kTwins[1].party;
        ledger.reloadPayments();
        QCOMPARE(page.MSFlexGrid3->rows(), 2); // payout 30, the only live one of 2024-03
        messages().clear();
        bool seen = false;
        // The callback runs once the next modal of this type opens, and it saves from inside it.
        onNextModal<employee::FrmEmFKXG>([&](employee::FrmEmFKXG& d) {
            seen = true;
            QCOMPARE(d.windowTitle(), QStringLiteral("员工付款修改"));
            QCOMPARE(d.party().key, QStringLiteral("E02"));
            QCOMPARE(d.party().displayName, QStringLiteral("王五"));
            QCOMPARE(d.period(), QStringLiteral("202403"));
            QCOMPARE(d.FK_ID, 30);
            QCOMPARE(d.XM_DH, QStringLiteral("Z01"));
            QCOMPARE(d.XM_Name, QStringLiteral("维修支出"));
            QCOMPARE(d.JE.toString(), QStringLiteral("120.00"));
            QCOMPARE(d.FKRQ, QDate(2024, 3, 10));
            QCOMPARE(d.FKR, QStringLiteral("E02 王五"));
            QCOMPARE(d.KPLX, QStringLiteral("01 普通发票"));
            QCOMPARE(d.FKFS, QStringLiteral("1 现金"));
            // The bill numbers, summary and remark joined in this order.
            QCOMPARE(d.KPH + d.PJH + d.ZY + d.BZ, QStringLiteral("FP1PJ1修门旧备注"));
            // The payer is not the operator: kept as it was, not written over.
            QCOMPARE(d.Combo1->currentText(), QStringLiteral("E02 王五"));
            d.Text3->setText(QStringLiteral("100"));
            QTest::mouseClick(d.Command2, Qt::LeftButton);
        });
        QTest::mouseClick(page.Command17, Qt::LeftButton);
        QVERIFY(seen);
        QCOMPARE(messages().texts(), QStringList{"修改成功"});
        // The grid was relisted through the reload hook after the save.
        QCOMPARE(page.MSFlexGrid3->textMatrix(1, page.layout()[ledger::RecordColumn::Amount]),
                 QStringLiteral("100.00"));
        // Worked: 380.00 + 120.00 (the old amount given back) - 100.00 = 400.00.
        QCOMPARE(ledger.balance, QStringLiteral("400.00"));
        // The payer is stored as the bare code, although the list shows code and name.
        QCOMPARE(db::scalar(QStringLiteral("SELECT 付款人 FROM DSDF付款记录New WHERE FK_ID = 30")).toString(),
                 QStringLiteral("E02"));

        seen = false;
        onNextModal<employee::FrmEmDSDF>([&](employee::FrmEmDSDF& d) {
            seen = true;
            QCOMPARE(d.windowTitle(), QStringLiteral("员工代收代付"));
            QCOMPARE(d.party().key, QStringLiteral("E02"));
            // The date falls within period 202403, so the new payout appears in the list.
            d.DTPicker1->setDate(QDate(2024, 3, 15));
            clickCell(d.MSFlexGrid1, 1, int(WO::Payout));
            enterAmount(d, QStringLiteral("25"));
            QTest::mouseClick(d.Command1, Qt::LeftButton);
        });
        QTest::mouseClick(page.Command15, Qt::LeftButton);
        QVERIFY(seen);
        // The header, payout 30 and the new write-off payout.
        QCOMPARE(page.MSFlexGrid3->rows(), 3);
        QCOMPARE(ledger.balance, QStringLiteral("400.00")); // a write-off does not draw on the advance

        seen = false;
        onNextModal<employee::FrmEmYSZF>([&](employee::FrmEmYSZF& d) {
            seen = true;
            QCOMPARE(d.windowTitle(), QStringLiteral("员工预收支付"));
            QCOMPARE(d.party().key, QStringLiteral("E02"));
            QCOMPARE(d.party().displayName, QStringLiteral("王五"));
            // The dialog takes the page's current period.
            QCOMPARE(d.period(), QStringLiteral("202403"));
        });
        QTest::mouseClick(page.Command14, Qt::LeftButton);
        QVERIFY(seen);

        // 修改 with no payment listed opens nothing and says nothing.
        ledger.jzny = QStringLiteral("202312");
        ledger.reloadPayments();
        messages().clear();
        QTest::mouseClick(page.Command17, Qt::LeftButton);
        QVERIFY(messages().texts().isEmpty());
    }
};

// Creates the application object and runs every slot, each between init and cleanup.
QTEST_MAIN(TestEmployeeDialogs)
#include "test_employee_dialogs.moc"
