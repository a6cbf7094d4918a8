/*
 * Exercises the owner ledger stores against the owner_ledger.sql fixture: the owner tree, the code
 * lists, and listing, adding, changing and deleting receipts and advances. Each case builds its
 * own TestDatabase and stops early through VELMORA_REQUIRE_DB if it could not be built. Writes are
 * checked by reading single columns back with column(), and listings by comparing the store's
 * rows. init() fixes the login employee number before every case, so the operator column written
 * by the stores can be predicted.
 */
#include "db/connection.h"
#include "db/login_identity.h"
#include "owner/advances_store.h"
#include "owner/ledger_store.h"
#include "owner/receipts_store.h"
#include "test_database.h"

#include <QTest>

using db::Money;
using namespace owner;

namespace {

// The period that every listing and write check below looks at; the fixture's receipts for owner 1
// fall in March 2024.
const db::Period kMarch(2024, 3);

// Table, key column and column names are pasted into the SQL text and only the id is bound. It
// returns whatever db::scalar yields for that one row, which is a null QVariant where the column
// is NULL.
QVariant column(const QString& table, const QString& key, qint64 id, const QString& col) {
    return db::scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(col, table, key), {id});
}

// The amount is dereferenced straight from Money::parse, so callers pass only parsable texts such
// as "-20", "0" or "7.5". Item, date and office are fixed so that each case only sets the fields
// it checks.
RecordInput input(const QString& amount) {
    RecordInput in;
    in.item = QStringLiteral("I01");
    in.date = QDate(2024, 3, 9);
    in.amount = *Money::parse(amount);
    in.office = QStringLiteral("2");
    return in;
}

// "building/room owner" lines, so one comparison shows the whole tree.
QStringList treeLines(const QList<TreeRow>& rows) {
    // For building 13 "2栋", room 102 "201室" and owner 1 "王业主" the line is "13:2栋/102:201室 1:王业主".
    // A building with no room gives only "15:9栋".
    QStringList lines;
    for (const TreeRow& r : rows) {
        QString line = QString::number(r.buildingId) + u':' + r.buildingText;
        if (r.roomId)
            line += u'/' + QString::number(*r.roomId) + u':' + r.roomText;
        if (r.ownerId)
            line += u' ' + QString::number(*r.ownerId) + u':' + r.ownerName;
        lines << line;
    }
    return lines;
}

} // namespace

class TestLedgerStores : public QObject {
    Q_OBJECT
private slots:
    // Runs before each case; addReceipt is expected to write this E001 into CzyDH even when the
    // record names another collector.
    void init() { db::loginIdentity().employeeNo = QStringLiteral("E001"); }

    void ownerTree_data() {
        QTest::addColumn<bool>("movedOut");
        QTest::addColumn<QStringList>("lines");
        // Buildings by length of each address part then the part (NULL first); rooms by length of 室 then 室.
        QTest::newRow("current occupants") << false
                                           << QStringList{"14:/106:1",
                                                          "13:2栋/103:102",
                                                          "13:2栋/102:201室 1:王业主",
                                                          "13:2栋/102:201室 2:赵业主",
                                                          "13:2栋/101:1001室 4:孙业主",
                                                          "12:2栋A座/105:101室",
                                                          "15:9栋",
                                                          "11:10栋/104:301室 6:吴业主"};
        // The same buildings and rooms appear in both rows and only the owners differ, so rooms
        // without a matching owner are still listed.
        QTest::newRow("moved out") << true << QStringList{"14:/106:1",           "13:2栋/103:102 3:钱旧户",
                                                          "13:2栋/102:201室",    "13:2栋/101:1001室 5:周旧户",
                                                          "12:2栋A座/105:101室", "15:9栋",
                                                          "11:10栋/104:301室"};
    }
    void ownerTree() {
        QFETCH(bool, movedOut);
        QFETCH(QStringList, lines);
        TestDatabase t({QStringLiteral("owner_ledger.sql")});
        VELMORA_REQUIRE_DB(t);
        QCOMPARE(treeLines(ownerTreeRows(QStringLiteral("2"), movedOut)), lines);
        // An office code with no buildings yields an empty tree rather than an error.
        QVERIFY(ownerTreeRows(QStringLiteral("77"), movedOut).isEmpty());
    }

    void codeLists() {
        TestDatabase t({QStringLiteral("owner_ledger.sql")});
        VELMORA_REQUIRE_DB(t);
        QCOMPARE(invoiceTypes().first().first, QStringLiteral("K1")); // by code, not by insertion
        QCOMPARE(paymentMethods().size(), 2);
        // The lookup is given lowercase "e001" and still finds the operator, so matching is
        // expected to ignore case.
        QCOMPARE(operatorEntry(QStringLiteral("e001"))->second, QStringLiteral("张会计"));
        // A name that is not an operator code gives an empty result.
        QVERIFY(!operatorEntry(QStringLiteral("超级用户")));
    }

    void listReceiptsOfMonth() {
        TestDatabase t({QStringLiteral("owner_ledger.sql")});
        VELMORA_REQUIRE_DB(t);
        const QList<ReceiptRow> rows = listReceipts(1, kMarch);
        // Deleted, next-month and employee rows stay out.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].key, 1);
        QCOMPARE(rows[0].ownerName, QStringLiteral("王业主"));
        QCOMPARE(rows[0].itemName, QStringLiteral("物业费"));
        QCOMPARE(rows[0].amount->toString(), QStringLiteral("123.45"));
        QCOMPARE(rows[0].date, QDate(2024, 3, 5));
        QCOMPARE(rows[0].invoiceTypeName, QStringLiteral("普通发票"));
        QCOMPARE(rows[0].collectorCode, QStringLiteral("E001"));
        // Codes that match no reference row show "无" and carry no hidden code; the item code is the row's own.
        QCOMPARE(rows[1].key, 2);
        QCOMPARE(rows[1].invoiceTypeName, QStringLiteral("无"));
        QVERIFY(rows[1].invoiceTypeCode.isEmpty());
        QCOMPARE(rows[1].methodName, QStringLiteral("无"));
        QCOMPARE(rows[1].collectorName, QStringLiteral("无"));
        QVERIFY(rows[1].collectorCode.isEmpty());
        QCOMPARE(rows[1].itemCode, QStringLiteral("D01"));
        // Owner 1 has no receipts in February, so a period with no rows gives an empty list.
        QVERIFY(listReceipts(1, db::Period(2024, 2)).isEmpty());
        // A record of an owner no longer in 业主表 is not listed.
        TestDatabase::run(QStringLiteral("DELETE FROM 业主表 WHERE ZH_ID = 1;"));
        QVERIFY(listReceipts(1, kMarch).isEmpty());
    }

    void addReceiptWritesTheRow() {
        TestDatabase t({QStringLiteral("owner_ledger.sql")});
        VELMORA_REQUIRE_DB(t);
        // A negative amount is accepted. The blank summary is to be stored as NULL, and the
        // invoice number and remark are trimmed at the ends only, so the inner newline survives.
        RecordInput in = input(QStringLiteral("-20"));
        in.summary = QStringLiteral("   ");
        in.invoiceNo = QStringLiteral(" FP9 ");
        in.collector = QStringLiteral("E002");
        in.remark = QStringLiteral(" 两行\n备注 ");
        const qint64 key = addReceipt(1, in);
        // New keys must come after the fixture's rows; the cases here refer to keys up to 6.
        QVERIFY(key > 6);
        const QList<ReceiptRow> rows = listReceipts(1, kMarch);
        QCOMPARE(rows.last().key, key);
        QCOMPARE(rows.last().amount->toString(), QStringLiteral("-20.00"));
        const QString t_ = QStringLiteral("DSDF收款记录New");
        QVERIFY(column(t_, "SK_ID", key, "摘要").isNull());
        QCOMPARE(column(t_, "SK_ID", key, "开票号").toString(), QStringLiteral("FP9"));
        // The input sets no invoice type, and the insert stores that as NULL.
        QVERIFY(column(t_, "SK_ID", key, "开票类型").isNull());
        QCOMPARE(column(t_, "SK_ID", key, "备注").toString(), QStringLiteral("两行\n备注"));
        QCOMPARE(column(t_, "SK_ID", key, "对象类型").toString(), QStringLiteral("业主"));
        // The record names its owner by id as text, with 对象类型 marking it as an owner record.
        QCOMPARE(column(t_, "SK_ID", key, "名称").toString(), QStringLiteral("1"));
        QCOMPARE(column(t_, "SK_ID", key, "管理处").toString(), QStringLiteral("2"));
        QCOMPARE(column(t_, "SK_ID", key, "CzyDH").toString(), QStringLiteral("E001"));
        QCOMPARE(column(t_, "SK_ID", key, "sc").toInt(), 0);
    }

    void changeReceipt_data() {
        QTest::addColumn<qint64>("key");
        QTest::addColumn<int>("result");
        // Expected results are carried as int. Row 6 is locked by its link to a deleted payout,
        // row 3 is already soft-deleted, and 999 does not exist.
        QTest::newRow("live, unlinked") << qint64(1) << int(WriteResult::Done);
        QTest::newRow("linked (payout deleted)") << qint64(6) << int(WriteResult::Locked);
        QTest::newRow("deleted meanwhile") << qint64(3) << int(WriteResult::Gone);
        QTest::newRow("no such row") << qint64(999) << int(WriteResult::Gone);
    }
    void changeReceipt() {
        QFETCH(qint64, key);
        QFETCH(int, result);
        TestDatabase t({QStringLiteral("owner_ledger.sql")});
        VELMORA_REQUIRE_DB(t);
        const QVariant before = column(QStringLiteral("DSDF收款记录New"), "SK_ID", key, "金额");
        RecordInput in = input(QStringLiteral("7.5"));
        in.summary = QStringLiteral("  ");
        in.office = QStringLiteral("9");
        // Qualified so that the store function, not this slot of the same name, is called.
        QCOMPARE(int(owner::changeReceipt(key, in)), result);
        const QVariant after = column(QStringLiteral("DSDF收款记录New"), "SK_ID", key, "金额");
        if (result == int(WriteResult::Done)) {
            QCOMPARE(db::dialect().money(after).toString(), QStringLiteral("7.50"));
            // A change stores texts as typed: blanks stay blanks, an empty box stays empty text.
            QCOMPARE(column(QStringLiteral("DSDF收款记录New"), "SK_ID", key, "摘要").toString(), QStringLiteral("  "));
            // Unlike addReceipt, a change does not turn empty texts into NULL.
            QVERIFY(!column(QStringLiteral("DSDF收款记录New"), "SK_ID", key, "票据号").isNull());
            QCOMPARE(column(QStringLiteral("DSDF收款记录New"), "SK_ID", key, "管理处").toString(), QStringLiteral("9"));
        } else {
            // A locked, deleted or missing row keeps its old amount, and for 999 both reads are
            // null.
            QCOMPARE(after, before);
        }
    }

    void deleteReceipt() {
        TestDatabase t({QStringLiteral("owner_ledger.sql")});
        VELMORA_REQUIRE_DB(t);
        // A locked receipt refuses deletion and stays live with sc 0.
        QCOMPARE(owner::deleteReceipt(6), WriteResult::Locked);
        QCOMPARE(column(QStringLiteral("DSDF收款记录New"), "SK_ID", 6, "sc").toInt(), 0);
        const QVariant stamp = column(QStringLiteral("DSDF收款记录New"), "SK_ID", 1, "updatedate");
        // Deletion only sets sc to 1 and leaves updatedate as it was, so the listing drops from 3
        // rows to 2.
        QCOMPARE(owner::deleteReceipt(1), WriteResult::Done);
        QCOMPARE(column(QStringLiteral("DSDF收款记录New"), "SK_ID", 1, "sc").toInt(), 1);
        QCOMPARE(column(QStringLiteral("DSDF收款记录New"), "SK_ID", 1, "updatedate"), stamp);
        QCOMPARE(listReceipts(1, kMarch).size(), 2);
    }

    void advances() {
        TestDatabase t({QStringLiteral("owner_ledger.sql")});
        VELMORA_REQUIRE_DB(t);
        QList<AdvanceRow> rows = listAdvances(1, kMarch);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].key, 2);
        QCOMPARE(rows[0].amount->toString(), QStringLiteral("200.00"));
        QCOMPARE(rows[0].collectorName, QStringLiteral("李出纳"));
        QCOMPARE(rows[0].invoiceTypeName, QStringLiteral("无"));

        // A zero amount is accepted and read back equal to a default Money.
        RecordInput in = input(QStringLiteral("0"));
        in.remark = QStringLiteral(" 第一行\r\n第二行\n ");
        in.summary = QStringLiteral(" 预交 ");
        const qint64 key = addAdvance(1, in);
        const QString tbl = QStringLiteral("DSDF预收记录");
        // For advances the insert strips CR and LF but keeps the outer spaces of the remark, while
        // the summary is trimmed.
        QCOMPARE(column(tbl, "YS_ID", key, "备注").toString(), QStringLiteral(" 第一行第二行 "));
        QCOMPARE(column(tbl, "YS_ID", key, "摘要").toString(), QStringLiteral("预交"));
        QCOMPARE(db::dialect().money(column(tbl, "YS_ID", key, "金额")), Money());
        QCOMPARE(listAdvances(1, kMarch).size(), 2);

        in.remark = QStringLiteral("a\nb");
        in.amount = *Money::parse(QStringLiteral("12.34"));
        QCOMPARE(changeAdvance(key, in), WriteResult::Done);
        // A change stores the remark as typed, so here the newline survives.
        QCOMPARE(column(tbl, "YS_ID", key, "备注").toString(), QStringLiteral("a\nb"));
        QCOMPARE(listAdvances(1, kMarch).last().amount->toString(), QStringLiteral("12.34"));

        QCOMPARE(deleteAdvance(key), WriteResult::Done);
        // Once an advance is deleted, changing it reports Gone.
        QCOMPARE(changeAdvance(key, in), WriteResult::Gone);
        QCOMPARE(listAdvances(1, kMarch).size(), 1);
    }
};

// Runs the cases without creating a GUI application.
QTEST_GUILESS_MAIN(TestLedgerStores)
#include "test_ledger_stores.moc"
