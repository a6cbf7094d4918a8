/*
 * Builds a throwaway SQLite file in a temporary directory and makes it the connection the db layer
 * uses, so each TestDatabase gives a test its own database. The schema, the optional demo data and
 * the fixtures all load through SQLite, and only then is the file reopened through the driver
 * under test if that is not QSQLITE. Failures are stored as text in m_error rather than thrown,
 * and ok() reports them.
 */
#include "test_database.h"

#include "db/connection.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>

QString TestDatabase::driver() {
    const QString d = qEnvironmentVariable("VELMORA_TEST_DRIVER");
    return d.isEmpty() ? QStringLiteral("QSQLITE") : d;
}

QString TestDatabase::fixture(const QString& name) {
    // An absolute path is returned unchanged; any other name is taken relative to the fixture
    // directory.
    if (name.startsWith(u'/'))
        return name;
    return QStringLiteral(VELMORA_FIXTURE_DIR "/") + name;
}

TestDatabase::TestDatabase(const QStringList& fixtures, bool withDemo) {
    m_path = m_dir.filePath(QStringLiteral("test.db"));
    {
        QFile f(m_path);
        f.open(QIODevice::WriteOnly);
    }
    try {
        if (auto err = db::openSqliteFile(m_path)) {
            m_error = *err;
            return;
        }
        // A test database need not survive a power cut; skipping the syncs keeps the suite fast.
        db::exec(QStringLiteral("PRAGMA synchronous = OFF"));
        // All scripts run in one transaction; if one throws, COMMIT is skipped and the catch keeps
        // the error text.
        db::exec(QStringLiteral("BEGIN"));
        db::runScript(QStringLiteral(VELMORA_SQL_DIR "/sqlite/schema.sql"));
        if (withDemo)
            db::runScript(QStringLiteral(VELMORA_SQL_DIR "/sqlite/demo.sql"));
        for (const QString& f : fixtures)
            db::runScript(fixture(f));
        db::exec(QStringLiteral("COMMIT"));
        // The file is complete at this point, so the second driver opens an already populated
        // database.
        if (driver() != QStringLiteral("QSQLITE")) {
            if (auto err = db::openSqliteFile(m_path, driver())) {
                m_error = *err;
                return;
            }
            db::exec(QStringLiteral("PRAGMA synchronous = OFF"));
        }
    } catch (const db::DbError& e) {
        m_error = e.description();
    }
}

TestDatabase::~TestDatabase() {
    db::closeConnection();
}

void TestDatabase::run(const QString& sql) {
    db::runScriptText(sql);
}

int TestDatabase::rowCount(const QString& table) {
    return db::scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

QString TestDatabase::openSecondConnection(const QString& name) const {
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    c.setDatabaseName(m_path);
    // The 2000 ms busy timeout makes this connection wait for locks held by the main one instead
    // of failing at once.
    c.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!c.open())
        return c.lastError().text();
    return {};
}
