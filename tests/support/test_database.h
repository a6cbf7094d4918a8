#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A fresh SQLite database built from the project's schema (and the demo data when asked), plus fixture
// scripts, opened as theConnection through the driver under test (VELMORA_TEST_DRIVER: QSQLITE or QODBC).
class TestDatabase {
public:
    explicit TestDatabase(const QStringList& fixtures = {}, bool withDemo = false);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString path() const { return m_path; }
    static QString driver();
    // Runs fixture SQL text on the open connection.
    static void run(const QString& sql);
    // The number of rows in the table, deleted ones included.
    static int rowCount(const QString& table);
    // Opens a second, independent connection to the same file (for concurrency cases); the caller removes it.
    QString openSecondConnection(const QString& name) const;

    // A fixture file from tests/fixtures by name, or an absolute path.
    static QString fixture(const QString& name);

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_error;
};

#define VELMORA_REQUIRE_DB(db) QVERIFY2((db).ok(), qPrintable((db).error()))
