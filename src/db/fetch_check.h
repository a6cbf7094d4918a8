#pragma once

#include "connection.h"

#include <QSqlQuery>

namespace db {

// Throws DbError when reading a statement's rows ended on an error (a lost connection, an overflowing sum)
// rather than after the last row, so that part of the rows never passes for all of them. Call it after the
// loop over next().
void checkFetched(const QSqlQuery& query);

} // namespace db
