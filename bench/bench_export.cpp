// Exports a grid of 50,000 rows × 13 columns through the export dialog into a new workbook, then again into the
// same sheet (which clears the first block), and prints both times.
#include "common/export_dialog.h"
#include "platform/file_service.h"
#include "platform/flex_grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 50000;
    constexpr int cols = 13;

    platform::FlexGrid grid;
    grid.setCols(cols);
    QVector<QStringList> body;
    body.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        cells << QStringLiteral("2026-12-%1").arg(r % 28 + 1, 2, 10, QLatin1Char('0')) << QStringLiteral("物业管理费")
              << QString::number(r * 7 % 100000) + QStringLiteral(".50");
        for (int c = 3; c < cols; ++c)
            cells << QStringLiteral("文本%1").arg(r + c);
        body.append(cells);
    }
    grid.setBody(std::move(body));
    for (int c = 0; c < cols; ++c) {
        grid.setTextMatrix(0, c, QStringLiteral("列%1").arg(c + 1));
        grid.setColWidth(c, 1200);
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.xlsx"));
    platform::FileServiceRecorder files;
    common::frmToExcel dlg;
    dlg.Config(&grid, QStringLiteral("明细"), QStringLiteral("收支明细"));
    dlg.Check1->setChecked(false);
    dlg.Text1[0]->setText(path);

    for (const char* label : {"new workbook", "same sheet again"}) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = dlg.To_Execl(&grid, QStringLiteral("收支明细"), QStringLiteral("明细"));
        const qint64 ms = timer.elapsed();
        if (!ok) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(dlg.lastError()));
            return 1;
        }
        std::printf("export %d rows x %d columns, %s: %lld ms (%.1f MB)\n", grid.rows() - 1, cols, label, ms,
                    QFileInfo(path).size() / 1e6);
    }
    return 0;
}
