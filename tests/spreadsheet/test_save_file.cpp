#include "ordinary_user.h"
#include "spreadsheet/file_io.h"
#include "spreadsheet/workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

using namespace spreadsheet;

namespace {

// Run as a child with this variable naming a workbook, the test binary exports a large sheet into it; with the
// second set too, the child is killed the moment its save would rename its file to the target's name.
constexpr char kChildTarget[] = "VELMORA_TEST_EXPORT_TARGET";
constexpr char kKillAtRename[] = "VELMORA_TEST_KILL_AT_RENAME";
bool g_killAtRename = false;

int exportLargeSheet(const QString& path, int rows) {
    auto book = Workbook::open(path);
    Worksheet* sheet = book->sheet(QStringLiteral("Sheet1"));
    for (int row = 1; row <= rows; ++row) {
        sheet->setText(row, 1, QStringLiteral("第%1行的摘要").arg(row));
        sheet->setNumber(row, 2, QString::number(row) + QStringLiteral(".25"));
    }
    book->save();
    return 0;
}

int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// "owner:group" by name.
QString ownerName(uid_t uid, gid_t gid) {
    const passwd* user = ::getpwuid(uid);
    const group* grp = ::getgrgid(gid);
    return QString::fromLocal8Bit(user ? user->pw_name : "?") + u':' + QString::fromLocal8Bit(grp ? grp->gr_name : "?");
}

QString ownerOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? ownerName(st.st_uid, st.st_gid) : QString();
}

QString nobodysGroup() {
    const passwd* nobody = ::getpwnam("nobody");
    const group* grp = nobody ? ::getgrgid(nobody->pw_gid) : nullptr;
    return grp ? QString::fromLocal8Bit(grp->gr_name) : QString();
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A workbook in a folder of its own that the user the test acts as may write in, owned as `owner` says ("user":
// that user; "root:GROUP" where the test is root), with the mode given.
bool prepareWorkbook(const QTemporaryDir& dir, const QString& target, const QString& owner, int mode) {
    Workbook::createEmpty(target);
    if (!OrdinaryUser::handOver(dir.path()))
        return false;
    if (owner == u"user" && !OrdinaryUser::handOver(target))
        return false;
    if (owner.startsWith(QStringLiteral("root:"))) {
        const group* grp = ::getgrnam(owner.mid(5).toLocal8Bit().constData());
        if (!grp || ::chown(QFile::encodeName(target).constData(), 0, grp->gr_gid) != 0)
            return false;
    }
    return ::chmod(QFile::encodeName(target).constData(), mode_t(mode)) == 0;
}

// The files a save of `name` writes beside it.
QStringList tempFiles(const QDir& dir, const QString& name) {
    return dir.entryList({u'.' + name + QStringLiteral(".*.velmora~")}, QDir::Files | QDir::Hidden);
}

class Umask {
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// Starts this test program as a child exporting into `target` (see kChildTarget).
void startExportChild(QProcess& child, const QString& target, bool killAtRename) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildTarget), target);
    if (killAtRename)
        env.insert(QString::fromLatin1(kKillAtRename), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
}

} // namespace

// Every rename of this program comes here: in a child asked to, the one that would put a saved file in its
// target's place kills the child instead, which leaves what a kill just before the rename leaves.
extern "C" int rename(const char* from, const char* to) {
    const size_t length = std::strlen(from);
    constexpr size_t kSuffix = sizeof(".velmora~") - 1;
    if (g_killAtRename && length > kSuffix && std::strcmp(from + length - kSuffix, ".velmora~") == 0)
        ::raise(SIGKILL);
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

// The file an export writes its data into is its owner's alone until the data is whole; then it takes the
// target's permissions, or a new file's.
class TestSaveFile : public QObject {
    Q_OBJECT
private slots:
    void privateWhileWritten_data() {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("targetMode"); // -1: no file yet
        QTest::addColumn<int>("finalMode");
        QTest::newRow("a private workbook rewritten") << 022 << 0600 << 0600;
        QTest::newRow("a shared workbook rewritten") << 022 << 0644 << 0644;
        QTest::newRow("a group's workbook rewritten") << 077 << 0660 << 0660;
        QTest::newRow("a new workbook, usual umask") << 022 << -1 << 0644;
        QTest::newRow("a new workbook, private umask") << 077 << -1 << 0600;
        QTest::newRow("a new workbook, group umask") << 002 << -1 << 0664;
    }
    void privateWhileWritten() {
        QFETCH(int, umask);
        QFETCH(int, targetMode);
        QFETCH(int, finalMode);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.xlsx"));
        if (targetMode >= 0) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
            f.close();
            QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(targetMode)) == 0);
        }
        const Umask mask{mode_t(umask)};
        {
            SaveFile file(target);
            const QStringList temps = tempFiles(QDir(dir.path()), QStringLiteral("报表.xlsx"));
            QCOMPARE(temps.size(), 1);
            const QString temp = dir.filePath(temps.first());
            QCOMPARE(modeOf(temp), 0600);
            file.write("PK", 2);
            QCOMPARE(modeOf(temp), 0600);
            file.commit();
        }
        QCOMPARE(modeOf(target), finalMode);
        QVERIFY(tempFiles(QDir(dir.path()), QStringLiteral("报表.xlsx")).isEmpty());
    }

    // A file replaced keeps its mode bits exactly, whoever writes it; root keeps its owner too, and anyone keeps its
    // group where he belongs to it.
    void aReplacedFileKeepsItsModeAndOwner_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("owner");      // "user", "root:GROUP", or "self": the test's own file
        QTest::addColumn<bool>("byUser");        // written by the ordinary user rather than by the test itself
        QTest::addColumn<QString>("ownerAfter"); // "user:GROUP"; "self": the test's own
        QTest::addColumn<int>("modeAfter");
        const QString nogroup = nobodysGroup();
        QTest::newRow("one's own workbook, 0640")
            << 0640 << QStringLiteral("self") << false << QStringLiteral("self") << 0640;
        QTest::newRow("one's own workbook, 0604")
            << 0604 << QStringLiteral("self") << false << QStringLiteral("self") << 0604;
        QTest::newRow("root rewrites a user's read-only workbook")
            << 0440 << QStringLiteral("user") << false << QStringLiteral("nobody:") + nogroup << 0440;
        QTest::newRow("root rewrites a user's private read-only workbook")
            << 0400 << QStringLiteral("user") << false << QStringLiteral("nobody:") + nogroup << 0400;
        QTest::newRow("root rewrites a user's shared workbook")
            << 0644 << QStringLiteral("user") << false << QStringLiteral("nobody:") + nogroup << 0644;
        QTest::newRow("a member rewrites root's workbook for the group")
            << 0460 << QStringLiteral("root:") + nogroup << true << QStringLiteral("nobody:") + nogroup << 0460;
        // The set-user-ID, set-group-ID and sticky bits were given to the old contents, not to what replaces them.
        QTest::newRow("one's own set-user-ID workbook")
            << 04755 << QStringLiteral("self") << false << QStringLiteral("self") << 0755;
        QTest::newRow("one's own set-group-ID workbook")
            << 02775 << QStringLiteral("self") << false << QStringLiteral("self") << 0775;
        QTest::newRow("one's own sticky workbook")
            << 01644 << QStringLiteral("self") << false << QStringLiteral("self") << 0644;
        QTest::newRow("root rewrites a user's set-user-ID workbook")
            << 04755 << QStringLiteral("user") << false << QStringLiteral("nobody:") + nogroup << 0755;
        QTest::newRow("a member rewrites root's set-group-ID workbook")
            << 02664 << QStringLiteral("root:") + nogroup << true << QStringLiteral("nobody:") + nogroup << 0664;
    }
    void aReplacedFileKeepsItsModeAndOwner() {
        QFETCH(int, mode);
        QFETCH(QString, owner);
        QFETCH(bool, byUser);
        QFETCH(QString, ownerAfter);
        QFETCH(int, modeAfter);
        if (owner != u"self" && ::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.xlsx"));
        QVERIFY(prepareWorkbook(dir, target, owner, mode));
        const QByteArray before = fileBytes(target);
        {
            const OrdinaryUser user(byUser);
            QVERIFY(user.ok());
            auto book = Workbook::open(target);
            book->sheet(QStringLiteral("Sheet1"))->setText(1, 1, QStringLiteral("新"));
            book->save();
        }
        QCOMPARE(modeOf(target), modeAfter);
        QCOMPARE(ownerOf(target), ownerAfter == u"self" ? ownerName(::getuid(), ::getgid()) : ownerAfter);
        QVERIFY(fileBytes(target) != before);
    }

    // A file its user may not write is refused before anything is written, and stays as it was; the rename that
    // puts a new file in its place would otherwise replace it, as its folder is the user's.
    void aFileItsUserMayNotWriteIsRefused_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("owner");
        QTest::newRow("one's own read-only workbook") << 0444 << QStringLiteral("user");
        QTest::newRow("one's own workbook the group may write") << 0464 << QStringLiteral("user");
        QTest::newRow("root's workbook in one's folder") << 0644 << QStringLiteral("root:root");
    }
    void aFileItsUserMayNotWriteIsRefused() {
        QFETCH(int, mode);
        QFETCH(QString, owner);
        if (owner != u"user" && ::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.xlsx"));
        QVERIFY(prepareWorkbook(dir, target, owner, mode));
        const QByteArray before = fileBytes(target);
        const QString ownerBefore = ownerOf(target);
        QString refusal;
        {
            const OrdinaryUser user;
            QVERIFY(user.ok());
            auto book = Workbook::open(target);
            book->sheet(QStringLiteral("Sheet1"))->setText(1, 1, QStringLiteral("新"));
            try {
                book->save();
            } catch (const Error& e) {
                refusal = e.description();
            }
        }
        QCOMPARE(refusal, QStringLiteral("无法保存文件“%1”：文件是只读的").arg(target));
        QCOMPARE(fileBytes(target), before);
        QCOMPARE(modeOf(target), mode);
        QCOMPARE(ownerOf(target), ownerBefore);
        QVERIFY(tempFiles(QDir(dir.path()), QStringLiteral("报表.xlsx")).isEmpty());
    }

    // A target that is not a regular file is refused before anything is opened or written, and stays what it was:
    // the rename would otherwise put a regular file in the place of the pipe, the device or the socket.
    void aTargetThatIsNotARegularFileIsRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a pipe") << QStringLiteral("pipe");
        QTest::newRow("a socket") << QStringLiteral("socket");
        QTest::newRow("a device") << QStringLiteral("device");
        QTest::newRow("a link to a pipe") << QStringLiteral("link");
    }
    void aTargetThatIsNotARegularFileIsRefused() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.xlsx"));
        const QByteArray name = QFile::encodeName(target);
        if (kind == u"pipe") {
            QVERIFY(::mkfifo(name.constData(), 0644) == 0);
        } else if (kind == u"socket") {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            QVERIFY(size_t(name.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            QVERIFY(fd >= 0);
            const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            ::close(fd);
            QVERIFY(bound);
        } else if (kind == u"device") {
            // The null device's numbers, in a folder of the test's own.
            if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("only root may make a device");
        } else {
            QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("管道"))).constData(), 0644) == 0);
            QVERIFY(::symlink("管道", name.constData()) == 0);
        }
        struct stat before {};
        QVERIFY(::stat(name.constData(), &before) == 0);
        QString refusal;
        try {
            replaceFileContents(target, QByteArrayLiteral("PK"));
        } catch (const Error& e) {
            refusal = e.description();
        }
        QCOMPARE(refusal, QStringLiteral("无法保存文件“%1”：它不是普通文件").arg(target));
        struct stat after {};
        QVERIFY(::stat(name.constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(QFileInfo(target).isSymLink(), kind == u"link");
        QVERIFY(tempFiles(QDir(dir.path()), QStringLiteral("报表.xlsx")).isEmpty());
    }

    // A save killed just before its file takes the target's name leaves a whole copy beside the target: one its
    // owner alone may read, as the file stays until the rename. The target is as it was.
    void aKillBeforeTheRenameLeavesNoCopyOthersCanRead() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("共享.xlsx"));
        Workbook::createEmpty(target);
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0644) == 0);
        const QByteArray before = fileBytes(target);
        const Umask mask{022};
        QProcess child;
        startExportChild(child, target, true);
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QStringList temps = tempFiles(QDir(dir.path()), QStringLiteral("共享.xlsx"));
        QCOMPARE(temps.size(), 1);
        const QString leftover = dir.filePath(temps.first());
        QCOMPARE(modeOf(leftover), 0600);
        QCOMPARE(Workbook::open(leftover)->sheetNames(), QStringList{QStringLiteral("Sheet1")}); // whole
        QCOMPARE(fileBytes(target), before);
        QCOMPARE(modeOf(target), 0644);
    }

    // A save puts a new file in the target's place: another hard link to the old file keeps the old contents.
    void aHardLinkKeepsTheOldContents() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.xlsx"));
        const QString other = dir.filePath(QStringLiteral("另一个名字.xlsx"));
        Workbook::createEmpty(target);
        QVERIFY(::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()) == 0);
        const QByteArray before = fileBytes(target);
        replaceFileContents(target, QByteArrayLiteral("PK new"));
        QCOMPARE(fileBytes(target), QByteArrayLiteral("PK new"));
        QCOMPARE(fileBytes(other), before);
    }

    // A real export killed while it writes: what it leaves behind is readable by its owner alone, and the next
    // export removes it.
    void aKilledExportLeavesNothingOthersCanRead() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("共享.xlsx"));
        Workbook::createEmpty(target);
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0644) == 0);
        const Umask mask{022};
        QString leftover;
        // The child is stopped the moment its file appears; should it finish first on a fast machine, again.
        for (int attempt = 0; attempt < 5 && leftover.isEmpty(); ++attempt) {
            QProcess child;
            startExportChild(child, target, false);
            QVERIFY(child.waitForStarted());
            QElapsedTimer waited;
            waited.start();
            while (child.state() == QProcess::Running && waited.elapsed() < 60000) {
                const QStringList temps = tempFiles(QDir(dir.path()), QStringLiteral("共享.xlsx"));
                if (!temps.isEmpty() && QFileInfo(dir.filePath(temps.first())).size() > 0) {
                    ::kill(pid_t(child.processId()), SIGKILL);
                    leftover = dir.filePath(temps.first());
                    break;
                }
                QThread::usleep(200);
            }
            child.waitForFinished();
        }
        QVERIFY2(!leftover.isEmpty(), "the export was never caught writing");
        QCOMPARE(modeOf(leftover), 0600);
        QCOMPARE(modeOf(target), 0644);

        auto book = Workbook::open(target);
        book->sheet(QStringLiteral("Sheet1"))->setText(1, 1, QStringLiteral("再导出"));
        book->save();
        QVERIFY(!QFile::exists(leftover));
        QCOMPARE(modeOf(target), 0644);
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kChildTarget)) {
        QCoreApplication app(argc, argv);
        g_killAtRename = qEnvironmentVariableIsSet(kKillAtRename);
        return exportLargeSheet(qEnvironmentVariable(kChildTarget), g_killAtRename ? 1000 : 200000);
    }
    QCoreApplication app(argc, argv);
    TestSaveFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_save_file.moc"
