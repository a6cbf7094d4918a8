/*
 * Exercises reports::DetailRun and the report SQL helpers directly against the database, with no
 * window involved. init gives each case a fresh copy of reports.sql, and cleanup drops it. runRows
 * drives a run the way a window does: offices first for other parties, then each listed party,
 * then the total. It flattens the rows to "|"-joined text so runs under different parameter limits
 * can be compared exactly. StatementCount hooks SQLite's trace to count statements, planChunks is
 * checked for how it splits two lists within a room budget, and a row failing mid-fetch must raise
 * DbError.
 */
#include "db/connection.h"
#include "db/fetch_check.h"
#include "reports/detail_run.h"
#include "reports/report_sql.h"
#include "test_database.h"

#include <QSqlDriver>
#include <QTest>
#include <sqlite3.h>

using reports::DetailRun;
using reports::Kind;
using reports::PartyKind;
using reports::RunSettings;

namespace {

// The five kinds run for owners and employees. The chunk test also uses them for every party kind
// except Other.
const QList<Kind> kOwnerKinds{Kind::NetIncome, Kind::Collections, Kind::AdvanceReceipts, Kind::Payouts,
                              Kind::AdvancePayouts};
// Item codes bound into every statement as s.items.
const QStringList kItems{"10", "2", "D01", "D02", "I01", "X01", "I0101"};

// s.parties is the set bound into the statements, while listed is the parties that get report
// lines. In the "owners" row, 99 is bound but never listed.
QStringList runRows(RunSettings s, const QStringList& listed) {
    DetailRun run(s);
    // Offices are listed only for other parties. Their data row lists no one, so the offices are
    // its only lines besides the total.
    if (s.party == PartyKind::Other)
        run.listOffices();
    for (const QString& p : listed)
        run.listParty(p, QStringLiteral("名"));
    run.addTotal();
    const platform::CellTable rows = run.takeRows();
    QStringList out;
    for (int r = 0; r < rows.rows(); ++r)
        out << rows.texts(r).join(u'|');
    return out;
}

// Counts the statements SQLite runs on theConnection while it lives.
class StatementCount {
public:
    // For the SQLite driver, handle() holds a sqlite3*; data() points at that stored pointer,
    // hence the cast to sqlite3* const* and the dereference. Only the statement-count case builds
    // this object, and it skips every other driver first.
    StatementCount() {
        const QVariant handle = db::theConnection().driver()->handle();
        m_handle = *static_cast<sqlite3* const*>(handle.data());
        // SQLITE_TRACE_STMT fires as each statement starts to run. The captureless lambda converts
        // to the C callback, and the context pointer is &m_count, so each statement adds one.
        sqlite3_trace_v2(
            m_handle, SQLITE_TRACE_STMT,
            [](unsigned, void* count, void*, void*) {
                ++*static_cast<int*>(count);
                return 0;
            },
            &m_count);
    }
    // A zero mask with no callback removes the hook, so nothing writes through the address of this
    // object's m_count after it is gone.
    ~StatementCount() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    // Copying is barred because the hook holds this object's m_count address. A copy's destructor
    // would also remove the hook the original still relies on.
    StatementCount(const StatementCount&) = delete;
    StatementCount& operator=(const StatementCount&) = delete;
    int count() const { return m_count; }

private:
    sqlite3* m_handle = nullptr;
    int m_count = 0;
};

} // namespace

// The report's statements without a window: lists split where a statement could not bind them all.
class TestDetailRun : public QObject {
    Q_OBJECT
private slots:
    // A fresh database for every case, so a dropped table or an inserted row never leaks into the
    // next case.
    void init() {
        m_db = std::make_unique<TestDatabase>(QStringList{QStringLiteral("reports.sql")});
        VELMORA_REQUIRE_DB(*m_db);
    }
    void cleanup() { m_db.reset(); }

    // However few values a statement may bind, the report is the same as from one statement per table.
    void chunkedListsGiveTheSameReport_data() {
        // parties is what the statements bind, and listed is what gets lines. The long list adds a
        // hundred ids, 1000 to 1099, and still expects 22 lines.
        QTest::addColumn<int>("party");
        QTest::addColumn<QStringList>("parties");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<int>("lines");
        QTest::newRow("owners") << int(PartyKind::Owner) << QStringList{"4", "1", "2", "3", "99"}
                                << QStringList{"1", "2", "3", "4"} << 22;
        QStringList many{"4", "1", "2", "3"};
        for (int i = 1000; i < 1100; ++i)
            many << QString::number(i);
        QTest::newRow("owners among a long list")
            << int(PartyKind::Owner) << many << QStringList{"1", "2", "3", "4"} << 22;
        QTest::newRow("employees, one listed twice")
            << int(PartyKind::Employee) << QStringList{"E01", "E02", "E01"} << QStringList{"E01", "E02", "E01"} << 23;
        QTest::newRow("other parties") << int(PartyKind::Other) << QStringList{"9", "10", "3"} << QStringList{} << 7;
    }
    void chunkedListsGiveTheSameReport() {
        QFETCH(int, party);
        QFETCH(QStringList, parties);
        QFETCH(QStringList, listed);
        QFETCH(int, lines);
        RunSettings s;
        s.party = PartyKind(party);
        s.kinds = s.party == PartyKind::Other ? QList<Kind>{Kind::OtherIncome, Kind::OtherExpense} : kOwnerKinds;
        s.first = QDate(2024, 3, 1);
        s.last = QDate(2024, 3, 31);
        s.items = kItems;
        s.parties = parties;
        // The run with the limit RunSettings starts with is the reference. Limits 3, 5 and 8 must
        // then give the same rows, line for line.
        const QStringList whole = runRows(s, listed);
        QCOMPARE(whole.size(), lines);
        for (int limit : {3, 5, 8}) {
            s.parameterLimit = limit;
            QCOMPARE(runRows(s, listed), whole);
        }
    }

    // SQLite binds a long list of owners as one value, so the run takes one statement per table and the unified
    // sum however many owners are ticked; under the server's limit of 2,100 values the list goes in chunks.
    void statementsOfALongOwnerList_data() {
        // statements is the exact number SQLite's trace must see during construction, listing, the
        // unified sum and the total.
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("statements");
        // A limit of 0 leaves the list whole: one statement for each of the three tables, plus one
        // for the sum, makes 4.
        QTest::newRow("SQLite") << 0 << 4;
        // 40,000 owners in 20 chunks for each of the three tables, and one sum.
        QTest::newRow("the server's limit") << 2100 << 61;
    }
    void statementsOfALongOwnerList() {
        QFETCH(int, limit);
        QFETCH(int, statements);
        // StatementCount casts the driver handle to sqlite3*, which holds only under QSQLITE.
        if (TestDatabase::driver() != QStringLiteral("QSQLITE"))
            QSKIP("the statements are counted by SQLite's own trace, which only the SQLite driver reaches");
        RunSettings s;
        s.kinds = kOwnerKinds;
        s.first = QDate(2024, 3, 1);
        s.last = QDate(2024, 3, 31);
        s.items = kItems;
        // 40,000 owners are bound, but only four get lines, so the statement count, not the
        // output, shows the chunking.
        for (int id = 1; id <= 40000; ++id)
            s.parties << QString::number(id);
        s.parameterLimit = limit;
        // The count starts before DetailRun is built, so statements issued by its constructor are
        // counted too.
        StatementCount count;
        DetailRun run(s);
        for (const QString& id : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")})
            run.listParty(id, QStringLiteral("名"));
        // The sum is computed with the same limit while the counter lives, which is where the
        // final one of the 61 comes from.
        run.addUnifiedPayments(reports::ownerUnifiedSum("9", kItems, s.first, s.last, limit));
        run.addTotal();
        QCOMPARE(count.count(), statements);
        // The same report either way.
        QCOMPARE(run.takeRows().rows(), 23);
    }

    // An unsplit run (limit 0) and two small limits must all produce the same sums.
    void unifiedSumsInChunks() {
        const QDate first(2024, 3, 1), last(2024, 3, 31);
        for (int limit : {0, 6, 7}) {
            QCOMPARE(reports::ownerUnifiedSum("9", kItems, first, last, limit), db::Money::fromUnits(450000));
            QCOMPARE(reports::employeeUnifiedSum(kItems, first, last, limit), db::Money::fromUnits(710000));
        }
        // An empty item list gives a default Money, here with the helper's default limit.
        QCOMPARE(reports::ownerUnifiedSum("9", {}, first, last), db::Money());
    }

    void chunkPlans_data() {
        // shape gives the chunk sizes of the first list, then "/", then those of the second.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("used");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("shape"); // chunk sizes "a,b/c,d"
        // 4 + 3 = 7 fits within a room of 10, so each list is one chunk.
        QTest::newRow("fits") << 4 << 3 << true << 10 << "4/3";
        // The second list's 2 values take their share of the 10, leaving 8 for the first list,
        // which splits 8 then 4.
        QTest::newRow("long first list") << 12 << 2 << true << 10 << "8,4/2";
        // With both lists long, each chunk pair fits within 10 as 5 + 5, and the leftovers make 2
        // and 4.
        QTest::newRow("both long") << 12 << 9 << true << 10 << "5,5,2/5,4";
        // When the second list is not asked for, the first gets the whole room, giving 10 then 2.
        // The second then shows as one empty chunk.
        QTest::newRow("second not asked") << 12 << 0 << false << 10 << "10,2/0";
        // A second list that is asked for but empty yields no chunks on either side, so no
        // statement would run.
        QTest::newRow("empty list asked for") << 3 << 0 << true << 10 << "/";
    }
    void chunkPlans() {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, used);
        QFETCH(int, room);
        QFETCH(QString, shape);
        auto values = [](int n) {
            QStringList v;
            for (int i = 0; i < n; ++i)
                v << QString::number(i);
            return v;
        };
        const reports::ChunkPlan plan = reports::planChunks(values(first), values(second), used, 0, room);
        auto sizes = [](const QList<QStringList>& chunks) {
            QStringList s;
            for (const QStringList& c : chunks)
                s << QString::number(c.size());
            return s.join(u',');
        };
        QCOMPARE(sizes(plan.first) + u'/' + sizes(plan.second), shape);
    }

    // A row that fails while the rows are read is an error, not the end of the rows.
    void failureWhileReading() {
        // The third row overflows; one driver fails at the first step, the other only at that row.
        auto readAll = [] {
            QSqlQuery q = db::exec(QStringLiteral("SELECT abs(v) FROM (SELECT 1 AS v UNION ALL SELECT 2 UNION ALL "
                                                  "SELECT -9223372036854775807 - 1)"));
            int rows = 0;
            // next() returns false on an error just as at the end of the rows, so this loop alone
            // cannot tell the two apart. The test expects checkFetched to raise DbError for the
            // failed fetch.
            while (q.next())
                ++rows;
            db::checkFetched(q);
            return rows;
        };
        // The exception may come from exec, on a driver that fails at the first step, or from
        // checkFetched, on one that fails only at the third row.
        QVERIFY_THROWS_EXCEPTION(db::DbError, readAll());
    }

private:
    std::unique_ptr<TestDatabase> m_db;
};

QTEST_MAIN(TestDetailRun)
#include "test_detail_run.moc"
