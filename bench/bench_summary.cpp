// The summary on "按业主" with 100 offices and 300 items ticked over generated money records (200,000 and
// 800,000 unless told). At each size the window's "统计" as a user presses it, in a child process per run, with its
// time, its peak memory and bytes per report row, beside a bare fetch of the same statements (see window_runs.h).
// With --compare, at the first size in this process: the grouped run beside a replay of the per-office, per-item
// statements the report first ran, and the window's run; the grids must be equal; each is timed over several runs
// (min and median) and its statements counted with SQLite's statement trace.
#include "bench_support.h"
#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/tree_view.h"
#include "reports/summary_store.h"
#include "reports/summary_window.h"
#include "statement_count.h"
#include "window_runs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using Rows = QVector<QStringList>;

using bench::g_statements;

// Only describe prints these two counts, so they must match what generate inserts: offices 001 to
// 100 and item codes I000 to I299.
constexpr int kOffices = 100;
constexpr int kItems = 300;
// Every run reports over this half year; perUnitRun turns it into the half-open range from kFirst
// up to the day after kLast.
const QDate kFirst(2024, 1, 1);
const QDate kLast(2024, 6, 30);

// Set-based: each table filled by one INSERT … SELECT over a counter, whose hashed value spreads the records
// evenly over offices, items, kinds and two years of days. A few are deleted, some belong to other parties, and
// each office has unified payments.
void generate(int recordCount) {
    // Rows 0 to recordCount - 1, hence the minus one, each paired with a hash h below 2^32. The
    // three statements below each prepend this same text, so a counter gets the same h in all of
    // them. Their filters on (h / 30000) % 10 then give each record to exactly one table: kinds 0
    // to 4 are receipts, 5 to 7 payments and 8 to 9 advances. For example, i = 0 gives h = 0:
    // office 001, item I000, kind 0 (a receipt) dated 2023-07-01.
    const QString records =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1),\n"
                       "r(i, h) AS (SELECT i, (i * 2654435761) % 4294967296 FROM n)\n")
            .arg(recordCount - 1);
    // Per record: office h % 100, item (h / 100) % 300, kind (h / 30000) % 10, day (h / 300000) % 730.
    const QString office = QStringLiteral("printf('%03d', h % 100 + 1)");
    // (h / 100) % 300 spans 0 to 299, which gives exactly the codes the item table gets from
    // printf('I%03d', i).
    const QString item = QStringLiteral("printf('I%03d', (h / 100) % 300)");
    // The 730 days from 2023-07-01 run past the half year, so part of the records fall outside the
    // report's dates.
    const QString day = QStringLiteral("date('2023-07-01', '+' || ((h / 300000) % 730) || ' days')");
    // Every 17th counter belongs to another party, and the sums filter on '业主', so those records
    // should never count.
    const QString party = QStringLiteral("CASE WHEN i % 17 = 0 THEN '其他' ELSE '业主' END");
    // Every 23rd counter is marked deleted, and all the sums keep only sc = 0.
    const QString deleted = QStringLiteral("CASE WHEN i % 23 = 0 THEN 1 ELSE 0 END");
    // All 100 offices sit under department D1, the one openWindow logs in with; item parents cycle
    // XMLX001 to XMLX003.
    db::runScriptText(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)\n"
                       "INSERT INTO 设置管理处 (GYD_DH, GYD_Name, 对应部门代号, 商用物业)\n"
                       "SELECT printf('%03d', i), '管理处' || i, 'D1', 0 FROM n;\n"
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299)\n"
                       "INSERT INTO DSDF项目类别 (代号, 名称, 上级代号, 级别, 顶级类别)\n"
                       "SELECT printf('I%03d', i), '项目' || i, 'XMLX00' || (i % 3 + 1), 1,\n"
                       "       CASE i % 3 WHEN 0 THEN '收入' WHEN 1 THEN '代收代付' ELSE '支出' END FROM n;\n"));
    // Amounts run from -50000 up to 1949999, so some receipts are negative.
    db::exec(records + QStringLiteral("INSERT INTO DSDF收款记录New (名称, 对象类型, 项目, 收款日期, 金额, 管理处, sc) "
                                      "SELECT CAST(i % 5000 AS TEXT), %1, %2, %3, (i * 7919) % 2000000 - 50000, %4, %5 "
                                      "FROM r WHERE (h / 30000) % 10 < 5")
                           .arg(party, item, day, office, deleted));
    // Every 29th payment is named '统一付款', and 预收支付 alternates 0 and 1 with the counter.
    db::exec(records + QStringLiteral("INSERT INTO DSDF付款记录New (名称, 对象类型, 项目, 付款日期, 金额, 管理处, "
                                      "预收支付, sc) "
                                      "SELECT CASE WHEN i % 29 = 0 THEN '统一付款' ELSE CAST(i % 5000 AS TEXT) END, "
                                      "%1, %2, %3, (i * 6007) % 1000000, %4, i % 2, %5 "
                                      "FROM r WHERE (h / 30000) % 10 BETWEEN 5 AND 7")
                           .arg(party, item, day, office, deleted));
    // Advances carry no item, and their party is always '业主', so only the deleted flag and the
    // dates exclude any of them.
    db::exec(records + QStringLiteral("INSERT INTO DSDF预收记录 (名称, 对象类型, 收款日期, 金额, 管理处, sc) "
                                      "SELECT CAST(i % 5000 AS TEXT), '业主', %1, (i * 4001) % 3000000, %2, %3 "
                                      "FROM r WHERE (h / 30000) % 10 >= 8")
                           .arg(day, office, deleted));
}

// Ordering by length, then code, keeps "100" after "099"; each unit's text is code, space and
// name, such as "001 管理处1".
QList<reports::SummaryUnit> allOffices() {
    QList<reports::SummaryUnit> units;
    QSqlQuery q = db::exec(QStringLiteral("SELECT GYD_DH, GYD_Name FROM 设置管理处 ORDER BY LENGTH(GYD_DH), GYD_DH"));
    while (q.next())
        units.append({q.value(0).toString(), q.value(0).toString() + u' ' + q.value(1).toString()});
    return units;
}

// All items are level 1, so this is plain code order.
QStringList allItems() {
    QStringList codes;
    QSqlQuery q = db::exec(QStringLiteral("SELECT 代号 FROM DSDF项目类别 ORDER BY 级别, 代号"));
    while (q.next())
        codes.append(q.value(0).toString());
    return codes;
}

// Reads all sums in one call, then lets SummaryGrid lay out a block for each office plus a totals
// row. The cell texts are copied out so compare can check them against perUnitRun and the window's
// grid.
Rows groupedRun(const QList<reports::SummaryUnit>& units, const QStringList& items) {
    reports::SummaryRequest r;
    r.kind = reports::SummaryKind::Owner;
    r.units = units;
    r.itemCodes = items;
    r.first = kFirst;
    r.last = kLast;
    const reports::SummarySums sums = reports::readSummarySums(r);
    reports::SummaryGrid grid(sums);
    for (const reports::SummaryUnit& u : units)
        grid.addUnit(u);
    grid.addTotals();
    Rows rows;
    for (int i = 0; i < grid.rows().rows(); ++i)
        rows.append(grid.rows().texts(i));
    return rows;
}

// The report as first written: per office the item read, per item a receipt and a payment sum, then the
// office's advance sum, each cell written as it comes and amountless rows written over.
Rows perUnitRun(const QList<reports::SummaryUnit>& units, const QStringList& items) {
    const db::SqlDialect& d = db::dialect();
    const QVariant from = d.dateValue(kFirst);
    const QVariant to = d.dateValue(kLast.addDays(1));
    Rows rows;
    // True when there are no rows yet, or when the last row has text in the receipt, payment or
    // advance column. When it is false, the next office or item overwrites that row instead of
    // appending, which is how amountless rows vanish.
    auto holdsAmount = [&] {
        return rows.isEmpty() || !rows.last()[3].isEmpty() || !rows.last()[4].isEmpty() || !rows.last()[5].isEmpty();
    };
    auto append = [&] { rows.append(QStringList(6, QString())); };
    auto sum = [&](const QString& sql, const QVariantList& params) { return d.moneyOrNull(db::scalar(sql, params)); };
    db::Money income, expense, advance;
    // One "?" per item code for the IN list; the same item read runs again for every office.
    QStringList marks(items.size(), QStringLiteral("?"));
    QVariantList itemParams(items.cbegin(), items.cend());
    for (const reports::SummaryUnit& u : units) {
        if (holdsAmount())
            append();
        // After an append, the row count is the new row's 1-based number.
        rows.last()[0] = QString::number(rows.size());
        rows.last()[1] = u.text;
        bool first = true;
        QList<std::pair<QString, QString>> unitItems;
        {
            QSqlQuery q = db::exec(QStringLiteral("SELECT 代号, 名称 FROM DSDF项目类别 WHERE 代号 IN (") +
                                       marks.join(u',') + QStringLiteral(") ORDER BY 代号"),
                                   itemParams);
            while (q.next())
                unitItems.append({q.value(0).toString(), q.value(1).toString()});
        }
        for (const auto& [code, name] : unitItems) {
            // The first item fills the row its office already got; later items get a new row only
            // if the previous one kept an amount.
            if (!first && holdsAmount()) {
                append();
                rows.last()[0] = QString::number(rows.size());
                rows.last()[1] = u.text;
            }
            first = false;
            const auto r = sum(QStringLiteral("SELECT SUM(金额) FROM DSDF收款记录New WHERE 对象类型 = ? AND sc = 0 AND "
                                              "管理处 = ? AND 项目 = ? AND 收款日期 >= ? AND 收款日期 < ?"),
                               {QStringLiteral("业主"), u.code, code, from, to});
            rows.last()[2] = name;
            // SUM over no matching rows is NULL, which leaves the cell empty and adds nothing to
            // the totals; found sums add only their value rounded to cents.
            rows.last()[3] = r ? r->toString() : QString();
            if (r)
                income += r->roundedToCents();
            const auto p = sum(QStringLiteral("SELECT SUM(金额) FROM DSDF付款记录New WHERE 对象类型 = ? AND sc = 0 AND "
                                              "管理处 = ? AND 项目 = ? AND 付款日期 >= ? AND 付款日期 < ?"),
                               {QStringLiteral("业主"), u.code, code, from, to});
            rows.last()[4] = p ? p->toString() : QString();
            if (p)
                expense += p->roundedToCents();
        }
        const auto a = sum(QStringLiteral("SELECT SUM(金额) FROM DSDF预收记录 WHERE sc = 0 AND 对象类型 = ? AND "
                                          "收款日期 >= ? AND 收款日期 < ? AND 管理处 = ?"),
                           {QStringLiteral("业主"), from, to, u.code});
        // A null or zero advance writes no row. Otherwise a fresh row is always appended, even
        // after an amountless item row.
        if (a && !a->isZero()) {
            append();
            rows.last() = {QString::number(rows.size()), u.text, QStringLiteral("预收"), {}, {}, a->toString()};
            advance += a->roundedToCents();
        }
    }
    // The totals row likewise takes over a trailing amountless row; its number cell stays empty.
    if (holdsAmount())
        append();
    rows.last() = {{}, QStringLiteral("合计"), {}, income.toString(), expense.toString(), advance.toString()};
    return rows;
}

// min and median are in milliseconds. statements and rows come from the last run.
struct Figures {
    qint64 min = 0;
    qint64 median = 0;
    int statements = 0;
    Rows rows;
};

// Expects runs of at least one. The counter is reset before each run, and it counts only after
// traceStatements has been called. The median is the element at index size / 2 of the sorted
// times: index 2 both for 5 runs and for 4 runs.
Figures measure(int runs, const std::function<Rows()>& run) {
    Figures f;
    QList<qint64> times;
    for (int i = 0; i < runs; ++i) {
        g_statements = 0;
        QElapsedTimer t;
        t.start();
        f.rows = run();
        times.append(t.elapsed());
        f.statements = g_statements;
    }
    std::sort(times.begin(), times.end());
    f.min = times.first();
    f.median = times[times.size() / 2];
    return f;
}

void report(const char* what, const Figures& f) {
    std::printf("%-40s min %7lld ms  median %7lld ms  %6d statements  %lld rows\n", what, static_cast<long long>(f.min),
                static_cast<long long>(f.median), f.statements, static_cast<long long>(f.rows.size()));
}

QString describe(int records) {
    return QStringLiteral("%1 offices, %2 items, %3 records").arg(kOffices).arg(kItems).arg(bench::countText(records));
}

// The window on "按业主" with every office and item ticked over the half year.
std::unique_ptr<reports::SummaryStatisticsForm> openWindow() {
    db::loginIdentity().deptCode = QStringLiteral("D1");
    db::setFixedNow(QDateTime(kLast, QTime(10, 0)));
    auto form = std::make_unique<reports::SummaryStatisticsForm>();
    form->resize(1400, 860);
    form->show();
    form->DTPicker1->setDate(kFirst);
    form->Check1[0]->click();
    form->TreeView4->node(QStringLiteral("Root"))->setCheckState(0, Qt::Checked);
    return form;
}

// The office and item lists are read once here, so no timed run includes them. The slower replay
// gets half the runs, but never fewer than one.
int compare(QApplication&, int runs) {
    const QList<reports::SummaryUnit> units = allOffices();
    const QStringList items = allItems();
    bench::traceStatements();
    const Figures grouped = measure(runs, [&] { return groupedRun(units, items); });
    report("grouped run (按业主, all ticked)", grouped);
    const Figures replay = measure(std::max(1, runs / 2), [&] { return perUnitRun(units, items); });
    report("per office and item, as first written", replay);
    if (grouped.rows != replay.rows)
        qFatal("the two grids differ");
    // The divisor is at least 1 ms, so a grouped median of 0 still prints a finite ratio.
    std::printf("grids equal; %.1f times faster (median), %d against %d statements\n",
                double(replay.median) / double(std::max<qint64>(grouped.median, 1)), grouped.statements,
                replay.statements);

    // Records any message box the window raises during the clicks; a single message fails the
    // check below.
    platform::MessageRecorder messages;
    const auto form = openWindow();
    // Each click rebuilds the grid, and the lambda returns no rows. The grid is read once, after
    // the last click, and must equal the grouped run's rows.
    Figures window = measure(runs, [&] {
        form->Command1->click();
        return Rows();
    });
    window.rows = bench::gridBody(form->MSFlexGrid1);
    report("the window's 统计 (grid, merges, yields)", window);
    if (window.rows != grouped.rows || !messages.messages().isEmpty())
        qFatal("the window's grid differs");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The default sizes are 200,000 and 800,000 records. The window factory ignores the size,
    // since the data is already generated.
    return bench::runStatisticsBench(
        argc, argv, {{200000, 800000}, describe, generate, [](int) { return bench::windowOf(openWindow()); }, compare});
}
