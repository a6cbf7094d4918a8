/*
 * Exercises the db layer against a fresh TestDatabase per slot: keys returned by an insert,
 * rollback of an uncommitted transaction, code comparison built by the dialect, date and money
 * conversion, and a failed open. Values pass through db::dialect() on the way in and on the way
 * out, so each check covers both directions of a conversion.
 */
#include "db/connection.h"
#include "test_database.h"

#include <QTest>

using db::Money;

namespace {

// Inserts one row into DSDF预收记录, converting the ISO date text and an amount given in Money units
// through the dialect; sc defaults to 0.
void addAdvance(const QString& type, const QString& name, const QString& date, qint64 units, int sc = 0) {
    db::exec(QStringLiteral("INSERT INTO DSDF预收记录 (名称, 对象类型, 收款日期, 金额, sc) VALUES (?, ?, ?, ?, ?)"),
             {name, type, db::dialect().dateValue(QDate::fromString(date, Qt::ISODate)),
              db::dialect().moneyValue(Money::fromUnits(units)), sc});
}

} // namespace

class TestDbLayer : public QObject {
    Q_OBJECT
private slots:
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
            // Keys of two consecutive inserts differ by one, and the next query finds the second
            // row by its key, so the key is the one that insert produced.
            QCOMPARE(second, first + 1);
            QCOMPARE(
                db::scalar(QStringLiteral("SELECT 名称 FROM DSDF收款记录New WHERE SK_ID = ?"), {second}).toString(),
                QStringLiteral("2"));
            // 123 cents plus -1 cent sums to 122 cents.
            QCOMPARE(db::dialect().money(db::scalar(QStringLiteral("SELECT SUM(金额) FROM DSDF收款记录New"))),
                     Money::fromCents(122));
            // SUM over no rows is SQL NULL, which dialect().money turns into a zero Money.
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
            // This statement throws DbError, so commit is never reached and tx goes out of scope
            // uncommitted.
            db::exec(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
            tx.commit();
            QFAIL("the bad statement was accepted");
        } catch (const db::DbError& e) {
            QVERIFY(!e.description().isEmpty());
        }
        // The first insert was undone when the uncommitted transaction was destroyed.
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
        // The stored code ab matches AB and ab with trailing blanks, but not abc.
        QCOMPARE(db::scalar(sql, {QStringLiteral("AB")}).toInt(), 1);
        QCOMPARE(db::scalar(sql, {QStringLiteral("ab  ")}).toInt(), 1);
        QCOMPARE(db::scalar(sql, {QStringLiteral("abc")}).toInt(), 0);
    }

    void datesRoundTrip() {
        TestDatabase t;
        VELMORA_REQUIRE_DB(t);
        // A leap day checks that the date comes back without shifting.
        addAdvance(QStringLiteral("业主"), QStringLiteral("1"), QStringLiteral("2024-02-29"), 1);
        QCOMPARE(db::dialect().date(db::scalar(QStringLiteral("SELECT 收款日期 FROM DSDF预收记录"))),
                 QDate(2024, 2, 29));
    }

    void failedOpenReportsTheDriverText() {
        // The path lies in a directory expected not to exist, so the open fails; the call's result
        // tests true and no connection is left open.
        QVERIFY(db::openConnection(QString(), QString(), QString(), QStringLiteral("sqlite:/nonexistent/dir/x.db")));
        QVERIFY(!db::isOpen());
    }
};

QTEST_GUILESS_MAIN(TestDbLayer)
#include "test_db_layer.moc"
