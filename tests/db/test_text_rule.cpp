/*
 * Tests the text rule that db writes enforce: a text containing a lone UTF-16 surrogate, or longer
 * in UTF-16 units than the server's nvarchar column, raises db::DbError with kTextRefused.
 * declaredColumns reads every nvarchar column from the server script, and kTexts builds eight text
 * shapes for any length. These are crossed with db::declaredLength, raw UPDATEs through db::exec,
 * db::checkWrittenTexts on hand-written statements, and every store write. snapshot dumps all
 * client tables so a refused write can be shown to change nothing. init and cleanup set and clear
 * the login identity around every test.
 */
#include "db/column_lengths.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "db/text_rule.h"
#include "ledger/payout_store.h"
#include "ledger/record_store.h"
#include "owner/unified_store.h"
#include "reference/code_table_store.h"
#include "reference/item_category_store.h"
#include "test_database.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <functional>

using Write = std::function<void(const QString&)>;
// Registering the std::function type lets QTest::addColumn<Write> and QFETCH carry the write
// closures through QVariant.
Q_DECLARE_METATYPE(Write)

namespace {

const QString kEmoji = QStringLiteral("\U0001F600"); // two UTF-16 units
// A fixed time given to the store calls that take one, so every run writes the same values.
const QDateTime kNow(QDate(2024, 4, 2), QTime(10, 30, 0));

// The shapes of text that meet a column of n: what fits, what is one unit too long (an emoji counts two), and
// half a character.
struct TextCase {
    // Row label used in the data-row names.
    const char* name;
    // Builds the text for a column of n units. For n = 50, "fills it" gives 50 units, "emoji in
    // the last two places" gives 48 letters plus 2 emoji units, and both "over" shapes give 51
    // units.
    std::function<QString(int)> make;
    // Whether the write must succeed (true) or be refused with kTextRefused (false).
    bool stored;
};
// The last three shapes hold a lone surrogate whatever n is, so they are refused even in a long
// column.
const TextCase kTexts[] = {
    {"fills it", [](int n) { return QString(n, u'字'); }, true},
    {"emoji in the last two places", [](int n) { return QString(n - 2, u'a') + kEmoji; }, true},
    {"empty", [](int) { return QStringLiteral(""); }, true},
    {"one over", [](int n) { return QString(n + 1, u'字'); }, false},
    {"emoji one unit over", [](int n) { return QString(n - 1, u'a') + kEmoji; }, false},
    {"half an emoji at the end", [](int) { return QStringLiteral("a") + kEmoji.at(0); }, false},
    {"second half alone", [](int) { return kEmoji.at(1) + QStringLiteral("b"); }, false},
    {"halves the wrong way round", [](int) { return QString(kEmoji.at(1)) + kEmoji.at(0); }, false},
};

// Every nvarchar column of the client's tables as the server's DDL declares it.
QList<std::tuple<QString, QString, int>> declaredColumns() {
    // An unreadable script gives an empty list, which the size check in
    // everyTextColumnHasTheDeclaredLength turns into a failure.
    QFile f(QStringLiteral(VELMORA_SQL_DIR "/mssql/client_tables.sql"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    QList<std::tuple<QString, QString, int>> out;
    // The body is everything up to the ");" that precedes the first ';', and only tables written
    // as "CREATE TABLE dbo.<name> (" are found.
    static const QRegularExpression table(QStringLiteral("CREATE TABLE dbo\\.(\\S+) \\(([^;]*)\\);"));
    // Only columns starting a line with a numeric nvarchar length are taken; other types and
    // non-numeric lengths are skipped.
    static const QRegularExpression column(QStringLiteral("\\n\\s*(\\S+) nvarchar\\((\\d+)\\)"));
    for (auto t = table.globalMatch(text); t.hasNext();) {
        const QRegularExpressionMatch tm = t.next();
        for (auto c = column.globalMatch(tm.captured(2)); c.hasNext();) {
            const QRegularExpressionMatch cm = c.next();
            out.append({tm.captured(1), cm.captured(1), cm.captured(2).toInt()});
        }
    }
    return out;
}

// Every row of the client's tables as text, to show that a refused write changed nothing.
QString snapshot() {
    // Each value is followed by '|' and each row by a newline, so two snapshots compare equal only
    // if every value in every table is the same.
    QString out;
    for (const char* table : {"DSDF项目类别", "DSDF开票类型New", "DSDF收款方式New", "DSDF收款记录New", "DSDF预收记录",
                              "DSDF付款记录New", "DSDF代收代付New"}) {
        // ORDER BY 1 sorts each table by its first column, so the same data always yields the same
        // text.
        QSqlQuery q = db::exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QString::fromUtf8(table)));
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                out += q.value(i).toString() + u'|';
            out += u'\n';
        }
    }
    return out;
}

} // namespace

// One rule for the texts the stores write, on either engine: half a character, or more UTF-16 units than the
// server's column declares, is refused with a message before the statement runs.
class TestTextRule : public QObject {
    Q_OBJECT
private slots:
    // QTest calls init before every test function and data row; the stores under test find the
    // operator here.
    void init() { db::loginIdentity().employeeNo = QStringLiteral("E001"); }
    // Resetting to a default identity keeps one row's login from reaching the next.
    void cleanup() { db::loginIdentity() = {}; }

    // The program's lengths are the server's, column by column.
    void everyTextColumnHasTheDeclaredLength() {
        const auto columns = declaredColumns();
        // More than 40 columns are required so that a missing or reformatted script cannot pass
        // with an empty loop.
        QVERIFY(columns.size() > 40);
        for (const auto& [table, column, length] : columns)
            QCOMPARE(db::declaredLength(table, column), length);
        // A table not in the script and a non-text column of a listed table both report 0.
        QCOMPARE(db::declaredLength(u"员工档案", u"姓名"), 0);
        QCOMPARE(db::declaredLength(u"DSDF收款记录New", u"金额"), 0);
    }

    // Texts × every text column of the client's tables, written by an UPDATE on a real database.
    void textsIntoColumns_data() {
        // One row per declared column and text shape, eight per column.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        for (const auto& [table, column, length] : declaredColumns()) {
            for (const TextCase& t : kTexts) {
                QTest::newRow(qPrintable(QStringLiteral("%1.%2, %3").arg(table, column, QString::fromLatin1(t.name))))
                    << table << column << length << t.make(length) << t.stored;
            }
        }
    }
    void textsIntoColumns() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, length);
        QFETCH(QString, text);
        QFETCH(bool, stored);
        TestDatabase t({QStringLiteral("ledger_records.sql")});
        VELMORA_REQUIRE_DB(t);
        // The first row of each table, so that a key column takes the text without meeting another row's key.
        const QString row = QStringLiteral(" WHERE rowid = (SELECT MIN(rowid) FROM %1)").arg(table);
        const QString read = QStringLiteral("SELECT %1 FROM %2").arg(column, table) + row;
        // The value before the write, kept so a refused write can be shown to leave it as it was.
        const QVariant before = db::scalar(read);
        try {
            db::exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, column) + row, {text});
            QVERIFY2(stored, "a text the column cannot hold was written");
            QCOMPARE(db::scalar(read).toString(), text);
        } catch (const db::DbError& e) {
            QVERIFY2(!stored, qPrintable(e.description()));
            QCOMPARE(e.number(), db::kTextRefused);
            // The message must begin with the column's label in “” quotes; the column czydh, in
            // any case, is labelled 操作员代号 and every other column by its own name.
            const QString label = column.compare(QStringLiteral("czydh"), Qt::CaseInsensitive) == 0
                                      ? QStringLiteral("操作员代号")
                                      : column;
            QVERIFY2(e.description().startsWith(QStringLiteral("“%1”").arg(label)), qPrintable(e.description()));
            // A refusal for length must quote the column's length, e.g. "50"; one for a lone
            // surrogate need not.
            QVERIFY2(db::hasLoneSurrogate(text) || e.description().contains(QString::number(length)),
                     qPrintable(e.description()));
            QCOMPARE(db::scalar(read), before);
        }
    }

    // Which value a statement writes into which column, in the forms the stores and the dialects build.
    void statementForms_data() {
        // These rows call db::checkWrittenTexts directly with no database; refused says whether it
        // must throw.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<bool>("refused");
        // 501 units; the last row shows that 500 units (498 letters plus a two-unit emoji) pass
        // into 摘要.
        const QString tooLong(501, u'x');
        // A letter followed by a high surrogate with no low surrogate after it.
        const QString half = QStringLiteral("a") + kEmoji.at(0);
        // Parameters follow the dialect's column list in order, so tooLong is the value for 摘要.
        QTest::newRow("insert for SQLite")
            << db::SqlDialect(db::Engine::SQLite)
                   .insertReturningKey(QStringLiteral("DSDF收款记录New"), QStringLiteral("SK_ID"),
                                       {QStringLiteral("名称"), QStringLiteral("摘要")})
            << QVariantList{QStringLiteral("1"), tooLong} << true;
        QTest::newRow("insert batch for the server")
            << db::SqlDialect(db::Engine::SqlServer)
                   .insertReturningKey(QStringLiteral("DSDF付款记录New"), QStringLiteral("FK_ID"),
                                       {QStringLiteral("名称"), QStringLiteral("备注")})
            << QVariantList{QStringLiteral("1"), tooLong} << true;
        // The checker must count only the ? placeholders, so tooLong goes to 备注 and not to 预收支付.
        QTest::newRow("literal values before the text")
            << QStringLiteral("insert into DSDF付款记录New(名称,预收支付,sc,备注) values(?,1,0,?)")
            << QVariantList{QStringLiteral("1"), tooLong} << true;
        // The '?' inside the quoted literal is not a placeholder, so the first parameter goes to
        // 名称 and tooLong to 摘要.
        QTest::newRow("a question mark inside a literal")
            << QStringLiteral("INSERT INTO DSDF付款记录New (备注, 名称, 摘要) VALUES ('何时?', ?, ?)")
            << QVariantList{QStringLiteral("1"), tooLong} << true;
        // The column list repeats for each VALUES tuple, so the fourth parameter, 101 units, is
        // the second row's 名称.
        QTest::newRow("several rows of values")
            << QStringLiteral("INSERT INTO DSDF开票类型New (代号, 名称) VALUES (?, ?), (?, ?)")
            << QVariantList{QStringLiteral("K1"), QStringLiteral("一"), QStringLiteral("K2"), QString(101, u'x')}
            << true;
        // Brackets, dbo and the R. qualifier must be seen through for tooLong to reach 摘要; 金额
        // takes a number.
        QTest::newRow("bracketed and qualified names")
            << QStringLiteral("UPDATE [dbo].[DSDF收款记录New] SET [金额] = ?, R.[摘要] = ? WHERE SK_ID = ?")
            << QVariantList{QStringLiteral("1.00"), tooLong, 1} << true;
        // The '?' in the line comment is not a placeholder, so tooLong is the value for 备注.
        QTest::newRow("a comment with a question mark first")
            << QStringLiteral("-- which one?\nupdate DSDF项目类别 set 名称=?, 备注=? where 代号=?")
            << QVariantList{QStringLiteral("x"), tooLong, QStringLiteral("I01")} << true;
        // 员工档案 has no declared length, as everyTextColumnHasTheDeclaredLength checks, yet a lone
        // surrogate is still refused, while the next row's long text passes.
        QTest::newRow("half a character into a table of the suite")
            << QStringLiteral("UPDATE 员工档案 SET 姓名 = ? WHERE 工号 = ?") << QVariantList{half, QStringLiteral("1")}
            << true;
        QTest::newRow("a long text into a table of the suite")
            << QStringLiteral("UPDATE 员工档案 SET 姓名 = ? WHERE 工号 = ?")
            << QVariantList{tooLong, QStringLiteral("1")} << false;
        // Parameters used only in WHERE or SELECT are not written, so neither a long text nor half
        // a character is refused.
        QTest::newRow("a long text compared, not written")
            << QStringLiteral("UPDATE DSDF收款记录New SET sc = 1 WHERE 摘要 = ? AND 名称 = ?")
            << QVariantList{tooLong, half} << false;
        QTest::newRow("a long text read by")
            << QStringLiteral("SELECT COUNT(*) FROM DSDF收款记录New WHERE 摘要 = ?") << QVariantList{tooLong} << false;
        // 500 units fit; a typed NULL string and a number are not checked as texts.
        QTest::newRow("text that fits, NULL and numbers")
            << QStringLiteral("INSERT INTO DSDF收款记录New (摘要, 备注, 金额) VALUES (?, ?, ?)")
            << QVariantList{QString(498, u'x') + kEmoji, QVariant(QMetaType::fromType<QString>()), 12} << false;
    }
    void statementForms() {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(bool, refused);
        // The flag makes the test fail both on an unexpected refusal and on a missing one.
        bool threw = false;
        try {
            db::checkWrittenTexts(sql, params);
        } catch (const db::DbError& e) {
            threw = true;
            QCOMPARE(e.number(), db::kTextRefused);
        }
        QCOMPARE(threw, refused);
    }

    // Each store write, with a text of each shape in one of its columns: what cannot be stored leaves every
    // table as it was.
    void everyStoreWrite_data() {
        // Each row carries a closure that performs one store write with the given text in one
        // column.
        QTest::addColumn<Write>("write");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        using namespace ledger;
        // Shared inputs, captured by value in the closures so each row writes the same record
        // apart from the one text.
        const Party owner = Party::owner(1, QStringLiteral("王业主"), QStringLiteral("2"));
        const RecordInput in{QStringLiteral("I01"),  QDate(2024, 3, 5),    db::Money::fromCents(100),
                             QStringLiteral("摘要"), QStringLiteral("K1"), QStringLiteral("FP"),
                             QStringLiteral("F1"),   QStringLiteral("PJ"), QStringLiteral("E001"),
                             QStringLiteral("备注")};
        const PaymentFields pay{QDate(2024, 3, 6),    db::Money::fromCents(100), QStringLiteral("摘要"),
                                QStringLiteral("K1"), QStringLiteral("FP"),      QStringLiteral("F1"),
                                QStringLiteral("PJ"), QStringLiteral("E001"),    QStringLiteral("备注")};
        const owner::UnifiedPaymentEntry unified{
            QStringLiteral("业主"), QStringLiteral("D01"), QStringLiteral("E001"),
            QStringLiteral("F1"),   QDate(2024, 3, 7),     db::Money::fromCents(70),
            QStringLiteral("统一"), QStringLiteral("PJ"),  QString()};
        // Each entry pairs a label with the length of the column its text lands in, which sizes
        // the text, and with the write itself; the numbers 11, 15 and 16 name fixed rows.
        const std::pair<const char*, std::pair<int, Write>> writes[] = {
            {"receipt added, 摘要",
             {db::kSummaryLength,
              [=](const QString& s) {
                  RecordInput r = in;
                  r.summary = s;
                  addRecord(RecordKind::Receipt, owner, r, {});
              }}},
            {"other party's receipt added, 名称",
             {db::kNameLength,
              [=](const QString& s) {
                  addRecord(RecordKind::Receipt, Party::other(s, QStringLiteral("2")), in, {TextRule::TrimmedOrNull});
              }}},
            {"advance changed, 备注",
             {db::kRemarkLength,
              [=](const QString& s) {
                  RecordInput r = in;
                  r.remark = s;
                  changeRecord(RecordKind::Advance, 11, owner, r, {});
              }}},
            {"payment changed, 开票号",
             {db::kInvoiceNoLength,
              [=](const QString& s) {
                  RecordInput r = in;
                  r.invoiceNo = s;
                  changeRecord(RecordKind::Payment, 11, owner, r, {});
              }}},
            {"advance payout, 票据号",
             {db::kBillNoLength,
              [=](const QString& s) {
                  PaymentFields f = pay;
                  f.billNo = s;
                  insertAdvancePayout(owner, QStringLiteral("X01"), f, QStringLiteral("E001"), kNow);
              }}},
            {"payment edited, 摘要",
             {db::kSummaryLength,
              [=](const QString& s) {
                  PaymentFields f = pay;
                  f.summary = s;
                  updatePayment(11, f, QStringLiteral("E001"), kNow);
              }}},
            {"write-off, 开票号",
             {db::kInvoiceNoLength,
              [=](const QString& s) {
                  // The text goes into the second brace list's fourth field, the column the label
                  // calls 开票号.
                  writeOff(owner, {{15, QStringLiteral("D01"), QStringLiteral("水费"), db::Money::fromCents(100)}},
                           {QDate(2024, 4, 1), QStringLiteral("E001"), QString(), s, QString(), QString(), QString()},
                           QStringLiteral("E001"), kNow);
              }}},
            {"invoice type added, 名称",
             {db::kNameLength,
              [](const QString& s) {
                  reference::insertCodeRow(reference::invoiceTypeTable(), {QStringLiteral("K3"), s, QString()});
              }}},
            {"payment method changed, 备注",
             {db::kRemarkLength,
              [](const QString& s) {
                  reference::updateCodeRow(reference::paymentMethodTable(), QStringLiteral("F1"),
                                           {QStringLiteral("F1"), QStringLiteral("现金"), s});
              }}},
            {"item added, 名称",
             {db::kNameLength,
              [](const QString& s) {
                  reference::insertItem(
                      {QStringLiteral("I02"), s, QStringLiteral("XMLX001"), 1, QStringLiteral("收入"), QString()});
              }}},
            {"item changed, 备注",
             {db::kRemarkLength,
              [](const QString& s) {
                  reference::updateItem(QStringLiteral("I01"),
                                        {QStringLiteral("I01"), QStringLiteral("物业费"), QStringLiteral("XMLX001"), 1,
                                         QStringLiteral("收入"), s});
              }}},
            {"unified payment added, 摘要",
             {db::kSummaryLength,
              [=](const QString& s) {
                  owner::UnifiedPaymentEntry e = unified;
                  e.summary = s;
                  owner::addUnifiedPayment(e, QStringLiteral("2"), QStringLiteral("E001"), kNow.date());
              }}},
            {"unified payment changed, 票据号",
             {db::kBillNoLength,
              [=](const QString& s) {
                  owner::UnifiedPaymentEntry e = unified;
                  e.billNo = s;
                  owner::updateUnifiedPayment(16, e, QStringLiteral("2"), QStringLiteral("E001"), kNow.date());
              }}},
        };
        for (const auto& [name, write] : writes) {
            for (const TextCase& t : kTexts) {
                if (QByteArray(t.name) == "empty")
                    continue; // some columns take no empty text, which the windows check
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2").arg(QString::fromUtf8(name), QString::fromLatin1(t.name))))
                    << write.second << t.make(write.first) << t.stored;
            }
        }
    }
    void everyStoreWrite() {
        QFETCH(Write, write);
        QFETCH(QString, text);
        QFETCH(bool, stored);
        TestDatabase t({QStringLiteral("ledger_records.sql")});
        VELMORA_REQUIRE_DB(t);
        // Taken before the write so that a refused write can be shown to leave every table, not
        // only the target, unchanged.
        const QString before = snapshot();
        try {
            write(text);
            QVERIFY2(stored, "a text the column cannot hold was written");
            // A stored text must both change some table and appear in it.
            QVERIFY(snapshot() != before);
            QVERIFY(snapshot().contains(text));
        } catch (const db::DbError& e) {
            QVERIFY2(!stored, qPrintable(e.description()));
            QCOMPARE(e.number(), db::kTextRefused);
            // The full snapshot must match, showing that no partial write was left behind when the
            // text was refused.
            QCOMPARE(snapshot(), before);
        }
    }
};

QTEST_GUILESS_MAIN(TestTextRule)
#include "test_text_rule.moc"
