/*
 * Tests the reference-data lookups against a test database seeded from SQL scripts. codeUse
 * reports which kind of live record holds a code in a code table's column. codeExists and
 * itemCodeExists match codes without regard to case or trailing blanks. The item helpers report
 * child rows and count live receipts and payments per item. Each case builds its own TestDatabase
 * and passes it through VELMORA_REQUIRE_DB before any query.
 */
#include "db/connection.h"
#include "reference/code_table_store.h"
#include "reference/item_category_store.h"
#include "test_database.h"

#include <QTest>

using namespace reference;

// Registering CodeUse as a metatype lets it serve as a QTest data column, for addColumn and
// QFETCH.
Q_DECLARE_METATYPE(reference::CodeUse)

namespace {

// Maps a data row's tag to a table: "invoice" picks the invoice-type table, and any other tag
// picks the payment-method table.
const CodeTable& tableNamed(const QString& which) {
    return which == QStringLiteral("invoice") ? invoiceTypeTable() : paymentMethodTable();
}

} // namespace

class TestReferenceStores : public QObject {
    Q_OBJECT
private slots:
    // Seven rows for each table, fourteen in all. For the invoice table, payments and receipts are
    // read through the same column name. For the method table the two use different columns. The
    // rows with sc 1 all expect None, so a record with sc set is treated as deleted.
    void codeUseReadsLiveRecordsOfTheRightColumn_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("sc");
        QTest::addColumn<CodeUse>("expected");
        for (const QString& which : {QStringLiteral("invoice"), QStringLiteral("method")}) {
            const bool inv = which == QStringLiteral("invoice");
            const QString methodOnPayments = inv ? QStringLiteral("开票类型") : QStringLiteral("付款方式");
            const QString methodOnReceipts = inv ? QStringLiteral("开票类型") : QStringLiteral("收款方式");
            // The tag is prefixed with the table so all fourteen tags stay unique. The lambda
            // returns the row's address because a plain auto return would deduce a value, not the
            // QTestData& that newRow hands back.
            auto row = [&](const char* name) { return &QTest::newRow(qPrintable(which + u' ' + QLatin1String(name))); };
            *row("live receipt") << which << "DSDF收款记录New" << methodOnReceipts << 0 << CodeUse::Receipts;
            *row("live payment") << which << "DSDF付款记录New" << methodOnPayments << 0 << CodeUse::Payments;
            *row("live advance") << which << "DSDF预收记录" << methodOnReceipts << 0 << CodeUse::Advances;
            *row("deleted receipt") << which << "DSDF收款记录New" << methodOnReceipts << 1 << CodeUse::None;
            *row("deleted payment") << which << "DSDF付款记录New" << methodOnPayments << 1 << CodeUse::None;
            *row("deleted advance") << which << "DSDF预收记录" << methodOnReceipts << 1 << CodeUse::None;
            // The other table's column does not count for this table.
            *row("other column") << which << "DSDF付款记录New"
                                 << (inv ? QStringLiteral("付款方式") : QStringLiteral("开票类型")) << 0
                                 << CodeUse::None;
        }
    }
    void codeUseReadsLiveRecordsOfTheRightColumn() {
        QFETCH(QString, which);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, sc);
        QFETCH(CodeUse, expected);
        // Only the code tables are seeded here, so the one inserted record decides the result.
        TestDatabase t({QStringLiteral("reference_codes.sql")});
        VELMORA_REQUIRE_DB(t);
        // Stored as the server would keep it: other letter case, a trailing blank.
        db::exec(
            QStringLiteral("INSERT INTO %1 (名称, 对象类型, %2, sc) VALUES ('1', '业主', 'aB ', ?)").arg(table, column),
            {sc});
        // The lookup "Ab" must find the stored 'aB '. The code "02" must count as unused whatever
        // row was inserted.
        QCOMPARE(codeUse(tableNamed(which), QStringLiteral("Ab")), expected);
        QCOMPARE(codeUse(tableNamed(which), QStringLiteral("02")), CodeUse::None);
    }

    // In these rows only trailing blanks are dropped. A leading blank does not match, and a prefix
    // ("A" against "Ab") is not enough.
    void codesCompareWithoutCaseAndTrailingBlanks_data() {
        // Stored: "Ab" in both code tables, "ab1" among the items.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("itemCode");
        QTest::addColumn<bool>("exists");
        QTest::newRow("same") << "Ab"
                              << "ab1" << true;
        QTest::newRow("other case") << "AB"
                                    << "AB1" << true;
        QTest::newRow("trailing blanks") << "ab  "
                                         << "Ab1 " << true;
        QTest::newRow("leading blank") << " Ab"
                                       << " ab1" << false;
        QTest::newRow("prefix") << "A"
                                << "ab" << false;
    }
    void codesCompareWithoutCaseAndTrailingBlanks() {
        QFETCH(QString, code);
        QFETCH(QString, itemCode);
        QFETCH(bool, exists);
        // Both scripts are seeded so the two code tables and the item table all hold their codes.
        TestDatabase t({QStringLiteral("reference_codes.sql"), QStringLiteral("reference_items.sql")});
        VELMORA_REQUIRE_DB(t);
        // All three lookups must agree for each row, so the code tables and the items compare
        // codes the same way.
        QCOMPARE(codeExists(invoiceTypeTable(), code), exists);
        QCOMPARE(codeExists(paymentMethodTable(), code), exists);
        QCOMPARE(itemCodeExists(itemCode), exists);
    }

    // Only the item table is seeded, and the extra level-one row is added on top of it.
    void itemChildRowsIgnoreLevelOneRowsUnderARoot() {
        TestDatabase t({QStringLiteral("reference_items.sql")});
        VELMORA_REQUIRE_DB(t);
        // An item whose code reads like a root's stored parent code.
        TestDatabase::run(QStringLiteral("INSERT INTO DSDF项目类别 (代号, 名称, 上级代号, 级别, 顶级类别) "
                                         "VALUES ('XMLX001', '杂项', 'XMLX003', 1, '支出');"));
        // XMLX001 exists, yet it must report no children; a level-one row does not make it a
        // parent.
        QVERIFY(!itemHasChildRows(QStringLiteral("XMLX001")));
        QVERIFY(itemHasChildRows(QStringLiteral("101")));
        // A trailing blank on the asked code still finds the children of 101.
        QVERIFY(itemHasChildRows(QStringLiteral("101 ")));
        QVERIFY(!itemHasChildRows(QStringLiteral("10101")));
        // These counts cover live records only, read from the seeded item data.
        QCOMPARE(liveReceiptsUsingItem(QStringLiteral("201")), 1);
        QCOMPARE(liveReceiptsUsingItem(QStringLiteral("202")), 0);
        QCOMPARE(livePaymentsUsingItem(QStringLiteral("202")), 0);
        QCOMPARE(livePaymentsUsingItem(QStringLiteral("ab1")), 1);
    }
};

// GUI-less main, since none of these cases opens a window.
QTEST_GUILESS_MAIN(TestReferenceStores)
#include "test_reference_stores.moc"
