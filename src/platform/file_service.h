#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

// Asks the user for a file name to save to; empty when the user cancels.
QString getSaveFileName(QWidget* parent, const QString& title, const QString& initialPath, const QString& filter);
// Opens a file in the desktop program that handles its kind (the spreadsheet program for a workbook).
bool openFileInDesktop(const QString& path);
// Starts a program without waiting for it.
bool startProgram(const QString& program, const QStringList& arguments = {});

// For tests: while alive, answers file dialogs from a queue (cancel once it is empty) and records what would have
// been opened or started; names still queued when it ends are reported as a script fault (script_faults.h).
class FileServiceRecorder {
public:
    FileServiceRecorder();
    ~FileServiceRecorder();
    FileServiceRecorder(const FileServiceRecorder&) = delete;
    FileServiceRecorder& operator=(const FileServiceRecorder&) = delete;

    void queueSaveName(const QString& path) { m_saveNames.append(path); }
    const QStringList& openedFiles() const { return m_opened; }
    const QList<QStringList>& startedPrograms() const { return m_started; }
    int dialogsShown() const { return m_dialogs; }
    bool settled() const { return m_saveNames.isEmpty(); }
    // What startProgram answers while recording.
    bool startSucceeds = true;

private:
    friend QString getSaveFileName(QWidget*, const QString&, const QString&, const QString&);
    friend bool openFileInDesktop(const QString&);
    friend bool startProgram(const QString&, const QStringList&);
    QStringList m_saveNames;
    QStringList m_opened;
    QList<QStringList> m_started;
    int m_dialogs = 0;
    FileServiceRecorder* m_previous = nullptr;
};

} // namespace platform
