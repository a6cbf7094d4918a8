/*
 * Runs statements on a Qt connection through the ODBC API directly, behind a QSqlResult that
 * QSqlQuery drives. prepare allocates a statement handle and prepares the UTF-16 text; exec binds
 * the query's values through Parameters for the span of SQLExecute, then describes the columns.
 * Rows are fetched forward only, and each row's cells are read on demand, in column order, with
 * SQLGetData. When the rows run out, or at once for a statement with no columns, drain reads the
 * rest of the batch so the connection can take the next statement; failures become QSqlError
 * values carrying the driver's first diagnostic.
 */
#include "odbc_statement.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>
#include <vector>

namespace db {

namespace {

// Text passes between QString and the driver as raw UTF-16, with no conversion.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters must be UTF-16");

// The QODBC driver's handle() carries the connection handle as a void*; any other content gives
// nullptr.
SQLHANDLE handleOf(const QVariant& v) {
    if (!v.isValid() || v.metaType().id() != QMetaType::VoidStar)
        return nullptr;
    return *static_cast<SQLHANDLE const*>(v.constData());
}

QString fromWide(const SQLWCHAR* text, qsizetype length) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// Reads the first diagnostic record of a handle. It gives nothing for a null handle or when the
// driver has no record.
std::optional<Diagnostic> firstRecord(SQLSMALLINT handleType, SQLHANDLE handle) {
    if (!handle)
        return std::nullopt;
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::vector<SQLWCHAR> text(1024);
    SQLRETURN r = SQLGetDiagRecW(handleType, handle, 1, state, &native, text.data(), SQLSMALLINT(text.size()), &length);
    // length counts characters without the terminator. A 1500-character message gives length 1500
    // against a buffer of 1024, so the buffer grows to 1501 and the record is read again.
    if (r == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(text.size())) {
        text.resize(size_t(length) + 1);
        r = SQLGetDiagRecW(handleType, handle, 1, state, &native, text.data(), SQLSMALLINT(text.size()), &length);
    }
    if (!SQL_SUCCEEDED(r))
        return std::nullopt;
    // qMin keeps the length within the buffer when even the second read was cut short.
    QString message = fromWide(text.data(), qMin<qsizetype>(length, qsizetype(text.size()) - 1));
    // Drivers put their own names in brackets before the server's text ("[FreeTDS][SQL Server]...").
    while (message.startsWith(u'[') && message.indexOf(u']') > 0)
        message = message.mid(message.indexOf(u']') + 1);
    return Diagnostic{int(native), message.trimmed()};
}

// Input parameters bound by type: text as NVARCHAR in UTF-16, whole numbers, dates and times as such.
class Parameters {
public:
    // False when the driver refuses a value; its diagnostic is then on the statement.
    bool bind(SQLHSTMT statement, const QVariantList& params) {
        m_statement = statement;
        // Reserving keeps push_back from moving the indicators whose addresses SQLBindParameter
        // already holds.
        m_buffers.reserve(size_t(params.size()));
        m_indicators.reserve(size_t(params.size()));
        for (qsizetype i = 0; i < params.size(); ++i) {
            if (!bindOne(SQLUSMALLINT(i + 1), params[i]))
                return false;
        }
        return true;
    }
    // The statement keeps bindings until told otherwise; they must not outlive the buffers.
    ~Parameters() {
        // Set only once bind has run, so a Parameters that was never bound touches no statement.
        if (m_statement)
            SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
    }

private:
    bool bindOne(SQLUSMALLINT number, const QVariant& v) {
        // Null is decided before the type switch, so a null value still binds with its own type
        // and only its indicator is SQL_NULL_DATA.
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
        // UInt goes with the 64-bit types, since its values may pass the largest int.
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
            // The fraction is in nanoseconds, so 250 ms is sent as 250,000,000; 3 digits declare
            // millisecond precision.
            data = raw<SQL_TIMESTAMP_STRUCT>({SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day()),
                                              SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()),
                                              SQLUSMALLINT(t.second()), SQLUINTEGER(t.msec()) * 1000000u});
            break;
        }
        case QMetaType::QByteArray:
            data = v.toByteArray();
            cType = SQL_C_BINARY;
            // Up to 8000 bytes binds as VARBINARY and longer data as LONGVARBINARY; the declared
            // size is at least 1, even for empty data.
            sqlType = data.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
            columnSize = SQLULEN(qMax<qsizetype>(1, data.size()));
            break;
        default: {
            // Text goes as UTF-16 bytes, two per QChar: 3 characters give 6 bytes with column size
            // 4000, and 4001 characters switch to SQL_WLONGVARCHAR of size 4001.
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
        // The indicator is the byte length, or SQL_NULL_DATA for a null value.
        m_indicators.push_back(null ? SQL_NULL_DATA : SQLLEN(data.size()));
        QByteArray& buffer = m_buffers.back();
        // An empty text still needs an address the driver may read.
        static char empty[2] = {};
        // Input parameters are read at SQLExecute, so buffers and indicators must live until then;
        // exec keeps this object in scope around that call.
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

struct Column {
    QString name;
    SQLSMALLINT type = 0;
};

// Implements Qt's result interface for one ODBC statement handle at a time; the handle is freed on
// the next prepare or on destruction.
class OdbcStatement final : public QSqlResult {
public:
    OdbcStatement(const QSqlDriver* driver, SQLHDBC connection) : QSqlResult(driver), m_connection(connection) {}
    ~OdbcStatement() override { release(); }
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    // Hands out the statement handle as a void*, the same form handleOf reads for connections.
    QVariant handle() const override { return QVariant(QMetaType::fromType<void*>(), &m_statement); }

protected:
    // QSqlQuery::exec with a text and no earlier prepare reaches here.
    bool reset(const QString& query) override { return prepare(query) && exec(); }

    bool prepare(const QString& query) override {
        // Any earlier statement handle is freed first, so each result holds one handle.
        release();
        setActive(false);
        setAt(QSql::BeforeFirstRow);
        if (!m_connection || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement))) {
            m_statement = nullptr;
            // With no statement handle, the reason can only be read from the connection handle.
            return fail(QSqlError::StatementError, firstRecord(SQL_HANDLE_DBC, m_connection));
        }
        SQLSetStmtAttr(m_statement, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY),
                       SQL_IS_UINTEGER);
        std::u16string text = query.toStdU16String();
        if (!SQL_SUCCEEDED(SQLPrepareW(m_statement, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size()))))
            return fail(QSqlError::StatementError);
        return true;
    }

    bool exec() override {
        setActive(false);
        setAt(QSql::BeforeFirstRow);
        m_columns.clear();
        m_row.clear();
        m_affected = -1;
        if (!m_statement)
            return false;
        // Closes a cursor left open by an earlier run, so a prepared statement can run again.
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLRETURN r = SQL_ERROR;
        {
            // The bindings live only in this scope: Parameters resets them on the statement once
            // SQLExecute has returned.
            Parameters bound;
            if (!bound.bind(m_statement, boundValues()))
                return fail(QSqlError::StatementError);
            // SQL_NO_DATA counts as success, since ODBC returns it for a searched UPDATE or DELETE
            // that touched no row.
            r = SQLExecute(m_statement);
            // The error is read before the bindings are dropped: any later call clears it.
            if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
                return fail(QSqlError::StatementError);
        }
        SQLSMALLINT count = 0;
        SQLNumResultCols(m_statement, &count);
        // Names and types are taken once per run; the type decides how readColumn reads each cell.
        for (SQLSMALLINT i = 1; i <= count; ++i) {
            SQLWCHAR name[256] = {};
            SQLSMALLINT nameLength = 0;
            Column c;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            SQLDescribeColW(m_statement, SQLUSMALLINT(i), name, 256, &nameLength, &c.type, &size, &digits, &nullable);
            // qMin keeps a name that the driver cut short within the 256-character buffer.
            c.name = fromWide(name, qMin<qsizetype>(nameLength, 255));
            m_columns.push_back(c);
        }
        SQLLEN affected = -1;
        // For a SELECT the driver may report -1, which numRowsAffected then returns.
        if (SQL_SUCCEEDED(SQLRowCount(m_statement, &affected)))
            m_affected = int(affected);
        setSelect(count > 0);
        // A statement without columns drains at once; one with rows stays open until fetchNext
        // meets the end or QSqlQuery detaches.
        if (count == 0 && !drain())
            return false;
        setActive(true);
        return true;
    }

    bool fetchNext() override {
        if (!m_statement || !isSelect())
            return false;
        const SQLRETURN r = SQLFetch(m_statement);
        // The end of the rows also drains the batch, so an error in a later result is left in
        // lastError, where checkFetched finds it, and the connection is freed.
        if (r == SQL_NO_DATA) {
            drain();
            return false;
        }
        if (!SQL_SUCCEEDED(r))
            return fail(QSqlError::StatementError);
        // The cached cells belong to the previous row; clearing them makes data() read the new
        // row.
        m_row.clear();
        // at() starts at BeforeFirstRow (-1), so the first row becomes 0 and each later one adds
        // 1.
        setAt(at() < 0 ? 0 : at() + 1);
        return true;
    }
    // Forward only, as every statement of the program reads.
    bool fetch(int i) override { return i == at() + 1 && fetchNext(); }
    bool fetchFirst() override { return at() == QSql::BeforeFirstRow && fetchNext(); }
    // Moving back or to the end is refused, because the cursor is forward only.
    bool fetchLast() override { return false; }
    bool fetchPrevious() override { return false; }

    // Asking for column 2 first reads columns 0, 1 and 2 into m_row in turn; asking for column 0
    // afterwards returns the cached cell.
    QVariant data(int i) override {
        if (i < 0 || i >= qsizetype(m_columns.size()))
            return {};
        // Columns are read in order, once: most drivers allow nothing else.
        while (m_row.size() <= i)
            m_row.append(readColumn(SQLUSMALLINT(m_row.size() + 1), m_columns[size_t(m_row.size())].type));
        return m_row[i];
    }
    bool isNull(int i) override { return data(i).isNull(); }
    int size() override { return -1; }
    int numRowsAffected() override { return m_affected; }

    // The fields carry names only, no types.
    QSqlRecord record() const override {
        QSqlRecord r;
        for (const Column& c : m_columns)
            r.append(QSqlField(c.name));
        return r;
    }

    // Called when QSqlQuery stops reading this result, as on finish(); the rest of the batch is
    // read so the connection is free.
    void detachFromResultSet() override { drain(); }

private:
    // Reads the rest of the batch (further results, the return status, output values) so that the connection,
    // which runs one statement at a time, is free for the next; an error found on the way is this statement's.
    bool drain() {
        if (!m_statement)
            return true;
        SQLRETURN r = SQL_SUCCESS;
        do
            r = SQLMoreResults(m_statement);
        while (SQL_SUCCEEDED(r));
        // SQL_NO_DATA ends the loop normally; any other non-success return is recorded as an error
        // of this statement.
        const bool ok = r == SQL_NO_DATA;
        if (!ok)
            fail(QSqlError::StatementError);
        // The cursor is closed either way, ready for another exec.
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return ok;
    }

    // Records a QSqlError and returns false. The native number is stored as text, which toError in
    // connection.cpp parses back into an int.
    bool fail(QSqlError::ErrorType type, std::optional<Diagnostic> d = std::nullopt) {
        if (!d)
            d = firstRecord(SQL_HANDLE_STMT, m_statement);
        // With no diagnostic, the error still gets a number, -1, and a fixed text.
        const Diagnostic shown = d.value_or(Diagnostic{-1, QStringLiteral("ODBC 语句执行失败")});
        setLastError(QSqlError(QString(), shown.text, type, QString::number(shown.number)));
        return false;
    }

    void release() {
        if (m_statement)
            SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
        m_statement = nullptr;
    }

    // Reads one fixed-size cell. It gives nothing for NULL and nothing for a failure, and a
    // failure is also recorded in lastError.
    template <typename T> std::optional<T> readFixed(SQLUSMALLINT column, SQLSMALLINT cType) {
        T value{};
        SQLLEN indicator = 0;
        const SQLRETURN r = SQLGetData(m_statement, column, cType, &value, sizeof(T), &indicator);
        if (!SQL_SUCCEEDED(r)) {
            fail(QSqlError::StatementError);
            return std::nullopt;
        }
        if (indicator == SQL_NULL_DATA)
            return std::nullopt;
        return value;
    }

    // Text of any length, in chunks; the driver converts from the column's code page to UTF-16.
    QVariant readText(SQLUSMALLINT column) {
        QString out;
        std::vector<SQLWCHAR> buffer(4096);
        // The buffer size is given in bytes: 4096 wide characters are 8192 bytes.
        const SQLLEN bytes = SQLLEN(buffer.size() * sizeof(SQLWCHAR));
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN r = SQLGetData(m_statement, column, SQL_C_WCHAR, buffer.data(), bytes, &indicator);
            // SQL_NO_DATA means the whole cell was already read by earlier chunks.
            if (r == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(r)) {
                fail(QSqlError::StatementError);
                return QVariant(QMetaType::fromType<QString>());
            }
            if (indicator == SQL_NULL_DATA)
                return QVariant(QMetaType::fromType<QString>());
            // A chunk that did not fit holds 4095 characters and a terminator. A 10,000-character
            // text (20,000 bytes) comes as 4095, then 4095, then 1810 characters, the last chunk
            // whole because its 3620 bytes are below 8192.
            const bool whole = r == SQL_SUCCESS || (indicator != SQL_NO_TOTAL && indicator < bytes);
            out += fromWide(buffer.data(), whole ? qsizetype(indicator) / 2 : qsizetype(buffer.size()) - 1);
            if (whole)
                break;
        }
        return out;
    }

    QVariant readColumn(SQLUSMALLINT column, SQLSMALLINT type) {
        switch (type) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT: {
            // SQLite reports INTEGER for 64-bit values too.
            const auto v = readFixed<SQLBIGINT>(column, SQL_C_SBIGINT);
            if (!v)
                return QVariant(QMetaType::fromType<qlonglong>());
            // Narrowed to int when it fits, except for BIGINT columns: 7 from an INTEGER column
            // gives int, and 5,000,000,000 gives qlonglong.
            if (type != SQL_BIGINT && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max())
                return int(*v);
            return qlonglong(*v);
        }
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            const auto v = readFixed<double>(column, SQL_C_DOUBLE);
            return v ? QVariant(*v) : QVariant(QMetaType::fromType<double>());
        }
        case SQL_DECIMAL:
        case SQL_NUMERIC: {
            // Money and other decimals stay exact text unless the caller asked for doubles.
            const QVariant text = readText(column);
            // exec in connection.cpp sets HighPrecision on every query, so amounts read there keep
            // all their digits as text.
            if (numericalPrecisionPolicy() == QSql::HighPrecision || text.isNull())
                return text;
            return text.toDouble();
        }
        case SQL_TYPE_DATE:
        case SQL_DATE: {
            const auto v = readFixed<SQL_DATE_STRUCT>(column, SQL_C_TYPE_DATE);
            return v ? QVariant(QDate(v->year, v->month, v->day)) : QVariant(QMetaType::fromType<QDate>());
        }
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP: {
            const auto v = readFixed<SQL_TIMESTAMP_STRUCT>(column, SQL_C_TYPE_TIMESTAMP);
            if (!v)
                return QVariant(QMetaType::fromType<QDateTime>());
            // The fraction is in nanoseconds, so 123,456,789 gives 123 ms.
            return QDateTime(QDate(v->year, v->month, v->day),
                             QTime(v->hour, v->minute, v->second, int(v->fraction / 1000000)));
        }
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY: {
            QByteArray out;
            char buffer[4096];
            for (;;) {
                SQLLEN indicator = 0;
                const SQLRETURN r = SQLGetData(m_statement, column, SQL_C_BINARY, buffer, sizeof buffer, &indicator);
                if (r == SQL_NO_DATA)
                    break;
                if (!SQL_SUCCEEDED(r) || indicator == SQL_NULL_DATA)
                    return QVariant(QMetaType::fromType<QByteArray>());
                // Binary chunks have no terminator, so a full buffer of exactly 4096 bytes can
                // still be the whole value; hence <= here, where text uses <.
                const bool whole =
                    r == SQL_SUCCESS || (indicator != SQL_NO_TOTAL && indicator <= SQLLEN(sizeof buffer));
                out.append(buffer, whole ? qsizetype(indicator) : qsizetype(sizeof buffer));
                if (whole)
                    break;
            }
            return out;
        }
        default:
            // Character types, and any type not named above, come back as text.
            return readText(column);
        }
    }

    SQLHDBC m_connection;
    SQLHSTMT m_statement = nullptr;
    std::vector<Column> m_columns;
    // Holds the cells of the current row read so far, in column order.
    QVariantList m_row;
    // Holds the rows affected by the last exec, or -1 when unknown or before any exec.
    int m_affected = -1;
};

} // namespace

// Builds the result on the connection's native ODBC handle; exec in connection.cpp hands it to a
// QSqlQuery.
QSqlResult* newOdbcStatement(const QSqlDatabase& connection) {
    return new OdbcStatement(connection.driver(), handleOf(connection.driver()->handle()));
}

// Gives the connection's first diagnostic, which connectionError uses when a transaction call
// fails on ODBC.
std::optional<Diagnostic> firstDiagnostic(const QSqlDatabase& connection) {
    return firstRecord(SQL_HANDLE_DBC, handleOf(connection.driver()->handle()));
}

} // namespace db
