/*
 * Sends save-file dialogs, open-in-desktop requests and program starts either to Qt's desktop
 * services or, while a FileServiceRecorder is alive, to that recorder. Each recorder makes itself
 * the active one and remembers the one before, which its destructor restores, so recorders must
 * end in reverse order of creation. With no recorder, each call first goes to reportScriptFault,
 * and when that returns true the call answers empty or false without touching the desktop.
 */
#include "file_service.h"

#include "script_faults.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QProcess>
#include <QUrl>

namespace platform {

namespace {
// One function-local slot, returned by reference so the recorder's constructor and destructor can
// swap it.
FileServiceRecorder*& activeRecorder() {
    static FileServiceRecorder* recorder = nullptr;
    return recorder;
}
} // namespace

FileServiceRecorder::FileServiceRecorder() : m_previous(activeRecorder()) {
    activeRecorder() = this;
}

FileServiceRecorder::~FileServiceRecorder() {
    activeRecorder() = m_previous;
    if (!m_saveNames.isEmpty())
        reportScriptFault(QStringLiteral("%1 scripted file name(s) never asked for").arg(m_saveNames.size()));
}

QString getSaveFileName(QWidget* parent, const QString& title, const QString& initialPath, const QString& filter) {
    if (FileServiceRecorder* r = activeRecorder()) {
        ++r->m_dialogs;
        // Names come out first in, first out; once the queue is empty the dialog still counts and
        // reads as cancelled.
        return r->m_saveNames.isEmpty() ? QString() : r->m_saveNames.takeFirst();
    }
    if (reportScriptFault(QStringLiteral("file dialog nobody scripted: ") + title))
        return {};
    // Overwriting is asked about by the caller's own rules, not by the dialog.
    return QFileDialog::getSaveFileName(parent, title, initialPath, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

bool openFileInDesktop(const QString& path) {
    if (FileServiceRecorder* r = activeRecorder()) {
        r->m_opened.append(path);
        return true;
    }
    if (reportScriptFault(QStringLiteral("file opened with nobody scripting it: ") + path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool startProgram(const QString& program, const QStringList& arguments) {
    if (FileServiceRecorder* r = activeRecorder()) {
        // The recorded entry lists the program first, then its arguments, e.g. {"app", "-x"}.
        r->m_started.append(QStringList{program} + arguments);
        return r->startSucceeds;
    }
    if (reportScriptFault(QStringLiteral("program started with nobody scripting it: ") + program))
        return false;
    return QProcess::startDetached(program, arguments);
}

} // namespace platform
