#pragma once

#include "db/connection.h"

#include <QSqlDriver>
#include <sqlite3.h>

// Counts the statements theConnection runs, through SQLite's own statement trace.
namespace bench {

inline int g_statements = 0;

inline int countStatement(unsigned, void*, void*, void*) {
    ++g_statements;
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
