/*
 * Turns typed text into values to bind, trimming only blanks and keeping empty text apart from
 * NULL.
 */
#include "money_record.h"

#include <QVariant>

namespace db {

QVariant textOrNull(const QString& s) {
    // Returns a null QVariant that still has the QString type, so the ODBC binding sends it as a
    // text NULL.
    if (s.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    return s;
}

QString trimBlanks(const QString& s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin) == u' ')
        ++begin;
    while (end > begin && s.at(end - 1) == u' ')
        --end;
    return s.mid(begin, end - begin);
}

QVariant trimmedOrNull(const QString& s) {
    return textOrNull(trimBlanks(s));
}

QVariant typedText(const QString& s) {
    // A null QString becomes "", so an untouched box writes empty text, not NULL.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

QString joinLines(const QString& s) {
    QString out = s;
    out.remove(u'\r');
    out.remove(u'\n');
    return out;
}

QString nameOrNone(const QVariant& v) {
    return v.isNull() ? QStringLiteral("无") : v.toString();
}

} // namespace db
