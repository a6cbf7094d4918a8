/*
 * Turns the engine choice into SQL fragments and bound values. SQLite gets its own functions,
 * dates as text and money as whole numbers. The server gets LEN, lock hints, a SCOPE_IDENTITY
 * batch, native dates and money as decimal text. The readers accept whatever the driver hands
 * back, whether a typed value or text, and fall back from one form to the next.
 */
#include "sql_dialect.h"

namespace db {

QString SqlDialect::length(const QString& expr) const {
    return (isSqlite() ? QStringLiteral("LENGTH(") : QStringLiteral("LEN(")) + expr + u')';
}

QString SqlDialect::codeEquals(const QString& column) const {
    // The server ignores trailing blanks when comparing; the NOCASE collation covers letter case in SQLite.
    if (isSqlite())
        return QStringLiteral("RTRIM(%1) = RTRIM(?) COLLATE NOCASE").arg(column);
    return column + QStringLiteral(" = ?");
}

QString SqlDialect::intAsText(const QString& expr) const {
    return (isSqlite() ? QStringLiteral("CAST(%1 AS TEXT)") : QStringLiteral("CAST(%1 AS varchar(20))")).arg(expr);
}

QString SqlDialect::updateLock() const {
    return isSqlite() ? QString() : QStringLiteral(" WITH (UPDLOCK, ROWLOCK)");
}

QString SqlDialect::insertInto(const QString& table, const QStringList& columns) {
    QStringList marks;
    // One mark per column, so three columns give "?, ?, ?"; table and column names go in exactly
    // as given, unquoted.
    marks.fill(QStringLiteral("?"), columns.size());
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString SqlDialect::insertReturningKey(const QString& table, const QString& keyColumn,
                                       const QStringList& columns) const {
    // On the server, SET NOCOUNT ON keeps the insert's row count out of the batch's results, so
    // the selected key is the result left to read.
    if (isSqlite())
        return insertInto(table, columns);
    // OUTPUT without INTO is refused on a table with a trigger; SCOPE_IDENTITY() ignores keys a trigger makes.
    return QStringLiteral("SET NOCOUNT ON; %1; SELECT CAST(SCOPE_IDENTITY() AS bigint) AS %2")
        .arg(insertInto(table, columns), keyColumn);
}

QVariant SqlDialect::moneyValue(Money m) const {
    // SQLite stores money as whole ten-thousandths (units()); the server is sent decimal text and
    // converts it itself.
    if (isSqlite())
        return QVariant::fromValue<qlonglong>(m.units());
    return m.toDecimalText();
}

std::optional<Money> SqlDialect::moneyOrNull(const QVariant& v) const {
    // An invalid variant, or a NULL of any type, gives no value.
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (isSqlite()) {
        // The column holds ten-thousandths, which the driver hands over as a whole number.
        if (v.metaType().id() == QMetaType::LongLong || v.metaType().id() == QMetaType::Int)
            return Money::fromUnits(v.toLongLong());
        // Text from SQLite that holds only a whole number is taken as units; any other text, such
        // as "12.5", goes to the decimal reader.
        bool ok = false;
        const qlonglong units = v.toString().toLongLong(&ok);
        if (ok)
            return Money::fromUnits(units);
        return Money::fromDecimalText(v.toString());
    }
    return Money::fromDecimalText(v.toString());
}

Money SqlDialect::money(const QVariant& v) const {
    return moneyOrNull(v).value_or(Money());
}

QVariant SqlDialect::dateValue(const QDate& d) const {
    // An invalid date binds as a NULL typed as a string, so either engine receives NULL rather
    // than an empty or bogus date.
    if (!d.isValid())
        return QVariant(QMetaType::fromType<QString>());
    if (isSqlite())
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    return d;
}

QVariant SqlDialect::dateTimeValue(const QDateTime& dt) const {
    // SQLite gets text in the same layout that date() and dateTime() read back.
    if (isSqlite())
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt;
}

QDate SqlDialect::date(const QVariant& v) const {
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // Text is cut to its first ten characters, so a stored date-time keeps its date part; any
    // other layout gives an invalid QDate.
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

QDateTime SqlDialect::dateTime(const QVariant& v) const {
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString();
    // Tries a full date-time first, then a bare date at the start of its day; text matching
    // neither gives an invalid QDateTime.
    QDateTime dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")).startOfDay();
    return dt;
}

} // namespace db
