/*
 * Finds a LibreOffice program and runs it headless to convert a file, reporting progress through a
 * process-wide callback while it waits. The program is the path given to setOfficeProgram when
 * that is non-empty, or else soffice or libreoffice found on the search path. convertWithOffice
 * starts it with a profile folder of the caller's choosing and polls it until it ends or times
 * out. It then checks the exit status and looks for the output file under the name LibreOffice
 * gives it.
 */
#include "error.h"
#include "workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace spreadsheet {

namespace {
// Kept in function-local statics, so each is created on first use and shared by every caller in
// the process.
QString& configuredProgram() {
    static QString program;
    return program;
}
constexpr int kConvertTimeoutMs = 180'000;

ProgressHandler& progressHandler() {
    static ProgressHandler handler;
    return handler;
}
} // namespace

void setProgressHandler(ProgressHandler handler) {
    progressHandler() = std::move(handler);
}

void setOfficeProgram(const QString& path) {
    configuredProgram() = path;
}

QString officeProgram() {
    // A configured path that is not executable yields an empty result rather than a search of the
    // path, so requireOffice reports the program as not found.
    if (!configuredProgram().isEmpty())
        return QFileInfo(configuredProgram()).isExecutable() ? configuredProgram() : QString();
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

void requireOffice() {
    if (officeProgram().isEmpty())
        throw Error(QStringLiteral("输出.xls文件需要LibreOffice电子表格程序（soffice），本机没有找到该程序"));
}

// Converts `input` with the headless LibreOffice into `outDir` and returns the new file. Each run keeps its own
// profile so that conversions running at the same time do not wait on one another's profile lock.
QString convertWithOffice(const QString& input, const QString& outDir, const QString& format, const QString& profileDir,
                          const QString& stage) {
    const QString program = officeProgram();
    if (program.isEmpty())
        requireOffice();
    QDir().mkpath(outDir);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program,
                  {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profileDir).toString(),
                   QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                   QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir, input});
    if (!process.waitForStarted())
        throw Error(QStringLiteral("无法启动LibreOffice：%1").arg(process.errorString()));
    QElapsedTimer elapsed;
    elapsed.start();
    bool finished = false;
    // Waiting in 100 ms steps lets the handler be called with the stage text about ten times a
    // second. After 180 s the process is killed and reaped before the timeout error is thrown.
    while (!finished && elapsed.elapsed() < kConvertTimeoutMs) {
        if (progressHandler())
            progressHandler()(stage);
        finished = process.waitForFinished(100);
    }
    if (!finished) {
        process.kill();
        process.waitForFinished();
        throw Error(QStringLiteral("LibreOffice转换文件超时"));
    }
    // The output is named after the input's complete base name plus the extension, which is the
    // format text before any ':'. The format "xls:filter" with the input "a.b.xlsx" gives
    // "a.b.xls" in outDir.
    const QString extension = format.section(u':', 0, 0);
    const QString output = QDir(outDir).filePath(QFileInfo(input).completeBaseName() + u'.' + extension);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !QFileInfo::exists(output))
        throw Error(QStringLiteral("LibreOffice无法转换文件“%1”").arg(QFileInfo(input).fileName()));
    return output;
}

} // namespace spreadsheet
