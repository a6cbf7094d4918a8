#include "db/connection.h"
#include "db/fetch_check.h"
#include "reports/detail_run.h"
#include "reports/report_sql.h"
#include "test_database.h"

#include <QTest>

using reports::DetailRun;
using reports::Kind;
using reports::PartyKind;
using reports::RunSettings;

namespace {

const QList<Kind> kOwnerKinds{Kind::NetIncome, Kind::Collections, Kind::AdvanceReceipts, Kind::Payouts,
                              Kind::AdvancePayouts};
const QStringList kItems{"10", "2", "D01", "D02", "I01", "X01", "I0101"};

QStringList runRows(RunSettings s, const QStringList& listed) {
    DetailRun run(s);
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

} // namespace

// The report's statements without a window: lists split where a statement could not bind them all.
class TestDetailRun : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_db = std::make_unique<TestDatabase>(QStringList{QStringLiteral("reports.sql")});
        VELMORA_REQUIRE_DB(*m_db);
    }
    void cleanup() { m_db.reset(); }

    // However few values a statement may bind, the report is the same as from one statement per table.
    void chunkedListsGiveTheSameReport_data() {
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
        const QStringList whole = runRows(s, listed);
        QCOMPARE(whole.size(), lines);
        for (int limit : {3, 5, 8}) {
            s.parameterLimit = limit;
            QCOMPARE(runRows(s, listed), whole);
        }
    }

    void unifiedSumsInChunks() {
        const QDate first(2024, 3, 1), last(2024, 3, 31);
        for (int limit : {0, 6, 7}) {
            QCOMPARE(reports::ownerUnifiedSum("9", kItems, first, last, limit), db::Money::fromUnits(450000));
            QCOMPARE(reports::employeeUnifiedSum(kItems, first, last, limit), db::Money::fromUnits(710000));
        }
        QCOMPARE(reports::ownerUnifiedSum("9", {}, first, last), db::Money());
    }

    void chunkPlans_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("used");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("shape"); // chunk sizes "a,b/c,d"
        QTest::newRow("fits") << 4 << 3 << true << 10 << "4/3";
        QTest::newRow("long first list") << 12 << 2 << true << 10 << "8,4/2";
        QTest::newRow("both long") << 12 << 9 << true << 10 << "5,5,2/5,4";
        QTest::newRow("second not asked") << 12 << 0 << false << 10 << "10,2/0";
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
            while (q.next())
                ++rows;
            db::checkFetched(q);
            return rows;
        };
        QVERIFY_THROWS_EXCEPTION(db::DbError, readAll());
    }

private:
    std::unique_ptr<TestDatabase> m_db;
};

QTEST_MAIN(TestDetailRun)
#include "test_detail_run.moc"
