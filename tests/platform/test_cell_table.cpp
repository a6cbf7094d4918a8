#include "db/money.h"
#include "platform/cell_table.h"

#include <QTest>

using platform::CellTable;
using platform::CellValue;

// The grid's cell store: every cell reads back the text it was given, whichever way it keeps it.
class TestCellTable : public QObject {
    Q_OBJECT
private slots:
    void textsReadBackExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        const QList<std::pair<const char*, bool>> cases{
            {"", false},          {"0", true},           {"-0", false},         {"0.00", true},
            {"-0.00", false},     {"12.05", true},       {"-12.05", true},      {"-0.05", true},
            {"007", false},       {"00.50", false},      {"1.5", false},        {"1.500", false},
            {"+1", false},        {"1.", false},         {".50", false},        {"1e3", false},
            {" 1", false},        {"1 ", false},         {"536870911", true},   {"-536870911", true},
            {"536870912", false}, {"5368709.11", true},  {"5368709.12", false}, {"99999999999999", false},
            {"合计", false},      {"2024-01-31", false}, {"FP000123", false},   {"1,234.00", false}};
        for (const auto& [text, number] : cases)
            QTest::newRow(*text ? text : "empty") << QString::fromUtf8(text) << number;
        QTest::newRow("fullwidth digits") << QStringLiteral("１２") << false;
        QTest::newRow("long text") << QString(40000, u'字') << false;
    }
    void textsReadBackExactly() {
        QFETCH(QString, text);
        QFETCH(bool, number);
        CellTable t(3);
        t.appendRow({QStringLiteral("左"), text, text});
        t.appendRow({});
        t.set(1, 1, text);
        for (int row : {0, 1}) {
            QCOMPARE(t.text(row, 1), text);
            QCOMPARE(t.text(row, 1).isNull(), text.isEmpty());
            QCOMPARE(t.isNumber(row, 1), number);
            QVERIFY(t.sameText(0, row, 1));
        }
        QCOMPARE(t.text(0, 0), QStringLiteral("左"));
        QVERIFY(t.isEmpty(1, 0));
        QCOMPARE(t.isEmpty(1, 1), text.isEmpty());
    }

    void numbersShowTheirDecimals_data() {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("amount") << qint64(-1205) << 2 << QStringLiteral("-12.05");
        QTest::newRow("cents only") << qint64(5) << 2 << QStringLiteral("0.05");
        QTest::newRow("zero amount") << qint64(0) << 2 << QStringLiteral("0.00");
        QTest::newRow("row number") << qint64(647980) << 0 << QStringLiteral("647980");
        QTest::newRow("negative whole") << qint64(-7) << 0 << QStringLiteral("-7");
        QTest::newRow("beyond the packed range") << (qint64(1) << 40) << 2 << QStringLiteral("10995116277.76");
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << 2 << QStringLiteral("-92233720368547758.08");
        QTest::newRow("four decimals") << qint64(123) << 4 << QStringLiteral("0.0123");
    }
    void numbersShowTheirDecimals() {
        QFETCH(qint64, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        CellTable t(2);
        t.appendRow({CellValue::number(value, decimals), text});
        QCOMPARE(t.text(0, 0), text);
        // A number and its text are one and the same cell content.
        QVERIFY(t.sameText(0, 0, 0) && t.text(0, 1) == text);
        t.appendRow({text});
        QVERIFY(t.sameText(0, 1, 0));
    }

    // An amount kept as its cents reads as the money type writes it, rounding and sign alike.
    void amountsReadAsMoneyWritesThem_data() {
        QTest::addColumn<qint64>("units");
        for (qint64 units :
             {qint64(0), qint64(123400), qint64(-5000), qint64(12350), qint64(12349), qint64(-12350), qint64(-10),
              qint64(-49), qint64(-50), qint64(53687091100), qint64(53687091200), qint64(9000000000000000LL),
              std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()})
            QTest::newRow(qPrintable(QString::number(units))) << units;
    }
    void amountsReadAsMoneyWritesThem() {
        QFETCH(qint64, units);
        const db::Money m = db::Money::fromUnits(units);
        CellTable t(1);
        t.appendRow({CellValue::number(m.cents(), 2)});
        QCOMPARE(t.text(0, 0), m.toString());
    }

    void rowsAndColumnsKeepTheirCells() {
        CellTable t(3);
        for (int i = 0; i < 6; ++i)
            t.appendRow({CellValue::number(i + 1), QStringLiteral("代收"), QStringLiteral("业主%1").arg(i % 2)});
        t.insertRows(2, 2);
        t.removeRows(5, 1); // the fourth row
        QCOMPARE(t.rows(), 7);
        QStringList firstColumn;
        for (int r = 0; r < t.rows(); ++r)
            firstColumn << t.text(r, 0);
        QCOMPARE(firstColumn, (QStringList{"1", "2", "", "", "3", "5", "6"}));
        QVERIFY(t.sameText(0, 4, 2));
        QVERIFY(!t.sameText(0, 1, 2));
        t.setCols(2);
        t.setCols(4);
        QCOMPARE(t.text(6, 1), QStringLiteral("代收"));
        QVERIFY(t.isEmpty(6, 2) && t.isEmpty(6, 3));
        t.resizeRows(1);
        t.resizeRows(2);
        QCOMPARE(t.text(0, 1), QStringLiteral("代收"));
        QVERIFY(t.isEmpty(1, 1));
        // Values beyond the columns are dropped; a table without columns still counts its rows.
        t.appendRow(
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")});
        QCOMPARE(t.text(2, 3), QStringLiteral("d"));
        CellTable none;
        none.resizeRows(3);
        none.appendRow({QStringLiteral("x")});
        QCOMPARE(none.rows(), 4);
        t.clearCells();
        QCOMPARE(t.rows(), 3);
        QVERIFY(t.isEmpty(2, 3) && t.storedUnits() == 0);
    }

    // Rows of texts taken in one after another: a text shared with the row above takes its cell, any other its own.
    void textRowsTakeSharedTextsOnce() {
        const QString label = QStringLiteral("代收");
        const QString amount = QStringLiteral("12.50");
        CellTable t(3);
        QStringList above;
        const QList<QStringList> rows{{label, amount, QStringLiteral("a")},
                                      {label, amount, QStringLiteral("b")},
                                      {QStringLiteral("代付"), QStringLiteral("-1"), QStringLiteral("b")},
                                      {label}};
        for (const QStringList& r : rows) {
            t.appendTexts(r, above);
            above = r;
        }
        QStringList read;
        for (int r = 0; r < t.rows(); ++r)
            read << t.text(r, 0) + u'|' + t.text(r, 1) + u'|' + t.text(r, 2);
        QCOMPARE(read, (QStringList{QStringLiteral("代收|12.50|a"), QStringLiteral("代收|12.50|b"),
                                    QStringLiteral("代付|-1|b"), QStringLiteral("代收||")}));
        QVERIFY(t.sameText(0, 3, 0) && t.isNumber(1, 1));
    }

    void rowsComeInTheOrderAsked() {
        CellTable t(2);
        for (int i = 0; i < 5; ++i)
            t.appendRow({CellValue::number(i), QStringLiteral("行%1").arg(i)});
        t.reorderRows({4, 0, 0, 2});
        QStringList texts;
        for (int r = 0; r < t.rows(); ++r)
            texts << t.text(r, 0) + t.text(r, 1);
        QCOMPARE(texts, (QStringList{QStringLiteral("4行4"), QStringLiteral("0行0"), QStringLiteral("0行0"),
                                     QStringLiteral("2行2")}));
        t.set(2, 1, QStringLiteral("另"));
        QCOMPARE(t.text(1, 1), QStringLiteral("行0"));
        t.reorderRows({});
        QCOMPARE(t.rows(), 0);
        // Long cycles, rows left out and rows repeated, against the same rows gathered one by one.
        CellTable big(3);
        QList<int> order;
        for (int i = 0; i < 1000; ++i) {
            big.appendRow({CellValue::number(i), QStringLiteral("文%1").arg(i % 7), QStringLiteral("号%1").arg(i)});
            if (i % 10 != 3)
                order.prepend((i * 37) % 1000);
            if (i % 100 == 5)
                order.append(i);
        }
        QStringList expected;
        for (int row : std::as_const(order))
            expected << big.text(row, 0) + big.text(row, 1) + big.text(row, 2);
        big.reorderRows(order);
        QStringList read;
        for (int r = 0; r < big.rows(); ++r)
            read << big.text(r, 0) + big.text(r, 1) + big.text(r, 2);
        QCOMPARE(read, expected);
    }

    void repeatedTextsAreStoredOnce() {
        CellTable t(2);
        for (int i = 0; i < 10000; ++i)
            t.appendRow(
                {QStringLiteral("物业管理费"), QStringLiteral("2024-01-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))});
        QVERIFY2(t.storedUnits() < 500, qPrintable(QString::number(t.storedUnits())));
    }

    // Texts that share all but one unit, or differ only in length, are different texts to the store, whatever the
    // length and wherever the unit.
    void nearTextsStayApart() {
        QStringList texts;
        for (int length = 1; length <= 10; ++length) {
            const QString base(length, u'字');
            texts << base << base + QChar(0) << base.chopped(1) + u'x';
            for (int at = 0; at < length; ++at) {
                QString t = base;
                t[at] = QChar(char16_t(u'字' + 1));
                texts << t;
            }
        }
        CellTable t(1);
        for (int round = 0; round < 2; ++round) {
            for (const QString& text : std::as_const(texts))
                t.appendRow({text});
        }
        for (int r = 0; r < t.rows(); ++r)
            QCOMPARE(t.text(r, 0), texts[r % texts.size()]);
        for (int i = 0; i < texts.size(); ++i)
            QVERIFY(t.sameText(i, i + int(texts.size()), 0));
    }

    void overwrittenTextsAreFreed() {
        CellTable t(2);
        t.appendRow({QStringLiteral("留下"), QStringLiteral("x")});
        t.appendRow({QStringLiteral("共用"), QStringLiteral("共用")});
        for (int i = 0; i < 100000; ++i)
            t.set(0, 1, QStringLiteral("临时文本%1").arg(i));
        QVERIFY2(t.storedUnits() < 40000, qPrintable(QString::number(t.storedUnits())));
        QCOMPARE(t.text(0, 0), QStringLiteral("留下"));
        QCOMPARE(t.text(0, 1), QStringLiteral("临时文本99999"));
        QVERIFY(t.sameText(1, 1, 0) && !t.sameText(0, 1, 0));
        for (int i = 0; i < 20000; ++i)
            t.appendRow({QStringLiteral("行%1").arg(i)});
        t.removeRows(2, 20000);
        t.set(0, 0, QStringLiteral("留下"));
        QVERIFY2(t.storedUnits() < 40000, qPrintable(QString::number(t.storedUnits())));
        QCOMPARE(t.text(1, 1), QStringLiteral("共用"));
    }

    // A column's texts are compared with the one it stored last; when the store is rebuilt, that one is forgotten.
    void aColumnsLastTextIsForgottenWithTheStore() {
        CellTable t(2);
        t.appendRow({QStringLiteral("甲方"), QStringLiteral("x")});
        t.appendRow({QStringLiteral("甲方"), QStringLiteral("y")});
        for (int i = 0; i < 50000; ++i)
            t.set(1, 1, QStringLiteral("临时文本%1").arg(i));
        t.appendRow({QStringLiteral("甲方"), QStringLiteral("临时文本49999")});
        t.appendRow({QStringLiteral("乙方"), QStringLiteral("x")});
        QCOMPARE(t.texts(2), (QStringList{QStringLiteral("甲方"), QStringLiteral("临时文本49999")}));
        QCOMPARE(t.texts(3), (QStringList{QStringLiteral("乙方"), QStringLiteral("x")}));
        QVERIFY(t.sameText(0, 2, 0) && t.sameText(1, 2, 1) && t.sameText(0, 3, 1));
        t.clearCells();
        t.appendRow({QStringLiteral("乙方")});
        QCOMPARE(t.text(4, 0), QStringLiteral("乙方"));
    }

    void aSqueezedTableFindsItsTextsAgain() {
        CellTable t(1);
        for (int i = 0; i < 1000; ++i)
            t.appendRow({QStringLiteral("名称%1").arg(i % 100)});
        const qsizetype units = t.storedUnits();
        t.squeeze();
        for (int i = 0; i < 1000; ++i)
            t.appendRow({QStringLiteral("名称%1").arg(i % 100)});
        QCOMPARE(t.storedUnits(), units);
        QVERIFY(t.sameText(5, 1005, 0));
        QCOMPARE(t.text(1999, 0), QStringLiteral("名称99"));
    }
};

QTEST_APPLESS_MAIN(TestCellTable)
#include "test_cell_table.moc"
