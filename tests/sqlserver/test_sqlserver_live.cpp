/*
 * Runs against a real SQL Server. initTestCase opens the shared db connection from the environment
 * and creates a table named after the process id, a log table, and a trigger that copies every
 * inserted 名称 into the log. Each case then writes into that one table through
 * db::insertReturningKey, db::scalar or db::exec, so every case depends on initTestCase having
 * created it, and rows left by earlier cases stay in place. cleanupTestCase drops both tables and
 * closes the connection.
 */
#include "db/connection.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTest>

// The SQL Server checks against a real server, when VELMORA_TEST_MSSQL names one (with VELMORA_TEST_MSSQL_USER,
// VELMORA_TEST_MSSQL_PASSWORD and VELMORA_TEST_MSSQL_DATABASE, default tempdb). Without it every case is skipped.
// Works in two scratch tables of its own, dropped again at the end.
class TestSqlServerLive : public QObject {
    Q_OBJECT

    QString m_table;
    const QString& table() const { return m_table; }

private slots:
    void initTestCase() {
        const QString server = qEnvironmentVariable("VELMORA_TEST_MSSQL");
        if (server.isEmpty())
            QSKIP("VELMORA_TEST_MSSQL names no SQL Server");
        QString database = qEnvironmentVariable("VELMORA_TEST_MSSQL_DATABASE");
        if (database.isEmpty())
            database = QStringLiteral("tempdb");
        const auto error = db::openConnection(qEnvironmentVariable("VELMORA_TEST_MSSQL_USER"),
                                              qEnvironmentVariable("VELMORA_TEST_MSSQL_PASSWORD"), database, server);
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        // The process id keeps two runs against one server from sharing a table: for pid 4242 the
        // name ends in _check_4242.
        m_table = QStringLiteral("dbo.velmora_check_%1").arg(QCoreApplication::applicationPid());
        // 摘要 holds exactly the 500 characters of the longest text case, and the UNIQUE 代号 column
        // is what duplicateKeyShowsTheServersNumber runs into.
        db::exec(QStringLiteral("CREATE TABLE %1 (ID int IDENTITY(1, 1) PRIMARY KEY, 名称 nvarchar(100) NULL, "
                                "摘要 nvarchar(500) NULL, 代号 nvarchar(8) NULL UNIQUE)")
                     .arg(table()));
        // An audit trigger that makes keys of its own, as a database administrator might add.
        db::exec(QStringLiteral("CREATE TABLE %1_log (ID int IDENTITY(1000, 1) PRIMARY KEY, 名称 nvarchar(100))")
                     .arg(table()));
        // The log's keys start at 1000, so a key read that crossed into the trigger's insert would
        // come back as 1000 or more instead of the table's own small key.
        db::exec(QStringLiteral("CREATE TRIGGER %1_audit ON %1 AFTER INSERT AS INSERT INTO %1_log (名称) "
                                "SELECT 名称 FROM inserted")
                     .arg(table()));
    }

    void cleanupTestCase() {
        // If initTestCase skipped or failed before naming the table, or the connection is gone,
        // there is nothing to drop.
        if (m_table.isEmpty() || !db::isOpen())
            return;
        // Dropping the table also removes its trigger, so only the log table needs a second drop.
        db::exec(QStringLiteral("DROP TABLE %1").arg(table()));
        db::exec(QStringLiteral("DROP TABLE %1_log").arg(table()));
        db::closeConnection();
    }

    void insertOnATableWithATriggerReadsItsOwnKey() {
        const QString sql = db::dialect().insertReturningKey(table(), QStringLiteral("ID"), {QStringLiteral("名称")});
        const qint64 first = db::insertReturningKey(sql, {QStringLiteral("业主")});
        const qint64 second = db::insertReturningKey(sql, {QStringLiteral("员工")});
        // Two inserts in a row get consecutive IDENTITY(1, 1) keys, so the second key is the first
        // plus one.
        QCOMPARE(second, first + 1);
        QVERIFY(first < 1000);
        QCOMPARE(db::scalar(QStringLiteral("SELECT 名称 FROM %1 WHERE ID = ?").arg(table()), {second}).toString(),
                 QStringLiteral("员工"));
    }

    void textComesBackIntactAndIsFound_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("代收代付") << QStringLiteral("代收代付");
        // One character from CJK extension A, beyond the characters a GBK code page can hold.
        QTest::newRow("outside GBK, extension A") << QStringLiteral("刘䶮");
        // 𠮷 lies outside the BMP and takes two UTF-16 units, a surrogate pair, so the text must
        // survive as a pair.
        QTest::newRow("outside GBK and the BMP") << QStringLiteral("𠮷野家");
        QTest::newRow("a full summary") << QString(500, u'摘');
    }
    void textComesBackIntactAndIsFound() {
        QFETCH(QString, text);
        const QString sql = db::dialect().insertReturningKey(table(), QStringLiteral("ID"), {QStringLiteral("摘要")});
        const qint64 key = db::insertReturningKey(sql, {text});
        QCOMPARE(db::scalar(QStringLiteral("SELECT 摘要 FROM %1 WHERE ID = ?").arg(table()), {key}).toString(), text);
        // The equality lookup finds the row again only when the parameter compares equal to the
        // text the server stored.
        QCOMPARE(db::scalar(QStringLiteral("SELECT ID FROM %1 WHERE 摘要 = ?").arg(table()), {text}).toLongLong(), key);
    }

    void duplicateKeyShowsTheServersNumber() {
        const QString sql = QStringLiteral("INSERT INTO %1 (代号) VALUES (?)").arg(table());
        // The first insert of DUP succeeds; the second breaks the UNIQUE constraint on 代号, and
        // 2627 is the server's number for a violated PRIMARY KEY or UNIQUE constraint. Because
        // each run works in a fresh table, the first insert always goes through.
        db::exec(sql, {QStringLiteral("DUP")});
        try {
            db::exec(sql, {QStringLiteral("DUP")});
            QFAIL("a duplicate key was accepted");
        } catch (const db::DbError& e) {
            QCOMPARE(e.number(), 2627);
        }
    }
};

QTEST_GUILESS_MAIN(TestSqlServerLive)
#include "test_sqlserver_live.moc"
