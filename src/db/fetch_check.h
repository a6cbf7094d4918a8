#pragma once

#include "connection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace db {

// Throws DbError when reading a statement's rows ended on an error (a lost connection, an overflowing sum)
// rather than after the last row, so that part of the rows never passes for all of them. Call it after the
// loop over next().
inline void checkFetched(const QSqlQuery& query) {
    const QSqlError e = query.lastError();
    if (e.type() == QSqlError::NoError)
        return;
    bool ok = false;
    const int number = e.nativeErrorCode().toInt(&ok);
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    throw DbError(ok ? number : int(e.type()), text);
}

} // namespace db
