#include "db/connection.h"
#include "owner/unified_store.h"
#include "test_database.h"

#include <QTest>

using db::Money;

class TestUnifiedPage : public QObject {
    Q_OBJECT
private slots:
    void listsTheOfficeSideAndMonthByDate()
    {
        TestDatabase t({QStringLiteral("owner_payments.sql")});
        VELMORA_REQUIRE_DB(t);
        const auto rows = owner::unifiedPayments(QStringLiteral("01"), QStringLiteral("业主"), QStringLiteral("202403"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].key, 21);
        QCOMPARE(rows[1].key, 20);
        QCOMPARE(rows[1].itemName, QStringLiteral("水费"));
        QCOMPARE(rows[1].amount.toString(), QStringLiteral("30.00"));
        QCOMPARE(rows[1].payer, QStringLiteral("E01"));
        QCOMPARE(rows[1].method, QStringLiteral("S1"));
        const auto staff = owner::unifiedPayments(QStringLiteral("01"), QStringLiteral("员工"), QStringLiteral("202403"));
        QCOMPARE(staff.size(), 1);
        QCOMPARE(staff[0].key, 22);
    }

    void itemBalance_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("balance");
        // Office 01, owners: 200.00 received less the write-off 50.00 and the unified 30.00 and 6.00.
        QTest::newRow("owners, every date") << "01" << "业主" << "114.00";
        // Employee receipts carry no office: only their unified payments count.
        QTest::newRow("employees") << "01" << "员工" << "-4.00";
        QTest::newRow("other office") << "02" << "业主" << "6.00";
        QTest::newRow("nothing") << "03" << "业主" << "0.00";
    }
    void itemBalance()
    {
        QFETCH(QString, office);
        QFETCH(QString, side);
        QFETCH(QString, balance);
        TestDatabase t({QStringLiteral("owner_payments.sql")});
        VELMORA_REQUIRE_DB(t);
        QCOMPARE(owner::itemBalance(office, QStringLiteral("D01"), side).toString(), balance);
    }

    void addChangeAndDeleteRoundTrip()
    {
        TestDatabase t({QStringLiteral("owner_payments.sql")});
        VELMORA_REQUIRE_DB(t);
        owner::UnifiedPaymentEntry e;
        e.side = QStringLiteral("员工");
        e.itemCode = QStringLiteral("D02");
        e.date = QDate(2024, 3, 9);
        e.amount = *Money::parse(u"12.5");
        e.summary = QStringLiteral(" 用途 ");
        const qint64 key = owner::addUnifiedPayment(e, QStringLiteral("01"), QStringLiteral("E01"), QDate(2024, 3, 10));
        QSqlQuery q = db::exec(QStringLiteral("SELECT 名称, 对象类型, 金额, 付款日期, 摘要, 付款人, 付款方式, 开票类型, "
                                              "预收支付, sc, updatedate, 管理处, CzyDH FROM DSDF付款记录New WHERE FK_ID = ?"),
                               {key});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("统一付款"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("员工"));
        QCOMPARE(db::dialect().money(q.value(2)).toString(), QStringLiteral("12.50"));
        QCOMPARE(db::dialect().date(q.value(3)), QDate(2024, 3, 9));
        QCOMPARE(q.value(4).toString(), QStringLiteral(" 用途 "));
        QVERIFY(q.value(5).isNull());
        QVERIFY(q.value(6).isNull());
        QVERIFY(q.value(7).isNull());
        QCOMPARE(q.value(8).toInt(), 0);
        QCOMPARE(q.value(9).toInt(), 0);
        QCOMPARE(q.value(10).toString().left(10), QStringLiteral("2024-03-10"));
        QCOMPARE(q.value(11).toString(), QStringLiteral("01"));
        QCOMPARE(q.value(12).toString(), QStringLiteral("E01"));

        e.side = QStringLiteral("业主");
        e.payer = QStringLiteral("E02");
        QVERIFY(owner::updateUnifiedPayment(key, e, QStringLiteral("01"), QStringLiteral("E01"), QDate(2024, 3, 11)));
        QCOMPARE(db::scalar(QStringLiteral("SELECT 对象类型 FROM DSDF付款记录New WHERE FK_ID = ?"), {key}).toString(),
                 QStringLiteral("业主"));
        QVERIFY(owner::deleteUnifiedPayment(key));
        QVERIFY(db::scalar(QStringLiteral("SELECT COUNT(*) FROM DSDF付款记录New WHERE FK_ID = ?"), {key}).toInt() == 0);
        // Gone meanwhile: neither a change nor a delete finds it.
        QVERIFY(!owner::updateUnifiedPayment(key, e, QStringLiteral("01"), QStringLiteral("E01"), QDate(2024, 3, 11)));
        QVERIFY(!owner::deleteUnifiedPayment(key));
    }

    void collectAndPayItemsByLevelThenCode()
    {
        TestDatabase t({QStringLiteral("owner_payments.sql")});
        VELMORA_REQUIRE_DB(t);
        QStringList codes;
        for (const auto& i : owner::collectAndPayItems())
            codes.append(i.first);
        QCOMPARE(codes, (QStringList{QStringLiteral("D01"), QStringLiteral("D02"), QStringLiteral("D0101")}));
    }
};

QTEST_MAIN(TestUnifiedPage)
#include "test_unified_page.moc"
