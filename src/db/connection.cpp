#include "connection.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTextStream>
#include <QUuid>

#include <sql.h>
#include <sqlext.h>
#include <vector>

namespace db {

namespace {

const QString kConnectionName = QStringLiteral("theConnection");

struct State {
    SqlDialect dialect;
    QString connectionString;
};

State& state() {
    static State s;
    return s;
}

DbError toError(const QSqlError& e) {
    bool ok = false;
    int number = e.nativeErrorCode().toInt(&ok);
    if (!ok)
        number = static_cast<int>(e.type());
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.text();
    if (text.isEmpty())
        text = e.driverText();
    return DbError(number, text);
}

// The ODBC handle behind a Qt SQL driver or result, or null for other drivers.
SQLHANDLE odbcHandle(const QVariant& v) {
    if (!v.isValid() || v.metaType().id() != QMetaType::VoidStar)
        return nullptr;
    return *static_cast<SQLHANDLE const*>(v.constData());
}

bool isOdbc() {
    return theConnection().driverName() == QStringLiteral("QODBC");
}

// The first diagnostic record of an ODBC handle: the server's own number and text. Qt reports the last record,
// which with FreeTDS is a follow-up such as 3621 "The statement has been terminated." instead of 547 or 2627.
std::optional<DbError> firstDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle) {
    if (!handle)
        return std::nullopt;
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::vector<SQLWCHAR> text(1024);
    SQLRETURN r = SQLGetDiagRecW(handleType, handle, 1, state, &native, text.data(), SQLSMALLINT(text.size()), &length);
    if (r == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(text.size())) {
        text.resize(size_t(length) + 1);
        r = SQLGetDiagRecW(handleType, handle, 1, state, &native, text.data(), SQLSMALLINT(text.size()), &length);
    }
    if (!SQL_SUCCEEDED(r))
        return std::nullopt;
    QString message =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()), qMin<qsizetype>(length, text.size() - 1));
    // Drivers put their own names in brackets before the server's text ("[FreeTDS][SQL Server]...").
    while (message.startsWith(u'[') && message.indexOf(u']') > 0)
        message = message.mid(message.indexOf(u']') + 1);
    return DbError(native, message.trimmed());
}

DbError toError(const QSqlQuery& q) {
    if (isOdbc()) {
        if (auto first = firstDiagnostic(SQL_HANDLE_STMT, odbcHandle(q.result()->handle())))
            return *first;
    }
    return toError(q.lastError());
}

DbError connectionError(const QSqlDatabase& c) {
    if (isOdbc()) {
        if (auto first = firstDiagnostic(SQL_HANDLE_DBC, odbcHandle(c.driver()->handle())))
            return *first;
    }
    return toError(c.lastError());
}

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters must be UTF-16");

// Parameters bound straight on the ODBC statement. Qt's ODBC driver switches its Unicode mode off for FreeTDS and
// then declares every text as VARCHAR in the database's code page, where Chinese text outside that code page (or
// all of it, on a Western database) turns into '?'. Here text goes out as NVARCHAR, UTF-16, whatever the code page.
class OdbcParameters {
public:
    // Binds every value; false (with the driver's error) when one is refused.
    std::optional<DbError> bind(SQLHSTMT statement, const QVariantList& params) {
        m_statement = statement;
        m_buffers.reserve(size_t(params.size()));
        m_indicators.reserve(size_t(params.size()));
        for (qsizetype i = 0; i < params.size(); ++i) {
            if (!bindOne(SQLUSMALLINT(i + 1), params[i]))
                return firstDiagnostic(SQL_HANDLE_STMT, statement)
                    .value_or(DbError(-1, QStringLiteral("参数无法绑定")));
        }
        return std::nullopt;
    }
    // The statement keeps bindings until told otherwise; they must not outlive the buffers.
    ~OdbcParameters() {
        if (m_statement)
            SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
    }

private:
    bool bindOne(SQLUSMALLINT number, const QVariant& v) {
        const bool null = v.isNull();
        QByteArray data;
        SQLSMALLINT cType = SQL_C_WCHAR;
        SQLSMALLINT sqlType = SQL_WVARCHAR;
        SQLULEN columnSize = 4000;
        SQLSMALLINT digits = 0;
        switch (v.metaType().id()) {
        case QMetaType::Bool:
            cType = SQL_C_BIT;
            sqlType = SQL_BIT;
            columnSize = 1;
            data = raw<unsigned char>(v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            cType = SQL_C_SLONG;
            sqlType = SQL_INTEGER;
            columnSize = 10;
            data = raw<SQLINTEGER>(SQLINTEGER(v.toInt()));
            break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            columnSize = 19;
            data = raw<SQLBIGINT>(SQLBIGINT(v.toLongLong()));
            break;
        case QMetaType::Double:
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            columnSize = 15;
            data = raw<double>(v.toDouble());
            break;
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            cType = SQL_C_TYPE_DATE;
            sqlType = SQL_TYPE_DATE;
            columnSize = 10;
            data = raw<SQL_DATE_STRUCT>({SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())});
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            const QDate d = dt.date();
            const QTime t = dt.time();
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            columnSize = 23;
            digits = 3;
            data = raw<SQL_TIMESTAMP_STRUCT>({SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day()),
                                              SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()),
                                              SQLUSMALLINT(t.second()), SQLUINTEGER(t.msec()) * 1000000u});
            break;
        }
        case QMetaType::QByteArray:
            data = v.toByteArray();
            cType = SQL_C_BINARY;
            sqlType = data.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
            columnSize = SQLULEN(qMax<qsizetype>(1, data.size()));
            break;
        default: {
            const QString text = v.toString();
            data = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
            // One declared size for every short text keeps the server's cached plans reusable.
            if (text.size() > 4000) {
                sqlType = SQL_WLONGVARCHAR;
                columnSize = SQLULEN(text.size());
            }
            break;
        }
        }
        m_buffers.push_back(data);
        m_indicators.push_back(null ? SQL_NULL_DATA : SQLLEN(data.size()));
        QByteArray& buffer = m_buffers.back();
        // An empty text still needs an address the driver may read.
        static char empty[2] = {};
        const SQLRETURN r =
            SQLBindParameter(m_statement, number, SQL_PARAM_INPUT, cType, sqlType, columnSize, digits,
                             buffer.isEmpty() ? empty : buffer.data(), SQLLEN(buffer.size()), &m_indicators.back());
        return SQL_SUCCEEDED(r);
    }

    template <typename T> static QByteArray raw(const T& value) {
        return QByteArray(reinterpret_cast<const char*>(&value), sizeof(T));
    }

    SQLHSTMT m_statement = nullptr;
    // Reserved up front: the driver keeps the addresses until the statement has run.
    std::vector<QByteArray> m_buffers;
    std::vector<SQLLEN> m_indicators;
};

QString errorText(const QSqlError& e) {
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.driverText();
    return text.isEmpty() ? e.text() : text;
}

void resetConnection() {
    if (QSqlDatabase::contains(kConnectionName)) {
        {
            QSqlDatabase old = QSqlDatabase::database(kConnectionName, false);
            old.close();
        }
        QSqlDatabase::removeDatabase(kConnectionName);
    }
}

} // namespace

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

std::optional<QString> odbcRefusal(const QString& label, const QString& value) {
    if (!value.contains(QStringLiteral("};")))
        return std::nullopt;
    return QStringLiteral("%1中含有“};”，数据库驱动无法传递这样的值，请换用不含“};”的%1。").arg(label);
}

std::optional<QString> openSqliteFile(const QString& path, const QString& driver) {
    resetConnection();
    QSqlDatabase c = QSqlDatabase::addDatabase(driver, kConnectionName);
    state().dialect = SqlDialect(Engine::SQLite);
    if (driver == QStringLiteral("QODBC")) {
        c.setDatabaseName(QStringLiteral("DRIVER=SQLite3;Database=") + path +
                          QStringLiteral(";Timeout=5000;NoWCHAR=0"));
    } else {
        if (!QFile::exists(path))
            return QStringLiteral("无法打开数据库文件 %1").arg(path);
        c.setDatabaseName(path);
        c.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!c.open())
        return errorText(c.lastError());
    QSqlQuery pragma(c);
    pragma.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    return std::nullopt;
}

std::optional<QString> openConnection(const QString& user, const QString& password, const QString& database,
                                      const QString& server, int timeoutSeconds) {
    state().connectionString = buildConnectionString(user, password, database, server);
    if (server.startsWith(QStringLiteral("sqlite:")))
        return openSqliteFile(server.mid(7));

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
    QSqlQuery q(theConnection());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql))
        throw toError(q);
    if (isOdbc()) {
        // Qt binds nothing itself, so the statement runs with these bindings.
        OdbcParameters bound;
        if (auto refused = bound.bind(odbcHandle(q.result()->handle()), params))
            throw *refused;
        if (!q.exec())
            throw toError(q);
        return q;
    }
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec())
        throw toError(q);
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
    if (execAffected(sql, params) == 0)
        throw DbError(kRowGone, QStringLiteral("该记录已不存在，可能已被其他用户删除"));
}

qint64 insertReturningKey(const QString& sql, const QVariantList& params) {
    if (dialect().isSqlite()) {
        QSqlQuery insert = exec(sql, params);
        if (insert.numRowsAffected() != 1)
            throw DbError(-1, QStringLiteral("新记录未能写入"));
        insert.finish();
        return scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    }
    QSqlQuery q = exec(sql, params);
    bool ok = false;
    qint64 key = 0;
    if (q.next())
        key = q.value(0).toLongLong(&ok);
    else if (q.lastError().isValid())
        throw toError(q);
    if (!ok)
        throw DbError(-1, QStringLiteral("新记录的编号未能读回"));
    // Step past the end so SQLite finishes the statement before the next one runs.
    while (q.next()) {
    }
    return key;
}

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
    if (!statement.trimmed().isEmpty())
        exec(statement.trimmed());
}

void runScript(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DbError(-1, QStringLiteral("cannot read %1").arg(path));
    runScriptText(QString::fromUtf8(f.readAll()));
}

Transaction::Transaction(bool lockForWrite) {
    if (dialect().isSqlite()) {
        exec(lockForWrite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    } else {
        QSqlDatabase c = theConnection();
        if (!c.transaction())
            throw connectionError(c);
    }
    m_open = true;
}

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
    m_open = false;
}

} // namespace db
