#include "report_sql.h"

#include "db/connection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <limits>

namespace reports {

QString inList(const QString& column, qsizetype n) {
    if (n <= 0)
        return QStringLiteral("1 = 0");
    QString marks;
    marks.reserve(n * 3);
    for (qsizetype i = 0; i < n; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return column + QStringLiteral(" IN (") + marks + u')';
}

namespace {

constexpr qsizetype kLongList = 64;

} // namespace

QString inValues(const QString& column, const QStringList& values, QVariantList& params) {
    // SQLite finds each named parameter by a linear search over the statement's parameters, and the Qt driver
    // names every "?", so a list of n parameters costs n² to prepare: thousands of owners took longer to prepare
    // than to read. One JSON array is one parameter.
    if (db::dialect().isSqlite() && values.size() > kLongList) {
        params << QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
        return column + QStringLiteral(" IN (SELECT value FROM json_each(?))");
    }
    for (const QString& v : values)
        params << v;
    return inList(column, values.size());
}

int parameterLimit() {
    // On SQLite inValues binds a list longer than kLongList as one value, so no list binds more than kLongList:
    // a statement stays far below SQLite's own limit however long its lists.
    return db::dialect().isSqlite() ? std::numeric_limits<int>::max() : 2100;
}

namespace {

QList<QStringList> split(const QStringList& values, qsizetype size) {
    QList<QStringList> out;
    size = std::max<qsizetype>(1, size);
    for (qsizetype at = 0; at < values.size(); at += size)
        out.append(values.mid(at, size));
    return out;
}

} // namespace

ChunkPlan planChunks(const QStringList& first, const QStringList& second, bool secondUsed, int fixed, int limit) {
    ChunkPlan plan;
    const qsizetype room = std::max(2, limit - fixed);
    if (!secondUsed) {
        plan.first = split(first, room);
        plan.second = {QStringList()};
        return plan;
    }
    if (first.isEmpty() || second.isEmpty())
        return plan;
    if (first.size() + second.size() <= room) {
        plan.first = {first};
        plan.second = {second};
        return plan;
    }
    // The shorter list keeps as much room as it needs up to half; the other takes the rest.
    const qsizetype forSecond = std::min(second.size(), std::max<qsizetype>(room - first.size(), room / 2));
    plan.first = split(first, room - forSecond);
    plan.second = split(second, forSecond);
    return plan;
}

QStringList distinct(const QStringList& values) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& v : values) {
        if (!seen.contains(v)) {
            seen.insert(v);
            out.append(v);
        }
    }
    return out;
}

QString trimmedRight(const QString& s) {
    qsizetype end = s.size();
    while (end > 0 && s[end - 1] == u' ')
        --end;
    return end == s.size() ? s : s.left(end);
}

QString dayRange(const QString& column) {
    return column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?");
}

QVariantList dayRangeValues(const QDate& first, const QDate& last) {
    const db::SqlDialect& d = db::dialect();
    return {d.dateValue(first), d.dateValue(last.addDays(1))};
}

} // namespace reports
