/*
 * Drives the real frmLogin with clicks, key presses and accessibility queries, then checks four
 * results: the messages MessageRecorder caught, the global login identity, whether app::mainWindow
 * exists, and the codes sent to the program-end handler. init clears the user-scope Velmora
 * settings, builds the database with app_login.sql, writes its path as the server, empties the
 * identity and installs a handler that records end codes instead of ending the process. cleanup
 * deletes any main window a login left and removes that handler. The settings are read when a
 * connection is made, so a test that repoints them after startUp makes the next attempt connect
 * elsewhere.
 */
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/program_end.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "db/settings.h"
#include "password_fixtures.h"
#include "platform/message_box.h"
#include "test_database.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>

using platform::Icon;

namespace {

// The ten identity values in the field order fromFields reads, so results compare directly with a
// split command line or with kEmpty.
QStringList identityValues() {
    const db::LoginIdentity& id = db::loginIdentity();
    return {id.employeeNo, id.employeeName,     id.deptCode,         id.deptName,         id.postCode,
            id.postName,   id.deptCategoryCode, id.deptCategoryName, id.postCategoryCode, id.postCategoryName};
}

// Ten empty strings: the identity as init leaves it, and as it stays after every refused login.
const QStringList kEmpty(10);

// Writes only the server into the database settings; the other fields keep their DbSettings
// defaults. "sqlite:" plus a file path selects that file, and the tests append ".missing" when the
// connection is meant to fail.
void pointSettingsAt(const QString& server) {
    db::DbSettings s;
    s.server = server;
    db::writeDbSettings(s);
}

} // namespace

// Drives the real login window against a demo database that the settings point to.
class TestLoginWindow : public QObject {
    Q_OBJECT
private:
    // Made in init and reset in cleanup, so each test starts from the fixture again.
    std::unique_ptr<TestDatabase> m_db;
    // Exit codes passed to the program-end handler, in call order. Empty means the program was
    // never asked to end.
    QList<int> m_ends;

    // Sets both boxes directly and clicks 登录, so no key handling in the boxes takes part.
    void attempt(frmLogin& login, const QString& user, const QString& password) {
        login.TxtUser->setText(user);
        login.txtPassword->setText(password);
        QTest::mouseClick(login.cmdOK, Qt::LeftButton);
    }
    // Types the user id and the password (here the same text), each followed by Enter or the keypad's Enter.
    static void typeWithEnter(frmLogin& login, const QString& user, int key) {
        // The keypad's Enter carries KeypadModifier, as a real keypad sends it; Return carries
        // none.
        const Qt::KeyboardModifiers pad = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClicks(login.TxtUser, user);
        QTest::keyClick(login.TxtUser, Qt::Key(key), pad);
        QTest::keyClicks(login.txtPassword, user);
        QTest::keyClick(login.txtPassword, Qt::Key(key), pad);
    }

private slots:
    void init() {
        // Clearing the user-scope Velmora store keeps one test's saved settings and super-user
        // hash out of the next.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmora"), QStringLiteral("Velmora"))
            .clear();
        m_db = std::make_unique<TestDatabase>(QStringList{QStringLiteral("app_login.sql")}, true);
        VELMORA_REQUIRE_DB(*m_db);
        pointSettingsAt(QStringLiteral("sqlite:") + m_db->path());
        db::loginIdentity() = {};
        m_ends.clear();
        // Records the code instead of ending, so the tests can count every request to end.
        app::setProgramEndHandler([this](int code) { m_ends << code; });
    }
    void cleanup() {
        // A successful login leaves a main window behind. Deleting a null pointer does nothing, so
        // refused logins are fine here.
        delete app::mainWindow();
        app::setProgramEndHandler({});
        m_db.reset();
    }

    // An empty message means the attempt logged in without any message. An empty employeeNo means
    // nobody logged in. Wrong or missing input gets the Information icon, and having no post gets
    // no icon.
    void attemptOutcome_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("employeeNo");
        const int info = int(Icon::Information), none = int(Icon::None);
        const QString noPost = QStringLiteral("对不起，您没有岗位，请选择系统管理员");
        const QString wrong = QStringLiteral("用户名或密码不正确,请重新输入!");
        QTest::newRow("empty user id") << ""
                                       << "1001"
                                       << "用户名不能为空!" << info << "";
        QTest::newRow("empty password") << "1001"
                                        << ""
                                        << "密码不能为空!" << info << "";
        // The empty-password check sees the text before trimming, so " " passes it. Trimmed to
        // nothing, it then fails as a wrong password.
        QTest::newRow("blank password is text, and wrong") << "1001"
                                                           << " " << wrong << info << "";
        QTest::newRow("wrong password") << "1001"
                                        << "1002" << wrong << info << "";
        QTest::newRow("unknown user") << "9999"
                                      << "9999" << wrong << info << "";
        QTest::newRow("password with blanks around it") << "1001"
                                                        << "  1001 "
                                                        << "" << info << "1001";
        // With a single post the post list never shows and the main window opens at once.
        QTest::newRow("one post goes straight in") << "1006"
                                                   << "1006"
                                                   << "" << info << "1006";
        QTest::newRow("ended post skipped") << "1003"
                                            << "1003"
                                            << "" << info << "1003";
        QTest::newRow("employee who has left") << "1004"
                                               << "1004" << noPost << none << "";
        QTest::newRow("employee without a post") << "1005"
                                                 << "1005" << noPost << none << "";
        QTest::newRow("post without its category") << "2003"
                                                   << "2003" << noPost << none << "";
        // The window stores "2001" without the blank, although currentPosts keeps the id as typed.
        QTest::newRow("user id typed with its blank, kept without it") << "2001 "
                                                                       << "2001"
                                                                       << "" << info << "2001";
        // The database error shows as its number followed by its text, and nobody is logged in.
        QTest::newRow("NULL in a copied column") << "2002"
                                                 << "2002"
                                                 << "94 无效使用 Null" << info << "";
    }
    void attemptOutcome() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(QString, employeeNo);
        platform::MessageRecorder messages;
        frmLogin login;
        login.startUp({});
        attempt(login, user, password);

        if (message.isEmpty()) {
            QVERIFY(messages.messages().isEmpty());
        } else {
            QCOMPARE(messages.texts(), QStringList{message});
            QCOMPARE(int(messages.messages().first().icon), icon);
            QCOMPARE(messages.messages().first().title, QStringLiteral("Corvane"));
            QCOMPARE(messages.messages().first().buttons, platform::Buttons::Ok);
        }
        QCOMPARE(db::loginIdentity().employeeNo, employeeNo);
        // A main window exists exactly when a login happened.
        QCOMPARE(app::mainWindow() != nullptr, !employeeNo.isEmpty());
        // The window stays for another try after every message, and closes once the main window shows.
        QCOMPARE(login.isVisible(), employeeNo.isEmpty());
        QVERIFY(m_ends.isEmpty());
        // On success the password box is emptied; after any message it keeps what was typed for
        // the next try.
        if (!employeeNo.isEmpty())
            QVERIFY(login.txtPassword->text().isEmpty());
        else
            QCOMPARE(login.txtPassword->text(), password);
    }

    void onePostFillsTheWholeIdentity() {
        platform::MessageRecorder messages;
        frmLogin login;
        login.startUp({});
        // The trailing blank in the user id goes through the whole path, and the ten values still
        // come out right.
        attempt(login, QStringLiteral("2001 "), QStringLiteral("2001"));
        QCOMPARE(identityValues(), (QStringList{"2001", "吴刚", "D02", "翠湖物业部", "P24", "保洁", "LB02", "物业服务",
                                                "GL03", "后勤岗"}));
        QVERIFY(app::mainWindow()->isVisible());
    }

    void severalPostsWaitForADoubleClick() {
        platform::MessageRecorder messages;
        frmLogin login;
        login.startUp({});
        attempt(login, QStringLiteral("2004"), QStringLiteral("2004"));
        // Several posts show List1 and Label2 instead of logging in. Item 1 is the main post,
        // since the list keeps stored order.
        QVERIFY(login.List1->isVisible());
        QVERIFY(login.Label2->isVisible());
        QCOMPARE(login.List1->count(), 3);
        QCOMPARE(login.List1->item(1)->text(), QStringLiteral("翠湖物业部 出纳(主要)"));
        QVERIFY(!app::mainWindow());

        // Nothing selected: a double-click does nothing.
        login.List1->clearSelection();
        // Clearing both the selection and the current row leaves the double-click with no post to
        // log in with.
        login.List1->setCurrentRow(-1);
        QTest::mouseDClick(login.List1->viewport(), Qt::LeftButton, {},
                           QPoint(5, login.List1->viewport()->height() - 3));
        QVERIFY(!app::mainWindow());
        QVERIFY(login.isVisible());

        const QRect second = login.List1->visualItemRect(login.List1->item(1));
        // The single click makes item 1 current; the double-click on it then logs in with that
        // post.
        QTest::mouseClick(login.List1->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(login.List1->viewport(), Qt::LeftButton, {}, second.center());
        QVERIFY(app::mainWindow());
        QVERIFY(!login.isVisible());
        QCOMPARE(identityValues(), (QStringList{"2004", "郑洁", "D02", "翠湖物业部", "P21", "出纳", "LB02", "物业服务",
                                                "GL02", "操作岗"}));
        QVERIFY(messages.messages().isEmpty());
    }

    void focusOnUserIdHidesThePostList() {
        platform::MessageRecorder messages;
        frmLogin login;
        login.startUp({});
        // Focus changes only take effect in an active window, so each focus test waits for it
        // first.
        QVERIFY(QTest::qWaitForWindowActive(&login));
        attempt(login, QStringLiteral("1002"), QStringLiteral("1002"));
        QVERIFY(login.List1->isVisible());
        // Focus goes to the list first, so moving it back to TxtUser is a real focus-in, and that
        // focus-in hides the list.
        login.List1->setFocus();
        login.TxtUser->setFocus();
        QVERIFY(!login.List1->isVisible());
        QVERIFY(!login.Label2->isVisible());
        // Polled until the box has selected the whole user id it received focus with.
        QTRY_COMPARE(login.TxtUser->selectedText(), QStringLiteral("1002"));
        // A new attempt rebuilds the list.
        QTest::mouseClick(login.cmdOK, Qt::LeftButton);
        QVERIFY(login.List1->isVisible());
        QCOMPARE(login.List1->count(), 2);
    }

    void enterMovesOnAndNeverLogsIn() {
        platform::MessageRecorder messages;
        frmLogin login;
        login.startUp({});
        QVERIFY(QTest::qWaitForWindowActive(&login));
        QCOMPARE(QApplication::focusWidget(), login.TxtUser);
        // Enter in each box only moves the focus on; neither box logs in or raises a message.
        QTest::keyClicks(login.TxtUser, QStringLiteral("1001"));
        QTest::keyClick(login.TxtUser, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), login.txtPassword);
        QTest::keyClicks(login.txtPassword, QStringLiteral("1001"));
        QTest::keyClick(login.txtPassword, Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), login.cmdOK);
        QVERIFY(!app::mainWindow());
        QVERIFY(messages.messages().isEmpty());
    }

    // The clerk's way in from the keyboard: Enter in the user box, Enter in the password box, and Enter (or the
    // keypad's Enter) on 登录, which then has the focus, logs in.
    void enterOnTheFocusedLoginButtonLogsIn_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void enterOnTheFocusedLoginButtonLogsIn() {
        QFETCH(int, key);
        platform::MessageRecorder messages;
        frmLogin login;
        login.startUp({});
        QVERIFY(QTest::qWaitForWindowActive(&login));
        const Qt::KeyboardModifiers pad = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        typeWithEnter(login, QStringLiteral("1001"), key);
        QCOMPARE(QApplication::focusWidget(), login.cmdOK);
        QVERIFY(!app::mainWindow());
        // Only the key pressed on the focused 登录 button logs in.
        QTest::keyClick(login.cmdOK, Qt::Key(key), pad);
        QVERIFY(app::mainWindow());
        QVERIFY(app::mainWindow()->isVisible());
        QCOMPARE(db::loginIdentity().employeeNo, QStringLiteral("1001"));
        QVERIFY(!login.isVisible());
        QVERIFY(messages.messages().isEmpty());
        QVERIFY(m_ends.isEmpty());
    }

    // With several posts the list takes the focus from 登录, which it covers, with the first post highlighted:
    // Enter (or the keypad's Enter) on the highlighted post logs in with it, as a double click does. Enter still
    // held from 登录 chooses nothing.
    void enterOnAHighlightedPostLogsIn_data() { enterOnTheFocusedLoginButtonLogsIn_data(); }
    void enterOnAHighlightedPostLogsIn() {
        QFETCH(int, key);
        platform::MessageRecorder messages;
        frmLogin login;
        login.startUp({});
        QVERIFY(QTest::qWaitForWindowActive(&login));
        const Qt::KeyboardModifiers pad = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        typeWithEnter(login, QStringLiteral("2004"), key);
        // 2004 has three posts, so this press opens the list instead; the list takes the focus
        // with row 0 current.
        QTest::keyClick(login.cmdOK, Qt::Key(key), pad);
        QVERIFY(login.List1->isVisible());
        QCOMPARE(QApplication::focusWidget(), login.List1);
        QCOMPARE(login.List1->currentRow(), 0);
        // An auto-repeat press stands for Enter still held down from 登录; the list must not take it
        // as a choice.
        QKeyEvent held(QEvent::KeyPress, key, pad, QString(), true);
        QApplication::sendEvent(login.List1, &held);
        QVERIFY(!app::mainWindow());

        // Down moves to the main post, and a fresh press of the same key logs in with it.
        QTest::keyClick(login.List1, Qt::Key_Down);
        QCOMPARE(login.List1->currentRow(), 1);
        QVERIFY(!app::mainWindow());
        QTest::keyClick(login.List1, Qt::Key(key), pad);
        QVERIFY(app::mainWindow());
        QVERIFY(!login.isVisible());
        QCOMPARE(identityValues(), (QStringList{"2004", "郑洁", "D02", "翠湖物业部", "P21", "出纳", "LB02", "物业服务",
                                                "GL02", "操作岗"}));
        QVERIFY(messages.messages().isEmpty());
        QVERIFY(m_ends.isEmpty());
    }

    void passwordIsMaskedAndBoxesAreNamed() {
        frmLogin login;
        login.startUp({});
        QCOMPARE(login.txtPassword->echoMode(), QLineEdit::Password);
        // Each character is masked, the blank included, so three characters show as three stars.
        login.txtPassword->setText(QStringLiteral("a b"));
        QCOMPARE(login.txtPassword->displayText(), QStringLiteral("***"));
        QCOMPARE(login.Label1->text(), QStringLiteral("V1.0版"));
        QCOMPARE(login.windowTitle(), QStringLiteral("Velmora"));
        QVERIFY(login.windowFlags() & Qt::FramelessWindowHint);
        const QList<std::pair<QWidget*, QString>> named{{login.TxtUser, QStringLiteral("用户名称")},
                                                        {login.txtPassword, QStringLiteral("用户密码")},
                                                        {login.List1, QStringLiteral("请您选择要登录的岗位")},
                                                        {login.cmdOK, QStringLiteral("登录")},
                                                        {login.cmdCancel, QStringLiteral("取消")}};
        // The names are read through the accessibility interface, which is what a screen reader
        // hears.
        for (const auto& [widget, name] : named) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(a);
            QCOMPARE(a->text(QAccessible::Name), name);
        }
    }

    void cancelEscAndClosingEndTheProgram() {
        platform::MessageRecorder messages;
        frmLogin login;
        login.startUp({});
        // Cancel, Escape in the user box and closing the window each ask to end with code 0, once
        // each, and show no message.
        QTest::mouseClick(login.cmdCancel, Qt::LeftButton);
        QTest::keyClick(login.TxtUser, Qt::Key_Escape);
        login.close();
        QCOMPARE(m_ends, (QList<int>{0, 0, 0}));
        QVERIFY(messages.messages().isEmpty());
        QVERIFY(!app::mainWindow());
    }

    void failedConnectionDuringAnAttemptEndsTheProgram() {
        platform::MessageRecorder messages;
        frmLogin login;
        login.startUp({});
        // Repointed after startUp, so the failure comes from the attempt itself: an error text,
        // then a connection notice, then end code 1, with the identity still empty.
        pointSettingsAt(QStringLiteral("sqlite:") + m_db->path() + QStringLiteral(".missing"));
        attempt(login, QStringLiteral("1001"), QStringLiteral("1001"));
        QCOMPARE(messages.messages().size(), 2);
        QVERIFY(messages.messages().at(0).text.startsWith(QStringLiteral("错误信息：")));
        QCOMPARE(messages.messages().at(0).title, QStringLiteral("信息文本"));
        QCOMPARE(messages.messages().at(1).text, QStringLiteral("数据库连接失败!"));
        QCOMPARE(messages.messages().at(1).title, QStringLiteral("连接提示"));
        QCOMPARE(m_ends, QList<int>{1});
        QVERIFY(!app::mainWindow());
        QCOMPARE(identityValues(), kEmpty);
    }

    // The stored hashes are made once (password_fixtures.h), so the test spends no time hashing.
    void superUser_data() {
        using namespace password_fixtures;
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("hash"); // of secret
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("isSuperUser");
        QTest::newRow("name and password") << "admin"
                                           << "s3cret" << kS3cretArgon2id << "admin"
                                           << "s3cret" << true;
        QTest::newRow("password case counts") << "admin"
                                              << "s3cret" << kS3cretArgon2id << "admin"
                                              << "S3cret" << false;
        QTest::newRow("password blanks count") << "admin"
                                               << "s3cret" << kS3cretArgon2id << "admin"
                                               << " s3cret" << false;
        QTest::newRow("name blanks count") << "admin"
                                           << "s3cret" << kS3cretArgon2id << "admin "
                                           << "s3cret" << false;
        // With no hash stored, no password matches.
        QTest::newRow("no password set") << "admin"
                                         << "" << QString() << "admin"
                                         << "x" << false;
        QTest::newRow("no name set") << ""
                                     << "s3cret" << kS3cretArgon2id << "x"
                                     << "s3cret" << false;
        QTest::newRow("an employee's own login still works") << "admin"
                                                             << "s3cret" << kS3cretArgon2id << "1001"
                                                             << "1001" << false;
        // An older PBKDF2 hash is still accepted with its secret, while one below the floor is
        // refused even with the right secret.
        QTest::newRow("a hash of an earlier version") << "admin"
                                                      << "旧" << kOldPbkdf2At120k << "admin"
                                                      << "旧" << true;
        QTest::newRow("a hash below the floor") << "admin"
                                                << "秘密" << kSecretPbkdf2OneIteration << "admin"
                                                << "秘密" << false;
    }
    void superUser() {
        QFETCH(QString, name);
        QFETCH(QString, secret);
        QFETCH(QString, hash);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, isSuperUser);
        db::writeSuperUserHash(name, hash);
        // Only a hash is stored.
        QVERIFY(secret.isEmpty() || !db::readSuperUser().passwordHash.contains(secret));
        platform::MessageRecorder messages;
        frmLogin login;
        login.startUp({});
        attempt(login, user, password);
        if (isSuperUser) {
            // The super-user identity is that one name followed by nine empty fields.
            QCOMPARE(identityValues(), QStringList{"超级用户"} + QStringList(9));
            QVERIFY(app::mainWindow());
        } else {
            // For these rows only the absence of a super-user identity is checked; an employee's
            // own login may still go through.
            QVERIFY(db::loginIdentity().employeeNo != QStringLiteral("超级用户"));
        }
    }

    // direct means the command line logs in by itself without showing the window. A command line
    // with nine fields is refused silently, while ten or more fields that fail the database check
    // show the notice. Fields are taken as they stand, blanks included, and any field past the
    // tenth is ignored.
    void commandLine_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<QStringList>("identity");
        QTest::addColumn<bool>("notice");
        const QString wang = QStringLiteral("1001,王芳,D01,财务部,P01,财务主管,LB01,职能管理,GL01,管理岗");
        QTest::newRow("ten fields of a live post") << wang << true << wang.split(u',') << false;
        QTest::newRow("eleventh field ignored") << wang + QStringLiteral(",k") << true << wang.split(u',') << false;
        QTest::newRow("fields kept as they stand")
            << QStringLiteral("1002,李强 ,D01,财务部,P11,会计,LB01,职能管理,GL02,操作岗 ") << true
            << QStringLiteral("1002,李强 ,D01,财务部,P11,会计,LB01,职能管理,GL02,操作岗 ").split(u',') << false;
        QTest::newRow("nine fields") << QStringLiteral("1001,王芳,D01,财务部,P01,财务主管,LB01,职能管理,GL01") << false
                                     << kEmpty << false;
        QTest::newRow("a to k, not a known employee")
            << QStringLiteral("a,b,c,d,e,f,g,h,i,j,k") << false << kEmpty << true;
        QTest::newRow("post of another department")
            << QStringLiteral("1001,王芳,D02,翠湖物业部,P01,财务主管,LB01,职能管理,GL01,管理岗") << false << kEmpty
            << true;
        QTest::newRow("ended post") << QStringLiteral("1003,张伟,D04,工程部,P31,工程主管,LB02,物业服务,GL01,管理岗")
                                    << false << kEmpty << true;
        QTest::newRow("employee who has left")
            << QStringLiteral("1004,赵敏,D0201,翠湖客服组,P33,客服专员,LB02,物业服务,GL02,操作岗") << false << kEmpty
            << true;
        QTest::newRow("super-user claimed") << QStringLiteral("超级用户,,,,,,,,,") << false << kEmpty << true;
    }
    void commandLine() {
        QFETCH(QString, commandLine);
        QFETCH(bool, direct);
        QFETCH(QStringList, identity);
        QFETCH(bool, notice);
        platform::MessageRecorder messages;
        frmLogin login;
        login.startUp(commandLine);
        // The command line is kept as given, even when it is refused.
        QCOMPARE(app::launchCommandLine(), commandLine);
        QCOMPARE(app::mainWindow() != nullptr, direct);
        QCOMPARE(login.isVisible(), !direct);
        QCOMPARE(identityValues(), identity);
        QVERIFY(messages.messages().isEmpty());
        QVERIFY(m_ends.isEmpty());

        // An identity that does not check out says so in the window, without a message to answer.
        QCOMPARE(login.lblNotice->isVisible(), notice);
        if (notice) {
            QCOMPARE(login.lblNotice->text(), QStringLiteral("启动参数中的操作员身份未通过核对,请登录"));
            // A screen reader hears it with the box that has the focus.
            QCOMPARE(QAccessible::queryAccessibleInterface(login.TxtUser)->text(QAccessible::Description),
                     login.lblNotice->text());
            // Any new attempt hides the notice and clears the description, even one that stops at
            // the post list, as 1002 does.
            attempt(login, QStringLiteral("1002"), QStringLiteral("1002"));
            QVERIFY(!login.lblNotice->isVisible());
            QVERIFY(login.TxtUser->accessibleDescription().isEmpty());
        }
    }

    void commandLineWithFailingConnectionFallsBackToLogin() {
        // Pointed at a missing file before startUp, so the command-line check itself cannot
        // connect.
        pointSettingsAt(QStringLiteral("sqlite:") + m_db->path() + QStringLiteral(".missing"));
        platform::MessageRecorder messages;
        frmLogin login;
        const QString wang = QStringLiteral("1001,王芳,D01,财务部,P01,财务主管,LB01,职能管理,GL01,管理岗");
        login.startUp(wang);
        QCOMPARE(messages.messages().size(), 2);
        QCOMPARE(messages.messages().at(1).text, QStringLiteral("数据库连接失败!"));
        // The login window stays without the notice, yet the identity keeps the ten command-line
        // fields.
        QVERIFY(login.isVisible());
        QVERIFY(!login.lblNotice->isVisible());
        QVERIFY(!app::mainWindow());
        QCOMPARE(identityValues(), wang.split(u','));

        // The super-user from here leaves every other value empty.
        db::writeSuperUserHash(QStringLiteral("admin"), password_fixtures::kS3cretArgon2id);
        // Back on the real database, a super-user login replaces those fields with the name and
        // nine empty values.
        pointSettingsAt(QStringLiteral("sqlite:") + m_db->path());
        attempt(login, QStringLiteral("admin"), QStringLiteral("s3cret"));
        QCOMPARE(identityValues(), QStringList{"超级用户"} + QStringList(9));
    }
};

QTEST_MAIN(TestLoginWindow)
#include "test_login_window.moc"
