/*
 * Checks that summary sums read from the fixture database and laid out by SummaryGrid come out the
 * same whatever the statement parameter limit, that the date range includes both of its end days,
 * that a reversed range yields only a zero totals row, and that unit and item codes match
 * regardless of letter case. Each test loads the summary fixture and skips without a database. The
 * summary() helper is the one path into the store: it fills a SummaryRequest, reads the sums, adds
 * each unit in the order given, appends the totals and returns every grid row as text.
 */
#include "db/connection.h"
#include "reports/summary_store.h"
#include "test_database.h"

#include <QTest>

using reports::SummaryKind;
using reports::SummaryUnit;
using Rows = QVector<QStringList>;

// Lets QTest data columns and QFETCH carry SummaryKind values.
Q_DECLARE_METATYPE(SummaryKind)

namespace {

// Defaults for summary(): the fixture's whole range and all five item codes.
const QDate kFirst(2024, 3, 1);
const QDate kLast(2024, 3, 20);
const QStringList kAllItems = {QStringLiteral("I01"), QStringLiteral("I02"), QStringLiteral("D01"),
                               QStringLiteral("D0101"), QStringLiteral("X01")};

QList<SummaryUnit> offices() {
    return {{QStringLiteral("01"), QStringLiteral("01 一区管理处")},
            {QStringLiteral("02"), QStringLiteral("02 二区管理处")},
            {QStringLiteral("10"), QStringLiteral("10 十区管理处")}};
}

// The default limit of 0 is what the baseline runs use, and the split runs are compared against
// it; units are passed by value into the request and again to the grid.
Rows summary(SummaryKind kind, const QList<SummaryUnit>& units, const QStringList& items = kAllItems,
             QDate first = kFirst, QDate last = kLast, int limit = 0) {
    reports::SummaryRequest r;
    r.kind = kind;
    r.units = units;
    r.itemCodes = items;
    r.first = first;
    r.last = last;
    r.parameterLimit = limit;
    // Sums are read once for the whole request, then units are added in the caller's order, so the
    // grid lists units in that order, and the totals row is always last.
    const reports::SummarySums sums = reports::readSummarySums(r);
    reports::SummaryGrid grid(sums);
    for (const SummaryUnit& u : units)
        grid.addUnit(u);
    grid.addTotals();
    Rows rows;
    for (int i = 0; i < grid.rows().rows(); ++i)
        rows.append(grid.rows().texts(i));
    return rows;
}

QStringList row(const char* index, const char* unit, const char* item, const char* income, const char* expense,
                const char* advance) {
    return {QString::fromUtf8(index),  QString::fromUtf8(unit),    QString::fromUtf8(item),
            QString::fromUtf8(income), QString::fromUtf8(expense), QString::fromUtf8(advance)};
}

// Joined rows are compared first so that a mismatch names the first differing row in full; only
// then are the row counts compared, so extra or missing rows still fail.
void compareRows(const Rows& actual, const Rows& expected) {
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(actual[i].join(u'|'), expected[i].join(u'|'));
    QCOMPARE(actual.size(), expected.size());
}

} // namespace

class TestSummaryStore : public QObject {
    Q_OBJECT
private slots:
    void longListsSplitOverStatementsGiveTheSameGrid_data() {
        QTest::addColumn<SummaryKind>("kind");
        QTest::addColumn<int>("limit"); // three of the values are the party type and the two days
        // Each limit leaves its value minus three for the office and item codes, and the row name
        // says how the lists are split at that limit.
        QTest::newRow("offices, one value each") << SummaryKind::Owner << 5;
        QTest::newRow("offices by two, items by one") << SummaryKind::Owner << 6;
        QTest::newRow("offices whole, items split") << SummaryKind::Owner << 10;
        QTest::newRow("departments, one value each") << SummaryKind::Employee << 5;
    }
    void longListsSplitOverStatementsGiveTheSameGrid() {
        QFETCH(SummaryKind, kind);
        QFETCH(int, limit);
        TestDatabase t({QStringLiteral("summary.sql")});
        VELMORA_REQUIRE_DB(t);
        // The owner kind sums by office and the employee kind by department, so each kind is given
        // units of its own kind.
        const QList<SummaryUnit> units = kind == SummaryKind::Owner
                                             ? offices()
                                             : QList<SummaryUnit>{{QStringLiteral("D11"), QStringLiteral("D11")},
                                                                  {QStringLiteral("D2"), QStringLiteral("D2")}};
        const Rows whole = summary(kind, units);
        // More than three rows means the baseline really holds unit rows, so the comparison cannot
        // pass on two near-empty grids.
        QVERIFY(whole.size() > 3);
        compareRows(summary(kind, units, kAllItems, kFirst, kLast, limit), whole);
    }

    void days_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("income"); // office 01's 物业费
        QTest::newRow("first day") << kFirst << kFirst << "5.00";
        QTest::newRow("last day, with a time of day") << kLast << kLast << "5.01";
        // Worked: 5.00 on the first day plus 5.01 on the last day gives 10.01, so neither end of
        // the range is dropped.
        QTest::newRow("both ends included") << kFirst << kLast << "10.01";
        QTest::newRow("days without records") << QDate(2024, 3, 2) << QDate(2024, 3, 4) << "";
    }
    void days() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, income);
        TestDatabase t({QStringLiteral("summary.sql")});
        VELMORA_REQUIRE_DB(t);
        // Office 01 and item I01 only, so the first row is either that office's 物业费 row or the
        // totals.
        const Rows rows = summary(SummaryKind::Owner, offices().mid(0, 1), {QStringLiteral("I01")}, first, last);
        // Without a sum the unit's row is written over by the "合计" row.
        QCOMPARE(rows.first()[1] == QStringLiteral("合计") ? QString() : rows.first()[3], income);
    }

    void startAfterEndLeavesTheTotalsAlone() {
        TestDatabase t({QStringLiteral("summary.sql")});
        VELMORA_REQUIRE_DB(t);
        // With the start after the end, no unit gets a row, and the totals still print as zeros.
        compareRows(summary(SummaryKind::Owner, offices(), kAllItems, kLast, kFirst),
                    Rows{row("", "合计", "", "0.00", "0.00", "0.00")});
    }

    void codesMatchWithoutLetterCase() {
        TestDatabase t({QStringLiteral("summary.sql")});
        VELMORA_REQUIRE_DB(t);
        // Office A1 and its records use different letter cases for the item and office codes.
        // Worked: 10000 and 20000 show as 1.00 and 2.00, so a single 3.00 row means both records
        // were matched.
        TestDatabase::run(
            QStringLiteral("INSERT INTO 设置管理处 (GYD_DH, GYD_Name, 对应部门代号) VALUES ('A1', '甲区', 'D1');\n"
                           "INSERT INTO DSDF收款记录New (名称, 对象类型, 项目, 收款日期, 金额, 管理处) "
                           "VALUES ('1', '业主', 'i01', '2024-03-02', 10000, 'a1');\n"
                           "INSERT INTO DSDF收款记录New (名称, 对象类型, 项目, 收款日期, 金额, 管理处) "
                           "VALUES ('1', '业主', 'I01', '2024-03-03', 20000, 'A1');\n"));
        compareRows(
            summary(SummaryKind::Owner, {{QStringLiteral("A1"), QStringLiteral("A1 甲区")}}, {QStringLiteral("I01")}),
            Rows{row("1", "A1 甲区", "物业费", "3.00", "", ""), row("", "合计", "", "3.00", "0.00", "0.00")});
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSummaryStore)
#include "test_summary_store.moc"
