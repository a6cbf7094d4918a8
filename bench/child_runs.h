#pragma once

// Runs of a measured action in a child process of its own, so that its time and its peak memory are its own and
// not what an earlier run left behind; and the figures of repeated runs.
#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <optional>
#include <sys/resource.h>
#include <vector>

namespace bench {

// The process's peak resident memory so far, in KiB.
inline long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Bytes the allocator has handed out and not had back: what the process holds, without the pages it keeps.
inline qint64 heapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

inline double minimum(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

// Runs the program (this one when empty) with the arguments and returns its standard output split at blanks;
// nothing when it fails, after printing why.
inline std::optional<QList<QByteArray>> runChild(const QStringList& args, QString program = {}) {
    if (program.isEmpty())
        program = QCoreApplication::applicationFilePath();
    QProcess child;
    child.start(program, args);
    if (!child.waitForFinished(1'800'000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(program), qPrintable(args.join(u' ')),
                     child.readAllStandardError().constData());
        return std::nullopt;
    }
    return child.readAllStandardOutput().simplified().split(' ');
}

} // namespace bench
