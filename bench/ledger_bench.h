#pragma once

// What the ledger benchmarks share: a fresh SQLite database from the schema, SQLite's own statement trace,
// and timing an action over several runs (min and median) with the statements one run takes.
#include "db/connection.h"
#include "statement_count.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

// Opens theConnection on a new database file in dir, built from the schema.
inline void openDatabase(const QTemporaryDir& dir, const char* schema) {
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    QFile(path).open(QIODevice::WriteOnly);
    if (auto err = db::openSqliteFile(path))
        qFatal("%s", qPrintable(*err));
    db::runScript(QString::fromUtf8(schema));
}

struct Figures {
    double minMs = 0;
    double medianMs = 0;
    int statements = 0; // of the first run
};

// Runs the action `runs` times; `before` prepares each run outside the clock.
inline Figures measure(int runs, const std::function<void()>& action, const std::function<void()>& before = {}) {
    std::vector<double> ms;
    Figures f;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before();
        g_statements = 0;
        QElapsedTimer timer;
        timer.start();
        action();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (i == 0)
            f.statements = g_statements;
    }
    std::sort(ms.begin(), ms.end());
    f.minMs = ms.front();
    f.medianMs = ms[ms.size() / 2];
    return f;
}

inline void report(const char* what, const Figures& f) {
    std::printf("  %-46s min %8.1f ms  median %8.1f ms  %5d statements\n", what, f.minMs, f.medianMs, f.statements);
}

} // namespace bench
