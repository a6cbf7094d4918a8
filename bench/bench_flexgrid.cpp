// Fills a grid of 100,000 rows × 13 columns as the list windows do: they build the row texts from their query's
// rows, hand them to the grid in one setBody and the grid paints. Times the two steps apart ("building the row
// texts" and "setBody and the first paint"), each repeated, and prints min and median of each. Also times the
// same rows appended one at a time, a row count and then cell texts, as dialogs that add rows singly do.
// Then the memory of a grid of the statistics' shape (blocks of records of one party and kind, each under a
// "合计" row; shared labels, names and items, one amount, date and numbers per row), each fill in a child process
// of its own: what the grid holds per row once filled, and the peak the filling took beyond what was held before;
// once with the rows built as lists of texts for setBody, once built row by row into the grid's own table.
// Last, one column of a table of 13 blanked row by row, as a report blanks the collectors it does not name, on
// tables of 25,000 to 200,000 rows whose texts repeat down their columns or are each their own (alone with
// --blanking [runs]).
#include "child_runs.h"
#include "platform/flex_grid.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr int kCols = 13;

QVector<QStringList> buildRows(int rows) {
    QVector<QStringList> body;
    body.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        cells.reserve(kCols);
        cells << QStringLiteral("2026-12-%1").arg(r % 28 + 1, 2, 10, QLatin1Char('0')) << QStringLiteral("物业管理费")
              << QString::number(r * 7 % 100000) + QStringLiteral(".50");
        for (int c = 3; c < kCols; ++c)
            cells << QStringLiteral("文本%1").arg(r + c);
        body.append(cells);
    }
    return body;
}

// An amount in cents as the grid shows it, "-12.05".
QString amountText(qint64 cents) {
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + u'.' +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// One row of a statistics report: its texts, with the row number and the amount apart.
struct StatisticsRow {
    qint64 number = 0;
    qint64 cents = 0;
    QStringList texts; // columns 0 and 4 empty
};

// The rows of a statistics report as its run builds them: a block of 8 records per party and kind, then its "合计"
// row. Labels, names, items, methods and collectors are shared texts; the date, summary and the two numbers are
// texts of their own in every row.
void forEachStatisticsRow(int rows, const std::function<void(const StatisticsRow&)>& take) {
    const QStringList kinds{QStringLiteral("纯收入"), QStringLiteral("代收"), QStringLiteral("预收"),
                            QStringLiteral("代付"), QStringLiteral("预付")};
    QStringList items;
    for (int i = 1; i <= 30; ++i)
        items << QStringLiteral("项目%1").arg(i);
    const QString invoiceType = QStringLiteral("普通发票");
    const QString method = QStringLiteral("现金");
    const QStringList collectors{QStringLiteral("张会计"), QStringLiteral("李出纳")};
    QString name;
    qint64 sum = 0;
    for (int r = 0, record = 0; r < rows; ++r) {
        const int block = r / 9;
        if (r % 9 == 0)
            name = QStringLiteral("%1栋 %2室").arg(block / 125 + 1).arg((block / 5) % 25 * 100 + 101);
        if (r % 9 == 8) {
            take({r + 1, sum, {QString(), QString(), QStringLiteral("合计"), QString(), QString()}});
            sum = 0;
            continue;
        }
        ++record;
        const qint64 cents = (record * 7717LL) % 2000000 - 100000;
        sum += cents;
        take({r + 1,
              cents,
              {QString(), kinds[block % 5], name, items[record % 30], QString(),
               QDate(2024, 1, 1).addDays(record % 366).toString(QStringLiteral("yyyy-MM-dd")),
               QStringLiteral("摘要%1").arg(record % 97), invoiceType, QStringLiteral("FP%1").arg(record), method,
               QStringLiteral("PJ%1").arg(record), collectors[record % 2], QString()}});
    }
}

// The report's rows as lists of texts, as runs hand them to setBody.
QVector<QStringList> statisticsTexts(int rows) {
    QVector<QStringList> body;
    body.reserve(rows);
    forEachStatisticsRow(rows, [&](const StatisticsRow& row) {
        QStringList cells = row.texts;
        cells[0] = QString::number(row.number);
        cells[4] = amountText(row.cents);
        body.append(cells);
    });
    return body;
}

// The report's rows put into a table as they come, the number and amount as numbers.
platform::CellTable statisticsTable(int rows) {
    platform::CellTable table(kCols);
    forEachStatisticsRow(rows, [&](const StatisticsRow& row) {
        const int r = table.appendRow({platform::CellValue::number(row.number)});
        for (int c = 1; c < row.texts.size(); ++c)
            table.set(r, c, c == 4 ? platform::CellValue::number(row.cents, 2) : platform::CellValue(row.texts[c]));
    });
    return table;
}

// Child: fills a shown grid with the statistics' rows, as lists of texts ("statistics"), row by row into a table
// ("statistics-table"), or row by row into a table in the order they were read and then put in the order shown
// ("statistics-reordered": blocks read table by table, shown party by party), and prints "ms resident-before peak
// heap-before heap-after" (KiB, bytes).
int fillOnce(QApplication& app, const QByteArray& mode, int rows) {
    platform::FlexGrid grid;
    grid.setCols(kCols);
    grid.resize(1200, 800);
    grid.show();
    app.processEvents();
    if (!bench::restartPeak())
        return 1;
    const qint64 residentBefore = bench::statusKiB("VmRSS");
    const qint64 heapBefore = bench::heapBytes();
    QElapsedTimer timer;
    timer.start();
    if (mode == "statistics-table") {
        grid.setBody(statisticsTable(rows));
    } else if (mode == "statistics-reordered") {
        platform::CellTable table = statisticsTable(rows);
        // Read as if every fifth block came from one table: the blocks of a kind together, then shown by party.
        const int blocks = (rows + 8) / 9;
        QList<int> order;
        order.reserve(rows);
        for (int kind = 0; kind < 5; ++kind) {
            for (int b = kind; b < blocks; b += 5) {
                for (int r = b * 9; r < std::min(rows, b * 9 + 9); ++r)
                    order << r;
            }
        }
        table.squeeze();
        table.reorderRows(order);
        grid.setBody(std::move(table));
    } else {
        grid.setBody(statisticsTexts(rows));
    }
    grid.setRow(rows / 2);
    grid.repaint();
    app.processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%.1f %lld %lld %lld %lld\n", ms, static_cast<long long>(residentBefore),
                static_cast<long long>(bench::statusKiB("VmHWM")), static_cast<long long>(heapBefore),
                static_cast<long long>(bench::heapBytes()));
    return 0;
}

void print(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const double median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    std::printf("  %-34s min %7.1f ms  median %7.1f ms\n", what, ms.front(), median);
}

// Blanks column 11 of tables of 13 columns, each run on a fresh copy, at every size; repeated texts (20 a column)
// or texts of their own.
void blankColumns(int repeats) {
    std::printf("blanking one column of %d row by row, %d runs:\n", kCols, repeats);
    for (int rows : {25000, 50000, 100000, 200000}) {
        for (bool repeated : {true, false}) {
            platform::CellTable filled(kCols);
            filled.reserveRows(rows);
            for (int r = 0; r < rows; ++r) {
                const int row = filled.appendRow({});
                for (int c = 0; c < kCols; ++c)
                    filled.set(row, c, QStringLiteral("文%1").arg((repeated ? r % 20 : r) * kCols + c));
            }
            std::vector<double> ms;
            for (int i = 0; i < repeats; ++i) {
                platform::CellTable table = filled;
                QElapsedTimer timer;
                timer.start();
                for (int r = 0; r < rows; ++r)
                    table.set(r, 11, platform::CellValue());
                ms.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            const QByteArray what = QStringLiteral("%1 rows, %2")
                                        .arg(QLocale(QLocale::English).toString(rows))
                                        .arg(repeated ? QStringLiteral("repeated texts") : QStringLiteral("own texts"))
                                        .toUtf8();
            print(what.constData(), ms);
        }
    }
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0)
        return fillOnce(app, argv[2], atoi(argv[3]));
    if (argc >= 2 && qstrcmp(argv[1], "--blanking") == 0) {
        blankColumns(argc > 2 ? atoi(argv[2]) : 7);
        return 0;
    }
    const int rows = argc > 1 ? atoi(argv[1]) : 100000;
    const int repeats = argc > 2 ? atoi(argv[2]) : 7;

    platform::FlexGrid grid;
    grid.setCols(kCols);
    grid.resize(1200, 800);
    grid.show();
    app.processEvents();

    std::vector<double> build, fill, append;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        QVector<QStringList> body = buildRows(rows);
        build.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        grid.setBody(std::move(body));
        grid.setRow(rows / 2);
        grid.repaint();
        app.processEvents();
        fill.push_back(timer.nsecsElapsed() / 1e6);

        body = buildRows(rows);
        grid.setRows(1);
        timer.restart();
        for (const QStringList& cells : std::as_const(body)) {
            const int row = grid.rows();
            grid.setRows(row + 1);
            for (int c = 0; c < cells.size(); ++c)
                grid.setTextMatrix(row, c, cells[c]);
        }
        grid.repaint();
        app.processEvents();
        append.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("flexgrid, %d rows x %d columns, %d runs\n", rows, kCols, repeats);
    print("building the row texts", build);
    print("setBody and the first paint", fill);
    print("appending row by row and a paint", append);

    const std::pair<const char*, const char*> modes[] = {
        {"statistics", "as lists of texts"},
        {"statistics-table", "row by row into a table"},
        {"statistics-reordered", "row by row into a table, then reordered"}};
    for (const auto& [mode, how] : modes) {
        std::vector<double> ms, held, peak;
        for (int i = 0; i < repeats; ++i) {
            const auto out =
                bench::runChild({QStringLiteral("--child"), QString::fromLatin1(mode), QString::number(rows)});
            if (!out)
                return 1;
            ms.push_back(out->value(0).toDouble());
            peak.push_back((out->value(2).toDouble() - out->value(1).toDouble()) * 1024 / rows);
            held.push_back((out->value(4).toDouble() - out->value(3).toDouble()) / rows);
        }
        std::printf("a grid of the statistics' shape, %d rows, %s, each fill in a child of its own:\n", rows, how);
        print("building the rows, setBody, paint", ms);
        std::printf("  %-34s min %7.0f B    median %7.0f B\n", "held per row once filled", bench::minimum(held),
                    bench::median(held));
        std::printf("  %-34s min %7.0f B    median %7.0f B\n", "peak growth per row while filling",
                    bench::minimum(peak), bench::median(peak));
    }
    blankColumns(repeats);
    return 0;
}
