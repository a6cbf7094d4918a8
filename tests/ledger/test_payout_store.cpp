/*
 * Qt Test suite for the ledger's payout store, run against a test database built from
 * dialogs_base.sql and, in one slot, dialogs_link_trigger.sql as well. readOpenReceipts reports a
 * party's receipts that still have something left to pay out. writeOff turns each write-off line
 * into one payment row in DSDF付款记录New and one link row in DSDF代收代付New, or refuses the whole batch,
 * or throws and leaves neither table changed. insertAdvancePayout, updatePayment and
 * itemTopCategory are checked separately. Each slot constructs its own TestDatabase and checks it
 * with VELMORA_REQUIRE_DB before use. Every write uses the fixed time kNow, so stored update times
 * can be compared exactly.
 */
#include "db/connection.h"
#include "ledger/payout_store.h"
#include "test_database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using db::Money;
using ledger::Party;

// Registers Party so it can be used as a QTest data column in advancePayoutAndEdit_data.
Q_DECLARE_METATYPE(ledger::Party)

namespace {

// A fixed time passed to every write and compared with the stored updatedate.
const QDateTime kNow(QDate(2024, 4, 2), QTime(10, 30, 0));

// Collects each open receipt's remainder as text, keyed by receipt id; the QMap keeps the ids in
// ascending order.
QMap<qint64, QString> openRemainders(const Party& party) {
    QMap<qint64, QString> out;
    ledger::readOpenReceipts(party,
                             [&](const ledger::OpenReceipt& r) { out.insert(r.receiptId, r.remainder.toString()); });
    return out;
}

// Builds one write-off line from a receipt id, item code, summary and an amount in cents, so 3000
// becomes 30.00.
ledger::WriteOffLine line(qint64 receiptId, const QString& item, const QString& summary, qint64 cents) {
    return {receiptId, item, summary, Money::fromCents(cents)};
}

} // namespace

class TestPayoutStore : public QObject {
    Q_OBJECT
private slots:
    void openReceiptsAreTheOwnersLiveCollectReceiptsWithARemainder() {
        TestDatabase t({QStringLiteral("dialogs_base.sql")});
        VELMORA_REQUIRE_DB(t);
        std::vector<ledger::OpenReceipt> rows;
        // Owner 7 chosen under office 01.
        ledger::readOpenReceipts(Party::owner(7, QString(), QStringLiteral("01")),
                                 [&](const ledger::OpenReceipt& r) { rows.push_back(r); });
        // 2 is used up, 5 is income, 6 deleted, 7 another owner's, 8 an employee's.
        QCOMPARE(rows.size(), size_t(4));
        // Rows come back in receipt id order: 1, 3, 4 and 9.
        QCOMPARE(rows[0].receiptId, 1);
        QCOMPARE(rows[0].itemName, QStringLiteral("代收水费"));
        QCOMPARE(rows[0].summary, QStringLiteral("一月水费"));
        QCOMPARE(rows[0].amount.toString(), QStringLiteral("100.00"));
        // Nothing has been paid against receipt 1, so its remainder equals its amount.
        QCOMPARE(rows[0].remainder.toString(), QStringLiteral("100.00"));
        QCOMPARE(rows[0].date, QDate(2024, 1, 5));
        QCOMPARE(rows[1].receiptId, 3);
        QCOMPARE(rows[1].remainder.toString(), QStringLiteral("0.01"));
        QCOMPARE(rows[2].receiptId, 4); // its payout was deleted: the whole amount is open again
        QCOMPARE(rows[2].remainder.toString(), QStringLiteral("40.00"));
        QCOMPARE(rows[3].receiptId, 9);
        QVERIFY(rows[3].summary.isEmpty());
        // Receipt 9 has no summary and no date, yet it is still listed.
        QVERIFY(!rows[3].date.isValid());
        QCOMPARE(rows[3].itemCode, QStringLiteral("D02"));
    }

    // An employee's receipts are the employee's own, though the key reads like an owner's id.
    void openReceiptsOfAnEmployee() {
        TestDatabase t({QStringLiteral("dialogs_base.sql")});
        VELMORA_REQUIRE_DB(t);
        // Only employee receipt 8 is returned, none of owner 7's.
        QCOMPARE(openRemainders(Party::employee(QStringLiteral("7"), QString())).keys(), QList<qint64>{8});
    }

    void writeOffWritesAPayoutAndALinkPerLine() {
        TestDatabase t({QStringLiteral("dialogs_base.sql")});
        VELMORA_REQUIRE_DB(t);
        const Party party = Party::owner(7, QString(), QStringLiteral("01"));
        const int payments = TestDatabase::rowCount(QStringLiteral("DSDF付款记录New"));
        // The blank remark is stored as NULL below, while the empty payer becomes empty text.
        ledger::WriteOffFields f{QDate(2024, 4, 1),   QString(), QString(),           QStringLiteral("KP9"),
                                 QStringLiteral("2"), QString(), QStringLiteral("  ")};
        // An empty optional means the write-off was made. Here it takes 30.00 from receipt 1 and
        // the last cent from receipt 3.
        const auto refused = ledger::writeOff(party,
                                              {line(1, QStringLiteral("D01"), QStringLiteral("一月水费"), 3000),
                                               line(3, QStringLiteral("D01"), QString(), 1)},
                                              f, QStringLiteral("E01"), kNow);
        QVERIFY(!refused);
        // One payment row for each line.
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF付款记录New")), payments + 2);

        // The rows written here are the ones with FK_ID above 10; they are joined to their link
        // rows and ordered so receipt 1's line comes first.
        QSqlQuery q = db::exec(
            QStringLiteral("SELECT p.名称, p.对象类型, p.项目, p.付款日期, p.金额, p.摘要, p.开票类型, p.开票号, "
                           "p.付款方式, p.票据号, "
                           "p.付款人, p.备注, p.预收支付, p.sc, p.CzyDH, p.updatedate, p.管理处, l.SK_ID, l.czydh "
                           "FROM DSDF付款记录New p INNER JOIN DSDF代收代付New l ON l.FK_ID = p.FK_ID WHERE p.FK_ID > "
                           "10 ORDER BY p.FK_ID"));
        QVERIFY(q.next());
        // The owner's id is stored as text under the owner type.
        QCOMPARE(q.value(0).toString(), QStringLiteral("7"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("业主"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("D01"));
        QCOMPARE(db::dialect().date(q.value(3)), QDate(2024, 4, 1));
        QCOMPARE(db::dialect().money(q.value(4)).toString(), QStringLiteral("30.00"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("一月水费"));
        QVERIFY(q.value(6).isNull());
        QCOMPARE(q.value(7).toString(), QStringLiteral("KP9"));
        QCOMPARE(q.value(8).toString(), QStringLiteral("2"));
        QVERIFY(!q.value(10).isNull()); // no payer is empty text, not NULL
        QCOMPARE(q.value(10).toString(), QString());
        QVERIFY(q.value(11).isNull()); // a remark of blanks only
        // 预收支付 is 0 here, against 1 for the advance payout below, and sc 0 marks the row as not
        // deleted.
        QCOMPARE(q.value(12).toInt(), 0);
        QCOMPARE(q.value(13).toInt(), 0);
        QCOMPARE(q.value(14).toString(), QStringLiteral("E01"));
        QCOMPARE(db::dialect().dateTime(q.value(15)), kNow);
        // The office the owner was chosen under is stored with the payout.
        QCOMPARE(q.value(16).toString(), QStringLiteral("01"));
        QCOMPARE(q.value(17).toLongLong(), 1);
        QCOMPARE(q.value(18).toString(), QStringLiteral("E01"));
        QVERIFY(q.next());
        QCOMPARE(q.value(17).toLongLong(), 3);
        QVERIFY(!q.next());
        q.finish();

        // Receipt 3 is used up now and drops out; deleting its new payout brings it back, still linked.
        QCOMPARE(openRemainders(party).value(1), QStringLiteral("70.00"));
        QVERIFY(!openRemainders(party).contains(3));
        // Setting sc on the newest payout, the one for receipt 3, releases its cent again; its
        // link row is kept, so receipt 3 now has two links.
        db::exec(
            QStringLiteral("UPDATE DSDF付款记录New SET sc = 1 WHERE FK_ID = (SELECT MAX(FK_ID) FROM DSDF付款记录New)"));
        QCOMPARE(openRemainders(party).value(3), QStringLiteral("0.01"));
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM DSDF代收代付New WHERE SK_ID = 3")).toInt(), 2);
    }

    void writeOffRefusesWhatTheReceiptNoLongerAllows_data() {
        QTest::addColumn<qint64>("receipt");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("fresh");
        // Each row's second line is the one refused. fresh is the remainder read at refusal:
        // 100.01 asked of receipt 1's 100.00, or 0.00 for receipts that are not open to owner 7.
        QTest::newRow("more than the remainder") << qint64(1) << qint64(10001) << QStringLiteral("100.00");
        QTest::newRow("used up") << qint64(2) << qint64(1) << QStringLiteral("0.00");
        QTest::newRow("income item") << qint64(5) << qint64(100) << QStringLiteral("0.00");
        QTest::newRow("deleted receipt") << qint64(6) << qint64(100) << QStringLiteral("0.00");
        QTest::newRow("another owner's") << qint64(7) << qint64(100) << QStringLiteral("0.00");
        QTest::newRow("an employee's") << qint64(8) << qint64(100) << QStringLiteral("0.00");
        QTest::newRow("missing receipt") << qint64(99) << qint64(100) << QStringLiteral("0.00");
    }
    void writeOffRefusesWhatTheReceiptNoLongerAllows() {
        QFETCH(qint64, receipt);
        QFETCH(qint64, cents);
        QFETCH(QString, fresh);
        TestDatabase t({QStringLiteral("dialogs_base.sql")});
        VELMORA_REQUIRE_DB(t);
        const int payments = TestDatabase::rowCount(QStringLiteral("DSDF付款记录New"));
        const int links = TestDatabase::rowCount(QStringLiteral("DSDF代收代付New"));
        // A good first line must not survive the refusal of the second.
        const auto refused = ledger::writeOff(
            Party::owner(7, QString(), QStringLiteral("01")),
            {line(4, QStringLiteral("D01"), QString(), 100), line(receipt, QStringLiteral("D01"), QString(), cents)},
            {}, QStringLiteral("E01"), kNow);
        QVERIFY(refused);
        // line is the zero-based index of the refused line.
        QCOMPARE(refused->line, 1);
        QCOMPARE(refused->freshRemainder.toString(), fresh);
        // The first line, on receipt 4, would pass by itself, yet no row from it remains.
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF付款记录New")), payments);
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF代收代付New")), links);
    }

    void writeOffAcceptsExactlyTheRemainderZeroAndNegative() {
        TestDatabase t({QStringLiteral("dialogs_base.sql")});
        VELMORA_REQUIRE_DB(t);
        // Exactly the remainder, zero and a negative amount are all accepted.
        QVERIFY(!ledger::writeOff(Party::owner(7, QString(), QStringLiteral("01")),
                                  {line(3, QStringLiteral("D01"), QString(), 1),
                                   line(4, QStringLiteral("D01"), QString(), 0),
                                   line(9, QStringLiteral("D02"), QString(), -500)},
                                  {}, QStringLiteral("E01"), kNow));
        const auto open = openRemainders(Party::owner(7, QString(), QStringLiteral("01")));
        QVERIFY(!open.contains(3));
        QCOMPARE(open.value(4), QStringLiteral("40.00"));
        // The negative 5.00 on receipt 9 raises its remainder by 5.00, to 25.00.
        QCOMPARE(open.value(9), QStringLiteral("25.00"));
    }

    void aFailedStatementRollsBackTheWholeWriteOff() {
        // The second script makes inserting a link fail with a link refused error, after a payment
        // row may already have been written.
        TestDatabase t({QStringLiteral("dialogs_base.sql"), QStringLiteral("dialogs_link_trigger.sql")});
        VELMORA_REQUIRE_DB(t);
        const int payments = TestDatabase::rowCount(QStringLiteral("DSDF付款记录New"));
        const int links = TestDatabase::rowCount(QStringLiteral("DSDF代收代付New"));
        bool threw = false;
        try {
            // writeOff reports the failure by throwing db::DbError, not by returning a refusal.
            ledger::writeOff(
                Party::owner(7, QString(), QStringLiteral("01")),
                {line(1, QStringLiteral("D01"), QString(), 1000), line(3, QStringLiteral("D01"), QString(), 1)}, {},
                QStringLiteral("E01"), kNow);
        } catch (const db::DbError& e) {
            threw = true;
            QVERIFY2(e.description().contains(QStringLiteral("link refused")), qPrintable(e.description()));
        }
        QVERIFY(threw);
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF付款记录New")), payments);
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF代收代付New")), links);
        // The connection is usable again: no transaction was left open.
        QVERIFY(!ledger::writeOff(Party::owner(7, QString(), QStringLiteral("01")),
                                  {line(1, QStringLiteral("D01"), QString(), 1000)}, {}, QStringLiteral("E01"), kNow));
        // The retry writes exactly one payment.
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF付款记录New")), payments + 1);
    }

    void aWriteOffMadeMeanwhileOnAnotherConnectionIsTakenIntoAccount() {
        TestDatabase t({QStringLiteral("dialogs_base.sql")});
        VELMORA_REQUIRE_DB(t);
        const Party party = Party::owner(7, QString(), QStringLiteral("01"));
        // The remainder is read once here, before the other connection pays against receipt 1.
        QCOMPARE(openRemainders(party).value(1), QStringLiteral("100.00"));
        {
            const QString name = QStringLiteral("other-client");
            // An empty string means the second connection opened.
            QCOMPARE(t.openSecondConnection(name), QString());
            QSqlDatabase other = QSqlDatabase::database(name);
            QSqlQuery q(other);
            // 金额 is written raw as 900000, which the store reads as 90.00, leaving 10.00 on
            // receipt 1.
            QVERIFY(q.exec(QStringLiteral("INSERT INTO DSDF付款记录New (名称, 对象类型, 项目, 金额, sc) "
                                          "VALUES ('7', '业主', 'D01', 900000, 0)")));
            QVERIFY(
                q.exec(QStringLiteral("INSERT INTO DSDF代收代付New (FK_ID, SK_ID) VALUES (last_insert_rowid(), 1)")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other-client"));
        const int payments = TestDatabase::rowCount(QStringLiteral("DSDF付款记录New"));
        const auto refused =
            ledger::writeOff(party, {line(1, QStringLiteral("D01"), QString(), 2000)}, {}, QStringLiteral("E01"), kNow);
        QVERIFY(refused);
        // writeOff rereads the remainder itself, so the stale 100.00 read earlier does not let
        // 20.00 through, while 10.00 still passes.
        QCOMPARE(refused->freshRemainder.toString(), QStringLiteral("10.00"));
        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF付款记录New")), payments);
        QVERIFY(!ledger::writeOff(party, {line(1, QStringLiteral("D01"), QString(), 1000)}, {}, QStringLiteral("E01"),
                                  kNow));
    }

    // Owners' payouts carry the office the owner was chosen under; employees' carry none.
    void advancePayoutAndEdit_data() {
        QTest::addColumn<Party>("party");
        QTest::addColumn<QVariant>("office");
        QTest::newRow("owner") << Party::owner(7, QString(), QStringLiteral("03")) << QVariant(QStringLiteral("03"));
        // An employee's payout has a NULL office, given as a null QString variant.
        QTest::newRow("employee") << Party::employee(QStringLiteral("7"), QString())
                                  << QVariant(QMetaType::fromType<QString>());
    }
    void advancePayoutAndEdit() {
        QFETCH(Party, party);
        QFETCH(QVariant, office);
        TestDatabase t({QStringLiteral("dialogs_base.sql")});
        VELMORA_REQUIRE_DB(t);
        // The fields give an amount of -2.50, a null invoice type, method 1, bill number PJ and
        // payer E01.
        ledger::PaymentFields f{QDate(2024, 3, 15),
                                Money::fromCents(-250),
                                QString(),
                                QVariant(QMetaType::fromType<QString>()),
                                QString(),
                                QStringLiteral("1"),
                                QStringLiteral("PJ"),
                                QStringLiteral("E01"),
                                QString()};
        ledger::insertAdvancePayout(party, QStringLiteral("Z01"), f, QStringLiteral("E01"), kNow);
        QSqlQuery q =
            db::exec(QStringLiteral("SELECT 名称, 预收支付, 管理处, 金额, 摘要, 开票类型, 付款人, sc, 对象类型 "
                                    "FROM DSDF付款记录New WHERE FK_ID = (SELECT MAX(FK_ID) FROM DSDF付款记录New)"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("7"));
        // Marked as an advance payout.
        QCOMPARE(q.value(1).toInt(), 1);
        // Both the NULL and the text must match, so an empty string cannot pass for an employee's
        // missing office.
        QCOMPARE(q.value(2).isNull(), office.isNull());
        QCOMPARE(q.value(2).toString(), office.toString());
        QCOMPARE(q.value(8).toString(), party.typeLiteral());
        QCOMPARE(db::dialect().money(q.value(3)).toString(), QStringLiteral("-2.50"));
        QVERIFY(!q.value(4).isNull()); // typed texts stay empty text
        QVERIFY(q.value(5).isNull());
        QCOMPARE(q.value(6).toString(), QStringLiteral("E01"));
        QCOMPARE(q.value(7).toInt(), 0);
        q.finish();

        // updatePayment returns true and writes while payment 10 is not deleted.
        QVERIFY(ledger::updatePayment(10, f, QStringLiteral("E01"), kNow));
        QCOMPARE(db::scalar(QStringLiteral("SELECT 付款方式 FROM DSDF付款记录New WHERE FK_ID = 10")).toString(),
                 QStringLiteral("1"));
        db::exec(QStringLiteral("UPDATE DSDF付款记录New SET sc = 1 WHERE FK_ID = 10"));
        f.billNo = QStringLiteral("changed");
        // Once sc is 1, the update is refused and the bill number keeps its old value.
        QVERIFY(!ledger::updatePayment(10, f, QStringLiteral("E01"), kNow));
        QCOMPARE(db::scalar(QStringLiteral("SELECT 票据号 FROM DSDF付款记录New WHERE FK_ID = 10")).toString(),
                 QStringLiteral("PJ"));
    }

    void itemKind() {
        TestDatabase t({QStringLiteral("dialogs_base.sql")});
        VELMORA_REQUIRE_DB(t);
        // A lowercase d01 still finds its top category; an unknown code gives nullopt.
        QCOMPARE(ledger::itemTopCategory(QStringLiteral("d01")), std::optional<QString>(QStringLiteral("代收代付")));
        QCOMPARE(ledger::itemTopCategory(QStringLiteral("XX")), std::nullopt);
    }
};

// No widgets are used here, so the suite runs without a GUI application.
QTEST_GUILESS_MAIN(TestPayoutStore)
#include "test_payout_store.moc"
