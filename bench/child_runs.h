#pragma once

// Runs of a measured action in a child process of its own, so that its time and its peak memory are its own and
// not what an earlier run left behind; and the figures of repeated runs.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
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

// A figure of /proc/self/status in KiB ("VmRSS" now, "VmHWM" at the peak); 0 where there is none.
inline qint64 statusKiB(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts[0] == QByteArray(field) + ':')
            return parts[1].toLongLong();
    }
    return 0;
}

// Starts VmHWM anew from what the process holds now, so that the peak an action reaches is its own and not that of
// the start-up before it (Linux 4.0 on).
inline bool restartPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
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
