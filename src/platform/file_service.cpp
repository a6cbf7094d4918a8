#include "file_service.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QProcess>
#include <QUrl>

namespace platform {

namespace {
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
}

QString getSaveFileName(QWidget* parent, const QString& title, const QString& initialPath, const QString& filter) {
    if (FileServiceRecorder* r = activeRecorder()) {
        ++r->m_dialogs;
        return r->m_saveNames.isEmpty() ? QString() : r->m_saveNames.takeFirst();
    }
    // Overwriting is asked about by the caller's own rules, not by the dialog.
    return QFileDialog::getSaveFileName(parent, title, initialPath, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

bool openFileInDesktop(const QString& path) {
    if (FileServiceRecorder* r = activeRecorder()) {
        r->m_opened.append(path);
        return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool startProgram(const QString& program, const QStringList& arguments) {
    if (FileServiceRecorder* r = activeRecorder()) {
        r->m_started.append(QStringList{program} + arguments);
        return r->startSucceeds;
    }
    return QProcess::startDetached(program, arguments);
}

} // namespace platform
