#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Pieces the report statements share: value lists bound one parameter each, and whole-day ranges.
namespace reports {

// "column IN (?, ?, …)" for n values; "1 = 0" for none, which the server would refuse as "IN ()".
QString inList(const QString& column, qsizetype n);

// "column IN (…)" over the values, which are appended to params: one parameter each, or on SQLite, for a long
// list, one JSON array of them all. "1 = 0" for no value.
QString inValues(const QString& column, const QStringList& values, QVariantList& params);

// How many values of the lists one statement may bind on the connection, for planChunks: the server takes 2,100;
// on SQLite, whose lists inValues binds as one value, no list needs a split.
int parameterLimit();

// The chunks of two value lists whose statements together cover every pair: no run binds more than limit values
// beside the fixed ones. A list that is not asked for (used false) comes as one empty chunk; an empty list that is
// asked for gives no chunk at all, so a statement over it is never run.
struct ChunkPlan {
    QList<QStringList> first;
    QList<QStringList> second;
};
ChunkPlan planChunks(const QStringList& first, const QStringList& second, bool secondUsed, int fixed, int limit);

// The text without its trailing blanks, which the server's comparisons pass over.
QString trimmedRight(const QString& s);

// Values without repeats, in their first order.
QStringList distinct(const QStringList& values);

// "column >= ? AND column < ?" with the two bound days: every time of day of both days is inside.
QString dayRange(const QString& column);
QVariantList dayRangeValues(const QDate& first, const QDate& last);

} // namespace reports
