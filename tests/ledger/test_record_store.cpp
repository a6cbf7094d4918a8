/*
 * Checks the ledger record store against a database rebuilt from ledger_records.sql before each
 * test. The login identity and the clock are fixed first, so every written row carries a known
 * operator and update time. Data-driven tests run over each party kind and record kind. The
 * helpers list records the way the store does for that party, read single columns straight from a
 * record's table with direct SQL, and insert raw advance and payment rows for the balance tests.
 * Listing, adding, changing and soft-deleting go through the store's functions, and what they
 * wrote is read back by table and key.
 */
#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "ledger/code_lists.h"
#include "ledger/record_store.h"
#include "test_database.h"

#include <QTest>

using db::Money;
using namespace ledger;

// These three types are declared as metatypes so QTest::addColumn and QFETCH can carry them.
// TextRule is not declared, which is why the text-rule table stores its rule as an int and casts
// it back.
Q_DECLARE_METATYPE(ledger::Party)
Q_DECLARE_METATYPE(ledger::RecordKind)
Q_DECLARE_METATYPE(ledger::WriteResult)

namespace {

// The listing period for most tests: the fixture's live rows fall in it, while a query for the
// month before must come back empty.
const db::Period kMarch(2024, 3);
// Every row added or changed while the clock is fixed must carry exactly this as its updatedate,
// and a delete must leave that column untouched.
const QDateTime kNow(QDate(2024, 4, 2), QTime(10, 30, 0));

// The fixture's party of each kind, with the base of its record keys (ledger_records.sql).
struct KindCase {
    // Row tag in the data tables, joined with the record kind name in the combined table, e.g.
    // "employee payment".
    const char* name;
    Party party;
    // Fixture keys are this base plus an offset: +1 and +2 live in the month, +3 already deleted,
    // +5 a receipt held by a write-off, +6 an extra payment that only owners and employees have.
    // So owner receipts list as 11, 12, 15 and employee payments as 21, 22, 26.
    qint64 base;
};
// kKinds[0] is the owner and is used directly where a test needs one known party, so the order of
// entries matters.
const KindCase kKinds[] = {
    {"owner", Party::owner(1, QStringLiteral("王业主"), QStringLiteral("2")), 10},
    {"employee", Party::employee(QStringLiteral("E003"), QStringLiteral("王员工")), 20},
    {"other", Party::other(QStringLiteral("华润燃气"), QStringLiteral("2")), 30},
};

// A table over party kinds; `withOther` leaves the other party out where its kind has no such record.
void partyKinds(bool withOther = true) {
    QTest::addColumn<Party>("party");
    QTest::addColumn<qint64>("base");
    for (const KindCase& k : kKinds) {
        // withOther is false for tests that empty a party's own table or read advance balances,
        // where the other kind has nothing to check.
        if (withOther || k.party.kind != PartyKind::Other)
            QTest::newRow(k.name) << k.party << k.base;
    }
}

// The same over party kinds and record kinds.
void partyAndRecordKinds() {
    QTest::addColumn<Party>("party");
    QTest::addColumn<qint64>("base");
    QTest::addColumn<RecordKind>("kind");
    const std::pair<const char*, RecordKind> kinds[] = {
        {"receipt", RecordKind::Receipt}, {"advance", RecordKind::Advance}, {"payment", RecordKind::Payment}};
    for (const KindCase& k : kKinds) {
        for (const auto& [name, kind] : kinds) {
            // Skipping here keeps the other party out of every advance row of the table, so tests
            // need no guard of their own for that pair.
            if (k.party.kind == PartyKind::Other && kind == RecordKind::Advance)
                continue; // other parties pay no advances
            QTest::newRow(
                qPrintable(QStringLiteral("%1 %2").arg(QString::fromLatin1(k.name), QString::fromLatin1(name))))
                << k.party << k.base << kind;
        }
    }
}

// Reads one column of one record through the kind's table and key column, bypassing the store's
// own listing. The column name is spliced into the SQL text, so it must be a real column. For a
// key with no row, such as 999, the tests only compare two such reads for equality.
QVariant column(RecordKind kind, qint64 key, const QString& col) {
    const RecordTable& t = tableOf(kind);
    return db::scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(col, t.table, t.keyColumn), {key});
}

// Other parties are listed through listOfficeRecords by their office, the rest through
// listRecords; both default to the March period.
QList<RecordRow> listed(RecordKind kind, const Party& party, const db::Period& period = kMarch) {
    // Other parties have no table of their own: their records are listed by office.
    if (party.kind == PartyKind::Other)
        return listOfficeRecords(kind, party.kind, party.office, period);
    return listRecords(kind, party, period);
}

// Keeps the listing's order, so comparing against an expected list also checks that rows come in
// key order.
QList<qint64> keysOf(const QList<RecordRow>& rows) {
    QList<qint64> keys;
    for (const RecordRow& r : rows)
        keys << r.key;
    return keys;
}

// A complete input whose codes (K2, F2, E002) differ from the fixture's first row (K1, F1, E001),
// so a write shows in every column. The amount must be text that Money::parse accepts, since its
// result is dereferenced directly.
RecordInput input(const QString& amount) {
    RecordInput in;
    in.item = QStringLiteral("I01");
    in.date = QDate(2024, 3, 9);
    in.amount = *Money::parse(amount);
    in.invoiceType = QStringLiteral("K2");
    in.method = QStringLiteral("F2");
    in.person = QStringLiteral("E002");
    return in;
}

// An advance receipt and a payment of a party, as the balance reads them.
void addAdvance(const QString& type, const QString& name, const QString& date, qint64 units, int sc = 0) {
    db::exec(QStringLiteral("INSERT INTO DSDF预收记录 (名称, 对象类型, 收款日期, 金额, sc) VALUES (?, ?, ?, ?, ?)"),
             {name, type, db::dialect().dateValue(QDate::fromString(date, Qt::ISODate)),
              db::dialect().moneyValue(Money::fromUnits(units)), sc});
}

// fromAdvance 1 marks a payment made out of the advance. Only such payments with sc 0 reduce the
// balance, as the by-month table shows.
void addPayment(const QString& type, const QString& name, const QString& date, qint64 units, int fromAdvance,
                int sc = 0) {
    db::exec(QStringLiteral("INSERT INTO DSDF付款记录New (名称, 对象类型, 付款日期, 金额, 预收支付, sc) "
                            "VALUES (?, ?, ?, ?, ?, ?)"),
             {name, type, db::dialect().dateValue(QDate::fromString(date, Qt::ISODate)),
              db::dialect().moneyValue(Money::fromUnits(units)), fromAdvance, sc});
}

} // namespace

// One slot per behaviour. init and cleanup run around every slot, so each test starts from the
// same fixture rows.
class TestRecordStore : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;

private slots:
    void init() {
        // Identity and clock are set before the database is built and stay set for the whole test:
        // the CzyDH and updatedate checks depend on both.
        db::loginIdentity().employeeNo = QStringLiteral("E001");
        db::setFixedNow(kNow);
        // A new TestDatabase per test, so rows written or deleted in one test never reach the
        // next.
        m_db = std::make_unique<TestDatabase>(QStringList{QStringLiteral("ledger_records.sql")});
        VELMORA_REQUIRE_DB(*m_db);
    }
    void cleanup() {
        // The database is released first, then the clock goes back to real time for whatever runs
        // after this test.
        m_db.reset();
        db::setFixedNow(std::nullopt);
    }

    void listsTheMonthsLiveRecordsInKeyOrder_data() { partyAndRecordKinds(); }
    void listsTheMonthsLiveRecordsInKeyOrder() {
        QFETCH(Party, party);
        QFETCH(qint64, base);
        QFETCH(RecordKind, kind);
        // Deleted, next-month, other-type and other-office rows stay out.
        QList<qint64> expected{base + 1, base + 2};
        if (kind == RecordKind::Receipt)
            expected << base + 5;
        if (kind == RecordKind::Payment && party.kind != PartyKind::Other)
            expected << base + 6;
        const QList<RecordRow> rows = listed(kind, party);
        QCOMPARE(keysOf(rows), expected);
        // Nothing of the fixture falls in the month before, for any party or kind.
        QVERIFY(listed(kind, party, db::Period(2024, 2)).isEmpty());

        // Row 0 is key base+1, the fully filled record; each reference column is checked as its
        // name joined to its code.
        const RecordRow& full = rows[0];
        QCOMPARE(full.partyName, party.displayName);
        QCOMPARE(full.amount->toString(), QStringLiteral("123.45"));
        QCOMPARE(full.date, QDate(2024, 3, 5));
        QCOMPARE(full.summary, QStringLiteral("三月"));
        QCOMPARE(full.invoiceTypeName + u'/' + full.invoiceTypeCode, QStringLiteral("普通发票/K1"));
        QCOMPARE(full.methodName + u'/' + full.methodCode, QStringLiteral("现金/F1"));
        QCOMPARE(full.personName + u'/' + full.personCode, QStringLiteral("张会计/E001"));
        QCOMPARE(full.invoiceNo + full.billNo + full.remark, QStringLiteral("FP1PJ1备注"));
        // Advances carry no item, so both their item name and item code must be empty.
        const bool item = kind != RecordKind::Advance;
        QCOMPARE(full.itemName, item ? QStringLiteral("物业费") : QString());
        QCOMPARE(full.itemCode, item ? QStringLiteral("I01") : QString());
        // Only rows listed by office show the office name, which is why the owner and employee
        // expect an empty string.
        QCOMPARE(full.officeName, party.kind == PartyKind::Other ? QStringLiteral("南区管理处") : QString());

        // Codes that match no reference row show "无" and carry no code; the item code is the record's own.
        const RecordRow& bare = rows[1];
        // Key base+2 stores no amount, so its optional amount is empty rather than zero.
        QVERIFY(!bare.amount);
        QCOMPARE(bare.invoiceTypeName + bare.methodName + bare.personName, QStringLiteral("无无无"));
        QVERIFY((bare.invoiceTypeCode + bare.methodCode + bare.personCode).isEmpty());
        // Unlike the other codes, the item code comes from the record itself, so D01 shows even
        // though no reference row names it.
        QCOMPARE(bare.itemCode, item ? QStringLiteral("D01") : QString());
    }

    // A record of an owner or employee who has left their table is not listed: the name comes from there.
    void recordsOfAPartyNoLongerKnownAreNotListed_data() { partyKinds(false); }
    void recordsOfAPartyNoLongerKnownAreNotListed() {
        QFETCH(Party, party);
        // Empties the party's own table (owners or employees) but leaves the receipt rows in
        // place. An empty listing therefore shows that rows are joined to that table.
        TestDatabase::run(QStringLiteral("DELETE FROM %1;").arg(party.rules().table));
        QVERIFY(listRecords(RecordKind::Receipt, party, kMarch).isEmpty());
    }

    void addWritesTheRowOfTheParty_data() { partyAndRecordKinds(); }
    void addWritesTheRowOfTheParty() {
        QFETCH(Party, party);
        QFETCH(RecordKind, kind);
        RecordInput in = input(QStringLiteral("-20"));
        in.summary = QStringLiteral("   ");
        in.invoiceNo = QStringLiteral(" FP9 ");
        in.remark = QStringLiteral(" 两行\n备注 ");
        TextRules rules;
        // With these rules, a summary of three blanks is stored as NULL, " FP9 " as "FP9", and the
        // remark loses its line break but keeps its outer blanks. The bill number is never set and
        // is stored as empty text.
        rules.summary = rules.invoiceNo = TextRule::TrimmedOrNull;
        rules.remark = TextRule::LinesJoinedOrNull;
        const qint64 key = addRecord(kind, party, in, rules);
        // The new key must be the last one listed, so new keys sort after every fixture key of the
        // month.
        QCOMPARE(keysOf(listed(kind, party)).last(), key);
        QVERIFY(column(kind, key, QStringLiteral("摘要")).isNull());
        QCOMPARE(column(kind, key, QStringLiteral("开票号")).toString(), QStringLiteral("FP9"));
        QCOMPARE(column(kind, key, QStringLiteral("票据号")).toString(), QString());
        QCOMPARE(column(kind, key, QStringLiteral("备注")).toString(), QStringLiteral(" 两行备注 "));
        QCOMPARE(column(kind, key, QStringLiteral("开票类型")).toString(), QStringLiteral("K2"));
        // The record's person is written to the column the kind's table names for it, so this one
        // check covers each table's column name.
        QCOMPARE(column(kind, key, tableOf(kind).personColumn).toString(), QStringLiteral("E002"));
        // The typed -20 comes back through the dialect as -20.00.
        QCOMPARE(db::dialect().money(column(kind, key, QStringLiteral("金额"))).toString(), QStringLiteral("-20.00"));
        // 名称 holds the party key: the owner's number as text ("1"), the employee number, or the
        // other party's typed name.
        QCOMPARE(column(kind, key, QStringLiteral("名称")).toString(), party.key);
        QCOMPARE(column(kind, key, QStringLiteral("对象类型")).toString(), party.typeLiteral());
        // Owners and other parties carry their office; an employee's row none.
        const QVariant office = column(kind, key, QStringLiteral("管理处"));
        // writesOffice decides whether the office is written at all: the employee row's office
        // stays NULL, not empty text.
        QCOMPARE(office.isNull(), !party.rules().writesOffice);
        QCOMPARE(office.toString(), party.rules().writesOffice ? QStringLiteral("2") : QString());
        // CzyDH is the login employee number set in init, not the record's person E002.
        QCOMPARE(column(kind, key, QStringLiteral("CzyDH")).toString(), QStringLiteral("E001"));
        QCOMPARE(db::dialect().dateTime(column(kind, key, QStringLiteral("updatedate"))), kNow);
        QCOMPARE(column(kind, key, QStringLiteral("sc")).toInt(), 0);
        // A new payment starts with 预收支付 0, so adding it never draws on the advance balance.
        if (kind == RecordKind::Payment)
            QCOMPARE(column(kind, key, QStringLiteral("预收支付")).toInt(), 0);
        if (kind != RecordKind::Advance)
            QCOMPARE(column(kind, key, QStringLiteral("项目")).toString(), QStringLiteral("I01"));
    }

    // Only the other parties' names are typed, and their clean-up rule applies to them alone.
    void aTypedNameIsCleanedByItsRule() {
        TextRules rules;
        rules.name = TextRule::TrimmedOrEmpty;
        // The other party's name of two blanks under TrimmedOrEmpty must be stored as empty text,
        // not NULL, which the isNull check below separates from "".
        const qint64 key = addRecord(RecordKind::Payment, Party::other(QStringLiteral("  "), QStringLiteral("2")),
                                     input(QStringLiteral("1")), rules);
        QVERIFY(!column(RecordKind::Payment, key, QStringLiteral("名称")).isNull());
        QCOMPARE(column(RecordKind::Payment, key, QStringLiteral("名称")).toString(), QString());
        // With the same rules, the owner's name column still gets its key "1", so rules.name
        // touches typed names only.
        const qint64 owner = addRecord(RecordKind::Payment, kKinds[0].party, input(QStringLiteral("1")), rules);
        QCOMPARE(column(RecordKind::Payment, owner, QStringLiteral("名称")).toString(), QStringLiteral("1"));
    }

    void textRules_data() {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        // A null QVariant typed as QString stands for a stored NULL, distinct from QVariant("")
        // for empty text.
        const QVariant null(QMetaType::fromType<QString>());
        QTest::newRow("as typed keeps blanks") << int(TextRule::AsTyped) << " a " << QVariant(" a ");
        QTest::newRow("as typed keeps empty text") << int(TextRule::AsTyped) << "" << QVariant("");
        QTest::newRow("trimmed") << int(TextRule::TrimmedOrNull) << " a b " << QVariant("a b");
        QTest::newRow("trimmed to nothing") << int(TextRule::TrimmedOrNull) << "   " << null;
        QTest::newRow("trimmed to empty text") << int(TextRule::TrimmedOrEmpty) << "   " << QVariant("");
        QTest::newRow("lines joined, not trimmed")
            << int(TextRule::LinesJoinedOrNull) << " a\r\nb\n " << QVariant(" ab ");
        QTest::newRow("lines joined to nothing") << int(TextRule::LinesJoinedOrNull) << "\n" << null;
        QTest::newRow("a stray CR goes too") << int(TextRule::LinesJoinedOrNull) << "a\rb\r" << QVariant("ab");
        // Only plain spaces are trimmed: the leading tab and the trailing ideographic space after
        // the blank survive TrimmedOrNull.
        QTest::newRow("tabs and ideographic spaces are no blanks")
            << int(TextRule::TrimmedOrNull) << QString::fromUtf8("\t a　 ") << QVariant(QString::fromUtf8("\t a　"));
    }
    void textRules() {
        QFETCH(int, rule);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        const QVariant got = cleaned(typed, TextRule(rule));
        // Nullness is compared on its own because a null and an empty variant both give an empty
        // string from toString.
        QCOMPARE(got.isNull(), stored.isNull());
        QCOMPARE(got.toString(), stored.toString());
    }

    void change_data() {
        QTest::addColumn<Party>("party");
        QTest::addColumn<RecordKind>("kind");
        QTest::addColumn<qint64>("key");
        QTest::addColumn<WriteResult>("result");
        // Each party kind gets live, write-off-held and deleted cases of its receipts and
        // payments. Advances are added only for owners and employees.
        for (const KindCase& k : kKinds) {
            const QString name = QString::fromLatin1(k.name);
            auto row = [&](const char* what, RecordKind kind, qint64 key, WriteResult result) {
                QTest::newRow(qPrintable(name + u' ' + QString::fromLatin1(what))) << k.party << kind << key << result;
            };
            row("receipt, live", RecordKind::Receipt, k.base + 1, WriteResult::Done);
            row("receipt, held by a write-off", RecordKind::Receipt, k.base + 5, WriteResult::Locked);
            row("receipt, deleted meanwhile", RecordKind::Receipt, k.base + 3, WriteResult::Gone);
            row("payment, live", RecordKind::Payment, k.base + 1, WriteResult::Done);
            row("payment, deleted meanwhile", RecordKind::Payment, k.base + 3, WriteResult::Gone);
            if (k.party.kind != PartyKind::Other) {
                row("advance, live", RecordKind::Advance, k.base + 1, WriteResult::Done);
                row("advance, deleted meanwhile", RecordKind::Advance, k.base + 3, WriteResult::Gone);
            }
        }
        // Key 999 exists in no receipt table, so it checks that an unknown key reports Gone, the
        // same as a deleted one.
        QTest::newRow("no such receipt") << kKinds[0].party << RecordKind::Receipt << qint64(999) << WriteResult::Gone;
    }
    void change() {
        QFETCH(Party, party);
        QFETCH(RecordKind, kind);
        QFETCH(qint64, key);
        QFETCH(WriteResult, result);
        // Read before the change so a refused change can be shown to leave the amount as it was.
        const QVariant before = column(kind, key, QStringLiteral("金额"));
        const QVariant officeBefore = column(kind, key, QStringLiteral("管理处"));
        // The party is moved to office 9. The other party also gets a new key, since its name is
        // typed text; owners and employees keep theirs.
        Party moved = party;
        moved.office = QStringLiteral("9");
        if (party.kind == PartyKind::Other)
            moved.key = QStringLiteral("新名称");
        RecordInput in = input(QStringLiteral("7.5"));
        // Default TextRules store texts as typed, so these blanks must come back as two blanks,
        // not NULL.
        in.summary = QStringLiteral("  ");
        QCOMPARE(changeRecord(kind, key, moved, in, TextRules()), result);
        // Locked and Gone must leave the stored amount exactly as read before; for key 999 both
        // reads are of no row.
        if (result != WriteResult::Done) {
            QCOMPARE(column(kind, key, QStringLiteral("金额")), before);
            return;
        }
        QCOMPARE(db::dialect().money(column(kind, key, QStringLiteral("金额"))).toString(), QStringLiteral("7.50"));
        // Texts as typed: blanks stay blanks, an empty box stays empty text.
        QCOMPARE(column(kind, key, QStringLiteral("摘要")).toString(), QStringLiteral("  "));
        QVERIFY(!column(kind, key, QStringLiteral("票据号")).isNull());
        QCOMPARE(db::dialect().dateTime(column(kind, key, QStringLiteral("updatedate"))), kNow);
        // The office follows a party whose kind carries one; an employee's row keeps what it had.
        QCOMPARE(column(kind, key, QStringLiteral("管理处")),
                 party.rules().writesOffice ? QVariant(QStringLiteral("9")) : officeBefore);
        QCOMPARE(column(kind, key, QStringLiteral("名称")).toString(), moved.key);
        QCOMPARE(column(kind, key, QStringLiteral("对象类型")).toString(), party.typeLiteral());
    }

    void softDelete_data() {
        QTest::addColumn<RecordKind>("kind");
        QTest::addColumn<qint64>("key");
        QTest::addColumn<WriteResult>("result");
        for (const KindCase& k : kKinds) {
            const QString name = QString::fromLatin1(k.name);
            auto row = [&](const char* what, RecordKind kind, qint64 key, WriteResult result) {
                QTest::newRow(qPrintable(name + u' ' + QString::fromLatin1(what))) << kind << key << result;
            };
            row("receipt, live", RecordKind::Receipt, k.base + 1, WriteResult::Done);
            row("receipt, held by a write-off", RecordKind::Receipt, k.base + 5, WriteResult::Locked);
            row("receipt, already deleted", RecordKind::Receipt, k.base + 3, WriteResult::Gone);
            row("payment, live", RecordKind::Payment, k.base + 1, WriteResult::Done);
            row("payment, already deleted", RecordKind::Payment, k.base + 3, WriteResult::Gone);
            if (k.party.kind != PartyKind::Other) {
                row("advance, live", RecordKind::Advance, k.base + 1, WriteResult::Done);
                row("advance, already deleted", RecordKind::Advance, k.base + 3, WriteResult::Gone);
            }
        }
        // An unknown advance key reports Gone like an already deleted one.
        QTest::newRow("no such advance") << RecordKind::Advance << qint64(999) << WriteResult::Gone;
    }
    void softDelete() {
        QFETCH(RecordKind, kind);
        QFETCH(qint64, key);
        QFETCH(WriteResult, result);
        // Both values are read first, so the test can show a refused delete changes nothing and a
        // done delete changes only sc.
        const QVariant stamp = column(kind, key, QStringLiteral("updatedate"));
        const int before = column(kind, key, QStringLiteral("sc")).toInt();
        QCOMPARE(deleteRecord(kind, key), result);
        // A done delete sets sc to 1. Locked and Gone leave it as read: 0 for the held receipt, 1
        // for the deleted rows.
        QCOMPARE(column(kind, key, QStringLiteral("sc")).toInt(), result == WriteResult::Done ? 1 : before);
        // The last writer stays named: a delete touches sc alone.
        QCOMPARE(column(kind, key, QStringLiteral("updatedate")), stamp);
    }

    void advanceBalance_data() { partyKinds(false); }
    void advanceBalance() {
        QFETCH(Party, party);
        // 123.45 + a NULL amount received up to March, 20.00 paid out of it; deleted and April rows count not.
        QCOMPARE(ledger::advanceBalance(party, QStringLiteral("202403")).toString(), QStringLiteral("103.45"));
        // By the end of the month before, nothing was received or paid, so the balance is zero and
        // prints as 0.00.
        QCOMPARE(ledger::advanceBalance(party, QStringLiteral("202402")).toString(), QStringLiteral("0.00"));
        // A period in any other form, such as "2024-3", makes the query throw db::DbError rather
        // than return zero.
        QVERIFY_THROWS_EXCEPTION(db::DbError, ledger::advanceBalance(party, QStringLiteral("2024-3")));
    }

    // Every month up to the period counts, the period's last day included.
    void advanceBalanceByMonth_data() {
        QTest::addColumn<QString>("period");
        // Expected balances are in Money units, 10000 per 1.00 (1000000 is 100.00). At 202403:
        // 1000000 + 500000 − 200000 = 1300000. The sc 1 rows (999999 received, 700000 paid) and
        // the 800000 payout with fromAdvance 0 are left out. The April 300000 joins from 202404,
        // giving 1600000.
        QTest::addColumn<qint64>("owner7");
        QTest::addColumn<qint64>("employee7");
        QTest::addColumn<qint64>("owner8");
        // Owner 7: 100.00 in 2024-01, 50.00 on 2024-03-31, 30.00 in 2024-04, less 20.00 paid from the advance in
        // 2024-03. Deleted rows and a payout not from the advance never count; employee "7" has his own 5.00.
        QTest::newRow("before anything") << "202312" << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("first month") << "202401" << qint64(1000000) << qint64(50000) << qint64(0);
        QTest::newRow("last day of period counts") << "202403" << qint64(1300000) << qint64(50000) << qint64(0);
        QTest::newRow("later month") << "202404" << qint64(1600000) << qint64(50000) << qint64(0);
        // Owner 8 only has a 10000 payment from the advance in the next year, so its balance turns
        // negative, to -10000, from that period on.
        QTest::newRow("next year") << "202501" << qint64(1600000) << qint64(50000) << qint64(-10000);
    }
    void advanceBalanceByMonth() {
        QFETCH(QString, period);
        QFETCH(qint64, owner7);
        QFETCH(qint64, employee7);
        QFETCH(qint64, owner8);
        // The type values for owners and employees: employee "7" and owner 7 share the name text,
        // yet their balances stay apart.
        const QString owner = QStringLiteral("业主"), emp = QStringLiteral("员工");
        addAdvance(owner, QStringLiteral("7"), QStringLiteral("2024-01-15"), 1000000);
        addAdvance(owner, QStringLiteral("7"), QStringLiteral("2024-03-31"), 500000);
        addAdvance(owner, QStringLiteral("7"), QStringLiteral("2024-04-01"), 300000);
        addAdvance(owner, QStringLiteral("7"), QStringLiteral("2024-01-02"), 999999, 1);
        addPayment(owner, QStringLiteral("7"), QStringLiteral("2024-03-01"), 200000, 1);
        addPayment(owner, QStringLiteral("7"), QStringLiteral("2024-03-01"), 700000, 1, 1);
        addPayment(owner, QStringLiteral("7"), QStringLiteral("2024-03-01"), 800000, 0);
        addAdvance(emp, QStringLiteral("7"), QStringLiteral("2024-01-20"), 50000);
        addPayment(owner, QStringLiteral("8"), QStringLiteral("2025-01-31"), 10000, 1);
        // The owner is built with empty names: only its number and type reach the balance.
        QCOMPARE(ledger::advanceBalance(Party::owner(7, QString(), QString()), period).units(), owner7);
        QCOMPARE(ledger::advanceBalance(Party::employee(QStringLiteral("7"), QString()), period).units(), employee7);
        QCOMPARE(ledger::advanceBalance(Party::owner(8, QString(), QString()), period).units(), owner8);
    }

    void otherPartiesAreListedByOffice() {
        // Office 9 holds exactly one other-party receipt in March, key 42. An office with none
        // gives an empty list, not an error.
        QCOMPARE(keysOf(listOfficeRecords(RecordKind::Receipt, PartyKind::Other, QStringLiteral("9"), kMarch)),
                 QList<qint64>{42});
        QVERIFY(listOfficeRecords(RecordKind::Receipt, PartyKind::Other, QStringLiteral("77"), kMarch).isEmpty());
    }

    void codeLists() {
        // K1 comes first even though it was not inserted first, so the list is ordered by code.
        QCOMPARE(invoiceTypes().first().first, QStringLiteral("K1")); // by code, not by insertion
        QCOMPARE(paymentMethods().size(), 2);
        // "e001" finds the entry stored as E001, so the lookup ignores case. A name that is no
        // operator code gives no entry.
        QCOMPARE(operatorEntry(QStringLiteral("e001"))->second, QStringLiteral("张会计"));
        QVERIFY(!operatorEntry(QStringLiteral("超级用户")));
    }
};

QTEST_GUILESS_MAIN(TestRecordStore)
#include "test_record_store.moc"
