#pragma once

#include "core/error.h"
#include "sql_dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <optional>

namespace db {

// A statement the database refused, with the driver's number and text.
class DbError : public core::Error {
public:
    using core::Error::Error;
};

// The one process-wide connection. Every open replaces the earlier one.
QSqlDatabase theConnection();
const SqlDialect& dialect();
bool isOpen();

// Builds the provider-style text the program keeps in memory; it holds the password, so it is never shown.
QString buildConnectionString(const QString& user, const QString& password, const QString& database,
                              const QString& server);
QString connectionString();

// Opens theConnection for the four settings. "sqlite:PATH" opens an SQLite file; anything else reaches
// SQL Server through ODBC and FreeTDS. On failure returns the driver's description and leaves a closed connection.
std::optional<QString> openConnection(const QString& user, const QString& password, const QString& database,
                                      const QString& server, int timeoutSeconds = 30);
// Opens an SQLite file through the given Qt driver ("QSQLITE", or "QODBC" with the SQLite ODBC driver).
std::optional<QString> openSqliteFile(const QString& path, const QString& driver = QStringLiteral("QSQLITE"));
void closeConnection();

// Braces one ODBC attribute value so that ';' and '=' in it cannot end the attribute.
QString odbcQuote(const QString& value);
// Why the driver cannot carry a setting's value (it holds "};"), named by label; nothing when it can.
std::optional<QString> odbcRefusal(const QString& label, const QString& value);

// Forward-only query on theConnection with every value bound; throws DbError when refused, and before it runs when
// it would write a text its column cannot hold (checkWrittenTexts).
QSqlQuery exec(const QString& sql, const QVariantList& params = {});
// First column of the first row, or a null QVariant when there is no row.
QVariant scalar(const QString& sql, const QVariantList& params = {});
// Rows affected by an UPDATE or DELETE.
int execAffected(const QString& sql, const QVariantList& params = {});
// Runs an UPDATE or DELETE that must find its row; when another user removed the row meanwhile it throws
// DbError(kRowGone) rather than letting the caller report a success.
constexpr int kRowGone = -2;
void execChangingRow(const QString& sql, const QVariantList& params);
// Runs an insert built by SqlDialect::insertReturningKey and reads the key it hands back; no key is a DbError.
qint64 insertReturningKey(const QString& sql, const QVariantList& params);
// Runs a script of statements that end with ';' at the end of a line ("--" lines are comments).
void runScript(const QString& path);
void runScriptText(const QString& text);

// A transaction that rolls back when it goes out of scope uncommitted. With lockForWrite, SQLite takes its
// write lock at the start so that re-reads inside cannot be overtaken by another writer.
class Transaction {
public:
    explicit Transaction(bool lockForWrite = false);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    bool m_open = false;
};

} // namespace db
