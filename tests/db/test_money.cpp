#include "db/connection.h"
#include "db/money.h"
#include "db/period.h"
#include "db/settings.h"

#include <QTest>

using db::Money;

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("units");
        QTest::newRow("integer") << "12" << true << qint64(120000);
        QTest::newRow("two decimals") << "12.34" << true << qint64(123400);
        QTest::newRow("one decimal") << "0.5" << true << qint64(5000);
        QTest::newRow("leading point") << ".05" << true << qint64(500);
        QTest::newRow("trailing point") << "7." << true << qint64(70000);
        QTest::newRow("blanks and sign") << "  - 3.10 " << true << qint64(-31000);
        QTest::newRow("plus") << "+1" << true << qint64(10000);
        QTest::newRow("zero") << "0" << true << qint64(0);
        QTest::newRow("three decimals") << "1.234" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("blank") << "   " << false << qint64(0);
        QTest::newRow("point alone") << "." << false << qint64(0);
        QTest::newRow("letters after digits") << "12abc" << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        QTest::newRow("exponent") << "1e3" << false << qint64(0);
        QTest::newRow("thousands separator") << "1,000" << false << qint64(0);
        QTest::newRow("inner blank") << "1 000" << false << qint64(0);
        QTest::newRow("two signs") << "--1" << false << qint64(0);
        QTest::newRow("fullwidth digits") << QString::fromUtf8("１２") << false << qint64(0);
        QTest::newRow("huge") << "99999999999999999999" << false << qint64(0);
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, units);
        const auto m = Money::parse(text);
        QCOMPARE(m.has_value(), valid);
        if (valid)
            QCOMPARE(m->units(), units);
    }

    void format_data() {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decimal");
        QTest::newRow("zero") << qint64(0) << "0.00"
                              << "0.0000";
        QTest::newRow("cents") << qint64(123400) << "12.34"
                               << "12.3400";
        QTest::newRow("negative") << qint64(-5000) << "-0.50"
                                  << "-0.5000";
        QTest::newRow("round half up") << qint64(12350) << "1.24"
                                       << "1.2350";
        QTest::newRow("round down") << qint64(12349) << "1.23"
                                    << "1.2349";
        QTest::newRow("tiny negative rounds to zero") << qint64(-10) << "0.00"
                                                      << "-0.0010";
        QTest::newRow("large") << qint64(9000000000000000LL) << "900000000000.00"
                               << "900000000000.0000";
    }
    void format() {
        QFETCH(qint64, units);
        QFETCH(QString, text);
        QFETCH(QString, decimal);
        QCOMPARE(Money::fromUnits(units).toString(), text);
        QCOMPARE(Money::fromUnits(units).toDecimalText(), decimal);
        QCOMPARE(Money::fromDecimalText(decimal)->units(), units);
    }

    void arithmeticIsExact() {
        Money sum;
        for (int i = 0; i < 10; ++i)
            sum += *Money::parse(QStringLiteral("0.10"));
        QCOMPARE(sum, *Money::parse(QStringLiteral("1")));
        QVERIFY(Money::parse(QStringLiteral("0.01")) > Money());
    }

    void periodRanges() {
        QCOMPARE(db::Period::parse(QStringLiteral("202412"))->next(), QDate(2025, 1, 1));
        QCOMPARE(db::Period::parse(QStringLiteral("202403"))->first(), QDate(2024, 3, 1));
        QVERIFY(!db::Period::parse(QStringLiteral("202413")));
        QVERIFY(!db::Period::parse(QStringLiteral("2024-3")));
    }

    void connectionStringKeepsTheProviderText() {
        const QString s = db::buildConnectionString(QStringLiteral("sa"), QStringLiteral("pw"), QStringLiteral("WY"),
                                                    QStringLiteral("srv1"));
        QVERIFY(s.startsWith(QStringLiteral("Provider=SQLOLEDB.1;Password=pw")));
        QVERIFY(s.endsWith(
            QStringLiteral(";Persist Security Info=False;User ID=sa;Initial Catalog='WY';Data Source='srv1'")));
    }

    // FreeTDS undoes no doubling: the value goes in braced as it is (the SQL Server wire test shows it arriving).
    void odbcValuesCannotBreakOut() { QCOMPARE(db::odbcQuote(QStringLiteral("a;b}c")), QStringLiteral("{a;b}c}")); }

    void passwordHashes() {
        const QString h = db::hashPassword(QStringLiteral("秘密"), 1000);
        QVERIFY(!h.contains(QStringLiteral("秘密")));
        QVERIFY(db::verifyPassword(QStringLiteral("秘密"), h));
        QVERIFY(!db::verifyPassword(QStringLiteral("秘"), h));
        QVERIFY(!db::verifyPassword(QString(), QString()));
        QVERIFY(!db::verifyPassword(QStringLiteral("x"), QStringLiteral("pbkdf2-sha256$0$00$00")));
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "test_money.moc"
