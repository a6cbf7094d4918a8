// Fills a grid of 100,000 rows × 13 columns the way the list windows do and prints the time it takes.
#include "platform/flex_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 100000;
    constexpr int cols = 13;

    QVector<QStringList> body;
    body.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        cells.reserve(cols);
        cells << QStringLiteral("2026-12-%1").arg(r % 28 + 1, 2, 10, QLatin1Char('0')) << QStringLiteral("物业管理费")
              << QString::number(r * 7 % 100000) + QStringLiteral(".50");
        for (int c = 3; c < cols; ++c)
            cells << QStringLiteral("文本%1").arg(r + c);
        body.append(cells);
    }

    platform::FlexGrid grid;
    grid.setCols(cols);
    grid.resize(1200, 800);
    grid.show();
    app.processEvents();

    QElapsedTimer timer;
    timer.start();
    grid.setBody(body);
    grid.setRow(rows / 2);
    grid.repaint();
    app.processEvents();
    const qint64 fill = timer.elapsed();

    timer.restart();
    grid.setBody(body);
    grid.repaint();
    app.processEvents();
    const qint64 refill = timer.elapsed();

    std::printf("flexgrid fill %d rows x %d cols: %lld ms (refill %lld ms)\n", rows, cols, static_cast<long long>(fill),
                static_cast<long long>(refill));
    return 0;
}
