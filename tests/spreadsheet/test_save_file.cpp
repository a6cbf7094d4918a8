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
