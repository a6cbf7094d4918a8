#pragma once

#include "db/connection.h"

#include <QSqlDriver>
#include <QStringList>
#include <sqlite3.h>

// Counts the statements theConnection runs, through SQLite's own statement trace, and on demand keeps their texts
// with the values bound to them written in.
namespace bench {

inline int g_statements = 0;
inline QStringList* g_captured = nullptr;

inline int countStatement(unsigned, void*, void* statement, void* text) {
    ++g_statements;
    // A trigger's statements come as a comment naming the trigger; the statement that fired it is kept already.
    if (g_captured && qstrncmp(static_cast<const char*>(text), "--", 2) != 0) {
        char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        g_captured->append(QString::fromUtf8(expanded));
        sqlite3_free(expanded);
    }
    return 0;
}

// Starts counting into g_statements; the connection must be an SQLite one.
inline void traceStatements() {
    const QVariant handle = db::theConnection().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        qFatal("not an SQLite connection");
    sqlite3* h = *static_cast<sqlite3* const*>(handle.data());
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, countStatement, nullptr);
}

} // namespace bench
