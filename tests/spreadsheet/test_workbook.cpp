/*
 * Tests the spreadsheet layer: Workbook, Worksheet and Package. Workbooks are built through the
 * API, by openpyxl, or by patching single parts of the package that emptyWorkbookBytes() returns.
 * They are then saved to bytes or to a file and read back through readBack and cellOf, sometimes
 * after a LibreOffice conversion. The helpers at the top open a package from bytes, change one
 * part and serialise it again, so a test can swap in a crafted sheet, styles or relationships
 * part. The slots check that parts left untouched survive, that damaged or oversized input ends in
 * Error, how numbers and styles are written, how saving treats links and leftovers, and that large
 * sheets are streamed. All slots share the folder m_dir, so each one writes files under its own
 * names.
 */
#include "spreadsheet/package.h"
#include "spreadsheet/workbook.h"
#include "spreadsheet/zip_writer.h"
#include "workbook_reader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace spreadsheet;

namespace {
// An empty array stands for a file that cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Works on a copy opened from `base`: the part is added or replaced and the whole package is
// serialised again, leaving `base` itself unchanged.
QByteArray withPart(const QByteArray& base, const QString& name, const QByteArray& content) {
    Package p = Package::openBytes(base);
    p.write(name, content);
    return p.saveToBytes();
}

// Same as withPart, but drops the part, which is how the damaged-file rows lose a required part.
QByteArray withoutPart(const QByteArray& base, const QString& name) {
    Package p = Package::openBytes(base);
    p.remove(name);
    return p.saveToBytes();
}

// Maps every part name to its unpacked content, so before/after comparisons look at contents, not
// at how each entry was compressed.
QHash<QString, QByteArray> allParts(const QString& path) {
    Package p = Package::openFile(path);
    QHash<QString, QByteArray> parts;
    for (const QString& name : p.names())
        parts.insert(name, p.read(name));
    return parts;
}

// Prepended to every handcrafted part so that it starts with a UTF-8 XML declaration.
const QByteArray kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The styles part a desktop spreadsheet program writes for a new book: no number formats of its own.
const QByteArray kDesktopStyles =
    kXmlHead +
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/><family val=\"2\"/>"
    "<scheme val=\"minor\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
    "</fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "<dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";

// Cuts from the first "<section " to the end of the first "</section>". The trailing space makes
// the element name end there, so for "cellXfs" only <cellXfs count="1">…</cellXfs> goes and
// <cellStyleXfs …> stays, because "<cellXfs " never occurs inside it.
QByteArray withoutSection(const char* section) {
    const QByteArray open = QByteArray("<") + section + ' ';
    const QByteArray close = QByteArray("</") + section + '>';
    const qsizetype from = kDesktopStyles.indexOf(open);
    const qsizetype to = kDesktopStyles.indexOf(close) + close.size();
    return QByteArray(kDesktopStyles).remove(from, to - from);
}

// "1", "1.5", "1.25", "1.125", ...: a number shown with as many decimals as it is written with.
QString numberWithDecimals(int decimals) {
    // Traced: 0 gives "1", 1 gives "1.5", 2 gives "1.25", 3 gives "1.225"; the number of digits
    // after the point always equals `decimals`.
    return decimals == 0 ? QStringLiteral("1") : QStringLiteral("1.") + QString(decimals - 1, u'2') + u'5';
}
} // namespace

// QtTest runs these slots in the order they are declared. Data-driven slots run once per row of
// their _data function.
class TestWorkbook : public QObject {
    Q_OBJECT

private slots:
    void writesWhatTheExportNeeds();
    void otherSheetsStayByteForByte();
    void rewritingASheetClearsTheOldBlock();
    void cellsOutsideAnEditKeepTheirMarkup();
    void sheetNames_data();
    void sheetNames();
    void overlappingMergesJoin();
    void damagedFiles_data();
    void damagedFiles();
    void legacyFormatRoundTrip();
    void legacyFormatWithoutOfficeWritesNothing();
    void numbersShowExactlyAsWritten();
    void stylesPartsOfEveryShape_data();
    void stylesPartsOfEveryShape();
    void savingLeavesNoTemporaryFileAndFollowsLinks();
    void hugeExpansionStaysBounded_data();
    void hugeExpansionStaysBounded();
    void sheetLargerThanTheReadingWindow();
    void sheetReadThroughItsNote_data();
    void sheetReadThroughItsNote();
    void partsKeptKeepTheirCompressedBytes();
    void sheetsInEveryEncoding_data();
    void sheetsInEveryEncoding();

private:
    // Created with the test object and removed with it; every slot writing here picks its own file
    // name, and per-row slots add the data tag.
    QTemporaryDir m_dir;
};

// Creates an empty workbook on disk, adds a sheet and uses most of the export's calls, then checks
// each effect through readBack.
void TestWorkbook::writesWhatTheExportNeeds() {
    const QString path = m_dir.filePath(QStringLiteral("new.xlsx"));
    Workbook::createEmpty(path);
    auto book = Workbook::open(path);
    QCOMPARE(book->sheetNames(), QStringList{QStringLiteral("Sheet1")});
    // Sheet1 comes from createEmpty; the added sheet 收款 makes two in all, which is checked below.
    Worksheet* sheet = book->addSheet(QStringLiteral("收款"));
    sheet->setText(1, 1, QStringLiteral("收款明细"));
    sheet->setText(4, 1, QStringLiteral("业主"));
    sheet->setText(4, 2, QStringLiteral("金额"));
    // Leading and trailing spaces, XML markup characters and a control character must all survive
    // the write.
    sheet->setText(5, 1, QStringLiteral(" 王<五>&\x01 "));
    // Two written decimals give the cell the format 0.00, while the value reads back as -1234.5.
    sheet->setNumber(5, 2, QStringLiteral("-1234.50"));
    sheet->setNumber(6, 2, QStringLiteral("7"));
    sheet->setColumnWidth(1, 14.4);
    // A width of 0 reads back as a hidden column C, not as a column of width 0.
    sheet->setColumnWidth(3, 0);
    // Ranges are {first row, first column, last row, last column}, so this is A1:B1.
    sheet->merge({1, 1, 1, 2});
    // The format's fields are horizontal, vertical, size, border; {} leaves a field as it is.
    sheet->applyFormat(CellRange::row(1), {HAlign::Center, VAlign::Distributed, 18.0, {}});
    sheet->applyFormat({4, 1, 6, 2}, {{}, {}, 10.5, true});
    // Applied after the block format of rows 4–6, so B4 must end up with both the border and the
    // centring.
    sheet->applyFormat(CellRange::row(4), {HAlign::Center, {}, {}, {}});
    book->save();

    QString error;
    const QJsonObject back = readBack(path, QStringLiteral("收款"), &error);
    QVERIFY2(!back.isEmpty(), qPrintable(error));
    QCOMPARE(back.value(QStringLiteral("sheets")).toArray().size(), 2);
    const QJsonObject a1 = cellOf(back, QStringLiteral("A1"));
    QCOMPARE(a1.value(QStringLiteral("value")).toString(), QStringLiteral("收款明细"));
    QCOMPARE(a1.value(QStringLiteral("size")).toDouble(), 18.0);
    QCOMPARE(a1.value(QStringLiteral("h")).toString(), QStringLiteral("center"));
    QCOMPARE(a1.value(QStringLiteral("v")).toString(), QStringLiteral("distributed"));
    // The control character travels in the format's own escape, which openpyxl leaves undecoded.
    QCOMPARE(cellOf(back, QStringLiteral("A5")).value(QStringLiteral("value")).toString(),
             QStringLiteral(" 王<五>&_x0001_ "));
    const QJsonObject b5 = cellOf(back, QStringLiteral("B5"));
    QCOMPARE(b5.value(QStringLiteral("value")).toDouble(), -1234.5);
    QCOMPARE(b5.value(QStringLiteral("format")).toString(), QStringLiteral("0.00"));
    QCOMPARE(b5.value(QStringLiteral("size")).toDouble(), 10.5);
    QVERIFY(b5.value(QStringLiteral("border")).toBool());
    QCOMPARE(cellOf(back, QStringLiteral("B6")).value(QStringLiteral("value")).toInt(), 7);
    // A row format reaches the row's existing cells without losing their own.
    const QJsonObject b4 = cellOf(back, QStringLiteral("B4"));
    QCOMPARE(b4.value(QStringLiteral("h")).toString(), QStringLiteral("center"));
    QVERIFY(b4.value(QStringLiteral("border")).toBool());
    QCOMPARE(back.value(QStringLiteral("merges")).toArray().first().toString(), QStringLiteral("A1:B1"));
    const QJsonObject widths = back.value(QStringLiteral("widths")).toObject();
    QCOMPARE(widths.value(QStringLiteral("A")).toObject().value(QStringLiteral("width")).toDouble(), 14.4);
    QVERIFY(widths.value(QStringLiteral("C")).toObject().value(QStringLiteral("hidden")).toBool());
}

// Starts from a file written by openpyxl and checks that an edit of one sheet plus one new sheet
// rewrites only the parts it must.
void TestWorkbook::otherSheetsStayByteForByte() {
    // A workbook from another program: shared strings, a defined name, a comment, three sheets.
    const QString path = m_dir.filePath(QStringLiteral("foreign.xlsx"));
    const QString script =
        QStringLiteral("import sys, openpyxl\n"
                       "from openpyxl.comments import Comment\n"
                       "wb = openpyxl.Workbook(); ws = wb.active; ws.title = '甲'; ws['A1'] = '一'; ws['B2'] = 3.5\n"
                       "ws2 = wb.create_sheet('乙'); ws2['B2'] = '旧'; ws2['D7'] = '=1+2'; ws2.merge_cells('B2:C3')\n"
                       "ws3 = wb.create_sheet('丙'); ws3['A1'] = '三'; ws3['A1'].comment = Comment('备注', 'x')\n"
                       "wb.save(sys.argv[1])\n");
    // Needs python3 with openpyxl at /usr/bin; a non-zero exit fails the slot before the workbook
    // is read.
    QCOMPARE(QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}), 0);
    const auto before = allParts(path);

    auto book = Workbook::open(path);
    Worksheet* second = book->sheet(QStringLiteral("乙"));
    QVERIFY(second);
    // A name with a trailing space finds no sheet, so lookups do not trim names.
    QCOMPARE(book->sheet(QStringLiteral("乙 ")), nullptr);
    // The formula cell at D7 sets the extent of 乙: 7 rows and 4 columns. The merge B2:C3 lies
    // inside it.
    const auto [rows, cols] = second->usedExtent();
    QCOMPARE(rows, 7);
    QCOMPARE(cols, 4);
    // Clearing the whole used block must also drop the merge B2:C3, which is checked below.
    second->clear({1, 1, rows, cols});
    second->setText(1, 1, QStringLiteral("新"));
    book->addSheet(QStringLiteral("丁"))->setText(2, 2, QStringLiteral("加"));
    book->save();

    const auto after = allParts(path);
    // The parts expected to change: the workbook, its relationships and content types (a sheet was
    // added), the styles, and sheet2, which holds 乙. Everything else must keep identical content,
    // including the shared strings, the comment and the other sheets.
    const QStringList rewritten{QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/_rels/workbook.xml.rels"),
                                QStringLiteral("[Content_Types].xml"), QStringLiteral("xl/styles.xml"),
                                QStringLiteral("xl/worksheets/sheet2.xml")};
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (rewritten.contains(it.key()))
            continue;
        // Each old part must still exist before its content is compared.
        QVERIFY2(after.contains(it.key()), qPrintable(it.key()));
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    }

    const QJsonObject edited = readBack(path, QStringLiteral("乙"));
    QCOMPARE(edited.value(QStringLiteral("sheets")).toArray().toVariantList(),
             QVariantList({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")}));
    QCOMPARE(cellOf(edited, QStringLiteral("A1")).value(QStringLiteral("value")).toString(), QStringLiteral("新"));
    QVERIFY(!edited.value(QStringLiteral("cells")).toObject().contains(QStringLiteral("B2")));
    QVERIFY(!edited.value(QStringLiteral("cells")).toObject().contains(QStringLiteral("D7")));
    QVERIFY(edited.value(QStringLiteral("merges")).toArray().isEmpty());
    const QJsonObject first = readBack(path, QStringLiteral("甲"));
    QCOMPARE(cellOf(first, QStringLiteral("A1")).value(QStringLiteral("value")).toString(), QStringLiteral("一"));
    QCOMPARE(
        cellOf(readBack(path, QStringLiteral("丁")), QStringLiteral("B2")).value(QStringLiteral("value")).toString(),
        QStringLiteral("加"));
}

// Two open–edit–save rounds on one file: a 5×5 block merged across A1:E1, then a 2×2 block merged
// across A1:B1. Nothing of round 0 may survive.
void TestWorkbook::rewritingASheetClearsTheOldBlock() {
    const QString path = m_dir.filePath(QStringLiteral("twice.xlsx"));
    Workbook::createEmpty(path);
    for (int round = 0; round < 2; ++round) {
        auto book = Workbook::open(path);
        Worksheet* sheet = book->sheet(QStringLiteral("Sheet1"));
        const auto [rows, cols] = sheet->usedExtent();
        // The guard skips the clear when usedExtent() reports no rows, as for the freshly created
        // sheet in round 0.
        if (rows > 0)
            sheet->clear({1, 1, rows, cols});
        const int size = round == 0 ? 5 : 2;
        for (int r = 1; r <= size; ++r)
            for (int c = 1; c <= size; ++c)
                sheet->setText(r, c, QStringLiteral("%1-%2").arg(round).arg(r * 10 + c));
        sheet->merge({1, 1, 1, size});
        sheet->applyFormat({1, 1, size, size}, {{}, {}, {}, true});
        book->save();
    }
    const QJsonObject back = readBack(path, QStringLiteral("Sheet1"));
    const QJsonObject cells = back.value(QStringLiteral("cells")).toObject();
    // Four cells means the 2×2 block of round 1 only; any cell of round 0 outside A1:B2 would
    // raise the count.
    QCOMPARE(cells.size(), 4);
    QCOMPARE(cells.value(QStringLiteral("B2")).toObject().value(QStringLiteral("value")).toString(),
             QStringLiteral("1-22"));
    // The wider merge A1:E1 of round 0 must be gone, not joined with A1:B1.
    QCOMPARE(back.value(QStringLiteral("merges")).toArray().toVariantList(), QVariantList{QStringLiteral("A1:B1")});
}

// The first row's cells without r land at A1 and C1, following B1. The second row has no r and is
// row 2, with cells A2 and C2. That gives the extent of 2 rows by 3 columns checked below.
void TestWorkbook::cellsOutsideAnEditKeepTheirMarkup() {
    // Cells without addresses, a prefixed namespace and a formula: what we do not touch must read back the same.
    const QByteArray sheet =
        kXmlHead +
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
        "<x:row r=\"1\"><x:c t=\"inlineStr\"><x:is><x:t>甲&amp;</x:t></x:is></x:c><x:c r=\"B1\"><x:v>2</x:v></x:c>"
        "<x:c><x:f>B1*2</x:f><x:v>4</x:v></x:c></x:row>"
        "<x:row><x:c><x:v>5</x:v></x:c><x:c r=\"C2\" s=\"0\" t=\"inlineStr\"><x:is><x:t>乙</x:t></x:is></x:c></x:row>"
        "</x:sheetData></x:worksheet>";
    // The crafted sheet replaces sheet1 of an empty workbook in memory; the result is saved with
    // saveToBytes and written to disk by hand for readBack.
    auto book = Workbook::openBytes(
        withPart(Workbook::emptyWorkbookBytes(), QStringLiteral("xl/worksheets/sheet1.xml"), sheet));
    Worksheet* s = book->sheet(QStringLiteral("Sheet1"));
    QCOMPARE(s->usedExtent(), std::make_pair(2, 3));
    // Clears only C2 and writes B2 between A2 and the cleared cell, so cells without addresses
    // must be placed correctly before the edit is merged in.
    s->clear({2, 3, 2, 3});
    s->setText(2, 2, QStringLiteral("新"));
    // Formatting row 1 touches cells that have no address, which must still keep their values.
    s->applyFormat(CellRange::row(1), {{}, {}, 16.0, {}});
    const QString path = m_dir.filePath(QStringLiteral("kept.xlsx"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(book->saveToBytes());
    out.close();

    QString error;
    const QJsonObject back = readBack(path, QStringLiteral("Sheet1"), &error);
    QVERIFY2(!back.isEmpty(), qPrintable(error));
    QCOMPARE(cellOf(back, QStringLiteral("A1")).value(QStringLiteral("value")).toString(), QStringLiteral("甲&"));
    QCOMPARE(cellOf(back, QStringLiteral("A1")).value(QStringLiteral("size")).toDouble(), 16.0);
    QCOMPARE(cellOf(back, QStringLiteral("B1")).value(QStringLiteral("value")).toInt(), 2);
    // The formula is carried over as written and read back as =B1*2.
    QCOMPARE(cellOf(back, QStringLiteral("C1")).value(QStringLiteral("value")).toString(), QStringLiteral("=B1*2"));
    QCOMPARE(cellOf(back, QStringLiteral("A2")).value(QStringLiteral("value")).toInt(), 5);
    QCOMPARE(cellOf(back, QStringLiteral("B2")).value(QStringLiteral("value")).toString(), QStringLiteral("新"));
    QVERIFY(!back.value(QStringLiteral("cells")).toObject().contains(QStringLiteral("C2")));
}

// Rows name the rules addSheet must enforce: at most 31 characters, not empty, none of / [ ] :, no
// leading apostrophe, not the reserved name history, and no duplicate even when only the case
// differs.
void TestWorkbook::sheetNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("chinese") << QStringLiteral("收款明细") << true;
    QTest::newRow("31 characters") << QString(31, u'x') << true;
    QTest::newRow("32 characters") << QString(32, u'x') << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("slash") << QStringLiteral("1/2") << false;
    QTest::newRow("bracket") << QStringLiteral("a[1]") << false;
    QTest::newRow("colon") << QStringLiteral("a:b") << false;
    QTest::newRow("leading apostrophe") << QStringLiteral("'a") << false;
    QTest::newRow("reserved") << QStringLiteral("history") << false;
    QTest::newRow("exact existing") << QStringLiteral("Sheet1") << false;
    QTest::newRow("existing in other case") << QStringLiteral("SHEET1") << false;
}

// Each row starts from a fresh in-memory workbook whose only sheet is Sheet1.
void TestWorkbook::sheetNames() {
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    auto book = Workbook::openBytes(Workbook::emptyWorkbookBytes());
    if (accepted) {
        QCOMPARE(book->addSheet(name)->name(), name);
        QCOMPARE(book->sheetNames().last(), name);
    } else {
        // A refused name throws Error and must leave the sheet list exactly as it was.
        QVERIFY_THROWS_EXCEPTION(Error, book->addSheet(name));
        QCOMPARE(book->sheetNames(), QStringList{QStringLiteral("Sheet1")});
    }
}

// Two merges overlapping at B4 and a single-cell merge at A7.
void TestWorkbook::overlappingMergesJoin() {
    // Overlapping merged areas make a file the spreadsheet program refuses; they become one area.
    auto book = Workbook::openBytes(Workbook::emptyWorkbookBytes());
    Worksheet* sheet = book->sheet(QStringLiteral("Sheet1"));
    sheet->merge({4, 1, 4, 2});
    sheet->merge({4, 2, 5, 2});
    sheet->merge({7, 1, 7, 1});
    const QString path = m_dir.filePath(QStringLiteral("merges.xlsx"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(book->saveToBytes());
    out.close();
    // A4:B4 and B4:B5 become their bounding area A4:B5. The single cell A7 leaves no merged area
    // at all.
    QCOMPARE(readBack(path, QStringLiteral("Sheet1")).value(QStringLiteral("merges")).toArray().toVariantList(),
             QVariantList{QStringLiteral("A4:B5")});
}

// Each row is a package that openBytes, or a later step of damagedFiles, must reject with Error.
void TestWorkbook::damagedFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Most rows patch or cut this valid empty workbook, so only one thing is wrong in each.
    const QByteArray good = Workbook::emptyWorkbookBytes();
    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("not a zip") << QByteArray("PK\x03\x04 this is no archive at all");
    // Cutting the bytes removes the tail of the archive, where its central directory sits.
    QTest::newRow("truncated") << good.left(good.size() / 2);
    QTest::newRow("tail cut") << good.left(good.size() - 10);
    QTest::newRow("no content types") << withoutPart(good, QStringLiteral("[Content_Types].xml"));
    QTest::newRow("no workbook") << withoutPart(good, QStringLiteral("xl/workbook.xml"));
    QTest::newRow("no sheet part") << withoutPart(good, sheet);
    // The internal entity b expands to eight copies of a; the reader must refuse the document type
    // declaration rather than expand it.
    QTest::newRow("entity bomb") << withPart(
        good, QStringLiteral("xl/workbook.xml"),
        kXmlHead + "<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                   "<workbook><sheets><sheet name=\"&b;\"/></sheets></workbook>");
    // An external entity pointing at a local file must not be resolved into the sheet.
    QTest::newRow("external entity") << withPart(
        good, sheet, kXmlHead + "<!DOCTYPE w [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><worksheet>&x;</worksheet>");
    // A relationship target that climbs out of the package through ../ segments.
    QTest::newRow("sheet escapes the package")
        << withPart(good, rels,
                    kXmlHead + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                               "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                               "relationships/worksheet\" Target=\"../../../../etc/passwd\"/></Relationships>");
    QTest::newRow("absolute uri target") << withPart(
        good, rels,
        kXmlHead + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                   "relationships/worksheet\" Target=\"file:///etc/passwd\"/></Relationships>");
    // Each of the 100000 '<' is replaced by "<a>", giving 100000 nested, unclosed a elements.
    QTest::newRow("deep nesting") << withPart(good, sheet,
                                              kXmlHead + "<worksheet><sheetData/>" +
                                                  QByteArray(100000, '<').replace("<", "<a>") + "</worksheet>");
    QTest::newRow("unclosed sheet") << withPart(good, sheet, kXmlHead + "<worksheet><sheetData><row r=\"1\">");
    // Rows must come in ascending order; here row 5 comes before row 2.
    QTest::newRow("rows out of order") << withPart(
        good, sheet, kXmlHead + "<worksheet><sheetData><row r=\"5\"/><row r=\"2\"/></sheetData></worksheet>");
    QTest::newRow("cell outside its row") << withPart(
        good, sheet, kXmlHead + "<worksheet><sheetData><row r=\"5\"><c r=\"A6\"/></row></sheetData></worksheet>");
    // A column range whose max lies far past the sheet's last column.
    QTest::newRow("column past the sheet") << withPart(
        good, sheet, kXmlHead + "<worksheet><cols><col min=\"1\" max=\"99999999\"/></cols><sheetData/></worksheet>");
    // A merge reference with row 0 and a column past the sheet's range.
    QTest::newRow("bad merge") << withPart(
        good, sheet,
        kXmlHead + "<worksheet><sheetData/><mergeCells><mergeCell ref=\"A0:ZZZZ9\"/></mergeCells></worksheet>");
    // 100 identical ranges covering columns 1 to 16384.
    QTest::newRow("overlapping column ranges") << withPart(
        good, sheet,
        kXmlHead + "<worksheet><cols>" + QByteArray("<col min=\"1\" max=\"16384\" width=\"9\"/>").repeated(100) +
            "</cols><sheetData/></worksheet>");
    // 2.1 million empty elements in the styles part.
    QTest::newRow("styles node flood") << withPart(good, QStringLiteral("xl/styles.xml"),
                                                   kXmlHead + "<styleSheet>" + QByteArray("<a/>").repeated(2'100'000) +
                                                       "</styleSheet>");
    // Bytes that are not valid UTF-8 inside a part declared as UTF-8.
    QTest::newRow("not utf-8") << withPart(good, sheet,
                                           kXmlHead + "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" "
                                                      "t=\"inlineStr\"><is><t>\xb9\xa4</t></is></c></row>"
                                                      "</sheetData></worksheet>");
    // A declared encoding other than UTF-8 or UTF-16; sheetsInEveryEncoding shows that UTF-16 is
    // accepted.
    QTest::newRow("declared legacy encoding")
        << withPart(good, sheet, "<?xml version=\"1.0\" encoding=\"GBK\"?><worksheet><sheetData/></worksheet>");
    QTest::newRow("garbage workbook") << withPart(good, QStringLiteral("xl/workbook.xml"), "\xff\xfe\x00<\x00");

    // An entry that claims to unpack to 2 GiB: the size fields are patched in both headers.
    QByteArray huge = withPart(good, QStringLiteral("xl/workbook.xml"), QByteArray(4096, ' ') + "<workbook/>");
    const QByteArray name = "xl/workbook.xml";
    // Follows the zip format: a name comes 46 bytes after a central directory header's signature
    // or 30 bytes after a local header's. The uncompressed size lies at offset 24 and 22 of those
    // headers. An occurrence with neither signature before it gets -1 and is left alone.
    for (qsizetype at = huge.indexOf(name); at >= 0; at = huge.indexOf(name, at + 1)) {
        const bool central = huge.mid(at - 46, 4) == "PK\x01\x02";
        const bool local = huge.mid(at - 30, 4) == "PK\x03\x04";
        const qsizetype sizeField = central ? at - 46 + 24 : local ? at - 30 + 22 : -1;
        if (sizeField >= 0)
            memcpy(huge.data() + sizeField, "\x00\x00\x00\x80", 4);
    }
    QTest::newRow("huge declared size") << huge;
}

// Opening, writing into every sheet and saving all sit inside one check, so damage found at any of
// these stages counts, as long as it comes as Error.
void TestWorkbook::damagedFiles() {
    QFETCH(QByteArray, bytes);
    // Each damaged file must give our error, wherever the damage shows up, and never a crash.
    QVERIFY_THROWS_EXCEPTION(Error, {
        auto book = Workbook::openBytes(bytes);
        for (const QString& name : book->sheetNames())
            if (Worksheet* s = book->sheet(name))
                s->setText(1, 1, QStringLiteral("x"));
        book->saveToBytes();
    });
}

// A .xls path makes createEmpty write the binary format, checked by its first four bytes before
// and after an edit and save.
void TestWorkbook::legacyFormatRoundTrip() {
    if (officeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    const QString path = m_dir.filePath(QStringLiteral("legacy.xls"));
    Workbook::createEmpty(path);
    QCOMPARE(fileBytes(path).left(4), QByteArray("\xd0\xcf\x11\xe0")); // the binary format's signature
    auto book = Workbook::open(path);
    Worksheet* sheet = book->addSheet(QStringLiteral("付款"));
    sheet->setText(1, 1, QStringLiteral("付款明细"));
    sheet->setNumber(4, 2, QStringLiteral("88.80"));
    sheet->merge({1, 1, 1, 3});
    sheet->setColumnWidth(2, 20);
    sheet->applyFormat(CellRange::row(1), {{}, {}, 18.0, {}});
    book->save();
    QCOMPARE(fileBytes(path).left(4), QByteArray("\xd0\xcf\x11\xe0"));

    // Read it back through LibreOffice into xlsx and then openpyxl.
    QTemporaryDir out;
    // A headless conversion to xlsx into its own folder, with a user profile under that folder;
    // the output keeps the base name legacy.xlsx.
    const int rc = QProcess::execute(
        officeProgram(), {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(out.filePath("p")).toString(),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                          QStringLiteral("--outdir"), out.path(), path});
    QCOMPARE(rc, 0);
    const QJsonObject back = readBack(out.filePath(QStringLiteral("legacy.xlsx")), QStringLiteral("付款"));
    QCOMPARE(back.value(QStringLiteral("sheets")).toArray().toVariantList(),
             QVariantList({QStringLiteral("Sheet1"), QStringLiteral("付款")}));
    QCOMPARE(cellOf(back, QStringLiteral("A1")).value(QStringLiteral("value")).toString(), QStringLiteral("付款明细"));
    QCOMPARE(cellOf(back, QStringLiteral("A1")).value(QStringLiteral("size")).toDouble(), 18.0);
    QCOMPARE(cellOf(back, QStringLiteral("B4")).value(QStringLiteral("value")).toDouble(), 88.8);
    QCOMPARE(back.value(QStringLiteral("merges")).toArray().toVariantList(), QVariantList{QStringLiteral("A1:C1")});
    // The width only has to lie within 1 of 20 after the round trip through the binary format and
    // back.
    QVERIFY(qAbs(back.value(QStringLiteral("widths"))
                     .toObject()
                     .value(QStringLiteral("B"))
                     .toObject()
                     .value(QStringLiteral("width"))
                     .toDouble() -
                 20) < 1);
}

// With the converter pointed at a program that does not exist, creating a .xls must throw an Error
// naming soffice and leave no file starting with never.
void TestWorkbook::legacyFormatWithoutOfficeWritesNothing() {
    setOfficeProgram(m_dir.filePath(QStringLiteral("no-such-soffice")));
    const QString path = m_dir.filePath(QStringLiteral("never.xls"));
    try {
        Workbook::createEmpty(path);
        QFAIL("created a legacy workbook without the converter");
    } catch (const Error& e) {
        QVERIFY(e.description().contains(QStringLiteral("soffice")));
    }
    // Resets the converter so that later slots use officeProgram() again.
    setOfficeProgram(QString());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("never*")}, QDir::Files), QStringList());
}

// Numbers at the edges of what setNumber() takes, each shown by the spreadsheet program (LibreOffice here) exactly
// as written; and numbers it would show otherwise, which it refuses. (LibreOffice 7.4 rounds up the two largest
// fifteen-digit numbers below a power of ten when shown with 2 to 6 decimals, 9999999999999.99 among them, as it
// does when they are typed in; Excel shows them as written.)
void TestWorkbook::numbersShowExactlyAsWritten() {
    // Every number is written into column A, one per row, and the sheet is exported to CSV, which
    // shows each cell as the program displays it.
    if (officeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    const QStringList numbers{
        QStringLiteral("0"),
        QStringLiteral("0.00"),
        QStringLiteral("12.50"),
        QStringLiteral("-1234.50"),
        QStringLiteral("1234567890123.45"), // an amount of 15 digits
        QStringLiteral("-9999999999999.95"),
        QStringLiteral("123456789012345"),
        QStringLiteral("999999999999999"),
        QStringLiteral("100000000000000"),
        QStringLiteral("99999999999999.9"),
        QStringLiteral("12345678901234.5"),
        QStringLiteral("12345678901234.50"), // 15 significant digits and a zero
        QStringLiteral("1234567890123.1000000000"),
        QStringLiteral("0.1234567890"),
        QStringLiteral("0.0000000001"),
        QStringLiteral("-0.5"),
    };
    const QString path = m_dir.filePath(QStringLiteral("numbers.xlsx"));
    Workbook::createEmpty(path);
    auto book = Workbook::open(path);
    Worksheet* sheet = book->sheet(QStringLiteral("Sheet1"));
    for (int i = 0; i < numbers.size(); ++i)
        sheet->setNumber(i + 1, 1, numbers[i]);
    // Each refused string must fail both isPlainNumber and setNumber. Because each attempt throws,
    // B1 stays empty, and the CSV has only one field per line.
    for (const char* refused : {"-0", "-0.00", "922337203685477.58", "99999999999999.99", "1234567890123.456",
                                "0.12345678901", "1234567890123456"}) {
        QVERIFY2(!isPlainNumber(QString::fromLatin1(refused)), refused);
        QVERIFY_THROWS_EXCEPTION(Error, sheet->setNumber(1, 2, QString::fromLatin1(refused)));
    }
    book->save();

    // The sheet as text, each cell as the program shows it.
    QTemporaryDir out;
    // The filter option string for the CSV export is passed as given.
    const int rc = QProcess::execute(
        officeProgram(), {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(out.filePath("p")).toString(),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                          QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"),
                          QStringLiteral("--outdir"), out.path(), path});
    QCOMPARE(rc, 0);
    const QStringList shown =
        QString::fromUtf8(fileBytes(out.filePath(QStringLiteral("numbers.csv")))).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(shown, numbers);
}

void TestWorkbook::stylesPartsOfEveryShape_data() {
    // An empty value keeps the styles part the empty workbook already has.
    QTest::addColumn<QByteArray>("styles"); // empty: our own new workbook
    QTest::newRow("our own new workbook") << QByteArray();
    QTest::newRow("desktop program's, no number formats") << kDesktopStyles;
    // Each withoutSection row removes one section that the edits below must create before adding
    // to it.
    QTest::newRow("no fonts") << withoutSection("fonts");
    QTest::newRow("no borders") << withoutSection("borders");
    QTest::newRow("no cell formats") << withoutSection("cellXfs");
    QTest::newRow("no fills") << withoutSection("fills");
}

// The same edits run on every styles shape, and the reader must see the same result each time.
void TestWorkbook::stylesPartsOfEveryShape() {
    // Each edit below adds to a different section of the styles part, some of which have to be created first.
    QFETCH(QByteArray, styles);
    QByteArray bytes = Workbook::emptyWorkbookBytes();
    if (!styles.isEmpty())
        bytes = withPart(bytes, QStringLiteral("xl/styles.xml"), styles);
    auto book = Workbook::openBytes(bytes);
    Worksheet* sheet = book->sheet(QStringLiteral("Sheet1"));
    sheet->setText(1, 1, QStringLiteral("标题"));
    sheet->applyFormat(CellRange::row(1), {HAlign::Center, {}, 18.0, {}});
    constexpr int kDecimals = 7;
    // Row 4, columns A to G, gets numbers with 0 to 6 decimals. For example, column D gets
    // "1.225", which must read back with the format 0.000.
    for (int d = 0; d < kDecimals; ++d)
        sheet->setNumber(4, d + 1, numberWithDecimals(d));
    sheet->setText(5, 1, QStringLiteral("无格式"));
    sheet->applyFormat({4, 1, 4, kDecimals}, {{}, {}, 10.5, true});
    // The data tag goes into the file name because all rows share m_dir.
    const QString path = m_dir.filePath(QStringLiteral("styles-%1.xlsx").arg(QTest::currentDataTag()));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(book->saveToBytes());
    out.close();

    QString error;
    const QJsonObject back = readBack(path, QStringLiteral("Sheet1"), &error);
    QVERIFY2(!back.isEmpty(), qPrintable(error));
    QCOMPARE(cellOf(back, QStringLiteral("A1")).value(QStringLiteral("size")).toDouble(), 18.0);
    QCOMPARE(cellOf(back, QStringLiteral("A1")).value(QStringLiteral("h")).toString(), QStringLiteral("center"));
    for (int d = 0; d < kDecimals; ++d) {
        const QString ref = cellName(4, d + 1);
        const QJsonObject cell = cellOf(back, ref);
        QCOMPARE(cell.value(QStringLiteral("value")).toDouble(), numberWithDecimals(d).toDouble());
        // d=0 expects the format 0, and d=3 expects 0.000: one 0 after the point per decimal
        // written.
        QCOMPARE(cell.value(QStringLiteral("format")).toString(),
                 d == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(d, u'0'));
        QCOMPARE(cell.value(QStringLiteral("size")).toDouble(), 10.5);
        QVERIFY2(cell.value(QStringLiteral("border")).toBool(), qPrintable(ref));
        // Row 1's centring must not reach row 4.
        QVERIFY2(cell.value(QStringLiteral("h")).isNull(), qPrintable(ref));
    }
    // A cell nobody formatted keeps the workbook's plain format.
    const QJsonObject plain = cellOf(back, QStringLiteral("A5"));
    QVERIFY(!plain.value(QStringLiteral("border")).toBool());
    QCOMPARE(plain.value(QStringLiteral("format")).toString(), QStringLiteral("General"));
    QVERIFY(plain.value(QStringLiteral("size")).toDouble() != 18.0);
}

// Saves through a symbolic link into a folder holding a stale temporary file and three
// look-alikes. The link must stay a link and the target must get the data.
void TestWorkbook::savingLeavesNoTemporaryFileAndFollowsLinks() {
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.xlsx"));
    const QString link = dir.filePath(QStringLiteral("link.xlsx"));
    Workbook::createEmpty(real);
    QVERIFY(QFile::link(real, link));
    // What a run killed while saving left behind, and files of the user's that only look alike.
    QProcess gone;
    // Started and waited for, so that its process id belongs to a process that has already ended.
    gone.start(QStringLiteral("/bin/true"));
    QVERIFY(gone.waitForFinished());
    // Named as a save of real.xlsx would name its temporary file, with the id of that ended
    // process.
    const QString leftover = dir.filePath(QStringLiteral(".real.xlsx.%1.velmora~").arg(gone.processId()));
    // Names that resemble a temporary file but are not one for real.xlsx; all of them must survive
    // the save.
    const QStringList kept{dir.filePath(QStringLiteral("real.xlsx.backup")),
                           dir.filePath(QStringLiteral("real.xlsx.X1b2C3")),
                           dir.filePath(QStringLiteral(".other.xlsx.%1.velmora~").arg(gone.processId()))};
    const QStringList written = kept + QStringList{leftover};
    for (const QString& name : written) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PK");
    }

    auto book = Workbook::open(link);
    book->sheet(QStringLiteral("Sheet1"))->setText(1, 1, QStringLiteral("经由链接"));
    book->save();

    QVERIFY(QFileInfo(link).isSymLink());
    // The save must write through the link into real.xlsx, not replace the link with a regular
    // file.
    QCOMPARE(QFileInfo(link).symLinkTarget(), real);
    QCOMPARE(cellOf(readBack(real, QStringLiteral("Sheet1")), QStringLiteral("A1"))
                 .value(QStringLiteral("value"))
                 .toString(),
             QStringLiteral("经由链接"));
    QVERIFY(!QFile::exists(leftover));
    for (const QString& name : kept)
        QVERIFY2(QFile::exists(name), qPrintable(name));
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // real.xlsx, the link and the three kept files make 5. Both the stale leftover and the save's
    // own temporary file must be gone.
    QCOMPARE(names.size(), 2 + int(kept.size()));

    // A save into a folder that does not exist says so in the user's words.
    try {
        // The parent folder is missing, and the error must say so in the user's language.
        Workbook::createEmpty(dir.filePath(QStringLiteral("missing/new.xlsx")));
        QFAIL("saved into a missing folder");
    } catch (const Error& e) {
        QVERIFY2(e.description().contains(QStringLiteral("文件夹或文件不存在")), qPrintable(e.description()));
    }
}

// About 250 MB of blanks go between head and tail of one part. Only blanks between the rows of
// sheetData are expected to open and save; the other two rows must end in Error.
void TestWorkbook::hugeExpansionStaysBounded_data() {
    QTest::addColumn<QString>("part");
    QTest::addColumn<QByteArray>("head"); // about 250 MB of blanks go between head and tail
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<bool>("opens");
    const QByteArray sheetHead =
        kXmlHead + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    QTest::newRow("between the rows of a sheet") << QStringLiteral("xl/worksheets/sheet1.xml")
                                                 << sheetHead + "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                                 << QByteArray("</sheetData></worksheet>") << true;
    QTest::newRow("after the cells of a sheet") << QStringLiteral("xl/worksheets/sheet1.xml")
                                                << sheetHead + "<sheetData/>" << QByteArray("</worksheet>") << false;
    QTest::newRow("in the styles") << QStringLiteral("xl/styles.xml") << kXmlHead + "<styleSheet>"
                                   << QByteArray("</styleSheet>") << false;
}

// Skipped under AddressSanitizer in both GCC's and Clang's way of signalling it, because the peak
// memory measured would include the sanitizer's own.
void TestWorkbook::hugeExpansionStaysBounded() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer's own memory hides what the reader costs");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    QSKIP("the sanitizer's own memory hides what the reader costs");
#endif
#endif
    QFETCH(QString, part);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, tail);
    QFETCH(bool, opens);
    const QString path = m_dir.filePath(QStringLiteral("expands.xlsx"));
    {
        // A file of a few hundred kilobytes that unpacks to about 250 MB.
        Package p = Package::openBytes(Workbook::emptyWorkbookBytes());
        // 250,000,000 spaces compress to a small entry, so the file on disk stays small while its
        // unpacked size is large.
        p.write(part, head + QByteArray(250'000'000, ' ') + tail);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(p.saveToBytes());
    }
    // The reading runs in a child that reports its own peak memory: a reader that held several copies of what
    // it unpacked, or a tree of it, would need gigabytes; about twice the unpacking budget is what it may use.
    constexpr long kBoundKiB = 2 * kMaxReadBytes / 1024 + 128 * 1024;
    // The child's peak memory covers only this read and save, measured on top of what it inherited
    // from the fork.
    const pid_t child = fork();
    if (child == 0) {
        int code = 3;
        try {
            auto book = Workbook::open(path);
            book->sheet(QStringLiteral("Sheet1"))->setText(2, 1, QStringLiteral("新"));
            book->save();
            code = 0;
        } catch (const Error&) {
            code = 1;
        }
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        // _exit leaves out the cleanup the child inherited from the test process. Exceeding the
        // bound (2) overrides the outcome: 0 opened and saved, 1 Error.
        _exit(usage.ru_maxrss > kBoundKiB ? 2 : code);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QVERIFY2(WEXITSTATUS(status) != 2, "the reader went past its memory bound");
    // Exit status 2 is reported separately, so that a slot failing on memory is not mistaken for a
    // wrong outcome.
    QCOMPARE(WEXITSTATUS(status), opens ? 0 : 1);
}

// Builds a sheet of over a megabyte whose rows mix the awkward cases. It edits a band in the
// middle, then compares every cell that readBack returns with an expected map.
void TestWorkbook::sheetLargerThanTheReadingWindow() {
    // A sheet of over a megabyte is read through a window far smaller than it, so rows, tags, characters of
    // several bytes, comments and CDATA that hold "</row>" all fall across the window's edges somewhere. Cells
    // kept are carried over as they were; rows edited are read cell by cell afterwards.
    constexpr int kRows = 6000;
    QByteArray xml = kXmlHead + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                "<sheetData>";
    QHash<QString, QString> expected;
    for (int r = 1; r <= kRows; ++r) {
        // Row 1, for example, gives "甲1&" followed by 62 copies of the character after 乙, since
        // 7919 % 97 = 62. The lengths vary from row to row, so the rows fall differently across
        // the window.
        const QString text = QStringLiteral("甲%1&").arg(r) + QString((r * 7919) % 97, QChar(u'乙' + r % 5));
        const QByteArray rs = QByteArray::number(r);
        // Every third row carries a custom height attribute.
        xml += "<row r=\"" + rs + "\"" + (r % 3 ? QByteArray() : " ht=\"20\" customHeight=\"1\"") + ">";
        // The & is escaped, and the expected map keeps the plain character.
        xml += "<c r=\"A" + rs + "\" t=\"inlineStr\"><is><t>" + text.toUtf8().replace("&", "&amp;") + "</t></is></c>";
        // Every fourth row has a comment holding "</row>" and a cell tag, which must not be taken
        // as markup.
        if (r % 4 == 0)
            xml += "<!-- </row> <c r=\"Z1\"> -->";
        xml += "<c r=\"B" + rs + "\"><v>" + rs + "</v></c>";
        // Every fifth row has a cell without an address after B, so it lands in C. Its CDATA holds
        // "</row><c>" as text.
        if (r % 5 == 0)
            xml += "<c t=\"inlineStr\"><is><t><![CDATA[</row><c>]]></t></is></c>"; // no address: the next column
        xml += "</row>";
        expected.insert(QStringLiteral("A%1").arg(r), text);
        expected.insert(QStringLiteral("B%1").arg(r), QString::number(r));
        if (r % 5 == 0)
            expected.insert(QStringLiteral("C%1").arg(r), QStringLiteral("</row><c>"));
    }
    // The merge E2:F3 reaches column F, which is why the extent below is 6 columns.
    xml += "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"E2:F3\"/></mergeCells></worksheet>";
    QVERIFY(xml.size() > 1'000'000);
    const QString path = m_dir.filePath(QStringLiteral("large.xlsx"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(withPart(Workbook::emptyWorkbookBytes(), QStringLiteral("xl/worksheets/sheet1.xml"), xml));
    }

    auto book = Workbook::open(path);
    Worksheet* sheet = book->sheet(QStringLiteral("Sheet1"));
    QCOMPARE(sheet->usedExtent(), std::make_pair(kRows, 6));
    // Clears B and C of rows 2000 to 4000, removing the CDATA cells of that band too, and writes
    // A10, one of the rows read cell by cell.
    sheet->clear({2000, 2, 4000, 3});
    sheet->setText(10, 1, QStringLiteral("新"));
    book->save();
    for (int r = 2000; r <= 4000; ++r) {
        expected.remove(QStringLiteral("B%1").arg(r));
        expected.remove(QStringLiteral("C%1").arg(r));
    }
    expected.insert(QStringLiteral("A10"), QStringLiteral("新"));

    QString error;
    const QJsonObject back = readBack(path, QStringLiteral("Sheet1"), &error);
    QVERIFY2(!back.isEmpty(), qPrintable(error));
    const QJsonObject cells = back.value(QStringLiteral("cells")).toObject();
    QHash<QString, QString> actual;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QJsonValue v = it.value().toObject().value(QStringLiteral("value"));
        // Numbers come back as doubles and are turned back into integer text, to match the row
        // number stored as the expected value of column B.
        actual.insert(it.key(), v.isDouble() ? QString::number(v.toInteger()) : v.toString());
    }
    // Equal sizes plus a match for every expected key mean that no extra cell appeared.
    QCOMPARE(actual.size(), expected.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(actual.value(it.key()) == it.value(), qPrintable(it.key()));
    QCOMPARE(back.value(QStringLiteral("merges")).toArray().toVariantList(), QVariantList{QStringLiteral("E2:F3")});
}

void TestWorkbook::sheetReadThroughItsNote_data() {
    QTest::addColumn<QString>("edit");
    QTest::newRow("cleared whole and written again") << QStringLiteral("export");
    QTest::newRow("cleared in part") << QStringLiteral("clear part");
    QTest::newRow("written into") << QStringLiteral("write");
    QTest::newRow("rows formatted") << QStringLiteral("format");
}

// Builds one workbook saved by this code, then a copy whose sheet part is written again without
// its note. Both get the same edit, and the resulting packages must match part for part.
void TestWorkbook::sheetReadThroughItsNote() {
    // A sheet we wrote carries a note, so that an export clearing all its cells reads only the markup around them.
    // Whatever the edit, the workbook must come out as it does from the same sheet read whole.
    QFETCH(QString, edit);
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    QByteArray withNote;
    {
        auto book = Workbook::openBytes(Workbook::emptyWorkbookBytes());
        Worksheet* sheet = book->sheet(QStringLiteral("Sheet1"));
        sheet->setText(1, 1, QStringLiteral("标题"));
        // Rows 4 to 300 and columns B to F hold each cell's own name as text; column C holds
        // numbers such as "4.25".
        for (int r = 4; r <= 300; ++r)
            for (int c = 2; c <= 6; ++c)
                (c == 3 ? sheet->setNumber(r, c, QStringLiteral("%1.25").arg(r))
                        : sheet->setText(r, c, cellName(r, c)));
        sheet->merge({1, 1, 1, 6});
        sheet->setColumnWidth(2, 20);
        sheet->applyFormat(CellRange::row(1), {HAlign::Center, {}, 18.0, {}});
        sheet->applyFormat(CellRange::row(2), {{}, VAlign::Distributed, {}, {}});
        sheet->applyFormat({4, 2, 300, 6}, {{}, {}, 10.5, true});
        withNote = book->saveToBytes();
    }
    // The same workbook with the sheet written again plainly, so that it has no note.
    const QByteArray withoutNote = withPart(withNote, part, Package::openBytes(withNote).read(part));
    QVERIFY(Package::openBytes(withNote).noteOf(part));
    QVERIFY(!Package::openBytes(withoutNote).noteOf(part));

    auto edited = [&](const QByteArray& bytes) {
        auto book = Workbook::openBytes(bytes);
        Worksheet* sheet = book->sheet(QStringLiteral("Sheet1"));
        const auto [rows, cols] = sheet->usedExtent();
        // export clears every used cell and writes a new block. The other edits touch only part of
        // the sheet: a band cleared, one cell written, or one row formatted.
        if (edit == u"export") {
            sheet->clear({1, 1, rows, cols});
            sheet->setText(1, 1, QStringLiteral("新标题"));
            for (int r = 4; r <= 20; ++r)
                sheet->setNumber(r, 2, QString::number(r));
            sheet->applyFormat(CellRange::row(1), {HAlign::Right, {}, {}, {}});
        } else if (edit == u"clear part") {
            sheet->clear({10, 3, 200, 4});
        } else if (edit == u"write") {
            sheet->setText(10, 4, QStringLiteral("改"));
        } else {
            sheet->applyFormat(CellRange::row(5), {{}, {}, 12.0, {}});
        }
        // Adding a sheet changes the workbook parts in both packages, so those are compared too.
        book->addSheet(QStringLiteral("另一"))->setText(1, 1, QStringLiteral("x"));
        return Package::openBytes(book->saveToBytes());
    };
    Package fromNote = edited(withNote);
    Package whole = edited(withoutNote);
    for (const QString& name : whole.names())
        QVERIFY2(fromNote.read(name) == whole.read(name), qPrintable(name));
    QCOMPARE(fromNote.names(), whole.names());

    // A sheet carried over unchanged keeps its note.
    auto other = Workbook::openBytes(withNote);
    other->addSheet(QStringLiteral("另一"));
    QVERIFY(Package::openBytes(other->saveToBytes()).noteOf(part));
}

// Builds a workbook with openpyxl, edits one sheet and checks that every other entry keeps its
// compression method and compressed bytes.
void TestWorkbook::partsKeptKeepTheirCompressedBytes() {
    // Parts we do not change are copied as the file holds them, compressed as their writer compressed them: read
    // here with Python's own zip reader, from each entry's local header on.
    const QString path = m_dir.filePath(QStringLiteral("raw.xlsx"));
    const QString make = QStringLiteral("import sys, openpyxl\n"
                                        "wb = openpyxl.Workbook(); wb.active['A1'] = '甲' * 500\n"
                                        "wb.create_sheet('乙')['B2'] = 2; wb.create_sheet('丙')['C3'] = '丙' * 300\n"
                                        "wb.save(sys.argv[1])\n");
    QCOMPARE(QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), make, path}), 0);
    auto rawEntries = [](const QString& file) {
        // Reads the name length and the extra-field length at offsets 26 and 28 of each local
        // header, since the data begins at 30 plus both. It prints the name, the compression
        // method and a SHA-1 of the compressed bytes.
        const QString script = QStringLiteral(
            "import sys, zipfile, hashlib\n"
            "with open(sys.argv[1], 'rb') as f, zipfile.ZipFile(sys.argv[1]) as z:\n"
            "    for i in z.infolist():\n"
            "        f.seek(i.header_offset + 26); n = int.from_bytes(f.read(2), 'little')\n"
            "        e = int.from_bytes(f.read(2), 'little'); f.seek(i.header_offset + 30 + n + e)\n"
            "        print(i.filename, i.compress_type, hashlib.sha1(f.read(i.compress_size)).hexdigest())\n");
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
        p.waitForFinished(60000);
        QHash<QString, QString> entries;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
            if (const qsizetype space = line.indexOf(' '); space > 0)
                entries.insert(QString::fromUtf8(line.left(space)), QString::fromUtf8(line.mid(space + 1)));
        return entries;
    };
    const auto before = rawEntries(path);
    // A workbook with three sheets from openpyxl has at least 8 entries; fewer suggests the script
    // failed to read the file.
    QVERIFY(before.size() >= 8);

    auto book = Workbook::open(path);
    Worksheet* second = book->sheet(QStringLiteral("乙"));
    second->clear({1, 1, 2, 2});
    second->setText(1, 1, QStringLiteral("新"));
    book->save();

    const auto after = rawEntries(path);
    // No sheet is added here, so unlike otherSheetsStayByteForByte the relationships and content
    // types must also keep their raw bytes.
    const QStringList rewritten{QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/styles.xml"),
                                QStringLiteral("xl/worksheets/sheet2.xml")};
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!rewritten.contains(it.key()))
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
}

void TestWorkbook::sheetsInEveryEncoding_data() {
    QTest::addColumn<QByteArray>("sheet");
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"%1\"?><worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\"><c r=\"A1\" "
        "t=\"inlineStr\"><is><t>甲</t></is></c></row><row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>乙</t></is>"
        "</c></row></sheetData></worksheet>");
    // Declares UTF-16 and encodes the whole part with a byte-order mark in the byte order given.
    auto encoded = [&](QStringConverter::Encoding encoding) {
        QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
        return QByteArray(encoder.encode(xml.arg(QStringLiteral("UTF-16"))));
    };
    QTest::newRow("UTF-8") << xml.arg(QStringLiteral("UTF-8")).toUtf8();
    // The byte-order mark is prepended to text that also declares UTF-8.
    QTest::newRow("UTF-8 with a byte-order mark") << "\xef\xbb\xbf" + xml.arg(QStringLiteral("UTF-8")).toUtf8();
    QTest::newRow("UTF-16, little-endian") << encoded(QStringConverter::Utf16LE);
    QTest::newRow("UTF-16, big-endian") << encoded(QStringConverter::Utf16BE);
}

// Cells A1 and B2 come from a sheet in each encoding. The extent is 2 rows by 2 columns, and a new
// cell is written in row 3 next to them.
void TestWorkbook::sheetsInEveryEncoding() {
    // The format allows a part in UTF-8 or UTF-16; the cells left alone are carried over from either.
    QFETCH(QByteArray, sheet);
    auto book = Workbook::openBytes(
        withPart(Workbook::emptyWorkbookBytes(), QStringLiteral("xl/worksheets/sheet1.xml"), sheet));
    Worksheet* s = book->sheet(QStringLiteral("Sheet1"));
    QCOMPARE(s->usedExtent(), std::make_pair(2, 2));
    s->setText(3, 1, QStringLiteral("新"));
    const QString path = m_dir.filePath(QStringLiteral("encoding-%1.xlsx").arg(QTest::currentDataTag()));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(book->saveToBytes());
    out.close();
    QString error;
    const QJsonObject back = readBack(path, QStringLiteral("Sheet1"), &error);
    QVERIFY2(!back.isEmpty(), qPrintable(error));
    QCOMPARE(cellOf(back, QStringLiteral("A1")).value(QStringLiteral("value")).toString(), QStringLiteral("甲"));
    QCOMPARE(cellOf(back, QStringLiteral("B2")).value(QStringLiteral("value")).toString(), QStringLiteral("乙"));
    QCOMPARE(cellOf(back, QStringLiteral("A3")).value(QStringLiteral("value")).toString(), QStringLiteral("新"));
}

// A test main without a GUI application; nothing here needs widgets.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "test_workbook.moc"
