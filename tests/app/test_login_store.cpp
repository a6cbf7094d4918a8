/*
 * Checks the login lookups against a demo database: whether a user id and password pair matches,
 * which current posts a user may pick and how each is shown, that a post carries all ten identity
 * values, that a NULL in a copied column raises a database error, and whether an identity handed
 * in at launch still holds. Each test builds its own TestDatabase, most with app_login.sql loaded,
 * and goes on only once VELMORA_REQUIRE_DB accepts it. The _data slots supply the rows, and the
 * slot of the same name runs once for each row.
 */
#include "app/login_store.h"
#include "db/connection.h"
#include "test_database.h"

#include <QTest>

using app::PostChoice;

class TestLoginStore : public QObject {
    Q_OBJECT
private slots:
    // Blanks around the password and a trailing blank in the user id both still match, and so does
    // an employee who has left. A quote in the password is compared as a value and matches
    // nothing.
    void credentials_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("match");
        QTest::newRow("right pair") << "1001"
                                    << "1001" << true;
        QTest::newRow("blanks around the password") << "1001"
                                                    << "  1001 " << true;
        QTest::newRow("wrong password") << "1001"
                                        << "1002" << false;
        QTest::newRow("another's password") << "1002"
                                            << "1001" << false;
        QTest::newRow("unknown user") << "9999"
                                      << "9999" << false;
        QTest::newRow("user id with a blank that the row has") << "2001 "
                                                               << "2001" << true;
        QTest::newRow("employee who has left still matches") << "1004"
                                                             << "1004" << true;
        QTest::newRow("quote in the password is only a value") << "1001"
                                                               << "' OR '1'='1" << false;
    }
    void credentials() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, match);
        // A new database for every row, so no row sees what another left behind.
        TestDatabase t({QStringLiteral("app_login.sql")}, true);
        VELMORA_REQUIRE_DB(t);
        QCOMPARE(app::credentialsMatch(user, password), match);
    }

    // Each entry reads department, post and, in brackets, main or part-time. Entries keep stored
    // order and are not sorted. An ended post, a departed employee, no post at all and a post
    // whose category is missing each give no entry.
    void posts_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("one post") << "1001" << QStringList{"财务部 财务主管(主要)"};
        QTest::newRow("main and second post") << "1002" << QStringList{"翠湖物业部 出纳(主要)", "财务部 会计(兼职)"};
        QTest::newRow("three posts in stored order")
            << "2004" << QStringList{"财务部 会计(兼职)", "翠湖物业部 出纳(主要)", "东城物业部 收费员(兼职)"};
        QTest::newRow("ended post left out") << "1003" << QStringList{"东城物业部 收费员(主要)"};
        QTest::newRow("employee who has left") << "1004" << QStringList{};
        QTest::newRow("no post at all") << "1005" << QStringList{};
        QTest::newRow("post without its category") << "2003" << QStringList{};
        QTest::newRow("user id kept as typed") << "2001 " << QStringList{"翠湖物业部 保洁(主要)"};
    }
    void posts() {
        QFETCH(QString, user);
        QFETCH(QStringList, entries);
        TestDatabase t({QStringLiteral("app_login.sql")}, true);
        VELMORA_REQUIRE_DB(t);
        QStringList got;
        for (const PostChoice& p : app::currentPosts(user)) {
            got << p.entryText();
            // The identity keeps the user id exactly as passed, so in the "2001 " row it still
            // ends in a blank.
            QCOMPARE(p.identity.employeeNo, user);
        }
        QCOMPARE(got, entries);
    }

    void postCarriesTheTenValues() {
        // No fixture files are loaded, so the one post of 1001 comes from what TestDatabase sets
        // up by itself.
        TestDatabase t({}, true);
        VELMORA_REQUIRE_DB(t);
        const QList<PostChoice> posts = app::currentPosts(QStringLiteral("1001"));
        QCOMPARE(posts.size(), 1);
        const db::LoginIdentity& id = posts.first().identity;
        // Same order as the comma-separated fields that LoginIdentity::fromFields reads.
        const QStringList values{id.employeeNo,       id.employeeName,    id.deptCode,         id.deptName,
                                 id.postCode,         id.postName,        id.deptCategoryCode, id.deptCategoryName,
                                 id.postCategoryCode, id.postCategoryName};
        QCOMPARE(values, (QStringList{"1001", "王芳", "D01", "财务部", "P01", "财务主管", "LB01", "职能管理", "GL01",
                                      "管理岗"}));
    }

    // The 2002 row has a NULL in a column copied into the identity. currentPosts throws DbError
    // numbered 94 instead of returning a partial post.
    void nullInACopiedColumnIsAnError() {
        TestDatabase t({QStringLiteral("app_login.sql")}, true);
        VELMORA_REQUIRE_DB(t);
        try {
            app::currentPosts(QStringLiteral("2002"));
            QFAIL("no error for a NULL name");
        } catch (const db::DbError& e) {
            QCOMPARE(e.number(), 94);
        }
    }

    // Only a live post of a live employee, with the department code matching, holds. The "another
    // department" row keeps the department name and changes only the code, yet fails.
    void launchIdentity_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("holds");
        QTest::newRow("live post of a live employee")
            << "1001,王芳,D01,财务部,P01,财务主管,LB01,职能管理,GL01,管理岗" << true;
        QTest::newRow("second post") << "1002,李强,D01,财务部,P11,会计,LB01,职能管理,GL02,操作岗" << true;
        QTest::newRow("post in another department")
            << "1001,王芳,D02,财务部,P01,财务主管,LB01,职能管理,GL01,管理岗" << false;
        QTest::newRow("post of someone else") << "1006,孙磊,D01,财务部,P01,财务主管,LB01,职能管理,GL01,管理岗" << false;
        QTest::newRow("ended post") << "1003,张伟,D04,工程部,P31,工程主管,LB02,物业服务,GL01,管理岗" << false;
        QTest::newRow("employee who has left")
            << "1004,赵敏,D0201,翠湖客服组,P33,客服专员,LB02,物业服务,GL02,操作岗" << false;
        QTest::newRow("unknown employee") << "9999,某人,D01,财务部,P01,财务主管,LB01,职能管理,GL01,管理岗" << false;
        // The super-user name with nine empty fields parses but never holds as a launch identity.
        QTest::newRow("super-user") << "超级用户,,,,,,,,," << false;
    }
    void launchIdentity() {
        QFETCH(QString, fields);
        QFETCH(bool, holds);
        TestDatabase t({}, true);
        VELMORA_REQUIRE_DB(t);
        db::LoginIdentity id;
        // fromFields accepts every row, so each false result comes from launchIdentityHolds alone.
        QVERIFY(db::LoginIdentity::fromFields(fields.split(u','), id));
        QCOMPARE(app::launchIdentityHolds(id), holds);
    }
};

QTEST_GUILESS_MAIN(TestLoginStore)
#include "test_login_store.moc"
