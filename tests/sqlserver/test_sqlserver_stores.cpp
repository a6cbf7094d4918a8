/*
 * Drives the program's stores through the real Qt ODBC and FreeTDS stack against a TDS listener on
 * the local machine, then inspects the requests it recorded. storeServer answers each request by
 * matching its SQL text; each test installs it before SqlServerStandIn::open, which logs in and
 * then clears the login traffic, so only the stores' requests stay recorded. One test checks that
 * a write-off locks its receipts in ascending key order inside one transaction. A second checks
 * that a summary too long or malformed for its column is refused before any request goes out, and
 * a third runs every store entry point through runEveryStore and hands each distinct statement to
 * a node-sql-parser script, failing on any statement the script reports.
 */
#include "app/login_store.h"
#include "common/department_tree.h"
#include "common/item_categories.h"
#include "common/office_visibility_rule.h"
#include "db/money_record.h"
#include "db/text_rule.h"
#include "employee/staff_store.h"
#include "ledger/code_lists.h"
#include "ledger/payout_store.h"
#include "ledger/record_store.h"
#include "owner/tree_store.h"
#include "owner/unified_store.h"
#include "reference/code_table_store.h"
#include "reference/item_category_store.h"
#include "reports/detail_store.h"
#include "reports/party_store.h"
#include "reports/summary_store.h"
#include "sqlserver_stand_in.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using tds::Reply;
using tds::Request;

namespace {

// A fixed moment for every call that takes a time or a date, so each run sends the same values.
const QDateTime kNow(QDate(2024, 4, 2), QTime(10, 30, 0));

// Answers as a server holding one open collect-and-pay receipt of 100.00 per key and one item, and nothing else.
Reply storeServer(const Request& r) {
    // The checks run in this order on purpose. Insert batches come first and answer key 500, after
    // two statements that send no count under SET NOCOUNT ON, so every insert gets key 500.
    if (r.sql.contains(QStringLiteral("SCOPE_IDENTITY")))
        return Reply::table({QStringLiteral("k")}, {{qlonglong(500)}}, 2);
    // The locked reads also start with SELECT, so they must be matched before the catch-all SELECT
    // test below.
    if (r.sql.contains(QStringLiteral("UPDLOCK")))
        return Reply::table({QStringLiteral("金额")}, {{QStringLiteral("100.0000$")}});
    // The summary's item read finds one item, so that its sums are asked for too.
    if (r.sql.contains(QStringLiteral("FROM DSDF项目类别 ORDER BY 代号")))
        return Reply::table({QStringLiteral("代号"), QStringLiteral("名称")},
                            {{QStringLiteral("D01"), QStringLiteral("水费")}});
    // Every sum the stores ask for comes back as zero.
    if (r.sql.contains(QStringLiteral("SUM(")))
        return Reply::table({QStringLiteral("s")}, {{QStringLiteral("0$")}});
    // Any read not matched above gets the column c with no rows. Every statement that is not a
    // read reports one row affected.
    if (r.sql.trimmed().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive))
        return Reply::table({QStringLiteral("c")}, {});
    return Reply::rowsAffected(1);
}

// TDS sends integers little-endian. An 8-byte parameter is read as qint64, and a parameter of any
// other size as a 4-byte qint32, so a key comes out the same whether the driver bound it as int or
// bigint.
qint64 bigint(const tds::Param& p) {
    return p.value.size() == 8 ? qFromLittleEndian<qint64>(p.value.constData())
                               : qFromLittleEndian<qint32>(p.value.constData());
}

// Only db::DbError is swallowed; any other exception still reaches the test and fails it.
template <typename Fn> void attempt(Fn&& fn) {
    // Only the statements matter here; the stand-in's empty answers may make a store give up.
    try {
        fn();
    } catch (const db::DbError&) {
    }
}

// Every store entry point once, with ordinary values.
void runEveryStore() {
    // The reads and sums in this function cover March 2024; the records that are written carry
    // dates in March and April 2024.
    const db::Period period(2024, 3);
    const ledger::Party owner = ledger::Party::owner(7, QStringLiteral("张三"), QStringLiteral("01"));
    const ledger::Party employee = ledger::Party::employee(QStringLiteral("E01"), QStringLiteral("李四"));
    const ledger::Party other = ledger::Party::other(QStringLiteral("供电局"), QStringLiteral("01"));
    const ledger::RecordInput in{QStringLiteral("D01"),  QDate(2024, 3, 5),     db::Money::fromCents(1000),
                                 QStringLiteral("摘要"), QStringLiteral("01"),  QStringLiteral("FP1"),
                                 QStringLiteral("1"),    QStringLiteral("PJ1"), QStringLiteral("E01"),
                                 QStringLiteral("备注")};
    const ledger::TextRules rules;
    ledger::PaymentFields pay{QDate(2024, 3, 6),    db::Money::fromCents(500), QStringLiteral("摘要"),
                              QStringLiteral("01"), QStringLiteral("FP"),      QStringLiteral("1"),
                              QStringLiteral("PJ"), QStringLiteral("E01"),     QStringLiteral("备注")};
    owner::UnifiedPaymentEntry unified{QStringLiteral("业主"), QStringLiteral("D01"), QStringLiteral("E01"),
                                       QStringLiteral("1"),    QDate(2024, 3, 7),     db::Money::fromCents(700),
                                       QStringLiteral("统一"), QStringLiteral("PJ"),  QString()};
    const reference::CodeTable& invoices = reference::invoiceTypeTable();
    const reference::CodeTable& methods = reference::paymentMethodTable();
    db::LoginIdentity who;
    who.employeeNo = QStringLiteral("1001");
    who.deptCode = QStringLiteral("D1");
    who.postCode = QStringLiteral("P1");

    // Each of the three party kinds is listed for all three record kinds, and added and changed as
    // record 1 for receipts and advances. Its advance balance, advance payout and open receipts
    // also run once per party.
    for (const ledger::Party& party : {owner, employee, other}) {
        for (const auto kind :
             {ledger::RecordKind::Receipt, ledger::RecordKind::Advance, ledger::RecordKind::Payment}) {
            attempt([&] { ledger::listRecords(kind, party, period); });
            // Payments are only listed here; they are written further down through updatePayment,
            // writeOff and the unified payments.
            if (kind == ledger::RecordKind::Payment)
                continue;
            attempt([&] { ledger::addRecord(kind, party, in, rules); });
            attempt([&] { ledger::changeRecord(kind, 1, party, in, rules); });
        }
        attempt([&] { ledger::advanceBalance(party, period.text()); });
        attempt([&] { ledger::insertAdvancePayout(party, QStringLiteral("Z01"), pay, QStringLiteral("E01"), kNow); });
        attempt([&] { ledger::readOpenReceipts(party, [](const ledger::OpenReceipt&) {}); });
    }
    // Office listings always use PartyKind::Other with office 01. Deletes target record 1 of each
    // kind.
    for (const auto kind : {ledger::RecordKind::Receipt, ledger::RecordKind::Advance, ledger::RecordKind::Payment}) {
        attempt([&] { ledger::listOfficeRecords(kind, ledger::PartyKind::Other, QStringLiteral("01"), period); });
        attempt([&] { ledger::deleteRecord(kind, 1); });
    }
    attempt([&] { ledger::receiptLinked(1); });
    attempt([&] { common::readDeptRows(); });
    attempt([&] { employee::departmentStaff(QStringLiteral("D01"), false); });
    attempt([&] { employee::departmentStaff(QStringLiteral("D01"), true); });
    attempt([&] { owner::ownerTreeRows(QStringLiteral("01"), false); });
    attempt([&] { owner::ownerTreeRows(QStringLiteral("01"), true); });
    attempt([&] { ledger::invoiceTypes(); });
    attempt([&] { ledger::paymentMethods(); });
    attempt([&] { ledger::operatorEntry(QStringLiteral("E01")); });
    attempt([&] { ledger::updatePayment(1, pay, QStringLiteral("E01"), kNow); });
    attempt([&] { ledger::storedPaymentCodes(1); });
    attempt([&] { ledger::itemTopCategory(QStringLiteral("D01")); });
    attempt([&] { ledger::usedAmount(1); });
    // A write-off for the owner with a single line: receipt 1, item D01, 1.00.
    attempt([&] {
        ledger::writeOff(owner, {{1, QStringLiteral("D01"), QStringLiteral("水费"), db::Money::fromCents(100)}},
                         {QDate(2024, 4, 1), QString(), QString(), QString(), QString(), QString(), QString()},
                         QStringLiteral("E01"), kNow);
    });
    attempt([&] { owner::unifiedPayments(QStringLiteral("01"), QStringLiteral("业主"), period.text()); });
    attempt([&] { owner::addUnifiedPayment(unified, QStringLiteral("01"), QStringLiteral("E01"), kNow.date()); });
    attempt([&] { owner::updateUnifiedPayment(1, unified, QStringLiteral("01"), QStringLiteral("E01"), kNow.date()); });
    attempt([&] { owner::deleteUnifiedPayment(1); });
    attempt([&] { owner::itemBalance(QStringLiteral("01"), QStringLiteral("D01"), QStringLiteral("业主")); });
    attempt([&] { owner::collectAndPayItems(); });
    attempt([&] { owner::employeeName(QStringLiteral("E01")); });
    attempt([&] { owner::paymentMethodName(QStringLiteral("1")); });
    // Both code tables go through the same sequence: read, check, insert 09, rename 09 to 08,
    // delete 08.
    for (const reference::CodeTable* t : {&invoices, &methods}) {
        attempt([&] { reference::readCodeRows(*t, [](const reference::CodeRow&) {}); });
        attempt([&] { reference::codeExists(*t, QStringLiteral("01")); });
        attempt([&] { reference::codeUse(*t, QStringLiteral("01")); });
        attempt([&] { reference::insertCodeRow(*t, {QStringLiteral("09"), QStringLiteral("收据"), QString()}); });
        attempt([&] {
            reference::updateCodeRow(*t, QStringLiteral("09"), {QStringLiteral("08"), QStringLiteral("票"), QString()});
        });
        attempt([&] { reference::deleteCodeRows(*t, QStringLiteral("08")); });
    }
    const reference::ItemWrite item{QStringLiteral("D09"),      QStringLiteral("代收气费"),
                                    QStringLiteral("XMLX002"),  1,
                                    QStringLiteral("代收代付"), QString()};
    attempt([&] { reference::readItem(QStringLiteral("D01")); });
    attempt([&] { reference::itemCodeExists(QStringLiteral("D01")); });
    attempt([&] { reference::itemHasChildRows(QStringLiteral("D01")); });
    attempt([&] { reference::liveReceiptsUsingItem(QStringLiteral("D01")); });
    attempt([&] { reference::livePaymentsUsingItem(QStringLiteral("D01")); });
    attempt([&] { reference::insertItem(item); });
    attempt([&] { reference::updateItem(QStringLiteral("D09"), item); });
    attempt([&] { reference::deleteItem(QStringLiteral("D09")); });
    attempt([&] { common::ItemCategories::readRows(); });
    attempt([&] { common::ItemCategories::readRows(common::ItemCategories::CollectAndPay); });
    attempt([&] { common::OfficeVisibilityRule(QStringLiteral("D1"), QStringLiteral("P1")); });
    attempt([&] { app::credentialsMatch(QStringLiteral("1001"), QStringLiteral("1001")); });
    attempt([&] { app::currentPosts(QStringLiteral("1001")); });
    attempt([&] { app::launchIdentityHolds(who); });
    // One summary per kind, each over March 2024 with one area and one item.
    for (const reports::SummaryKind kind :
         {reports::SummaryKind::Owner, reports::SummaryKind::Employee, reports::SummaryKind::Other}) {
        attempt([&] {
            reports::readSummarySums({kind,
                                      {{QStringLiteral("01"), QStringLiteral("01 一区")}},
                                      {QStringLiteral("D01")},
                                      QDate(2024, 3, 1),
                                      QDate(2024, 3, 31)});
        });
    }

    const QStringList items{QStringLiteral("D01"), QStringLiteral("I01")};
    // Every filter field is given a value, with two entries in each list, so the detail statements
    // are built from a filled filter rather than an empty one.
    for (const reports::PartyKind kind :
         {reports::PartyKind::Owner, reports::PartyKind::Employee, reports::PartyKind::Other}) {
        reports::RecordFilter f;
        f.party = kind;
        f.parties = {QStringLiteral("7"), QStringLiteral("8")};
        f.items = items;
        f.first = QDate(2024, 3, 1);
        f.last = QDate(2024, 3, 31);
        f.categories = {QStringLiteral("收入"), QStringLiteral("代收代付")};
        f.advancePaid = true;
        for (const reports::RecordKind t :
             {reports::RecordKind::Receipt, reports::RecordKind::Advance, reports::RecordKind::Payment})
            attempt([&] { reports::fetchRecords(t, f, [](const reports::DetailRecord&) {}); });
    }
    attempt([&] { reports::ownerUnifiedSum(QStringLiteral("01"), items, QDate(2024, 3, 1), QDate(2024, 3, 31)); });
    attempt([&] { reports::employeeUnifiedSum(items, QDate(2024, 3, 1), QDate(2024, 3, 31)); });
    attempt([&] { reports::staffRows(true); });
    attempt([&] { common::readDeptRows(); });
}

} // namespace

// The stores' SQL Server statements as they reach the server through Qt's ODBC driver and FreeTDS.
class TestSqlServerStores : public QObject {
    Q_OBJECT
private slots:
    void writeOffLocksItsReceiptsInKeyOrder() {
        SqlServerStandIn server;
        server.listener.setResponder(storeServer);
        // std::nullopt means the login succeeded. From here on, the listener holds only what the
        // stores send.
        QCOMPARE(server.open(), std::nullopt);
        // Lines as a clerk might list them; a second clerk's write-off over the same receipts must take the
        // locks in the same order, or the two can deadlock.
        const auto refused =
            ledger::writeOff(ledger::Party::owner(7, QStringLiteral("张三"), QStringLiteral("01")),
                             {{9, QStringLiteral("D02"), QString(), db::Money::fromCents(100)},
                              {3, QStringLiteral("D01"), QString(), db::Money::fromCents(100)},
                              {4, QStringLiteral("D01"), QString(), db::Money::fromCents(100)}},
                             {QDate(2024, 4, 1), QString(), QString(), QString(), QString(), QString(), QString()},
                             QStringLiteral("E01"), kNow);
        // A falsy result means the write-off was not refused.
        QVERIFY(!refused);
        QList<qint64> locked;
        // Each locked read carries its receipt key as the first parameter. The lines were passed
        // as 9, 3, 4 and must be locked as 3, 4, 9.
        for (const Request& r : server.listener.calls(QStringLiteral("UPDLOCK")))
            locked << bigint(r.params.value(0));
        QCOMPARE(locked, (QList<qint64>{3, 4, 9}));
        // One key-returning insert for each of the three lines.
        QCOMPARE(server.listener.calls(QStringLiteral("SCOPE_IDENTITY")).size(), 3);

        // Begin, the write-off's statements, commit (FreeTDS may then open and roll back an empty transaction).
        const QList<Request> all = server.listener.requests();
        const auto isTransaction = [](const Request& r) { return r.kind == Request::Kind::Transaction; };
        // Nothing may reach the server before the transaction begins.
        QCOMPARE(all.first().procedure, QStringLiteral("begin"));
        // The first transaction request after begin must be the commit, so no other begin, commit
        // or rollback falls among the write-off's statements.
        const auto commit = std::find_if(all.begin() + 1, all.end(), isTransaction);
        QVERIFY(commit != all.end());
        QCOMPARE(commit->procedure, QStringLiteral("commit"));
        // From the commit to the end there are only transaction requests, which lets FreeTDS's
        // empty transaction through but no stray statement.
        QVERIFY(std::all_of(commit, all.end(), isTransaction));
    }

    // A text the server's column cannot hold is refused before anything reaches the server; one that fills the
    // column arrives whole, two bytes to each of the units nvarchar(500) counts.
    void aTextTheColumnCannotHoldNeverReachesTheServer() {
        SqlServerStandIn server;
        server.listener.setResponder(storeServer);
        QCOMPARE(server.open(), std::nullopt);
        const ledger::Party owner = ledger::Party::owner(7, QStringLiteral("张三"), QStringLiteral("01"));
        // One character outside the BMP, two UTF-16 units.
        const QString emoji = QStringLiteral("\U0001F600");
        ledger::RecordInput in;
        in.item = QStringLiteral("D01");
        in.date = QDate(2024, 3, 5);
        in.amount = db::Money::fromCents(1000);
        // 499 units plus the emoji's 2 make 501, one more than nvarchar(500) counts. The second
        // text is a followed by only the first half of the emoji's surrogate pair, which is not
        // well-formed UTF-16.
        for (const QString& refused : {QString(499, u'a') + emoji, QStringLiteral("a") + emoji.at(0)}) {
            in.summary = refused;
            try {
                ledger::addRecord(ledger::RecordKind::Receipt, owner, in, {});
                QFAIL("a text the column cannot hold was sent");
            } catch (const db::DbError& e) {
                QCOMPARE(e.number(), db::kTextRefused);
            }
            // Not even a begin was sent; the refusal happens before any request reaches the
            // server.
            QCOMPARE(server.listener.requests().size(), 0);
        }
        // 498 plus 2 units fill the column exactly, so this text must be accepted.
        in.summary = QString(498, u'a') + emoji;
        ledger::addRecord(ledger::RecordKind::Receipt, owner, in, {});
        const QList<Request> inserts = server.listener.calls(QStringLiteral("INSERT"));
        QCOMPARE(inserts.size(), 1);
        const auto summary = std::find_if(inserts.first().params.begin(), inserts.first().params.end(),
                                          [&](const tds::Param& p) { return p.text() == in.summary; });
        QVERIFY(summary != inserts.first().params.end());
        QVERIFY(summary->isUnicodeText());
        // 500 units at two bytes each give 1000 bytes.
        QCOMPARE(summary->value.size(), 1000);
    }

    void everyStatementParsesAsTransactSql() {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        // Both the node executable and node-sql-parser under VELMORA_TSQL_DIR are needed; a
        // missing one fails the test rather than skipping it.
        QVERIFY2(!node.isEmpty(), "node not found: run scripts/setup.sh");
        QVERIFY2(QFile::exists(QStringLiteral(VELMORA_TSQL_DIR "/node_modules/node-sql-parser")),
                 "node-sql-parser not installed: run scripts/setup.sh");

        SqlServerStandIn server;
        server.listener.setResponder(storeServer);
        QCOMPARE(server.open(), std::nullopt);
        runEveryStore();

        QJsonArray statements;
        for (const Request& r : server.listener.requests()) {
            // A request the listener could not decode fails at once, since its text could not be
            // checked.
            if (r.kind == Request::Kind::Unreadable)
                QFAIL(qPrintable(QStringLiteral("the stand-in could not read a request: ") + r.sql));
            // Only batches and RPCs with SQL text are kept, each distinct text once; transaction
            // requests carry none.
            if ((r.kind == Request::Kind::Batch || r.kind == Request::Kind::Rpc) && !r.sql.isEmpty() &&
                !statements.contains(r.sql))
                statements.append(r.sql);
        }
        // An empty list would otherwise pass the parser's check with nothing tested.
        QVERIFY(!statements.isEmpty());

        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("statements.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(statements).toJson());
        file.close();
        QProcess p;
        // parse.js reads the JSON array from the temporary file, which QTemporaryDir removes at
        // the end of the test. It prints a JSON array with one object, holding problem and sql,
        // for each statement it rejects.
        p.start(node, {QStringLiteral(VELMORA_TSQL_DIR "/parse.js"), file.fileName()});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QJsonArray problems = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        // Each problem is logged with its statement before the count is compared, so a failure
        // shows which statement the parser rejected.
        for (const auto& problem : problems)
            qWarning().noquote() << problem.toObject().value(QStringLiteral("problem")).toString()
                                 << "\n  in:" << problem.toObject().value(QStringLiteral("sql")).toString();
        QCOMPARE(problems.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSqlServerStores)
#include "test_sqlserver_stores.moc"
