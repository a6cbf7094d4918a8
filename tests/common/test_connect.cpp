/*
 * Tests the code that opens the database from settings kept in the user's native QSettings store.
 * A stored SQLite path opens and can be queried. A bad path or no settings at all gives exactly
 * two information boxes, and neither contains the password or a provider string. Each test starts
 * from cleared settings, and a MessageRecorder in scope records message boxes instead of showing
 * them. Calling OpenDatabase on its own reports only its own error box.
 */
#include "common/connect.h"
#include "db/connection.h"
#include "db/settings.h"
#include "platform/message_box.h"
#include "test_database.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QTest>

using platform::Icon;

class TestConnect : public QObject {
    Q_OBJECT
private slots:
    // Clears the user-scope settings before each test, so the row without settings in the failure
    // test really finds none.
    void init() {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmora"), QStringLiteral("Velmora"))
            .clear();
    }

    void opensFromTheSettings() {
        TestDatabase t({}, true);
        VELMORA_REQUIRE_DB(t);
        // TestDatabase may leave the connection open; closing it means ConnectFromRegistry must
        // open it again from the settings written next.
        db::closeConnection();
        // The first, second and fourth fields show up below as Data Source, User ID and Initial
        // Catalog; the checked tail holds no password.
        db::writeDbSettings(
            {QStringLiteral("sqlite:") + t.path(), QStringLiteral("sa"), QStringLiteral("pw"), QStringLiteral("WY")});
        platform::MessageRecorder messages;
        QVERIFY(ConnectFromRegistry());
        QVERIFY(db::isOpen());
        QCOMPARE(
            db::scalar(QStringLiteral("SELECT 姓名 FROM 员工档案 WHERE 工号 = ?"), {QStringLiteral("1001")}).toString(),
            QStringLiteral("王芳"));
        QVERIFY(messages.messages().isEmpty());
        // Only the end of the connection string is compared; whatever comes before it is not
        // checked.
        QVERIFY(db::connectionString().endsWith(
            QStringLiteral(";Persist Security Info=False;User ID=sa;Initial Catalog='WY';Data Source='sqlite:") +
            t.path() + u'\''));
    }

    void failureShowsBothMessagesWithoutTheSecret_data() {
        QTest::addColumn<bool>("anySettings");
        QTest::newRow("unreadable database file") << true;
        QTest::newRow("no DBConfig section at all") << false;
    }
    void failureShowsBothMessagesWithoutTheSecret() {
        QFETCH(bool, anySettings);
        const QString secret = QStringLiteral("Secr3t;pw");
        // Only the first row writes settings; the second relies on init() having cleared them.
        if (anySettings)
            db::writeDbSettings(
                {QStringLiteral("sqlite:/nonexistent/velmora.db"), QStringLiteral("sa"), secret, QStringLiteral("WY")});
        platform::MessageRecorder messages;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!ConnectFromRegistry());
        QVERIFY(!db::isOpen());
        QCOMPARE(messages.messages().size(), 2);
        const platform::RecordedMessage& first = messages.messages().at(0);
        QVERIFY(first.text.startsWith(QStringLiteral("错误信息：")));
        // The error box must hold some text after its prefix, so an empty error message fails the
        // test.
        QVERIFY(first.text.size() > QStringLiteral("错误信息：").size());
        QCOMPARE(first.title, QStringLiteral("信息文本"));
        QCOMPARE(first.icon, Icon::Information);
        const platform::RecordedMessage& second = messages.messages().at(1);
        QCOMPARE(second.text, QStringLiteral("数据库连接失败!"));
        QCOMPARE(second.title, QStringLiteral("连接提示"));
        QCOMPARE(second.icon, Icon::Information);
        // Neither box may show the password or the provider part of a connection string.
        for (const auto& m : messages.messages()) {
            QVERIFY(!m.text.contains(secret));
            QVERIFY(!m.text.contains(QStringLiteral("Provider=")));
        }
    }

    void openDatabaseAloneShowsOneMessage() {
        platform::MessageRecorder messages;
        // With an empty password and a path that does not exist, only OpenDatabase's own box
        // appears, not the second connection-failed box that ConnectFromRegistry adds.
        QVERIFY(!OpenDatabase(QStringLiteral("sa"), QString(), QStringLiteral("WY"),
                              QStringLiteral("sqlite:/nonexistent/velmora.db")));
        QCOMPARE(messages.messages().size(), 1);
        QCOMPARE(messages.messages().first().title, QStringLiteral("信息文本"));
    }
};

QTEST_MAIN(TestConnect)
#include "test_connect.moc"
