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
#include <sys/stat.h>

using namespace spreadsheet;

namespace {

// Run as a child with this variable naming a workbook, the test binary exports a large sheet into it.
constexpr char kChildTarget[] = "VELMORA_TEST_EXPORT_TARGET";

int exportLargeSheet(const QString& path) {
    auto book = Workbook::open(path);
    Worksheet* sheet = book->sheet(QStringLiteral("Sheet1"));
    for (int row = 1; row <= 200000; ++row) {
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

} // namespace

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
        const QString nogroup = nobodysGroup();
        QTest::newRow("one's own workbook, 0640") << 0640 << QStringLiteral("self") << false << QStringLiteral("self");
        QTest::newRow("one's own workbook, 0604") << 0604 << QStringLiteral("self") << false << QStringLiteral("self");
        QTest::newRow("root rewrites a user's read-only workbook")
            << 0440 << QStringLiteral("user") << false << QStringLiteral("nobody:") + nogroup;
        QTest::newRow("root rewrites a user's private read-only workbook")
            << 0400 << QStringLiteral("user") << false << QStringLiteral("nobody:") + nogroup;
        QTest::newRow("root rewrites a user's shared workbook")
            << 0644 << QStringLiteral("user") << false << QStringLiteral("nobody:") + nogroup;
        QTest::newRow("a member rewrites root's workbook for the group")
            << 0460 << QStringLiteral("root:") + nogroup << true << QStringLiteral("nobody:") + nogroup;
    }
    void aReplacedFileKeepsItsModeAndOwner() {
        QFETCH(int, mode);
        QFETCH(QString, owner);
        QFETCH(bool, byUser);
        QFETCH(QString, ownerAfter);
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
        QCOMPARE(modeOf(target), mode);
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
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kChildTarget), target);
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {});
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
        return exportLargeSheet(qEnvironmentVariable(kChildTarget));
    }
    QCoreApplication app(argc, argv);
    TestSaveFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_save_file.moc"
