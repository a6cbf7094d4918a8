#pragma once

#include <QString>
#include <optional>

class QSqlDatabase;
class QSqlResult;

namespace db {

// Statements on an open QODBC connection, run on its ODBC handle by our own result class. Qt's ODBC driver turns
// its Unicode mode off for FreeTDS: it then declares every bound text VARCHAR in the database's code page (Chinese
// outside that code page, or all of it on a Western database, becomes '?') and reads back as empty any text
// whose UTF-8 form is longer than the column's length. Here text goes out as NVARCHAR and comes back as UTF-16,
// whatever the code page; Qt keeps the connection, its transactions and the QSqlQuery interface.
// The caller's QSqlQuery takes ownership of the result.
QSqlResult* newOdbcStatement(const QSqlDatabase& connection);

// The first diagnostic record of an open QODBC connection, without the drivers' "[...]" prefixes: the server's
// own number and text. Qt keeps the last record, which with FreeTDS is a follow-up such as 3621 "The statement
// has been terminated." rather than 547 or 2627.
struct Diagnostic {
    int number = 0;
    QString text;
};
std::optional<Diagnostic> firstDiagnostic(const QSqlDatabase& connection);

} // namespace db
