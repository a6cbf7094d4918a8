#include "file_io.h"

#include "error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace spreadsheet {

namespace {
// ".报表.xlsx.1234.velmora~": hidden, named after the target and the writing process.
const QString kTempSuffix = QStringLiteral(".velmora~");

QString tempNameFor(const QString& fileName, qint64 pid) {
    return u'.' + fileName + u'.' + QString::number(pid) + kTempSuffix;
}

bool processIsAlive(qint64 pid) {
#ifdef Q_OS_WIN
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!h)
        return false;
    DWORD code = 0;
    const bool alive = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    CloseHandle(h);
    return alive;
#else
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
#endif
}

// Removes what a run killed while saving this target left beside it; a save still running elsewhere keeps its file.
void removeLeftovers(const QDir& dir, const QString& fileName) {
    const QString prefix = u'.' + fileName + u'.';
    const QStringList candidates = dir.entryList({prefix + u'*' + kTempSuffix}, QDir::Files | QDir::Hidden);
    for (const QString& name : candidates) {
        const QString pidText = name.mid(prefix.size(), name.size() - prefix.size() - kTempSuffix.size());
        bool ok = false;
        const qint64 pid = pidText.toLongLong(&ok);
        if (ok && (pid == QCoreApplication::applicationPid() || !processIsAlive(pid)))
            QFile::remove(dir.filePath(name));
    }
}

QString resolveLinks(const QString& path) {
    QFileInfo info(path);
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info = QFileInfo(info.symLinkTarget());
    return info.absoluteFilePath();
}

// What a plain new file gets: 0666 less the umask. Linux tells the umask without changing it; elsewhere it can only
// be read by setting it, and is put back at once.
#ifndef Q_OS_WIN
mode_t newFileMode() {
    mode_t mask = 0;
    bool known = false;
#ifdef Q_OS_LINUX
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty() && !known; line = status.readLine()) {
            if (line.startsWith("Umask:"))
                mask = mode_t(line.mid(6).trimmed().toUInt(&known, 8));
        }
    }
#endif
    if (!known) {
        mask = ::umask(0);
        ::umask(mask);
    }
    return 0666 & ~mask;
}

// Gives the file just put in the target's place the target's owner, group and permission bits as they were, not as
// Qt's permission flags would map the writer's own rights onto the owner; a new file gets what a plain new file
// would. Root keeps the owner; anyone else keeps the group where he belongs to it, and otherwise the file becomes
// his, as any rewrite through a new file does. The set-user-ID, set-group-ID and sticky bits are not taken over:
// they were given to the old contents.
void takeOverMode(int handle, const struct stat* target) {
    if (!target) {
        ::fchmod(handle, newFileMode());
        return;
    }
    if (::fchown(handle, target->st_uid, target->st_gid) != 0)
        (void)!::fchown(handle, uid_t(-1), target->st_gid);
    ::fchmod(handle, target->st_mode & 0777);
}
#endif

Error saveError(const QString& path, const QString& reason) {
    return Error(QStringLiteral("无法保存文件“%1”：%2").arg(path, reason));
}

Error saveError(const QString& path, int errorNumber) {
    return saveError(path, fileErrorReason(errorNumber));
}

// A target that is there but is not a regular file: reading a pipe waits for a writer, and replacing a pipe, a
// device or a socket would put a file where the system keeps something else.
bool isOtherThanAFile(const QString& target) {
#ifdef Q_OS_WIN
    const QFileInfo info(target);
    return info.exists() && !info.isFile() && !info.isDir();
#else
    struct stat st {};
    return ::stat(QFile::encodeName(target).constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
#endif
}

// A file its user may not write is refused before anything is written: the rename that puts the new file in its
// place needs only the folder's permission, so it would replace a read-only file without a word.
void requireWritable(const QString& path, const QString& target) {
#ifdef Q_OS_WIN
    if (::_waccess(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(target).utf16()), 2) == 0)
        return;
#else
    if (::access(QFile::encodeName(target).constData(), W_OK) == 0)
        return;
#endif
    const int error = errno;
    if (error == ENOENT)
        return; // gone since it was looked at: nothing to replace
    throw error == EACCES || error == EPERM ? saveError(path, QStringLiteral("文件是只读的")) : saveError(path, error);
}

bool flushToDisk(QFile& file) {
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

bool renameOver(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
    if (MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(to).utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD code = GetLastError();
    errno = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ? EBUSY
            : code == ERROR_ACCESS_DENIED                                   ? EACCES
                                                                            : EIO;
    return false;
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}
} // namespace

QString fileErrorReason(int errorNumber) {
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有访问权限");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹或文件不存在");
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("磁盘空间不足");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被其他程序使用");
    case EISDIR:
        return QStringLiteral("这是一个文件夹");
    case ENAMETOOLONG:
        return QStringLiteral("文件名过长");
    default:
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

namespace {
void openForReading(QFile& file, qint64 maxBytes) {
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int error = errno;
        throw Error(QStringLiteral("无法打开文件“%1”：%2")
                        .arg(file.fileName(), error ? fileErrorReason(error) : file.errorString()));
    }
    if (file.size() > maxBytes)
        throw Error(QStringLiteral("文件“%1”过大").arg(file.fileName()));
}
} // namespace

qint64 checkReadableFile(const QString& path, qint64 maxBytes) {
    QFile file(path);
    openForReading(file, maxBytes);
    return file.size();
}

QByteArray readFileBytes(const QString& path, qint64 maxBytes) {
    QFile file(path);
    openForReading(file, maxBytes);
    errno = 0;
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        const int error = errno;
        throw Error(
            QStringLiteral("无法读取文件“%1”：%2").arg(path, error ? fileErrorReason(error) : file.errorString()));
    }
    return data;
}

SaveFile::SaveFile(const QString& path) : m_path(path), m_target(resolveLinks(path)) {
    const QFileInfo info(m_target);
    const QDir dir = info.absoluteDir();
    if (!dir.exists())
        throw saveError(path, ENOENT);
    if (info.isDir())
        throw saveError(path, EISDIR);
    requireRegularFile(path);
    if (info.exists())
        requireWritable(path, m_target);
    removeLeftovers(dir, info.fileName());
    m_file.setFileName(dir.filePath(tempNameFor(info.fileName(), QCoreApplication::applicationPid())));
    errno = 0;
#ifdef Q_OS_WIN
    const bool opened = m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
#else
    // Readable by its owner alone from the first byte on: a run killed while writing leaves no copy for others.
    const bool opened =
        m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
    if (!opened)
        throw saveError(path, errno ? errno : EACCES);
}

SaveFile::~SaveFile() {
    if (!m_committed) {
        m_file.close();
        QFile::remove(m_file.fileName());
    }
}

void SaveFile::fail(int errorNumber) {
    m_file.close();
    QFile::remove(m_file.fileName());
    m_committed = true; // nothing left to clean up
    throw saveError(m_path, errorNumber);
}

void SaveFile::write(const char* data, qsizetype size) {
    errno = 0;
    if (m_file.write(data, size) != size)
        fail(errno ? errno : EIO);
    m_size += size;
}

void SaveFile::writeAt(qint64 offset, const char* data, qsizetype size) {
    errno = 0;
    if (!m_file.seek(offset) || m_file.write(data, size) != size || !m_file.seek(m_size))
        fail(errno ? errno : EIO);
}

void SaveFile::commit() {
    errno = 0;
    if (!m_file.flush())
        fail(errno ? errno : EIO);
    if (!flushToDisk(m_file))
        fail(errno);
    const QString temp = m_file.fileName();
#ifdef Q_OS_WIN
    // A file open here cannot be renamed: its permissions follow by name.
    const bool replaced = QFileInfo::exists(m_target);
    const QFileDevice::Permissions kept = replaced ? QFile::permissions(m_target) : QFileDevice::Permissions();
    m_file.close();
    if (!renameOver(temp, m_target))
        fail(errno ? errno : EACCES);
    m_committed = true;
    if (replaced)
        QFile::setPermissions(m_target, kept);
#else
    // The file stays its owner's alone until it has the target's name, and takes the target's mode only then,
    // through the handle still open: a run killed at any moment leaves no whole copy that others may read, beside
    // the target or in its place.
    struct stat target {};
    const bool replaced = ::stat(QFile::encodeName(m_target).constData(), &target) == 0;
    if (!renameOver(temp, m_target))
        fail(errno ? errno : EACCES);
    m_committed = true;
    takeOverMode(m_file.handle(), replaced ? &target : nullptr);
    m_file.close();
#endif
}

void requireRegularFile(const QString& path) {
    if (isOtherThanAFile(resolveLinks(path)))
        throw saveError(path, QStringLiteral("它不是普通文件"));
}

void replaceFileContents(const QString& path, const QByteArray& data) {
    SaveFile file(path);
    file.write(data.constData(), data.size());
    file.commit();
}

} // namespace spreadsheet
