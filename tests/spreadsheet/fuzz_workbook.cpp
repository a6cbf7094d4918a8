// libFuzzer entry for the workbook reader and writer. The first byte picks what the rest is: a whole file, or
// the text of one part placed into an otherwise valid workbook (so the XML readers get inputs past the zip layer),
// and how many decimals the numbers written into it have (each count needs a number format of its own).
// Every input must end in our own error or in a workbook that, once edited and saved, reads back.
#include "spreadsheet/package.h"
#include "spreadsheet/workbook.h"

#include <QByteArray>
#include <cstdlib>

using namespace spreadsheet;

namespace {
const char* const kParts[] = {"xl/worksheets/sheet1.xml",   "xl/workbook.xml",     "xl/styles.xml",
                              "xl/_rels/workbook.xml.rels", "[Content_Types].xml", "_rels/.rels"};

QByteArray buildInput(const uint8_t* data, size_t size) {
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const int mode = data[0] % 7;
    if (mode == 0)
        return rest;
    static const QByteArray base = Workbook::emptyWorkbookBytes();
    Package p = Package::openBytes(base);
    p.write(QString::fromLatin1(kParts[mode - 1]), rest);
    return p.saveToBytes();
}

void edit(Workbook& book, int decimals) {
    const QString number = decimals == 0 ? QStringLiteral("-1") : QStringLiteral("-1.") + QString(decimals, u'5');
    const QStringList names = book.sheetNames();
    for (const QString& name : names) {
        Worksheet* sheet = book.sheet(name);
        if (!sheet)
            continue;
        sheet->show();
        const auto [rows, cols] = sheet->usedExtent();
        if (rows > 0)
            sheet->clear({1, 1, std::min(rows, 3), std::min(cols, 3)});
        sheet->setText(1, 1, QStringLiteral("标题"));
        sheet->setNumber(4, 2, number);
        sheet->setNumber(5, 2, QStringLiteral("-1.25"));
        sheet->setColumnWidth(2, 12.5);
        sheet->merge({1, 1, 1, 3});
        sheet->applyFormat(CellRange::row(1), {HAlign::Center, VAlign::Distributed, 18.0, {}});
        sheet->applyFormat({4, 1, 5, 2}, {{}, {}, 10.5, true});
    }
    book.showWindow();
    book.addSheet(QStringLiteral("导出%1").arg(names.size()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4 * 1024 * 1024)
        return 0;
    QByteArray saved;
    try {
        const QByteArray input = buildInput(data, size);
        auto book = Workbook::openBytes(input);
        edit(*book, data[0] / 7 % 11);
        saved = book->saveToBytes();
    } catch (const Error&) {
        return 0;
    }
    // What we wrote must be a workbook we can read again.
    try {
        auto again = Workbook::openBytes(saved);
        for (const QString& name : again->sheetNames())
            again->sheet(name);
    } catch (const Error& e) {
        fprintf(stderr, "saved workbook does not read back: %s\n", e.what());
        abort();
    }
    return 0;
}
