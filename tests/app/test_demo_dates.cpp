/*
 * Checks app::moveDemoDates against the demo database. The call shifts every record date by the
 * whole months from December 2026 to the given day, no later than that day, and keeps the text
 * after the date. recordDates takes a snapshot of each dated cell, keyed by table, row key and
 * column, before and after the move. recordsInMonth counts live rows (sc = 0) in a month, which
 * shows that December's records land in today's month and November's in the month before.
 */
#include "app/demo_dates.h"
#include "db/connection.h"
#include "test_database.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// Every date of the demo's records, by table, key and column.
QMap<QString, QString> recordDates() {
    QMap<QString, QString> out;
    // A NULL in the select list stands where a table lacks that column, so every query yields key,
    // day and updated at positions 0 to 2.
    const std::pair<const char*, const char*> tables[] = {{"DSDF收款记录New", "SK_ID, 收款日期, updatedate"},
                                                          {"DSDF预收记录", "YS_ID, 收款日期, updatedate"},
                                                          {"DSDF付款记录New", "FK_ID, 付款日期, updatedate"},
                                                          {"DSDF代收代付New", "ID, NULL, updatedate"},
                                                          {"员工档案", "工号, 离职日期, NULL"}};
    for (const auto& [table, columns] : tables) {
        QSqlQuery q =
            db::exec(QStringLiteral("SELECT %1 FROM %2").arg(QString::fromUtf8(columns), QString::fromUtf8(table)));
        while (q.next()) {
            const QString key = QString::fromUtf8(table) + u'/' + q.value(0).toString();
            // Null cells get no entry, so comparing the key lists afterwards shows that no date
            // appeared or vanished.
            if (!q.value(1).isNull())
                out.insert(key + QStringLiteral("/day"), q.value(1).toString());
            if (!q.value(2).isNull())
                out.insert(key + QStringLiteral("/updated"), q.value(2).toString());
        }
    }
    return out;
}

// Live receipts, advance receipts and payments dated in the month of `day`.
int recordsInMonth(const QDate& day) {
    const QDate first(day.year(), day.month(), 1);
    // A half-open range, for example 2026-12-01 up to but not including 2027-01-01.
    const QVariantList range{first.toString(Qt::ISODate), first.addMonths(1).toString(Qt::ISODate)};
    int n = 0;
    for (const char* sql : {"SELECT COUNT(*) FROM DSDF收款记录New WHERE sc = 0 AND 收款日期 >= ? AND 收款日期 < ?",
                            "SELECT COUNT(*) FROM DSDF预收记录 WHERE sc = 0 AND 收款日期 >= ? AND 收款日期 < ?",
                            "SELECT COUNT(*) FROM DSDF付款记录New WHERE sc = 0 AND 付款日期 >= ? AND 付款日期 < ?"})
        n += db::scalar(QString::fromUtf8(sql), range).toInt();
    return n;
}

} // namespace

// The demo database is dated from the day it is made: its two months of records are today's month and the last.
class TestDemoDates : public QObject {
    Q_OBJECT
private slots:
    void movedToToday_data() {
        QTest::addColumn<QDate>("today");
        QTest::newRow("the demo's own day") << app::kDemoDay;
        QTest::newRow("months later, early in the month") << QDate(2027, 3, 2);
        QTest::newRow("the last day of a long month") << QDate(2027, 1, 31);
        QTest::newRow("a short month") << QDate(2028, 2, 29);
        QTest::newRow("a year earlier") << QDate(2025, 6, 20);
    }
    void movedToToday() {
        QFETCH(QDate, today);
        TestDatabase t({}, true);
        VELMORA_REQUIRE_DB(t);
        const QMap<QString, QString> before = recordDates();
        const int december = recordsInMonth(QDate(2026, 12, 1));
        const int november = recordsInMonth(QDate(2026, 11, 1));
        // Both months must hold enough records for the counts after the move to prove anything.
        QVERIFY(december > 10 && november > 5);

        app::moveDemoDates(today);

        // Whole months from December 2026 to today: 2027-03-02 gives 12 + 3 - 12 = 3, and
        // 2025-06-20 gives -12 + 6 - 12 = -18.
        const int months = (today.year() - 2026) * 12 + today.month() - 12;
        const QMap<QString, QString> after = recordDates();
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            // The first ten characters are the ISO date; mid(10) keeps any time part, which must
            // come through unchanged.
            const QDate was = QDate::fromString(it.value().left(10), Qt::ISODate);
            // A date shifted past today is held at today, so nothing lies in the future.
            const QDate expected = std::min(was.addMonths(months), today);
            QCOMPARE(after.value(it.key()), expected.toString(Qt::ISODate) + it.value().mid(10));
        }
        QCOMPARE(recordsInMonth(today), december);
        QCOMPARE(recordsInMonth(today.addMonths(-1)), november);
        // No receipt may be dated after today.
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM DSDF收款记录New WHERE 收款日期 > ?"),
                            {today.toString(Qt::ISODate)})
                     .toInt(),
                 0);
    }
};

QTEST_GUILESS_MAIN(TestDemoDates)
#include "test_demo_dates.moc"
