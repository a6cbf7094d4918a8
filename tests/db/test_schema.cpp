/*
 * Checks that the demo database keeps the ledger's data rules and that the server's table script
 * agrees with the SQLite schema and with the program's text lengths. Each demoInvariants row is a
 * query that counts the rows breaking one rule, with its positional parameters; every row runs
 * against a fresh TestDatabase and must return 0. serverTablesMatchSqlite reads both scripts
 * through parseTables and compares their table and column sets.
 * boxLengthsAreTheServersColumnLengths reads the server script directly and compares each declared
 * nvarchar length with the db length constants.
 */
#include "db/column_lengths.h"
#include "db/connection.h"
#include "test_database.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

namespace {

// These values are bound as positional parameters rather than written into the SQL, so each query
// compares against the exact text.
const QString kOwner = QStringLiteral("业主");
const QString kEmployee = QStringLiteral("员工");
const QString kOther = QStringLiteral("其他");
const QString kUnified = QStringLiteral("统一付款");
const QString kIncome = QStringLiteral("收入");
const QString kCollect = QStringLiteral("代收代付");
const QString kExpense = QStringLiteral("支出");

// Every row of the three record tables with the columns the checks share.
const QString kAllRecords = QStringLiteral(
    "(SELECT 名称, 对象类型, 管理处, 收款日期 AS d, 开票类型 AS kp, 收款方式 AS fs, 收款人 AS ry FROM DSDF收款记录New "
    "UNION ALL SELECT 名称, 对象类型, 管理处, 收款日期, 开票类型, 收款方式, 收款人 FROM DSDF预收记录 "
    "UNION ALL SELECT 名称, 对象类型, 管理处, 付款日期, 开票类型, 付款方式, 付款人 FROM DSDF付款记录New) r");

// Table name (lower case) -> column names (lower case, in order) of every CREATE TABLE in a script.
QMap<QString, QStringList> parseTables(const QString& path) {
    // An unreadable script gives an empty map, so serverTablesMatchSqlite then fails on its list
    // of table names.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // Line comments are removed first, so a commented-out CREATE TABLE or a comma inside a comment
    // is not taken for a table or a column.
    text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));

    QMap<QString, QStringList> tables;
    // The capture runs up to whitespace or the opening parenthesis, e.g. "[dbo].[DSDF收款记录New]",
    // which bare then normalises.
    static const QRegularExpression create(QStringLiteral("CREATE\\s+TABLE\\s+([^\\s(]+)\\s*\\("),
                                           QRegularExpression::CaseInsensitiveOption);
    // These are the first words of table-level constraint lines, which are items of the body but
    // not columns.
    static const QStringList notColumns = {QStringLiteral("constraint"), QStringLiteral("primary"),
                                           QStringLiteral("unique"),     QStringLiteral("foreign"),
                                           QStringLiteral("check"),      QStringLiteral("index")};
    // bare strips brackets and quotes, drops a leading "dbo." and lower-cases, so
    // "[dbo].[DSDF收款记录New]" becomes "dbo.DSDF收款记录New", then "dsdf收款记录new", which matches the
    // SQLite script's plain name.
    auto bare = [](QString name) {
        name.remove(u'[').remove(u']').remove(u'"');
        if (name.startsWith(QStringLiteral("dbo."), Qt::CaseInsensitive))
            name = name.mid(4);
        return name.toLower();
    };
    // For each CREATE TABLE, the characters after its opening parenthesis are scanned and split
    // into items at commas that are not nested.
    for (auto it = create.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        QStringList columns;
        QString item;
        // depth counts open parentheses such as nvarchar(50). For "名称 nvarchar(50), 摘要 …", the ')'
        // after 50 is seen at depth 1, so it only decrements. The following ',' is at depth 0 and
        // closes the item "名称 nvarchar(50)".
        int depth = 0;
        for (qsizetype i = m.capturedEnd(); i < text.size(); ++i) {
            const QChar c = text.at(i);
            // The increment comes before the depth-0 test, so an opening parenthesis never ends an
            // item.
            if (c == u'(')
                ++depth;
            // A comma at depth 0 ends one item, and a closing parenthesis at depth 0 ends the last
            // item and the whole table body.
            if (depth == 0 && (c == u',' || c == u')')) {
                // The first whitespace-separated word of an item is the column name, or a
                // constraint keyword that is filtered out next.
                const QString first = item.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
                if (!first.isEmpty() && !notColumns.contains(first.toLower()))
                    columns << bare(first);
                item.clear();
                if (c == u')')
                    break;
                continue;
            }
            if (c == u')')
                --depth;
            item += c;
        }
        // QMap::insert replaces an existing key, so a table created twice keeps the columns of its
        // last CREATE.
        tables.insert(bare(m.captured(1)), columns);
    }
    return tables;
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a query counting the rows that break the rule named by the row with the
    // values for its ? placeholders.
    void demoInvariants_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        // The owner key is turned into text by the current dialect so that it can be compared with
        // the text column 名称 on either engine.
        const QString ownerId = db::dialect().intAsText(QStringLiteral("o.ZH_ID"));

        // Owner rows named 统一付款 are exempt, and every other owner row's 名称 must be some owner's
        // ZH_ID.
        QTest::newRow("owner rows name an existing owner")
            << QStringLiteral("SELECT COUNT(*) FROM %1 WHERE r.对象类型 = ? AND r.名称 <> ? AND NOT EXISTS "
                              "(SELECT 1 FROM 业主表 o WHERE %2 = r.名称)")
                   .arg(kAllRecords, ownerId)
            << QVariantList{kOwner, kUnified};
        // Besides the owner existing, the building reached through the owner's room must have the
        // same 管理处 as the record.
        QTest::newRow("owner rows carry their building's office")
            << QStringLiteral("SELECT COUNT(*) FROM %1 WHERE r.对象类型 = ? AND r.名称 <> ? AND NOT EXISTS "
                              "(SELECT 1 FROM 业主表 o JOIN 室表 s ON s.S_ID = o.S_ID JOIN 楼表 b ON b.L_ID = s.L_ID "
                              "WHERE %2 = r.名称 AND b.管理处 = r.管理处)")
                   .arg(kAllRecords, ownerId)
            << QVariantList{kOwner, kUnified};
        // Unified payments of the employee side still belong to the office.
        QTest::newRow("employee rows have no office, the others an existing one")
            << QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CASE WHEN r.对象类型 = ? AND r.名称 <> ? "
                              "THEN r.管理处 IS NOT NULL "
                              "ELSE NOT EXISTS (SELECT 1 FROM 设置管理处 g WHERE g.GYD_DH = r.管理处) END "
                              "OR r.对象类型 NOT IN (?, ?, ?)")
                   .arg(kAllRecords)
            << QVariantList{kEmployee, kUnified, kOwner, kEmployee, kOther};
        // A NULL invoice type or payment method passes, and so does a NULL or empty payee through
        // COALESCE. Any other value must join its code or employee table.
        QTest::newRow("codes and persons join their rows")
            << QStringLiteral(
                   "SELECT COUNT(*) FROM %1 WHERE "
                   "(r.kp IS NOT NULL AND NOT EXISTS (SELECT 1 FROM DSDF开票类型New t WHERE t.代号 = r.kp)) "
                   "OR (r.fs IS NOT NULL AND NOT EXISTS (SELECT 1 FROM DSDF收款方式New t WHERE t.代号 = r.fs)) "
                   "OR (COALESCE(r.ry, '') <> '' AND NOT EXISTS (SELECT 1 FROM 员工档案 e WHERE e.工号 = r.ry))")
                   .arg(kAllRecords)
            << QVariantList{};
        // date() returns only the day, so a stored '2024-03-05 10:00:00' differs and counts. A
        // NULL date passes because NULL IS NOT NULL is false, while a non-date text gives a NULL
        // date() and counts.
        QTest::newRow("business dates are whole days")
            << QStringLiteral("SELECT COUNT(*) FROM %1 WHERE date(r.d) IS NOT r.d").arg(kAllRecords) << QVariantList{};
        // The LEFT JOIN leaves i NULL for an unknown item, which counts. Receipts under an expense
        // item also count, as do 其他 receipts whose item is not rooted in 收入.
        QTest::newRow("receipt items fit the party")
            << QStringLiteral("SELECT COUNT(*) FROM DSDF收款记录New r LEFT JOIN DSDF项目类别 i ON i.代号 = r.项目 "
                              "WHERE i.代号 IS NULL OR i.顶级类别 = ? OR (r.对象类型 = ? AND i.顶级类别 <> ?)")
            << QVariantList{kExpense, kOther, kIncome};
        // Each payment needs a known item and a 预收支付 of 0 or 1. Flag 1 needs an expense item and
        // an owner or employee party. A 统一付款 row needs a 代收代付 item, no flag, no sc, no invoice
        // fields and an owner or employee party. 其他 payments need an expense item.
        QTest::newRow("payment items and flags fit the kind")
            << QStringLiteral(
                   "SELECT COUNT(*) FROM DSDF付款记录New p LEFT JOIN DSDF项目类别 i ON i.代号 = p.项目 "
                   "WHERE i.代号 IS NULL OR p.预收支付 NOT IN (0, 1) "
                   "OR (p.预收支付 = 1 AND (i.顶级类别 <> ? OR p.对象类型 NOT IN (?, ?))) "
                   "OR (p.名称 = ? AND (i.顶级类别 <> ? OR p.预收支付 <> 0 OR p.sc <> 0 OR p.开票类型 IS NOT NULL "
                   "    OR p.开票号 IS NOT NULL OR p.对象类型 NOT IN (?, ?))) "
                   "OR (p.对象类型 = ? AND i.顶级类别 <> ?)")
            << QVariantList{kExpense, kOwner, kEmployee, kUnified, kCollect, kOwner, kEmployee, kOther, kExpense};
        // Each link must find both records. The receipt must be live (sc 0) under a 代收代付 item, and
        // the payout must be unflagged and not unified. Both must share the item, name, party type
        // and summary, and IS NOT treats two NULL summaries as equal.
        QTest::newRow("every link joins a write-off payout and its collect-and-pay receipt")
            << QStringLiteral(
                   "SELECT COUNT(*) FROM DSDF代收代付New l "
                   "LEFT JOIN DSDF付款记录New p ON p.FK_ID = l.FK_ID "
                   "LEFT JOIN DSDF收款记录New r ON r.SK_ID = l.SK_ID "
                   "LEFT JOIN DSDF项目类别 i ON i.代号 = r.项目 "
                   "WHERE p.FK_ID IS NULL OR r.SK_ID IS NULL OR i.代号 IS NULL OR i.顶级类别 <> ? OR r.sc <> 0 "
                   "OR p.预收支付 <> 0 OR p.名称 = ? OR p.项目 <> r.项目 OR p.名称 <> r.名称 "
                   "OR p.对象类型 <> r.对象类型 OR p.摘要 IS NOT r.摘要")
            << QVariantList{kCollect, kUnified};
        // The correlated count catches both a write-off payout without a link (0) and one linked
        // twice or more (2 and up).
        QTest::newRow("every write-off payout has exactly one link")
            << QStringLiteral("SELECT COUNT(*) FROM DSDF付款记录New p JOIN DSDF项目类别 i ON i.代号 = p.项目 "
                              "WHERE i.顶级类别 = ? AND p.名称 <> ? "
                              "AND (SELECT COUNT(*) FROM DSDF代收代付New l WHERE l.FK_ID = p.FK_ID) <> 1")
            << QVariantList{kCollect, kUnified};
        // This compares single payouts; the next row checks their sum.
        QTest::newRow("no write-off payout exceeds its receipt")
            << QStringLiteral("SELECT COUNT(*) FROM DSDF代收代付New l JOIN DSDF付款记录New p ON p.FK_ID = l.FK_ID "
                              "JOIN DSDF收款记录New r ON r.SK_ID = l.SK_ID WHERE p.金额 > r.金额")
            << QVariantList{};
        // Only live payouts (sc 0) are summed, and COALESCE makes a receipt without links compare
        // against 0. A receipt of 100 with live payouts of 60 and 50 sums to 110 and counts.
        QTest::newRow("live write-offs stay within their receipt")
            << QStringLiteral("SELECT COUNT(*) FROM DSDF收款记录New r WHERE r.金额 < "
                              "(SELECT COALESCE(SUM(p.金额), 0) FROM DSDF代收代付New l "
                              "JOIN DSDF付款记录New p ON p.FK_ID = l.FK_ID WHERE l.SK_ID = r.SK_ID AND p.sc = 0)")
            << QVariantList{};
        // A root item (no parent row) must be level 1 under one of the three fixed parent codes
        // with the matching top category. A child must be one level below its parent with the same
        // top category. No item may reuse a top category's name, and codes must not exceed 8
        // characters.
        QTest::newRow("item level and root follow the parent")
            << QStringLiteral("SELECT COUNT(*) FROM DSDF项目类别 c LEFT JOIN DSDF项目类别 p ON p.代号 = c.上级代号 "
                              "WHERE NOT ((p.ID IS NULL AND c.级别 = 1 AND ((c.上级代号 = ? AND c.顶级类别 = ?) "
                              "    OR (c.上级代号 = ? AND c.顶级类别 = ?) OR (c.上级代号 = ? AND c.顶级类别 = ?))) "
                              "OR (p.ID IS NOT NULL AND c.级别 = p.级别 + 1 AND c.顶级类别 = p.顶级类别)) "
                              "OR c.名称 IN (?, ?, ?) OR length(c.代号) > 8")
            << QVariantList{QStringLiteral("XMLX001"),
                            kIncome,
                            QStringLiteral("XMLX002"),
                            kCollect,
                            QStringLiteral("XMLX003"),
                            kExpense,
                            kIncome,
                            kCollect,
                            kExpense};
        QTest::newRow("item codes are unique")
            << QStringLiteral("SELECT COUNT(*) FROM (SELECT 代号 FROM DSDF项目类别 GROUP BY 代号 HAVING COUNT(*) > 1)")
            << QVariantList{};
        // EXISTS is inverted, so the shared zero-check fails only when no office has 商用物业 = 1.
        QTest::newRow("a commercial office exists to be hidden")
            << QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM 设置管理处 WHERE 商用物业 = 1) THEN 0 ELSE 1 END")
            << QVariantList{};
        // The three orphan counts are added, so any building without an office, room without a
        // building, or owner without a room fails, and so does an owner whose 说明 is neither of the
        // two values.
        QTest::newRow("buildings, rooms and owners hang together")
            << QStringLiteral(
                   "SELECT (SELECT COUNT(*) FROM 楼表 b WHERE NOT EXISTS (SELECT 1 FROM 设置管理处 g WHERE g.GYD_DH = "
                   "b.管理处)) "
                   "+ (SELECT COUNT(*) FROM 室表 s WHERE NOT EXISTS (SELECT 1 FROM 楼表 b WHERE b.L_ID = s.L_ID)) "
                   "+ (SELECT COUNT(*) FROM 业主表 o WHERE o.说明 NOT IN (?, ?) "
                   "   OR NOT EXISTS (SELECT 1 FROM 室表 s WHERE s.S_ID = o.S_ID))")
            << QVariantList{QStringLiteral("新进户"), QStringLiteral("迁出")};
        // A post the login offers must carry all nine values, or the login reports an error.
        QTest::newRow("current posts of staff in service are complete")
            << QStringLiteral(
                   "SELECT COUNT(*) FROM 岗位员工new pe JOIN 员工档案 e ON e.工号 = pe.员工代号 "
                   "WHERE e.离职日期 IS NULL AND pe.离岗日期 IS NULL AND (e.姓名 IS NULL OR NOT EXISTS ("
                   "SELECT 1 FROM 岗位信息new p JOIN 职能部门new d ON d.职能部门编号 = p.职能部门代号 "
                   "JOIN 岗位类别 pc ON pc.岗位类别编号 = p.岗位类别代号 "
                   "JOIN 职能部门类别 dc ON dc.部门类别代号 = d.职能部门类别代号 "
                   "WHERE p.岗位代号 = pe.岗位代号 AND p.岗位名称 IS NOT NULL AND d.职能部门名称 IS NOT NULL "
                   "AND pc.岗位类别名称 IS NOT NULL AND dc.部门类别名称 IS NOT NULL))")
            << QVariantList{};
    }
    // A failure shows the row name, which states the rule whose violating rows were counted.
    void demoInvariants() {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        TestDatabase t({}, true);
        VELMORA_REQUIRE_DB(t);
        QCOMPARE(db::scalar(sql, params).toLongLong(), 0);
    }

    // The server script must define exactly the seven client tables, each with the same columns as
    // in the SQLite schema; sorting both lists ignores column order.
    void serverTablesMatchSqlite() {
        const auto server = parseTables(QStringLiteral(VELMORA_SQL_DIR "/mssql/client_tables.sql"));
        const auto sqlite = parseTables(QStringLiteral(VELMORA_SQL_DIR "/sqlite/schema.sql"));
        QStringList expected = {QStringLiteral("DSDF项目类别"),    QStringLiteral("DSDF开票类型New"),
                                QStringLiteral("DSDF收款方式New"), QStringLiteral("DSDF收款记录New"),
                                QStringLiteral("DSDF预收记录"),    QStringLiteral("DSDF付款记录New"),
                                QStringLiteral("DSDF代收代付New")};
        // Lower-cased because parseTables keys its map by lower-case names.
        for (QString& name : expected)
            name = name.toLower();
        QStringList names = server.keys();
        names.sort();
        expected.sort();
        QCOMPARE(names, expected);
        for (const QString& table : expected) {
            // value() gives an empty list for a missing table, so the isEmpty check stops two
            // empty lists from comparing equal.
            QStringList a = server.value(table), b = sqlite.value(table);
            a.sort();
            b.sort();
            QVERIFY2(!a.isEmpty(), qPrintable(table));
            QCOMPARE(a, b);
        }
    }

    // The boxes stop at the lengths the program knows; they must be the server's own.
    void boxLengthsAreTheServersColumnLengths_data() {
        // Each row names a table and column of the server script and the length the program's
        // constants give it.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("length");
        // Five text columns in each of the three record tables make 15 rows.
        for (const char* table : {"DSDF收款记录New", "DSDF预收记录", "DSDF付款记录New"}) {
            auto row = [&](const char* column, int length) {
                QTest::newRow(
                    qPrintable(QStringLiteral("%1.%2").arg(QString::fromUtf8(table), QString::fromUtf8(column))))
                    << QString::fromUtf8(table) << QString::fromUtf8(column) << length;
            };
            row("名称", db::kNameLength);
            row("摘要", db::kSummaryLength);
            row("开票号", db::kInvoiceNoLength);
            row("票据号", db::kBillNoLength);
            row("备注", db::kRemarkLength);
        }
        // Three columns in each of the three code tables make 9 rows, plus 顶级类别 below, for 25 rows
        // in all.
        for (const char* table : {"DSDF项目类别", "DSDF开票类型New", "DSDF收款方式New"}) {
            QTest::newRow(qPrintable(QString::fromUtf8(table) + QStringLiteral(".代号")))
                << QString::fromUtf8(table) << QStringLiteral("代号") << db::kCodeLength;
            QTest::newRow(qPrintable(QString::fromUtf8(table) + QStringLiteral(".名称")))
                << QString::fromUtf8(table) << QStringLiteral("名称") << db::kNameLength;
            QTest::newRow(qPrintable(QString::fromUtf8(table) + QStringLiteral(".备注")))
                << QString::fromUtf8(table) << QStringLiteral("备注") << db::kRemarkLength;
        }
        QTest::newRow("DSDF项目类别.顶级类别")
            << QStringLiteral("DSDF项目类别") << QStringLiteral("顶级类别") << db::kTopCategoryLength;
    }
    void boxLengthsAreTheServersColumnLengths() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, length);
        QFile f(QStringLiteral(VELMORA_SQL_DIR "/mssql/client_tables.sql"));
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(f.readAll());
        // The match is on the exact form "CREATE TABLE dbo.<table> (", so a table written
        // otherwise fails here instead of being matched loosely.
        const qsizetype start = text.indexOf(QStringLiteral("CREATE TABLE dbo.") + table + QStringLiteral(" ("));
        QVERIFY2(start >= 0, qPrintable(table));
        // The body is cut at the first ");" after the CREATE, so a column of the same name in a
        // later table cannot answer for this one.
        const QString body = text.mid(start, text.indexOf(QStringLiteral(");"), start) - start);
        // The column name must follow a newline and indentation, so 名称 does not match inside a
        // longer name such as "类别名称".
        const QRegularExpression declared(QStringLiteral("\\n\\s*%1 nvarchar\\((\\d+)\\)").arg(column));
        const QRegularExpressionMatch m = declared.match(body);
        QVERIFY2(m.hasMatch(), qPrintable(column));
        QCOMPARE(m.captured(1).toInt(), length);
    }
};

// QTEST_GUILESS_MAIN builds main with a QCoreApplication, enough for these database and file
// checks.
QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
