#pragma once

#include <QString>
#include <QStringView>
#include <QVariantList>

namespace db {

// The number of the DbError with which a text is refused before its statement runs.
constexpr int kTextRefused = -3;

// Where, from `from` on, the text holds half of a surrogate pair without the other half (neither engine stores
// that as the character it was); -1 where it holds none.
qsizetype loneSurrogateAt(QStringView text, qsizetype from = 0);
bool hasLoneSurrogate(QStringView text);
// The text without such halves.
QString withoutLoneSurrogates(QStringView text);

// The length the server declares for a text column of the client's tables (nvarchar(n)); 0 for any other column.
int declaredLength(QStringView table, QStringView column);

// Checks each text value that an INSERT or UPDATE writes into a column of the client's tables and throws
// DbError(kTextRefused) for the first that cannot be stored, so that the statement never runs. Values compared
// in a WHERE are not written and pass.
void checkWrittenTexts(const QString& sql, const QVariantList& params);

} // namespace db
