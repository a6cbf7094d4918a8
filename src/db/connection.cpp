/*
 * Keeps one process-wide Qt connection under a fixed name, with the engine's dialect and the
 * provider-style connection text in a function-local state; each open tears down the earlier
 * connection before registering a new one. Every statement passes through exec, which checks
 * written texts, uses an OdbcStatement for QODBC and a plain Qt query otherwise, prepares, binds
 * by position and throws DbError on refusal; the other runners build on it. Transaction uses SQL
 * BEGIN/COMMIT on SQLite and the driver's transaction calls otherwise.
 */
#include "connection.h"

#include "fetch_check.h"
#include "odbc_statement.h"
#include "text_rule.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QTextStream>
#include <QUuid>

namespace db {

namespace {

// Qt's registry holds the connection under this name, and every lookup here uses it, so a second
// open replaces the first rather than adding a second.
const QString kConnectionName = QStringLiteral("theConnection");

struct State {
    SqlDialect dialect;
    QString connectionString;
};

// Function-local static, filled by the open functions and read by dialect() and
// connectionString().
State& state() {
    static State s;
    return s;
}

// The server's own text where it gave one, else Qt's (which is then the driver's).
QString errorText(const QSqlError& e) {
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

// Uses the server's native code when it is a number, else Qt's error type as a number: native text
// "12" gives 12, and an empty one gives the type.
DbError toError(const QSqlError& e) {
    bool ok = false;
    const int number = e.nativeErrorCode().toInt(&ok);
    return DbError(ok ? number : int(e.type()), errorText(e));
}

bool isOdbc(const QSqlDatabase& c) {
    return c.driverName() == QStringLiteral("QODBC");
}

// For ODBC the first diagnostic is read straight from the driver's connection handle, keeping the
// server's own number and text. Without one, or for SQLite, Qt's last error is used.
DbError connectionError(const QSqlDatabase& c) {
    if (isOdbc(c)) {
        if (auto first = firstDiagnostic(c))
            return DbError(first->number, first->text);
    }
    return toError(c.lastError());
}

// Closes and unregisters the connection under the name, if there is one. It runs before every open
// and from closeConnection.
void resetConnection() {
    if (QSqlDatabase::contains(kConnectionName)) {
        {
            // Looked up without opening, and held in an inner scope so this copy is gone before
            // removeDatabase, which Qt otherwise reports as still in use.
            QSqlDatabase old = QSqlDatabase::database(kConnectionName, false);
            old.close();
        }
        QSqlDatabase::removeDatabase(kConnectionName);
    }
}

} // namespace

// Passing false means a lookup never reopens a connection that was closed.
QSqlDatabase theConnection() {
    return QSqlDatabase::database(kConnectionName, false);
}

const SqlDialect& dialect() {
    return state().dialect;
}

bool isOpen() {
    return QSqlDatabase::contains(kConnectionName) && theConnection().isOpen();
}

QString buildConnectionString(const QString& user, const QString& password, const QString& database,
                              const QString& server) {
    return QStringLiteral("Provider=SQLOLEDB.1;Password=") + password +
           QStringLiteral(";Persist Security Info=False;User ID=") + user + QStringLiteral(";Initial Catalog='") +
           database + QStringLiteral("';Data Source='") + server + QStringLiteral("'");
}

QString connectionString() {
    return state().connectionString;
}

QString odbcQuote(const QString& value) {
    // FreeTDS ends a braced value at the first '}' that is followed by ';' or by the end, and undoes no doubling:
    // the value goes in as it is, and odbcRefusal() turns away the one sequence that cannot be carried.
    return u'{' + value + u'}';
}

// A value such as "a};b" is refused with a message naming the setting by its label. Any value
// without that pair passes.
std::optional<QString> odbcRefusal(const QString& label, const QString& value) {
    if (!value.contains(QStringLiteral("};")))
        return std::nullopt;
    return QStringLiteral("%1中含有“};”，数据库驱动无法传递这样的值，请换用不含“};”的%1。").arg(label);
}

std::optional<QString> openSqliteFile(const QString& path, const QString& driver) {
    resetConnection();
    QSqlDatabase c = QSqlDatabase::addDatabase(driver, kConnectionName);
    // The dialect is set before opening, so a failed open still leaves the SQLite dialect in
    // place.
    state().dialect = SqlDialect(Engine::SQLite);
    if (driver == QStringLiteral("QODBC")) {
        c.setDatabaseName(QStringLiteral("DRIVER=SQLite3;Database=") + path +
                          QStringLiteral(";Timeout=5000;NoWCHAR=0"));
    } else {
        // Only the QSQLITE path checks for the file, since QSQLITE would otherwise create an empty
        // database at that path.
        if (!QFile::exists(path))
            return QStringLiteral("无法打开数据库文件 %1").arg(path);
        c.setDatabaseName(path);
        c.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!c.open())
        return errorText(c.lastError());
    QSqlQuery pragma(c);
    pragma.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // Up to 64 MiB of pages, taken only as pages are read. The statistics read the records of thousands of parties
    // through the party index and so visit the record tables' pages out of order, many times each: with 16 MiB the
    // owner statistics of 20,000 owners read their rows in 1.7 times the time, with SQLite's own 2 MiB in twice it.
    pragma.exec(QStringLiteral("PRAGMA cache_size = -65536"));
    return std::nullopt;
}

std::optional<QString> openConnection(const QString& user, const QString& password, const QString& database,
                                      const QString& server, int timeoutSeconds) {
    state().connectionString = buildConnectionString(user, password, database, server);
    // "sqlite:" is seven characters, so "sqlite:/data/a.db" opens /data/a.db through QSQLITE.
    if (server.startsWith(QStringLiteral("sqlite:")))
        return openSqliteFile(server.mid(7));

    // Every value is checked before resetConnection, so a refused value leaves the earlier
    // connection open.
    const std::pair<QString, QString> values[] = {{QStringLiteral("服务器名"), server},
                                                  {QStringLiteral("数据库名"), database},
                                                  {QStringLiteral("用户名"), user},
                                                  {QStringLiteral("密码"), password}};
    for (const auto& [label, value] : values) {
        if (auto refusal = odbcRefusal(label, value))
            return refusal;
    }

    resetConnection();
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), kConnectionName);
    state().dialect = SqlDialect(Engine::SqlServer);
    if (!c.isValid())
        return QStringLiteral("ODBC driver not available");
    c.setDatabaseName(QStringLiteral("DRIVER={FreeTDS};Server=") + odbcQuote(server) + QStringLiteral(";Database=") +
                      odbcQuote(database) + QStringLiteral(";UID=") + odbcQuote(user) + QStringLiteral(";PWD=") +
                      odbcQuote(password) + QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8"));
    c.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(timeoutSeconds));
    if (!c.open())
        return errorText(c.lastError());
    return std::nullopt;
}

void closeConnection() {
    resetConnection();
}

QSqlQuery exec(const QString& sql, const QVariantList& params) {
    // Every store writes through here: a text neither engine would keep whole is refused before anything runs.
    checkWrittenTexts(sql, params);
    const QSqlDatabase c = theConnection();
    // QODBC connections get the OdbcStatement result, which the QSqlQuery then owns; SQLite uses
    // Qt's own result.
    QSqlQuery q = isOdbc(c) ? QSqlQuery(newOdbcStatement(c)) : QSqlQuery(c);
    q.setForwardOnly(true);
    // Decimals then arrive as exact text (see readColumn), which Money::fromDecimalText can read
    // without rounding.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql))
        throw toError(q.lastError());
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec())
        throw toError(q.lastError());
    return q;
}

QVariant scalar(const QString& sql, const QVariantList& params) {
    QSqlQuery q = exec(sql, params);
    if (!q.next())
        return {};
    return q.value(0);
}

int execAffected(const QString& sql, const QVariantList& params) {
    QSqlQuery q = exec(sql, params);
    return q.numRowsAffected();
}

void execChangingRow(const QString& sql, const QVariantList& params) {
    // Only a count of exactly zero throws. A -1, which means the driver could not give a count,
    // passes.
    if (execAffected(sql, params) == 0)
        throw DbError(kRowGone, QStringLiteral("该记录已不存在，可能已被其他用户删除"));
}

void checkFetched(const QSqlQuery& query) {
    const QSqlError e = query.lastError();
    if (e.type() != QSqlError::NoError)
        throw toError(e);
}

qint64 insertReturningKey(const QString& sql, const QVariantList& params) {
    if (dialect().isSqlite()) {
        // The SQLite insert returns no row. The key comes from last_insert_rowid on the same
        // connection, after finish() has ended the insert statement.
        QSqlQuery insert = exec(sql, params);
        if (insert.numRowsAffected() != 1)
            throw DbError(-1, QStringLiteral("新记录未能写入"));
        insert.finish();
        return scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    }
    QSqlQuery q = exec(sql, params);
    bool ok = false;
    qint64 key = 0;
    // The statement built by SqlDialect::insertReturningKey hands the key back as the first column
    // of its first row.
    if (q.next())
        key = q.value(0).toLongLong(&ok);
    else if (q.lastError().isValid())
        throw toError(q.lastError());
    // A missing row with no error, or a first value that is not a number, leaves ok false.
    if (!ok)
        throw DbError(-1, QStringLiteral("新记录的编号未能读回"));
    // Step past the end so SQLite finishes the statement before the next one runs.
    while (q.next()) {
    }
    return key;
}

// Lines are collected untrimmed until a trimmed line ends with ';', so "CREATE TABLE t(", "  a
// INT" and ");" run as one statement with the ';' included. A "--" marks a comment only at the
// start of a line.
void runScriptText(const QString& text) {
    QString statement;
    const QStringList lines = text.split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QStringLiteral("--")))
            continue;
        statement += raw + u'\n';
        if (line.endsWith(u';')) {
            exec(statement.trimmed());
            statement.clear();
        }
    }
    // Text after the last ';' still runs as one final statement.
    if (!statement.trimmed().isEmpty())
        exec(statement.trimmed());
}

void runScript(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DbError(-1, QStringLiteral("cannot read %1").arg(path));
    runScriptText(QString::fromUtf8(f.readAll()));
}

// SQLite begins with explicit SQL so that BEGIN IMMEDIATE can take the write lock at once; other
// engines use the driver's transaction call.
Transaction::Transaction(bool lockForWrite) {
    if (dialect().isSqlite()) {
        exec(lockForWrite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    } else {
        QSqlDatabase c = theConnection();
        if (!c.transaction())
            throw connectionError(c);
    }
    // Set only after the begin succeeded, so a throwing constructor leaves nothing to roll back.
    m_open = true;
}

// For SQLite this uses a plain query rather than exec, and nothing here throws, so no exception
// leaves the destructor.
Transaction::~Transaction() {
    if (!m_open)
        return;
    if (dialect().isSqlite()) {
        QSqlQuery q(theConnection());
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        theConnection().rollback();
    }
}

void Transaction::commit() {
    if (dialect().isSqlite()) {
        exec(QStringLiteral("COMMIT"));
    } else {
        QSqlDatabase c = theConnection();
        if (!c.commit())
            throw connectionError(c);
    }
    // Cleared only after the commit succeeded. A refused commit throws first, and the destructor
    // then rolls back.
    m_open = false;
}

} // namespace db
