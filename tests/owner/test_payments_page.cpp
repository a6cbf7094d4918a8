#include "db/connection.h"
#include "owner/payments_store.h"
#include "test_database.h"

#include <QTest>

using db::Money;

class TestPaymentsPage : public QObject {
    Q_OBJECT
private slots:
    void listsLivePaymentsOfTheOwnerAndMonthByKey()
    {
        TestDatabase t({QStringLiteral("owner_payments.sql")});
        VELMORA_REQUIRE_DB(t);
        const auto rows = owner::ownerPayments(7, QStringLiteral("202403"));
        QList<qint64> keys;
        for (const auto& r : rows)
            keys.append(r.key);
        // 3 is deleted, 4 is April, 5 another owner, 6 an employee with the same digits.
        QCOMPARE(keys, (QList<qint64>{1, 2, 9}));

        const auto& full = rows[0];
        QCOMPARE(full.ownerName, QStringLiteral("李四"));
        QCOMPARE(full.itemName, QStringLiteral("退款"));
        QCOMPARE(full.amount->toString(), QStringLiteral("100.00"));
        QCOMPARE(full.date, QDate(2024, 3, 31));
        QCOMPARE(full.invoiceTypeName, QStringLiteral("普通发票"));
        QCOMPARE(full.methodName, QStringLiteral("现金"));
        QCOMPARE(full.payerName, QStringLiteral("张三"));
        QCOMPARE(full.payerCode, QStringLiteral("E01"));
        QCOMPARE(full.methodCode, QStringLiteral("S1"));
        QCOMPARE(full.invoiceTypeCode, QStringLiteral("K1"));
        QCOMPARE(full.itemCode, QStringLiteral("Z01"));

        // Codes that match no row give no name and no hidden code.
        const auto& orphan = rows[1];
        QVERIFY(orphan.payerName.isEmpty());
        QVERIFY(orphan.payerCode.isEmpty());
        QVERIFY(orphan.methodCode.isEmpty());
        QVERIFY(orphan.invoiceTypeCode.isEmpty());
        QVERIFY(!rows[2].amount.has_value());
    }

    void paymentOfAnUnknownOwnerIsNotListed()
    {
        TestDatabase t({QStringLiteral("owner_payments.sql")});
        VELMORA_REQUIRE_DB(t);
        db::exec(QStringLiteral("INSERT INTO DSDF付款记录New (名称, 对象类型, 项目, 付款日期, 金额) "
                                "VALUES ('99', '业主', 'Z01', '2024-03-01', 10000)"));
        QVERIFY(owner::ownerPayments(99, QStringLiteral("202403")).isEmpty());
    }

    void softDeleteReportsARowGoneMeanwhile()
    {
        TestDatabase t({QStringLiteral("owner_payments.sql")});
        VELMORA_REQUIRE_DB(t);
        QVERIFY(owner::softDeletePayment(1));
        QCOMPARE(db::scalar(QStringLiteral("SELECT sc FROM DSDF付款记录New WHERE FK_ID = 1")).toInt(), 1);
        QVERIFY(!owner::softDeletePayment(1));
        QVERIFY(!owner::softDeletePayment(12345));
    }
};

QTEST_MAIN(TestPaymentsPage)
#include "test_payments_page.moc"
