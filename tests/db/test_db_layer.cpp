#include "db/balances.h"
#include "db/connection.h"
#include "test_database.h"

#include <QTest>

using db::Money;

namespace {

void addAdvance(const QString& type, const QString& name, const QString& date, qint64 units, int sc = 0) {
    db::exec(QStringLiteral("INSERT INTO DSDF预收记录 (名称, 对象类型, 收款日期, 金额, sc) VALUES (?, ?, ?, ?, ?)"),
             {name, type, db::dialect().dateValue(QDate::fromString(date, Qt::ISODate)),
              db::dialect().moneyValue(Money::fromUnits(units)), sc});
}

void addPayment(const QString& type, const QString& name, const QString& date, qint64 units, int fromAdvance,
                int sc = 0) {
    db::exec(QStringLiteral("INSERT INTO DSDF付款记录New (名称, 对象类型, 付款日期, 金额, 预收支付, sc) "
                            "VALUES (?, ?, ?, ?, ?, ?)"),
             {name, type, db::dialect().dateValue(QDate::fromString(date, Qt::ISODate)),
              db::dialect().moneyValue(Money::fromUnits(units)), fromAdvance, sc});
}

} // namespace

class TestDbLayer : public QObject {
    Q_OBJECT
private slots:
    void advanceBalance_data() {
        QTest::addColumn<QString>("period");
        QTest::addColumn<qint64>("owner7");
        QTest::addColumn<qint64>("employee7");
        QTest::addColumn<qint64>("owner8");
        // Owner 7: 100.00 in 2024-01, 50.00 on 2024-03-31, 30.00 in 2024-04, less 20.00 paid from the advance in
        // 2024-03. Deleted rows and a payout not from the advance never count; employee "7" has his own 5.00.
        QTest::newRow("before anything") << "202312" << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("first month") << "202401" << qint64(1000000) << qint64(50000) << qint64(0);
        QTest::newRow("last day of period counts") << "202403" << qint64(1300000) << qint64(50000) << qint64(0);
        QTest::newRow("later month") << "202404" << qint64(1600000) << qint64(50000) << qint64(0);
        QTest::newRow("next year") << "202501" << qint64(1600000) << qint64(50000) << qint64(-10000);
    }
    void advanceBalance() {
        QFETCH(QString, period);
        QFETCH(qint64, owner7);
        QFETCH(qint64, employee7);
        QFETCH(qint64, owner8);
        TestDatabase t;
        VELMORA_REQUIRE_DB(t);
        const QString owner = QStringLiteral("业主"), emp = QStringLiteral("员工");
        addAdvance(owner, QStringLiteral("7"), QStringLiteral("2024-01-15"), 1000000);
        addAdvance(owner, QStringLiteral("7"), QStringLiteral("2024-03-31"), 500000);
        addAdvance(owner, QStringLiteral("7"), QStringLiteral("2024-04-01"), 300000);
        addAdvance(owner, QStringLiteral("7"), QStringLiteral("2024-01-02"), 999999, 1);
        addPayment(owner, QStringLiteral("7"), QStringLiteral("2024-03-01"), 200000, 1);
        addPayment(owner, QStringLiteral("7"), QStringLiteral("2024-03-01"), 700000, 1, 1);
        addPayment(owner, QStringLiteral("7"), QStringLiteral("2024-03-01"), 800000, 0);
        addAdvance(emp, QStringLiteral("7"), QStringLiteral("2024-01-20"), 50000);
        addPayment(owner, QStringLiteral("8"), QStringLiteral("2025-01-31"), 10000, 1);
        QCOMPARE(db::ownerAdvanceBalance(7, period).units(), owner7);
        QCOMPARE(db::employeeAdvanceBalance(QStringLiteral("7"), period).units(), employee7);
        QCOMPARE(db::ownerAdvanceBalance(8, period).units(), owner8);
    }

    void insertedKeyComesFromTheInsert() {
        TestDatabase t;
        VELMORA_REQUIRE_DB(t);
        try {
            const QString sql =
                db::dialect().insertReturningKey(QStringLiteral("DSDF收款记录New"), QStringLiteral("SK_ID"),
                                                 {QStringLiteral("名称"), QStringLiteral("金额")});
            const qint64 first =
                db::insertReturningKey(sql, {QStringLiteral("1"), db::dialect().moneyValue(Money::fromCents(123))});
            const qint64 second =
                db::insertReturningKey(sql, {QStringLiteral("2"), db::dialect().moneyValue(Money::fromCents(-1))});
            QCOMPARE(second, first + 1);
            QCOMPARE(
                db::scalar(QStringLiteral("SELECT 名称 FROM DSDF收款记录New WHERE SK_ID = ?"), {second}).toString(),
                QStringLiteral("2"));
            QCOMPARE(db::dialect().money(db::scalar(QStringLiteral("SELECT SUM(金额) FROM DSDF收款记录New"))),
                     Money::fromCents(122));
            QCOMPARE(
                db::dialect().money(db::scalar(QStringLiteral("SELECT SUM(金额) FROM DSDF收款记录New WHERE 1 = 0"))),
                Money());
        } catch (const db::DbError& e) {
            QFAIL(qPrintable(e.description()));
        }
    }

    void transactionRollsBackUnlessCommitted() {
        TestDatabase t;
        VELMORA_REQUIRE_DB(t);
        try {
            db::Transaction tx(true);
            db::exec(QStringLiteral("INSERT INTO DSDF代收代付New (FK_ID, SK_ID) VALUES (1, 1)"));
            db::exec(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
            tx.commit();
            QFAIL("the bad statement was accepted");
        } catch (const db::DbError& e) {
            QVERIFY(!e.description().isEmpty());
        }
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM DSDF代收代付New")).toInt(), 0);
        {
            db::Transaction tx;
            db::exec(QStringLiteral("INSERT INTO DSDF代收代付New (FK_ID, SK_ID) VALUES (1, 1)"));
            tx.commit();
        }
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM DSDF代收代付New")).toInt(), 1);
    }

    void codesCompareWithoutCaseOrTrailingBlanks() {
        TestDatabase t;
        VELMORA_REQUIRE_DB(t);
        db::exec(QStringLiteral("INSERT INTO DSDF开票类型New (代号, 名称) VALUES ('ab', ?)"), {QStringLiteral("普票")});
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM DSDF开票类型New WHERE ") +
                            db::dialect().codeEquals(QStringLiteral("代号"));
        QCOMPARE(db::scalar(sql, {QStringLiteral("AB")}).toInt(), 1);
        QCOMPARE(db::scalar(sql, {QStringLiteral("ab  ")}).toInt(), 1);
        QCOMPARE(db::scalar(sql, {QStringLiteral("abc")}).toInt(), 0);
    }

    void datesRoundTrip() {
        TestDatabase t;
        VELMORA_REQUIRE_DB(t);
        addAdvance(QStringLiteral("业主"), QStringLiteral("1"), QStringLiteral("2024-02-29"), 1);
        QCOMPARE(db::dialect().date(db::scalar(QStringLiteral("SELECT 收款日期 FROM DSDF预收记录"))),
                 QDate(2024, 2, 29));
    }

    void failedOpenReportsTheDriverText() {
        QVERIFY(db::openConnection(QString(), QString(), QString(), QStringLiteral("sqlite:/nonexistent/dir/x.db")));
        QVERIFY(!db::isOpen());
    }
};

QTEST_GUILESS_MAIN(TestDbLayer)
#include "test_db_layer.moc"
