/*
 * Runs read_back.py, found beside this header, under /usr/bin/python3 on a written workbook (and
 * optionally one sheet) and returns the JSON object the script prints; cellOf then takes one
 * cell's object out of that object's "cells" map.
 */
#pragma once

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

// Reads a written workbook back with openpyxl, independently of our own reader.
inline QJsonObject readBack(const QString& path, const QString& sheet = {}, QString* error = nullptr) {
    QProcess p;
    QStringList args{QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/read_back.py"), path};
    if (!sheet.isEmpty())
        args.append(sheet);
    p.start(QStringLiteral("/usr/bin/python3"), args);
    p.waitForFinished(60000);
    if (p.exitCode() != 0 && error)
        *error = QString::fromUtf8(p.readAllStandardError());
    // Output that is not a JSON object, including no output at all, parses to an empty object, so
    // callers see missing cells rather than an exception.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

inline QJsonObject cellOf(const QJsonObject& book, const QString& ref) {
    return book.value(QStringLiteral("cells")).toObject().value(ref).toObject();
}
