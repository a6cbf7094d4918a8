// Fills a grid of 100,000 rows × 13 columns as the list windows do: they build the row texts from their query's
// rows, hand them to the grid in one setBody and the grid paints. Times the two steps apart ("building the row
// texts" and "setBody and the first paint"), each repeated, and prints min and median of each. Also times the
// same rows appended one at a time, a row count and then cell texts, as dialogs that add rows singly do.
#include "platform/flex_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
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

void print(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const double median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    std::printf("  %-34s min %7.1f ms  median %7.1f ms\n", what, ms.front(), median);
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    return 0;
}
