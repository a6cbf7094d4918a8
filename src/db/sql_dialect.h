#pragma once

#include "money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

enum class Engine { SQLite, SqlServer };

// Everything the two engines do differently, in one place; statements are otherwise written once.
class SqlDialect {
public:
    explicit SqlDialect(Engine engine = Engine::SQLite) : m_engine(engine) {}
    Engine engine() const { return m_engine; }
    bool isSqlite() const { return m_engine == Engine::SQLite; }

    // Length of a text expression: LEN on the server, LENGTH in SQLite.
    QString length(const QString& expr) const;
    // "col = ?" as the server compares codes: no letter case, no trailing blanks.
    QString codeEquals(const QString& column) const;
    // An integer column as decimal text, to match owner ids stored in 名称.
    QString intAsText(const QString& expr) const;
    // Table hint that locks the rows read until the transaction ends (the server); SQLite locks the file instead.
    QString updateLock() const;
    // "INSERT INTO table (columns) VALUES (?, …)".
    static QString insertInto(const QString& table, const QStringList& columns);
    // An INSERT for db::insertReturningKey: on the server one batch inserts and selects SCOPE_IDENTITY();
    // SQLite reads last_insert_rowid() on the same connection right after it.
    QString insertReturningKey(const QString& table, const QString& keyColumn, const QStringList& columns) const;

    QVariant moneyValue(Money m) const;
    Money money(const QVariant& v) const; // NULL and unreadable values count as 0
    std::optional<Money> moneyOrNull(const QVariant& v) const;
    QVariant dateValue(const QDate& d) const;
    QVariant dateTimeValue(const QDateTime& dt) const;
    QDate date(const QVariant& v) const;
    QDateTime dateTime(const QVariant& v) const;

private:
    Engine m_engine;
};

} // namespace db
