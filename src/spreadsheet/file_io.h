#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace spreadsheet {

// Reads a whole file of at most `maxBytes`; the error names the file and the reason in the user's words.
QByteArray readFileBytes(const QString& path, qint64 maxBytes);
// Checks that a file can be read and holds at most `maxBytes`, with the errors readFileBytes gives; its size.
qint64 checkReadableFile(const QString& path, qint64 maxBytes);

// Replaces a file's contents in one step: readers see the old file or the new one, never a part. A symbolic
// link is followed, so the file it points to is replaced and the link stays; other hard links to the file keep
// the old contents, as with any save through a new file. The new contents are written piece by piece to a file of
// our own naming beside the target, readable by its owner alone, which commit() puts in its place; one that a
// killed run left there is removed on the next save, and one dropped without commit() goes at once. A file its
// user may not write, or one that is not a regular file, is refused before anything is opened; a file replaced
// keeps its permission bits, though not its set-user-ID, set-group-ID and sticky bits (and, where the writer may,
// its owner and group), which it takes once it has the target's name.
class SaveFile {
public:
    explicit SaveFile(const QString& path);
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    void write(const char* data, qsizetype size);
    // Writes over bytes written earlier, such as a header whose sizes are known only afterwards.
    void writeAt(qint64 offset, const char* data, qsizetype size);
    qint64 size() const { return m_size; }
    void commit();

private:
    [[noreturn]] void fail(int errorNumber);
    QString m_path;   // as the caller named it, for messages
    QString m_target; // with links followed
    QFile m_file;
    qint64 m_size = 0;
    bool m_committed = false;
};

void replaceFileContents(const QString& path, const QByteArray& data);

// Refuses, with the message a save of it gives, a file that is there but is not a regular file (a pipe, a device,
// a socket; links followed). Called before such a file is read to be saved again: reading a pipe would wait.
void requireRegularFile(const QString& path);

// The operating system's reason for a failed file operation, in the user's words where it is a common one.
QString fileErrorReason(int errorNumber);

} // namespace spreadsheet
