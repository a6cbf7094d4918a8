// Exports a grid of 50,000 rows × 13 columns through the export dialog (To_Execl, as the 输出 button does) into a
// new workbook, and again into the same sheet of a workbook that export wrote (the old block cleared first), and
// writes the same cells and formats with libxlsxwriter in its default mode as the anchor. The export into the
// anchor's workbook shows what exporting again into a sheet another program wrote costs: such a sheet carries no
// note of ours, so its old cells are read to find what to clear. Each action runs several
// times, each run in a child process of its own so that its time and peak memory are its own (the workbook to
// export into again is written by another child first); the grid is built before the clock starts. The actions
// take turns, and each round's figures are compared with each other as well: the machine may be busy.
// Prints min, median and max time, the ratio to the anchor, and peak memory beyond what the grid alone holds.
#include "child_runs.h"
#include "common/export_dialog.h"
#include "platform/file_service.h"
#include "platform/flex_grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>
#ifdef VELMORA_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace {
constexpr int kCols = 13;

void fillGrid(platform::FlexGrid& grid, int rows) {
    grid.setCols(kCols);
    QVector<QStringList> body;
    body.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        cells << QStringLiteral("2026-12-%1").arg(r % 28 + 1, 2, 10, QLatin1Char('0')) << QStringLiteral("物业管理费")
              << QString::number(r * 7 % 100000) + QStringLiteral(".50");
        for (int c = 3; c < kCols; ++c)
            cells << QStringLiteral("文本%1").arg(r + c);
        body.append(cells);
    }
    grid.setBody(std::move(body));
    for (int c = 0; c < kCols; ++c) {
        grid.setTextMatrix(0, c, QStringLiteral("列%1").arg(c + 1));
        grid.setColWidth(c, 1200);
    }
}

bool exportWithDialog(platform::FlexGrid& grid, const QString& path) {
    platform::FileServiceRecorder files;
    common::frmToExcel dlg;
    dlg.Config(&grid, QStringLiteral("明细"), QStringLiteral("收支明细"));
    dlg.Check1->setChecked(false);
    dlg.Text1[0]->setText(path);
    const bool ok = dlg.To_Execl(&grid, QStringLiteral("收支明细"), QStringLiteral("明细"));
    if (!ok)
        std::fprintf(stderr, "export failed: %s\n", qPrintable(dlg.lastError()));
    return ok;
}

#ifdef VELMORA_HAVE_XLSXWRITER
// The same sheet as the export writes: title, date line, header and body, widths, merges, fonts, borders, and
// numbers with two decimals as numbers.
bool exportWithAnchor(platform::FlexGrid& grid, const QString& path) {
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    workbook_add_worksheet(book, "Sheet1");
    lxw_worksheet* sheet = workbook_add_worksheet(book, "明细");
    auto format = [&](double size, uint8_t align, bool border, const char* numbers) {
        lxw_format* f = workbook_add_format(book);
        format_set_font_size(f, size);
        if (align)
            format_set_align(f, align);
        if (size != 10.5 || align)
            format_set_align(f, LXW_ALIGN_VERTICAL_DISTRIBUTED);
        if (border)
            format_set_border(f, LXW_BORDER_THIN);
        if (numbers)
            format_set_num_format(f, numbers);
        return f;
    };
    lxw_format* title = format(18, LXW_ALIGN_CENTER, false, nullptr);
    lxw_format* blank = format(12, LXW_ALIGN_CENTER, false, nullptr);
    lxw_format* date = format(10, LXW_ALIGN_RIGHT, false, nullptr);
    lxw_format* header = format(10.5, LXW_ALIGN_CENTER, true, nullptr);
    lxw_format* text = format(10.5, 0, true, nullptr);
    lxw_format* number = format(10.5, 0, true, "0.00");
    worksheet_merge_range(sheet, 0, 0, 0, kCols - 1, "收支明细", title);
    worksheet_merge_range(sheet, 1, 0, 1, kCols - 1, "", blank);
    worksheet_merge_range(sheet, 2, 0, 2, kCols - 1, "打印日期：2026年12月31日", date);
    for (int c = 0; c < kCols; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), grid.colWidth(c) / 100.0, nullptr);
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < kCols; ++c) {
            const QString cell = grid.textMatrix(r, c);
            const lxw_row_t row = lxw_row_t(r + 3);
            bool isNumber = false;
            const double value = r > 0 && cell.contains(u'.') ? cell.toDouble(&isNumber) : 0;
            if (isNumber)
                worksheet_write_number(sheet, row, lxw_col_t(c), value, number);
            else
                worksheet_write_string(sheet, row, lxw_col_t(c), cell.toUtf8().constData(), r == 0 ? header : text);
        }
    return workbook_close(book) == LXW_NO_ERROR;
}
#endif

// Child: builds the grid, runs one action, prints "milliseconds peak-KiB-before peak-KiB-after".
int runOne(const QString& action, int rows, const QString& path) {
    platform::FlexGrid grid;
    fillGrid(grid, rows);
    if (action == u"again" && !QFileInfo::exists(path))
        return 1;
    const long before = bench::peakKiB();
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    if (action == u"new" || action == u"again")
        ok = exportWithDialog(grid, path);
#ifdef VELMORA_HAVE_XLSXWRITER
    else if (action == u"anchor")
        ok = exportWithAnchor(grid, path);
#endif
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%.1f %ld %ld %lld\n", ms, before, bench::peakKiB(), QFileInfo(path).size());
    return ok ? 0 : 1;
}

struct Figures {
    std::vector<double> ms;
    double peakMiB = 0;
    double sizeMB = 0;
};

// "min 0.91  median 0.95  max 1.02" of the ratios of two actions' times in the same rounds.
void printPaired(const char* label, const Figures& a, const Figures& b) {
    std::vector<double> ratios;
    for (size_t i = 0; i < a.ms.size() && i < b.ms.size(); ++i)
        ratios.push_back(a.ms[i] / b.ms[i]);
    std::printf("  %-52s min %.2f  median %.2f  max %.2f\n", label, *std::min_element(ratios.begin(), ratios.end()),
                bench::median(ratios), *std::max_element(ratios.begin(), ratios.end()));
}

bool runChild(const QString& action, int rows, const QString& path, QList<QByteArray>* out) {
    const auto output = bench::runChild({QStringLiteral("--one"), action, QString::number(rows), path});
    if (output && out)
        *out = *output;
    return output.has_value();
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == u"--one")
        return runOne(args[2], args[3].toInt(), args[4]);
    const int rows = args.size() > 1 ? args[1].toInt() : 50000;
    const int repeats = args.size() > 2 ? args[2].toInt() : 5;

    QTemporaryDir dir;
    QStringList actions{QStringLiteral("new"), QStringLiteral("again")};
#ifdef VELMORA_HAVE_XLSXWRITER
    actions.prepend(QStringLiteral("anchor"));
    actions.append(QStringLiteral("foreign"));
#endif
    QHash<QString, Figures> figures;
    for (int i = 0; i < repeats; ++i) {
        // Each round starts with another action, so that none always follows the same one (a child that has
        // just ended may still be handing its memory back).
        for (qsizetype k = 0; k < actions.size(); ++k) {
            const QString& action = actions[(i + k) % actions.size()];
            const QString path = dir.filePath(QStringLiteral("%1-%2.xlsx").arg(action).arg(i));
            // The workbook to export into again is written by a child of its own.
            if (action == u"again" && !runChild(QStringLiteral("new"), rows, path, nullptr))
                return 1;
            if (action == u"foreign" && !runChild(QStringLiteral("anchor"), rows, path, nullptr))
                return 1;
            QList<QByteArray> out;
            if (!runChild(action == u"foreign" ? QStringLiteral("again") : action, rows, path, &out))
                return 1;
            Figures& f = figures[action];
            f.ms.push_back(out.value(0).toDouble());
            f.peakMiB = std::max(f.peakMiB, (out.value(2).toDouble() - out.value(1).toDouble()) / 1024);
            f.sizeMB = out.value(3).toDouble() / 1e6;
            QFile::remove(path);
        }
    }
    std::printf("export of %d rows x %d columns, %d runs each (time of the action alone; peak memory beyond the "
                "grid)\n",
                rows, kCols, repeats);
    const char* labels[] = {"libxlsxwriter, default mode (anchor)", "new workbook", "same sheet again",
                            "same sheet again, libxlsxwriter's"};
    const QStringList order{QStringLiteral("anchor"), QStringLiteral("new"), QStringLiteral("again"),
                            QStringLiteral("foreign")};
    for (const QString& action : order) {
        if (!figures.contains(action))
            continue;
        const Figures& f = figures[action];
        const int index = int(order.indexOf(action));
        std::printf("  %-38s min %6.0f  median %6.0f  max %6.0f ms  peak +%.0f MiB  file %.1f MB\n", labels[index],
                    *std::min_element(f.ms.begin(), f.ms.end()), bench::median(f.ms),
                    *std::max_element(f.ms.begin(), f.ms.end()), f.peakMiB, f.sizeMB);
    }
    const Figures* anchor = figures.contains(QStringLiteral("anchor")) ? &figures[QStringLiteral("anchor")] : nullptr;
    const Figures& fresh = figures[QStringLiteral("new")];
    const Figures& again = figures[QStringLiteral("again")];
    auto minOf = [](const Figures& f) { return *std::min_element(f.ms.begin(), f.ms.end()); };
    std::printf("ratios of the mins and of the medians, then of each round's own runs:\n");
    if (anchor) {
        std::printf("  new workbook / anchor: %.2f (min) %.2f (median)\n", minOf(fresh) / minOf(*anchor),
                    bench::median(fresh.ms) / bench::median(anchor->ms));
        std::printf("  same sheet again / anchor: %.2f (min) %.2f (median)\n", minOf(again) / minOf(*anchor),
                    bench::median(again.ms) / bench::median(anchor->ms));
    }
    std::printf("  same sheet again / new workbook: %.2f (min) %.2f (median)\n", minOf(again) / minOf(fresh),
                bench::median(again.ms) / bench::median(fresh.ms));
    const Figures* foreign =
        figures.contains(QStringLiteral("foreign")) ? &figures[QStringLiteral("foreign")] : nullptr;
    if (foreign)
        std::printf("  same sheet again, libxlsxwriter's / new workbook: %.2f (min) %.2f (median)\n",
                    minOf(*foreign) / minOf(fresh), bench::median(foreign->ms) / bench::median(fresh.ms));
    if (anchor)
        printPaired("new workbook / anchor, round by round:", fresh, *anchor);
    printPaired("same sheet again / new workbook, round by round:", again, fresh);
    if (foreign)
        printPaired("same sheet again, libxlsxwriter's / new, round by round:", *foreign, fresh);
    if (!anchor)
        std::printf("  (libxlsxwriter was not found when this was built: no anchor)\n");
    return 0;
}
