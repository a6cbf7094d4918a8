#include "spreadsheet/package.h"
#include "spreadsheet/workbook.h"
#include "workbook_reader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace spreadsheet;

namespace {
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray withPart(const QByteArray& base, const QString& name, const QByteArray& content) {
    Package p = Package::openBytes(base);
    p.write(name, content);
    return p.saveToBytes();
}

QByteArray withoutPart(const QByteArray& base, const QString& name) {
    Package p = Package::openBytes(base);
    p.remove(name);
    return p.saveToBytes();
}

QHash<QString, QByteArray> allParts(const QString& path) {
    Package p = Package::openFile(path);
    QHash<QString, QByteArray> parts;
    for (const QString& name : p.names())
        parts.insert(name, p.read(name));
    return parts;
}

const QByteArray kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
} // namespace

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

private:
    QTemporaryDir m_dir;
};

void TestWorkbook::writesWhatTheExportNeeds() {
    const QString path = m_dir.filePath(QStringLiteral("new.xlsx"));
    Workbook::createEmpty(path);
    auto book = Workbook::open(path);
    QCOMPARE(book->sheetNames(), QStringList{QStringLiteral("Sheet1")});
    Worksheet* sheet = book->addSheet(QStringLiteral("收款"));
    sheet->setText(1, 1, QStringLiteral("收款明细"));
    sheet->setText(4, 1, QStringLiteral("业主"));
    sheet->setText(4, 2, QStringLiteral("金额"));
    sheet->setText(5, 1, QStringLiteral(" 王<五>&\x01 "));
    sheet->setNumber(5, 2, QStringLiteral("-1234.50"));
    sheet->setNumber(6, 2, QStringLiteral("7"));
    sheet->setColumnWidth(1, 14.4);
    sheet->setColumnWidth(3, 0);
    sheet->merge({1, 1, 1, 2});
    sheet->applyFormat(CellRange::row(1), {HAlign::Center, VAlign::Distributed, 18.0, {}});
    sheet->applyFormat({4, 1, 6, 2}, {{}, {}, 10.5, true});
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
    QCOMPARE(QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}), 0);
    const auto before = allParts(path);

    auto book = Workbook::open(path);
    Worksheet* second = book->sheet(QStringLiteral("乙"));
    QVERIFY(second);
    QCOMPARE(book->sheet(QStringLiteral("乙 ")), nullptr);
    const auto [rows, cols] = second->usedExtent();
    QCOMPARE(rows, 7);
    QCOMPARE(cols, 4);
    second->clear({1, 1, rows, cols});
    second->setText(1, 1, QStringLiteral("新"));
    book->addSheet(QStringLiteral("丁"))->setText(2, 2, QStringLiteral("加"));
    book->save();

    const auto after = allParts(path);
    const QStringList rewritten{QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/_rels/workbook.xml.rels"),
                                QStringLiteral("[Content_Types].xml"), QStringLiteral("xl/styles.xml"),
                                QStringLiteral("xl/worksheets/sheet2.xml")};
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (rewritten.contains(it.key()))
            continue;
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

void TestWorkbook::rewritingASheetClearsTheOldBlock() {
    const QString path = m_dir.filePath(QStringLiteral("twice.xlsx"));
    Workbook::createEmpty(path);
    for (int round = 0; round < 2; ++round) {
        auto book = Workbook::open(path);
        Worksheet* sheet = book->sheet(QStringLiteral("Sheet1"));
        const auto [rows, cols] = sheet->usedExtent();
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
    QCOMPARE(cells.size(), 4);
    QCOMPARE(cells.value(QStringLiteral("B2")).toObject().value(QStringLiteral("value")).toString(),
             QStringLiteral("1-22"));
    QCOMPARE(back.value(QStringLiteral("merges")).toArray().toVariantList(), QVariantList{QStringLiteral("A1:B1")});
}

void TestWorkbook::cellsOutsideAnEditKeepTheirMarkup() {
    // Cells without addresses, a prefixed namespace and a formula: what we do not touch must read back the same.
    const QByteArray sheet =
        kXmlHead +
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
        "<x:row r=\"1\"><x:c t=\"inlineStr\"><x:is><x:t>甲&amp;</x:t></x:is></x:c><x:c r=\"B1\"><x:v>2</x:v></x:c>"
        "<x:c><x:f>B1*2</x:f><x:v>4</x:v></x:c></x:row>"
        "<x:row><x:c><x:v>5</x:v></x:c><x:c r=\"C2\" s=\"0\" t=\"inlineStr\"><x:is><x:t>乙</x:t></x:is></x:c></x:row>"
        "</x:sheetData></x:worksheet>";
    auto book = Workbook::openBytes(
        withPart(Workbook::emptyWorkbookBytes(), QStringLiteral("xl/worksheets/sheet1.xml"), sheet));
    Worksheet* s = book->sheet(QStringLiteral("Sheet1"));
    QCOMPARE(s->usedExtent(), std::make_pair(2, 3));
    s->clear({2, 3, 2, 3});
    s->setText(2, 2, QStringLiteral("新"));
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
    QCOMPARE(cellOf(back, QStringLiteral("C1")).value(QStringLiteral("value")).toString(), QStringLiteral("=B1*2"));
    QCOMPARE(cellOf(back, QStringLiteral("A2")).value(QStringLiteral("value")).toInt(), 5);
    QCOMPARE(cellOf(back, QStringLiteral("B2")).value(QStringLiteral("value")).toString(), QStringLiteral("新"));
    QVERIFY(!back.value(QStringLiteral("cells")).toObject().contains(QStringLiteral("C2")));
}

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

void TestWorkbook::sheetNames() {
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    auto book = Workbook::openBytes(Workbook::emptyWorkbookBytes());
    if (accepted) {
        QCOMPARE(book->addSheet(name)->name(), name);
        QCOMPARE(book->sheetNames().last(), name);
    } else {
        QVERIFY_THROWS_EXCEPTION(Error, book->addSheet(name));
        QCOMPARE(book->sheetNames(), QStringList{QStringLiteral("Sheet1")});
    }
}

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
    QCOMPARE(readBack(path, QStringLiteral("Sheet1")).value(QStringLiteral("merges")).toArray().toVariantList(),
             QVariantList{QStringLiteral("A4:B5")});
}

void TestWorkbook::damagedFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = Workbook::emptyWorkbookBytes();
    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("not a zip") << QByteArray("PK\x03\x04 this is no archive at all");
    QTest::newRow("truncated") << good.left(good.size() / 2);
    QTest::newRow("tail cut") << good.left(good.size() - 10);
    QTest::newRow("no content types") << withoutPart(good, QStringLiteral("[Content_Types].xml"));
    QTest::newRow("no workbook") << withoutPart(good, QStringLiteral("xl/workbook.xml"));
    QTest::newRow("no sheet part") << withoutPart(good, sheet);
    QTest::newRow("entity bomb") << withPart(
        good, QStringLiteral("xl/workbook.xml"),
        kXmlHead + "<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                   "<workbook><sheets><sheet name=\"&b;\"/></sheets></workbook>");
    QTest::newRow("external entity") << withPart(
        good, sheet, kXmlHead + "<!DOCTYPE w [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><worksheet>&x;</worksheet>");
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
    QTest::newRow("deep nesting") << withPart(good, sheet,
                                              kXmlHead + "<worksheet><sheetData/>" +
                                                  QByteArray(100000, '<').replace("<", "<a>") + "</worksheet>");
    QTest::newRow("unclosed sheet") << withPart(good, sheet, kXmlHead + "<worksheet><sheetData><row r=\"1\">");
    QTest::newRow("rows out of order") << withPart(
        good, sheet, kXmlHead + "<worksheet><sheetData><row r=\"5\"/><row r=\"2\"/></sheetData></worksheet>");
    QTest::newRow("cell outside its row") << withPart(
        good, sheet, kXmlHead + "<worksheet><sheetData><row r=\"5\"><c r=\"A6\"/></row></sheetData></worksheet>");
    QTest::newRow("column past the sheet") << withPart(
        good, sheet, kXmlHead + "<worksheet><cols><col min=\"1\" max=\"99999999\"/></cols><sheetData/></worksheet>");
    QTest::newRow("bad merge") << withPart(
        good, sheet,
        kXmlHead + "<worksheet><sheetData/><mergeCells><mergeCell ref=\"A0:ZZZZ9\"/></mergeCells></worksheet>");
    QTest::newRow("overlapping column ranges") << withPart(
        good, sheet,
        kXmlHead + "<worksheet><cols>" + QByteArray("<col min=\"1\" max=\"16384\" width=\"9\"/>").repeated(100) +
            "</cols><sheetData/></worksheet>");
    QTest::newRow("styles node flood") << withPart(good, QStringLiteral("xl/styles.xml"),
                                                   kXmlHead + "<styleSheet>" + QByteArray("<a/>").repeated(2'100'000) +
                                                       "</styleSheet>");
    QTest::newRow("not utf-8") << withPart(good, sheet,
                                           kXmlHead + "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" "
                                                      "t=\"inlineStr\"><is><t>\xb9\xa4</t></is></c></row>"
                                                      "</sheetData></worksheet>");
    QTest::newRow("declared legacy encoding")
        << withPart(good, sheet, "<?xml version=\"1.0\" encoding=\"GBK\"?><worksheet><sheetData/></worksheet>");
    QTest::newRow("garbage workbook") << withPart(good, QStringLiteral("xl/workbook.xml"), "\xff\xfe\x00<\x00");

    // An entry that claims to unpack to 2 GiB: the size fields are patched in both headers.
    QByteArray huge = withPart(good, QStringLiteral("xl/workbook.xml"), QByteArray(4096, ' ') + "<workbook/>");
    const QByteArray name = "xl/workbook.xml";
    for (qsizetype at = huge.indexOf(name); at >= 0; at = huge.indexOf(name, at + 1)) {
        const bool central = huge.mid(at - 46, 4) == "PK\x01\x02";
        const bool local = huge.mid(at - 30, 4) == "PK\x03\x04";
        const qsizetype sizeField = central ? at - 46 + 24 : local ? at - 30 + 22 : -1;
        if (sizeField >= 0)
            memcpy(huge.data() + sizeField, "\x00\x00\x00\x80", 4);
    }
    QTest::newRow("huge declared size") << huge;
}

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
    QVERIFY(qAbs(back.value(QStringLiteral("widths"))
                     .toObject()
                     .value(QStringLiteral("B"))
                     .toObject()
                     .value(QStringLiteral("width"))
                     .toDouble() -
                 20) < 1);
}

void TestWorkbook::legacyFormatWithoutOfficeWritesNothing() {
    setOfficeProgram(m_dir.filePath(QStringLiteral("no-such-soffice")));
    const QString path = m_dir.filePath(QStringLiteral("never.xls"));
    try {
        Workbook::createEmpty(path);
        QFAIL("created a legacy workbook without the converter");
    } catch (const Error& e) {
        QVERIFY(e.description().contains(QStringLiteral("soffice")));
    }
    setOfficeProgram(QString());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("never*")}, QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestWorkbook)
#include "test_workbook.moc"
