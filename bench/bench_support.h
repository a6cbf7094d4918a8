#pragma once

// What every database benchmark here shares: a generated database to run on, and a grid's rows to compare.
#include "db/connection.h"
#include "platform/flex_grid.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <cstdio>
#include <functional>
#include <memory>

namespace bench {

// A fresh database file from the schema, filled by the generator in one transaction and analysed, left open as
// theConnection; prints how long that took.
inline void generateFile(const QString& path, const std::function<void()>& generate, const char* what) {
    QFile(path).open(QIODevice::WriteOnly);
    if (auto err = db::openSqliteFile(path))
        qFatal("%s", qPrintable(*err));
    db::runScript(QStringLiteral(VELMORA_SQL_DIR "/sqlite/schema.sql"));
    QElapsedTimer timer;
    timer.start();
    {
        db::Transaction tx;
        generate();
        tx.commit();
    }
    db::exec(QStringLiteral("ANALYZE"));
    std::printf("generated %s in %lld ms\n", what, static_cast<long long>(timer.elapsed()));
    std::fflush(stdout);
}

// The same in a folder of its own, which goes with the returned handle.
inline std::unique_ptr<QTemporaryDir> openGenerated(const std::function<void()>& generate, const char* what) {
    auto dir = std::make_unique<QTemporaryDir>();
    generateFile(dir->filePath(QStringLiteral("bench.db")), generate, what);
    return dir;
}

// The grid's rows under the header, cell by cell.
inline QVector<QStringList> gridBody(const platform::FlexGrid* grid) {
    QVector<QStringList> rows;
    for (int r = 1; r < grid->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->cols(); ++c)
            cells << grid->textMatrix(r, c);
        rows << cells;
    }
    return rows;
}

} // namespace bench
