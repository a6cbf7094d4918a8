/*
 * Runs the built admin tool as a child process and checks what it leaves in the user-scope
 * settings and in SQLite files. set-server and set-login change only their own values and refuse
 * text holding "};". set-superuser stores only an Argon2id hash. init-db builds a whole database
 * or none, and an unknown command exits with 2. Each test starts from settings cleared by init,
 * seeds them through the db writers, runs the tool with arguments and standard input, then syncs
 * and reads the values back.
 */
#include "db/connection.h"
#include "db/settings.h"
#include "password_fixtures.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Exit code and standard error of one run of the tool; standard output is not kept.
struct Run {
    int code;
    QString err;
};

// Writes input to the tool's standard input and closes it, so the tool sees end of input after the
// given lines (for example "one\n" gives it no second password line), then waits up to 60 seconds.
Run admin(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(VELMORA_ADMIN), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

// Uses the same organization and application names the tool reads, so clearing or syncing here
// acts on the file the tool writes.
QSettings store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmora"),
                     QStringLiteral("Velmora"));
}

} // namespace

// Runs the real tool; it shares this test's settings directory.
class TestAdminTool : public QObject {
    Q_OBJECT
private slots:
    // Clearing before every test keeps one test's values from reaching the next.
    void init() { store().clear(); }

    void setServerKeepsTheOtherValues() {
        db::writeDbSettings({QStringLiteral("old"), QStringLiteral("sa"), QStringLiteral("pw"), QStringLiteral("WY")});
        QCOMPARE(admin({QStringLiteral("set-server"), QStringLiteral("sqlite:/tmp/x.db")}).code, 0);
        // Syncs so the values read back are the ones the tool wrote to disk, not a copy held in
        // this process.
        store().sync();
        const db::DbSettings s = db::readDbSettings();
        QCOMPARE(s.server, QStringLiteral("sqlite:/tmp/x.db"));
        QCOMPARE(s.user, QStringLiteral("sa"));
        QCOMPARE(s.password, QStringLiteral("pw"));
        QCOMPARE(s.database, QStringLiteral("WY"));
    }

    // input is the password typed twice, one line each. Rows with ";" and "}" apart are stored,
    // while "};" in either the user or the password is refused, as is a second line that differs.
    void setLoginStoresWhatTheDriverCanCarry_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("stored");
        QTest::newRow("semicolon and brace") << QStringLiteral("sa") << QByteArray("p;w}d\np;w}d\n") << true;
        QTest::newRow("password holding };") << QStringLiteral("sa") << QByteArray("a};b\na};b\n") << false;
        QTest::newRow("user holding };") << QStringLiteral("s};a") << QByteArray("pw\npw\n") << false;
        QTest::newRow("passwords differ") << QStringLiteral("sa") << QByteArray("pw\nwp\n") << false;
    }
    void setLoginStoresWhatTheDriverCanCarry() {
        QFETCH(QString, user);
        QFETCH(QByteArray, input);
        QFETCH(bool, stored);
        db::writeDbSettings(
            {QStringLiteral("srv"), QStringLiteral("old"), QStringLiteral("oldpw"), QStringLiteral("WY")});
        const Run r = admin({QStringLiteral("set-login"), user}, input);
        QCOMPARE(r.code, stored ? 0 : 1);
        // A refusal caused by "};" must name it on standard error; the mismatch row holds no "};",
        // so it skips this check.
        if (!stored && input.contains("};"))
            QVERIFY2(r.err.contains(QStringLiteral("};")), qPrintable(r.err));
        store().sync();
        const db::DbSettings s = db::readDbSettings();
        // The first typed line is what should be stored, for example "p;w}d" from
        // "p;w}d\np;w}d\n".
        const QString typed = QString::fromUtf8(input.left(input.indexOf('\n')));
        // A refused run leaves the old login in place, and the server is never touched by
        // set-login.
        QCOMPARE(s.user, stored ? user : QStringLiteral("old"));
        QCOMPARE(s.password, stored ? typed : QStringLiteral("oldpw"));
        QCOMPARE(s.server, QStringLiteral("srv"));
    }

    void setServerRefusesWhatTheDriverCannotCarry() {
        db::writeDbSettings({QStringLiteral("old"), QStringLiteral("sa"), QStringLiteral("pw"), QStringLiteral("WY")});
        // Exit code 1 marks the refusal, and the stored server must stay "old".
        QCOMPARE(admin({QStringLiteral("set-server"), QStringLiteral("a};b")}).code, 1);
        store().sync();
        QCOMPARE(db::readDbSettings().server, QStringLiteral("old"));
    }

    void setSuperUserStoresOnlyAHash() {
        // A hash of an earlier version gives way to an Argon2id one the next time the password is set.
        db::writeSuperUserHash(QStringLiteral("admin"), password_fixtures::kOldPbkdf2At120k);
        // A password with a space in it must match in full: "pass" is rejected below, and the
        // plain text appears neither on standard error nor in the settings file.
        const Run r = admin({QStringLiteral("set-superuser"), QStringLiteral("admin")}, "pa ss\npa ss\n");
        QCOMPARE(r.code, 0);
        QVERIFY(!r.err.contains(QStringLiteral("pa ss")));
        const db::SuperUserSettings su = db::readSuperUser();
        QCOMPARE(su.name, QStringLiteral("admin"));
        QVERIFY(su.passwordHash.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(db::verifyPassword(QStringLiteral("pa ss"), su.passwordHash));
        QVERIFY(!db::verifyPassword(QStringLiteral("pass"), su.passwordHash));
        QFile file(store().fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("pa ss"));
    }

    void differingPasswordsChangeNothing() {
        db::writeSuperUserHash(QStringLiteral("admin"), password_fixtures::kS3cretArgon2id);
        const QString before = db::readSuperUser().passwordHash;
        // The first run gives two different lines and the second gives only one line; both exit 1
        // and leave the name and hash as they were.
        QCOMPARE(admin({QStringLiteral("set-superuser"), QStringLiteral("root")}, "one\ntwo\n").code, 1);
        QCOMPARE(admin({QStringLiteral("set-superuser"), QStringLiteral("root")}, "one\n").code, 1);
        const db::SuperUserSettings su = db::readSuperUser();
        QCOMPARE(su.name, QStringLiteral("admin"));
        QCOMPARE(su.passwordHash, before);
    }

    void initDbBuildsOnlyAWholeDatabase() {
        QTemporaryDir dir;
        // init-db takes the database file and a directory holding schema.sql and demo.sql.
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_SCHEMA), dir.filePath(QStringLiteral("schema.sql"))));
        const QString dbFile = dir.filePath(QStringLiteral("v.db"));

        // A demo script that fails half-way leaves no database behind.
        QFile bad(dir.filePath(QStringLiteral("demo.sql")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The first insert succeeds and the second names a missing table, so the script fails
        // half-way; exit 1 and no file means nothing was kept.
        bad.write("INSERT INTO 员工档案 (工号, 姓名) VALUES ('1', 'a');\nINSERT INTO nowhere VALUES (1);\n");
        bad.close();
        QCOMPARE(admin({QStringLiteral("init-db"), dbFile, dir.path()}).code, 1);
        QVERIFY(!QFile::exists(dbFile));

        QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write("INSERT INTO 员工档案 (工号, 姓名) VALUES ('1', 'a');\n");
        bad.close();
        QCOMPARE(admin({QStringLiteral("init-db"), dbFile, dir.path()}).code, 0);
        // A false result from openSqliteFile is taken as the file opening.
        QVERIFY(!db::openSqliteFile(dbFile));
        QCOMPARE(db::scalar(QStringLiteral("SELECT 姓名 FROM 员工档案")).toString(), QStringLiteral("a"));
        db::closeConnection();

        // An existing database is never overwritten.
        QCOMPARE(admin({QStringLiteral("init-db"), dbFile, dir.path()}).code, 1);
        QVERIFY(!db::openSqliteFile(dbFile));
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM 员工档案")).toInt(), 1);
        db::closeConnection();
    }

    // The demo database is dated from the day it is made: 张伟 (1003) finds his records in today's month, and
    // nothing lies after today.
    void initDbDatesTheDemoFromToday() {
        QTemporaryDir dir;
        const QString dbFile = dir.filePath(QStringLiteral("demo.db"));
        QCOMPARE(admin({QStringLiteral("init-db"), dbFile, QStringLiteral(VELMORA_SQL_DIR "/sqlite")}).code, 0);
        QVERIFY(!db::openSqliteFile(dbFile));
        const QDate today = QDate::currentDate();
        // ISO date of the first day of today's month, the lower bound of the count below.
        const QString first = QDate(today.year(), today.month(), 1).toString(Qt::ISODate);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM DSDF收款记录New WHERE 名称 = '1003' "
                                           "AND 收款日期 >= ? AND 收款日期 <= ?"),
                            {first, today.toString(Qt::ISODate)})
                     .toInt(),
                 2);
        const QString latest = db::scalar(QStringLiteral("SELECT MAX(收款日期) FROM DSDF收款记录New")).toString();
        // ISO date strings compare in date order, so a string comparison is enough here.
        QVERIFY2(latest <= today.toString(Qt::ISODate), qPrintable(latest));
        db::closeConnection();
    }

    void unknownCommandIsRefused() {
        // Exit code 2 covers both an unknown command and no arguments at all.
        QCOMPARE(admin({QStringLiteral("drop-db")}).code, 2);
        QCOMPARE(admin({}).code, 2);
    }
};

QTEST_GUILESS_MAIN(TestAdminTool)
#include "test_admin_tool.moc"
