#pragma once

// The statistics benchmarks' measured runs. The database is generated once per size; then every press of the
// window's "统计" happens in a child process of its own, so that its peak memory is its own, and so does every
// bare fetch: the statements that press ran, with their values written in, run straight through SQLite's C
// interface, reading every column of every row and nothing else, which is what the database needs just to hand
// over the rows; and the same statements through Qt's driver, every value of every row read, which is what any code
// reading the rows through Qt SQL pays at least. With --before, the same benchmark built from the code before a change
// takes its turns in the same rounds on the same database file, so that both builds meet the same load. A window may
// also be measured in other settings (the employee statistics of those who have left), each in turn at every size.
#include "bench_support.h"
#include "child_runs.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "statement_count.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace bench {

// A statistics window opened on the generated data, everything ticked, shown.
struct StatisticsWindow {
    std::unique_ptr<QWidget> window;
    platform::FlexGrid* grid = nullptr;
    QAbstractButton* run = nullptr;
};

// Another setting of a statistics window, measured beside the first: its name in the figures and the window so set.
struct WindowSetting {
    QString name;
    std::function<StatisticsWindow(int)> open;
};

struct StatisticsBench {
    QList<int> sizes;                     // the sizes measured when none is asked for
    std::function<QString(int)> describe; // what the generator makes of a size
    std::function<void(int)> generate;    // fills theConnection for a size
    std::function<StatisticsWindow(int)> open;
    // The comparisons the benchmark made in one process before its runs moved into children (--compare).
    std::function<int(QApplication&, int runs)> compare;
    QList<WindowSetting> otherSettings = {}; // each measured at every size after the first
};

// "20,000": counts in the figures' descriptions.
inline QString countText(qint64 n) {
    return QLocale(QLocale::English).toString(n);
}

namespace windowruns {

// One child's figures: time; resident memory when the action started and at its peak (KiB); what the allocator
// had handed out before and after it (bytes); rows; and the processor time the child spent, which other work on a
// busy machine disturbs less than the time on the clock.
struct Run {
    double ms = 0;
    qint64 residentBefore = 0, peakAfter = 0;
    qint64 heapBefore = 0, heapAfter = 0;
    qint64 rows = 0;
    int statements = 0;
    double cpuMs = 0;

    QByteArray line() const {
        return QByteArray::number(ms, 'f', 1) + ' ' + QByteArray::number(residentBefore) + ' ' +
               QByteArray::number(peakAfter) + ' ' + QByteArray::number(heapBefore) + ' ' +
               QByteArray::number(heapAfter) + ' ' + QByteArray::number(rows) + ' ' + QByteArray::number(statements) +
               ' ' + QByteArray::number(cpuMs, 'f', 1);
    }
    static Run of(const QList<QByteArray>& f) {
        return {f.value(0).toDouble(),   f.value(1).toLongLong(), f.value(2).toLongLong(), f.value(3).toLongLong(),
                f.value(4).toLongLong(), f.value(5).toLongLong(), f.value(6).toInt(),      f.value(7).toDouble()};
    }
};

inline double cpuMsNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline void startClock(Run& r, QElapsedTimer& timer) {
    if (!restartPeak())
        qFatal("cannot restart the peak memory figure");
    r.residentBefore = statusKiB("VmRSS");
    r.heapBefore = heapBytes();
    r.cpuMs = cpuMsNow();
    timer.start();
}

inline void stopClock(Run& r, const QElapsedTimer& timer) {
    r.ms = double(timer.nsecsElapsed()) / 1e6;
    r.cpuMs = cpuMsNow() - r.cpuMs;
    r.peakAfter = statusKiB("VmHWM");
    r.heapAfter = heapBytes();
}

// Every text of the grid, header included, in one digest: two builds showed the same grid when they agree.
inline QByteArray digestOf(const platform::FlexGrid& grid) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int r = 0; r < grid.rows(); ++r) {
        for (int c = 0; c < grid.cols(); ++c) {
            const QString text = grid.textMatrix(r, c);
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
            hash.addData(QByteArrayView("\x1f", 1));
        }
        hash.addData(QByteArrayView("\x1e", 1));
    }
    return hash.result().toHex().left(16);
}

// Child: opens the window in its setting (0 the first, then the others in turn), presses "统计" once and prints
// the run's figures; with a file, keeps the statements the press ran in it and prints the rows, the statement
// count and the grid's digest instead.
inline int pressOnce(QApplication& app, const StatisticsBench& b, const QString& dbPath, int size, int setting,
                     const QString& captureFile) {
    if (auto err = db::openSqliteFile(dbPath))
        qFatal("%s", qPrintable(*err));
    traceStatements();
    platform::MessageRecorder messages;
    StatisticsWindow w = setting == 0 ? b.open(size) : b.otherSettings.at(setting - 1).open(size);
    app.processEvents();
    QStringList captured;
    if (!captureFile.isEmpty())
        g_captured = &captured;
    Run r;
    QElapsedTimer timer;
    g_statements = 0;
    startClock(r, timer);
    w.run->click();
    app.processEvents();
    stopClock(r, timer);
    g_captured = nullptr;
    r.statements = g_statements;
    r.rows = w.grid->rows() - w.grid->fixedRows();
    if (!messages.messages().isEmpty())
        qFatal("unexpected message: %s", qPrintable(messages.lastText()));
    // A picture of the window as the run left it, to look at, when asked for.
    if (const QByteArray picture = qgetenv("VELMORA_BENCH_PICTURE"); !picture.isEmpty())
        w.window->grab().save(QString::fromLocal8Bit(picture));
    if (captureFile.isEmpty()) {
        std::printf("%s\n", r.line().constData());
        return 0;
    }
    QFile f(captureFile);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(captureFile));
    QDataStream out(&f);
    out << captured;
    std::printf("%lld %d %s\n", static_cast<long long>(r.rows), r.statements, digestOf(*w.grid).constData());
    return 0;
}

inline QStringList keptStatements(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file));
    QStringList texts;
    QDataStream in(&f);
    in >> texts;
    return texts;
}

// Child: runs the kept statements through SQLite's C interface on a connection of its own, with the cache the
// program's connection has, and prints the figures as pressOnce does; rows are the statements' own rows.
inline int fetchBare(const QString& dbPath, const QString& statementsFile) {
    std::vector<QByteArray> statements;
    for (const QString& t : keptStatements(statementsFile))
        statements.push_back(t.toUtf8());
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(dbPath));
    sqlite3_exec(h, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    Run r;
    QElapsedTimer timer;
    quint64 sink = 0; // what was read, so that no read can be left out
    startClock(r, timer);
    for (const QByteArray& sql : statements) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK)
            qFatal("%s", sqlite3_errmsg(h));
        const int columns = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++r.rows;
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    sink += quint64(sqlite3_column_int64(s, c));
                    break;
                case SQLITE_FLOAT:
                    sink += quint64(sqlite3_column_double(s, c));
                    break;
                case SQLITE_TEXT:
                    sink += *sqlite3_column_text(s, c) + quint64(sqlite3_column_bytes(s, c));
                    break;
                default:
                    break;
                }
            }
        }
        sqlite3_finalize(s);
        ++r.statements;
    }
    stopClock(r, timer);
    sqlite3_close(h);
    std::printf("%s %llu\n", r.line().constData(), static_cast<unsigned long long>(sink % 10));
    return 0;
}

// Child: the same through the program's own connection and Qt's driver, every column of every row read as the
// value Qt makes of it: the least any code reading rows through Qt SQL pays.
inline int fetchThroughQt(const QString& dbPath, const QString& statementsFile) {
    const QStringList statements = keptStatements(statementsFile);
    if (auto err = db::openSqliteFile(dbPath))
        qFatal("%s", qPrintable(*err));
    Run r;
    QElapsedTimer timer;
    qsizetype sink = 0;
    startClock(r, timer);
    for (const QString& sql : statements) {
        QSqlQuery q = db::exec(sql);
        const int columns = q.record().count();
        while (q.next()) {
            ++r.rows;
            for (int c = 0; c < columns; ++c)
                sink += q.value(c).isNull() ? 0 : 1;
        }
        ++r.statements;
    }
    stopClock(r, timer);
    db::closeConnection();
    std::printf("%s %lld\n", r.line().constData(), static_cast<long long>(sink % 10));
    return 0;
}

// The figures of one build at one size, over the rounds.
struct Figures {
    QString label;
    QString program; // empty for this build
    qint64 rows = 0;
    int statements = 0;
    QByteArray digest;
    std::vector<Run> runs, fetches, qtFetches;
};

inline QString loadNow() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().trimmed()) : QStringLiteral("?");
}

inline std::vector<double> times(const std::vector<Run>& runs, double Run::*which = &Run::ms) {
    std::vector<double> ms;
    for (const Run& r : runs)
        ms.push_back(r.*which);
    return ms;
}

inline void printFigures(const char* what, const std::vector<Run>& runs, qint64 reportRows) {
    qint64 peak = 0, peakGrowth = 0, held = 0;
    for (const Run& r : runs) {
        peak = std::max(peak, r.peakAfter);
        peakGrowth = std::max(peakGrowth, r.peakAfter - r.residentBefore);
        held = std::max(held, r.heapAfter - r.heapBefore);
    }
    const double rows = double(std::max<qint64>(1, reportRows));
    const std::vector<double> ms = times(runs);
    const std::vector<double> cpu = times(runs, &Run::cpuMs);
    std::printf("    %-12s min %6.0f  median %6.0f ms (processor min %6.0f  median %6.0f)   peak %4.0f MiB, of it the "
                "run's %4.0f MiB = %5.0f B/row; held after %4.0f MiB = %4.0f B/row\n",
                what, minimum(ms), median(ms), minimum(cpu), median(cpu), double(peak) / 1024,
                double(peakGrowth) / 1024, double(peakGrowth) * 1024 / rows, double(held) / (1 << 20),
                double(held) / rows);
}

// The window in one setting on the database of a size, every build in turn, round by round.
inline int measureSetting(const StatisticsBench& b, int size, int setting, const QDir& dir, const QString& dbPath,
                          int rounds, std::vector<Figures>& builds) {
    const QString sizeArg = QString::number(size);
    const QString settingArg = QString::number(setting);
    auto statementsFile = [&](size_t build) {
        return dir.filePath(QStringLiteral("%1-%2-statements-%3").arg(size).arg(setting).arg(build));
    };
    for (qsizetype i = 0; i < qsizetype(builds.size()); ++i) {
        Figures& f = builds[size_t(i)];
        f.runs.clear();
        f.fetches.clear();
        f.qtFetches.clear();
        const auto out = runChild(
            {QStringLiteral("--child"), QStringLiteral("capture"), dbPath, sizeArg, settingArg, statementsFile(i)},
            f.program);
        if (!out)
            return 1;
        f.rows = out->value(0).toLongLong();
        f.statements = out->value(1).toInt();
        f.digest = out->value(2);
    }
    for (int round = 0; round < rounds; ++round) {
        // Each round starts with another build, so that none always follows the same one.
        for (size_t k = 0; k < builds.size(); ++k) {
            const size_t i = (size_t(round) + k) % builds.size();
            Figures& f = builds[i];
            const QString file = statementsFile(i);
            const auto run =
                runChild({QStringLiteral("--child"), QStringLiteral("press"), dbPath, sizeArg, settingArg}, f.program);
            const auto fetch = runChild({QStringLiteral("--child"), QStringLiteral("fetch"), dbPath, file}, f.program);
            const auto qtFetch =
                runChild({QStringLiteral("--child"), QStringLiteral("fetch-qt"), dbPath, file}, f.program);
            if (!run || !fetch || !qtFetch)
                return 1;
            f.runs.push_back(Run::of(*run));
            f.fetches.push_back(Run::of(*fetch));
            f.qtFetches.push_back(Run::of(*qtFetch));
        }
    }
    const QString settingName = setting == 0 ? QString() : QStringLiteral(", ") + b.otherSettings.at(setting - 1).name;
    std::printf("  %s%s: report of %lld rows, load %s\n", qPrintable(b.describe(size)), qPrintable(settingName),
                static_cast<long long>(builds.front().rows), qPrintable(loadNow()));
    for (const Figures& f : builds) {
        std::printf("  %s: %lld rows, %d statements, grid %s\n", qPrintable(f.label), static_cast<long long>(f.rows),
                    f.statements, f.digest.constData());
        printFigures("the run", f.runs, f.rows);
        printFigures("bare fetch", f.fetches, f.rows);
        printFigures("through Qt", f.qtFetches, f.rows);
        std::printf("    the run / its bare fetch: %.2f (min) %.2f (median); / the fetch through Qt: %.2f (min) %.2f "
                    "(median); %lld rows fetched\n",
                    minimum(times(f.runs)) / minimum(times(f.fetches)),
                    median(times(f.runs)) / median(times(f.fetches)),
                    minimum(times(f.runs)) / minimum(times(f.qtFetches)),
                    median(times(f.runs)) / median(times(f.qtFetches)), static_cast<long long>(f.fetches.front().rows));
    }
    if (builds.size() > 1) {
        const Figures& now = builds[0];
        const Figures& before = builds[1];
        for (double Run::*which : {&Run::ms, &Run::cpuMs}) {
            std::vector<double> ratios;
            for (size_t i = 0; i < now.runs.size(); ++i)
                ratios.push_back(now.runs[i].*which / before.runs[i].*which);
            const std::vector<double> ours = times(now.runs, which);
            const std::vector<double> theirs = times(before.runs, which);
            std::printf("  this build / before, %s: %.2f (min) %.2f (median); round by round min %.2f median %.2f "
                        "max %.2f\n",
                        which == &Run::ms ? "time" : "processor time", minimum(ours) / minimum(theirs),
                        median(ours) / median(theirs), minimum(ratios), median(ratios),
                        *std::max_element(ratios.begin(), ratios.end()));
        }
        std::printf("  grids %s\n", now.digest == before.digest && now.rows == before.rows ? "identical" : "DIFFER");
        if (now.digest != before.digest || now.rows != before.rows)
            return 1;
    }
    std::fflush(stdout);
    return 0;
}

// In `keep`, when given, the database of each size stays for later runs, and so do the statements each build ran.
inline int measureSize(const StatisticsBench& b, int size, int rounds, std::vector<Figures>& builds,
                       const QString& keep) {
    QTemporaryDir temporary;
    const QDir dir(keep.isEmpty() ? temporary.path() : keep);
    const QString dbPath = dir.filePath(QStringLiteral("%1.db").arg(size));
    if (QFile::exists(dbPath)) {
        std::printf("on %s, kept from before\n", qPrintable(dbPath));
    } else {
        generateFile(
            dbPath, [&] { b.generate(size); }, qPrintable(b.describe(size)));
        db::closeConnection();
    }
    int code = 0;
    for (int setting = 0; setting <= b.otherSettings.size(); ++setting)
        code |= measureSetting(b, size, setting, dir, dbPath, rounds, builds);
    return code;
}

} // namespace windowruns

// A statistics form as the runs take it: its grid MSFlexGrid1 and its button Command1.
template <typename Form> StatisticsWindow windowOf(std::unique_ptr<Form> form) {
    StatisticsWindow w;
    w.grid = form->MSFlexGrid1;
    w.run = form->Command1;
    w.window = std::move(form);
    return w;
}

// The benchmark's main, offscreen:
//   [--sizes 5000,20000] [--rounds 5] [--before PROGRAM] [--keep DIR]  the runs in children, per size;
//   --compare [RUNS]                                      the in-process comparisons at the first size.
inline int runStatisticsBench(int argc, char** argv, const StatisticsBench& b) {
    using namespace windowruns;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == u"--child") {
        const QString what = args.value(2);
        if (what == u"press" || what == u"capture")
            return pressOnce(app, b, args.value(3), args.value(4).toInt(), args.value(5).toInt(), args.value(6));
        if (what == u"fetch")
            return fetchBare(args.value(3), args.value(4));
        if (what == u"fetch-qt")
            return fetchThroughQt(args.value(3), args.value(4));
        return 2;
    }
    QList<int> sizes = b.sizes;
    int rounds = 5;
    QString keep;
    std::vector<Figures> builds(1);
    builds[0].label = QStringLiteral("this build");
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString value = args.value(i + 1);
        if (args[i] == u"--compare") {
            sizes = {sizes.first()};
            QTemporaryDir dir;
            generateFile(
                dir.filePath(QStringLiteral("bench.db")), [&] { b.generate(sizes.first()); },
                qPrintable(b.describe(sizes.first())));
            const int code = b.compare(app, value.isEmpty() ? 5 : std::max(1, value.toInt()));
            db::closeConnection();
            return code;
        }
        if (args[i] == u"--sizes") {
            sizes.clear();
            for (const QString& s : value.split(u','))
                sizes << s.toInt();
        } else if (args[i] == u"--rounds") {
            rounds = std::max(1, value.toInt());
        } else if (args[i] == u"--keep") {
            keep = value;
            QDir().mkpath(keep);
        } else if (args[i] == u"--before") {
            builds.emplace_back();
            builds.back().label = QStringLiteral("before");
            builds.back().program = value;
        } else {
            std::fprintf(stderr, "unknown argument %s\n", qPrintable(args[i]));
            return 2;
        }
        ++i;
    }
    std::printf("%d rounds, each run and each bare fetch in a child of its own; load at the start %s\n", rounds,
                qPrintable(loadNow()));
    int code = 0;
    for (int size : std::as_const(sizes))
        code |= measureSize(b, size, rounds, builds, keep);
    std::printf("load at the end %s\n", qPrintable(loadNow()));
    return code;
}

} // namespace bench
