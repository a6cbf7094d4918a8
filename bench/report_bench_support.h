/*
 * Times a statistics window's run against a reference that rebuilds the same report with one SQL
 * listing per party and kind, and checks that both leave the same grid body. memoryMiB and
 * timeRuns give the figures. PerPartyListings is driven by the caller's replay, which calls list
 * once per party and kind; finish is then called once to add the unified-payment and total rows
 * and, when rows were gathered, to fill the grid in one go. compareWithReferences runs the form
 * first, then the reference with rows gathered and with rows written one by one, and returns the
 * exit code.
 */
#pragma once

// What the statistics benchmarks share: a statement counter on SQLite's own trace, the process's memory, timing
// an action several times, and replaying the one-statement-per-party-and-kind listings as a reference.
#include "bench_support.h"
#include "child_runs.h"
#include "db/connection.h"
#include "db/sql_dialect.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "reports/detail_form.h"
#include "reports/detail_run.h"
#include "reports/report_trees.h"
#include "statement_count.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace bench {

// Resident memory now and at its peak, in MiB.
inline QPair<double, double> memoryMiB() {
    // statusKiB gives 0 when /proc/self/status cannot be read, so both figures are 0 then; 524288
    // KiB comes out as 512 MiB.
    return {double(statusKiB("VmRSS")) / 1024, double(statusKiB("VmHWM")) / 1024};
}

struct Timing {
    qint64 min = 0;
    qint64 median = 0;
    int statements = 0; // of one run
};

// runs must be at least 1, since first() needs an element. statements is overwritten each run, so
// it holds the last run's count. For an even count the median is the upper middle: sorted [10, 12,
// 15, 20] gives ms[2] = 15.
inline Timing timeRuns(int runs, const std::function<void()>& action) {
    QList<qint64> ms;
    Timing t;
    for (int i = 0; i < runs; ++i) {
        // Reset before the clock starts, so only the action's statements are counted.
        g_statements = 0;
        QElapsedTimer timer;
        timer.start();
        action();
        ms << timer.elapsed();
        t.statements = g_statements;
    }
    std::sort(ms.begin(), ms.end());
    t.min = ms.first();
    t.median = ms[ms.size() / 2];
    return t;
}

inline void report(const char* what, const Timing& t) {
    std::printf("%-52s min %7lld ms  median %7lld ms  %6d statements\n", what, static_cast<long long>(t.min),
                static_cast<long long>(t.median), t.statements);
}

// The reference: one listing statement per party and kind, then the unified-payment and total rows. Row by row,
// each row is appended to the grid and written cell by cell as the listings always did; otherwise the rows are
// gathered and the grid filled once at the end, which leaves the statements' own cost.
class PerPartyListings {
public:
    PerPartyListings(platform::FlexGrid* grid, bool rowByRow, reports::PartyKind party, QDate first, QDate last,
                     QStringList items, bool leavers = false)
        : m_grid(grid), m_party(party), m_first(first), m_last(last), m_items(std::move(items)), m_leavers(leavers),
          m_rowByRow(rowByRow) {}

    void list(reports::Kind kind, const QString& id, const QString& displayName) {
        using reports::Kind;
        // NetIncome and Collections read the receipts table, AdvanceReceipts the advances table,
        // and every other kind the payments table. The key column orders the rows and the date
        // column bounds them.
        const bool receipts = kind == Kind::NetIncome || kind == Kind::Collections;
        const bool advances = kind == Kind::AdvanceReceipts;
        const QString table = receipts   ? QStringLiteral("DSDF收款记录New")
                              : advances ? QStringLiteral("DSDF预收记录")
                                         : QStringLiteral("DSDF付款记录New");
        const QString key = receipts   ? QStringLiteral("SK_ID")
                            : advances ? QStringLiteral("YS_ID")
                                       : QStringLiteral("FK_ID");
        const QString date = receipts || advances ? QStringLiteral("收款日期") : QStringLiteral("付款日期");
        const QString method = receipts || advances ? QStringLiteral("收款方式") : QStringLiteral("付款方式");
        const QString person = receipts || advances ? QStringLiteral("收款人") : QStringLiteral("付款人");
        const bool employee = m_party == reports::PartyKind::Employee;
        // The employee listings join the person and the collector to the chosen employment state, but for 纯收入.
        const QString staff = employee && kind != Kind::NetIncome
                                  ? QStringLiteral("(SELECT 姓名, 工号 FROM 员工档案 WHERE 离职日期 IS %1)")
                                        .arg(m_leavers ? QStringLiteral("NOT NULL") : QStringLiteral("NULL"))
                                  : QStringLiteral("员工档案");
        // The selected columns line up with the q.value indices below: 0 the employee's name or
        // NULL, 1 the item category's name or NULL for advances, 2 the amount, 3 the date, and 4
        // to 10 the remaining cells in grid order.
        QString sql = QStringLiteral("SELECT %1, %2, T.金额, T.%3, T.摘要, K.名称, T.开票号, F.名称, T.票据号, E.姓名, "
                                     "T.备注 FROM %4 T ")
                          .arg(employee ? QStringLiteral("P.姓名") : QStringLiteral("NULL"),
                               advances ? QStringLiteral("NULL") : QStringLiteral("C.名称"), date, table);
        // The owner join tests both directions, so a name that only converts to the id is left
        // out: '007' casts to 7, but 7 written back is '7', which differs from '007'.
        if (employee)
            sql += QStringLiteral("JOIN %1 P ON T.名称 = P.工号 ").arg(staff);
        else
            sql += QStringLiteral(
                "JOIN 业主表 Z ON Z.ZH_ID = CAST(T.名称 AS INTEGER) AND T.名称 = CAST(Z.ZH_ID AS TEXT) ");
        if (!advances)
            sql += QStringLiteral("LEFT JOIN DSDF项目类别 C ON T.项目 = C.代号 ");
        sql +=
            QStringLiteral("LEFT JOIN DSDF收款方式New F ON T.%1 = F.代号 LEFT JOIN DSDF开票类型New K ON T.开票类型 = "
                           "K.代号 LEFT JOIN %2 E ON T.%3 = E.工号 WHERE T.对象类型 = ? AND T.sc = 0 AND T.名称 = ? "
                           "AND T.%4 >= ? AND T.%4 < ?")
                .arg(method, staff, person, date);
        // The parameters follow the placeholders in order. The end bound is the day after m_last
        // and is compared with <, so the whole last day counts: last 2024-12-31 gives <
        // 2025-01-01.
        QVariantList params{employee ? QStringLiteral("员工") : QStringLiteral("业主"), id,
                            db::dialect().dateValue(m_first), db::dialect().dateValue(m_last.addDays(1))};
        // Advances do not join the item categories, so neither the item filter nor the
        // top-category filter applies to them.
        if (!advances) {
            QStringList marks(m_items.size(), QStringLiteral("?"));
            sql += QStringLiteral(" AND C.代号 IN (%1)").arg(marks.join(u','));
            for (const QString& i : std::as_const(m_items))
                params << i;
            // AdvancePayouts filter on the advance-payment flag. NetIncome takes the 收入 top
            // category, and Collections and Payouts take 代收代付.
            if (kind == Kind::AdvancePayouts) {
                sql += QStringLiteral(" AND T.预收支付 = 1");
            } else {
                sql += QStringLiteral(" AND C.顶级类别 = ?");
                params << (kind == Kind::NetIncome ? QStringLiteral("收入") : QStringLiteral("代收代付"));
            }
        }
        sql += QStringLiteral(" ORDER BY T.") + key;
        const db::SqlDialect& d = db::dialect();
        QSqlQuery q = db::exec(sql, params);
        // Subtotal of this one listing; m_total keeps the sum across all listings.
        db::Money block;
        while (q.next()) {
            const db::Money amount = d.money(q.value(2));
            const QDate day = d.date(q.value(3));
            addRow({QString(), reports::kindLabel(kind), employee ? q.value(0).toString() : displayName,
                    advances ? QStringLiteral("预收") : q.value(1).toString(), amount.toString(),
                    day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QString(), q.value(4).toString(),
                    q.value(5).toString(), q.value(6).toString(), q.value(7).toString(), q.value(8).toString(),
                    q.value(9).toString(), q.value(10).toString()});
            block += amount;
            m_total += amount;
        }
        // Only a nonzero block adds a 合计 row, so an empty listing adds no rows, and neither does
        // one whose amounts cancel to zero.
        if (!block.isZero()) {
            const int row = addRow({QString(), QString(), QStringLiteral("合计"), QString(), block.toString()});
            // Row by row, the subtotal row already exists in the grid and can be coloured now.
            // Gathered rows only exist after setBody in finish, so their indices wait in
            // m_subtotals.
            if (m_rowByRow)
                colour(row);
            else
                m_subtotals << row;
        }
    }

    // Call once, after the last list. The unified row appears only when the value is present and
    // nonzero; the 总计 row is always added, even with no listings.
    void finish(std::optional<db::Money> unified) {
        if (unified && !unified->isZero()) {
            addRow({QString(), QStringLiteral("代付"), QStringLiteral("统一付款"), QString(), unified->toString()});
            m_total += *unified;
        }
        addRow({QString(), QString(), QStringLiteral("总计"), QString(), m_total.toString()});
        if (!m_rowByRow) {
            // std::exchange leaves m_rows empty, so a second finish would not set the same rows
            // twice.
            m_grid->setBody(std::exchange(m_rows, {}));
            for (int row : std::as_const(m_subtotals))
                colour(row);
        }
    }

private:
    void colour(int row) {
        // Columns 2 and 4 are where the subtotal row puts 合计 and its amount.
        for (int c : {2, 4}) {
            m_grid->setCellBackColor(row, c, QColor(0xC0, 0xFF, 0xFF));
            m_grid->setCellForeColor(row, c, QColor(0x00, 0x00, 0xFF));
        }
    }

    // Gathered mode returns the count after appending: 1 for the first row. This matches
    // row-by-row mode when the grid started with only its header row, as compareWithReferences
    // arranges with setRows(1).
    int addRow(QStringList cells) {
        if (!m_rowByRow) {
            cells[0] = QString::number(m_rows.size() + 1);
            m_rows.append(cells);
            return int(m_rows.size());
        }
        // The grid grows by one row per call, and the new index doubles as the row number in cell
        // 0.
        const int row = m_grid->rows();
        m_grid->setRows(row + 1);
        cells[0] = QString::number(row);
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setTextMatrix(row, c, cells[c]);
        return row;
    }

    platform::FlexGrid* m_grid;
    reports::PartyKind m_party;
    QDate m_first, m_last;
    QStringList m_items;
    bool m_leavers;
    bool m_rowByRow;
    // Accumulates every listed amount and the unified payment, for the final 总计 row.
    db::Money m_total;
    QVector<QStringList> m_rows;
    QList<int> m_subtotals;
};

// Every kind and every item ticked from 2024-01-01, as the runs compared take them; the parties are the caller's.
inline void tickWholeYear(reports::DetailForm& form) {
    // Only the start date is set; the end date stays as the form has it.
    form.DTPicker1->setDate(QDate(2024, 1, 1));
    for (QCheckBox* box : form.kindBoxes)
        box->setChecked(true);
    form.TreeView2->node(QStringLiteral("Root"))->setCheckState(0, Qt::Checked);
}

// Times the window's run, then the references on the same ticks (replay lists every party into the listings),
// checks that all give the same grid and prints the figures. Returns the process's exit code.
inline int compareWithReferences(QApplication& app, int runs, reports::DetailForm& form, reports::PartyKind party,
                                 bool leavers, const std::function<void(PerPartyListings&)>& replay,
                                 const std::function<std::optional<db::Money>()>& unified) {
    // Created before the runs, so a message raised by any press is recorded; any message aborts
    // the benchmark.
    platform::MessageRecorder messages;
    // The before and after figures bracket only the form's runs, but VmHWM is the process's peak
    // so far, start-up included.
    const auto before = memoryMiB();
    const Timing ours = timeRuns(runs, [&] {
        form.Command1->click();
        app.processEvents();
    });
    const auto after = memoryMiB();
    const QVector<QStringList> grid = gridBody(form.MSFlexGrid1);
    if (!messages.messages().isEmpty())
        qFatal("unexpected message: %s", qPrintable(messages.lastText()));

    // The references use the form's ticked items and its two dates, so they ask for the same
    // report as the press.
    const QStringList items = reports::checkedItemCodes(form.TreeView2);
    platform::FlexGrid reference;
    reference.setCols(reports::kDetailColumns);
    reference.resize(1200, 700);
    reference.show();
    bool same = true;
    // Each replay starts from the header row alone. same is ANDed, so one differing replay in
    // either mode marks the whole comparison as DIFFER.
    auto replayed = [&](bool rowByRow) {
        reference.setRows(1);
        PerPartyListings listings(&reference, rowByRow, party, form.DTPicker1->date(), form.DTPicker2->date(), items,
                                  leavers);
        replay(listings);
        listings.finish(unified());
        app.processEvents();
        same = same && gridBody(&reference) == grid;
    };
    // Gathered mode gets half the runs, at least one (5 runs give 2); row-by-row mode gets a
    // single run.
    const Timing statementsOnly = timeRuns(std::max(1, runs / 2), [&] { replayed(false); });
    const Timing rowByRow = timeRuns(1, [&] { replayed(true); });

    std::printf("report of %lld rows, total %s\n", static_cast<long long>(grid.size()),
                qPrintable(grid.isEmpty() ? QString() : grid.last()[4]));
    report("statistics run (set-based)", ours);
    report("reference: per party and kind, rows one by one", rowByRow);
    report("  the same statements, grid filled once", statementsOnly);
    // The divisor is clamped to 1 ms so that a median of 0 does not divide by zero: ours 0 and
    // rowByRow 300 print 300.0x.
    std::printf("speed-up (median): %.1fx the listings as they were, %.1fx their statements alone; grids %s\n",
                double(rowByRow.median) / std::max<qint64>(1, ours.median),
                double(statementsOnly.median) / std::max<qint64>(1, ours.median), same ? "identical" : "DIFFER");
    std::printf("memory: %.0f MiB before the runs, %.0f MiB after, peak %.0f MiB\n", before.first, after.first,
                after.second);
    // Exit 0 only when every replay matched the form's grid.
    return same ? 0 : 1;
}

// The five kinds of the owner and employee reports, in report order.
inline const QList<reports::Kind> kFiveKinds{reports::Kind::NetIncome, reports::Kind::Collections,
                                             reports::Kind::AdvanceReceipts, reports::Kind::Payouts,
                                             reports::Kind::AdvancePayouts};

} // namespace bench
