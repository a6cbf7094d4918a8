#pragma once

#include <QByteArray>
#include <QString>

namespace spreadsheet {

// Reads a whole file of at most `maxBytes`; the error names the file and the reason in the user's words.
QByteArray readFileBytes(const QString& path, qint64 maxBytes);

// Replaces the file's contents in one step: readers see the old file or the new one, never a part. A symbolic
// link is followed, so the file it points to is replaced and the link stays. The new contents are first written
// to a file of our own naming beside the target; one that a killed run left there is removed on the next save.
void replaceFileContents(const QString& path, const QByteArray& data);

// The operating system's reason for a failed file operation, in the user's words where it is a common one.
QString fileErrorReason(int errorNumber);

} // namespace spreadsheet
