/*
 * Checks which offices OfficeVisibilityRule returns for a department and post code against the
 * owner_ledger.sql data, by iterating the result and comparing office codes in order. A fresh
 * TestDatabase in each slot keeps a right inserted by one slot out of the others. The last slot
 * adds a right row with empty department and post codes. It then checks the count an empty pair
 * sees and the text officeEntry makes from an office.
 */
#include "common/office_visibility_rule.h"
#include "db/connection.h"
#include "platform/message_box.h"
#include "test_database.h"

#include <QTest>

class TestOfficeVisibilityRule : public QObject {
    Q_OBJECT
private slots:
    void offices_data() {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("post");
        QTest::addColumn<QStringList>("codes");
        // Code length first, then the code; 商用物业 1 never shows.
        QTest::newRow("own department") << "D1"
                                        << "P1" << QStringList{"2", "9", "10"};
        // Lower-case department and post codes match the upper-case ones in the data.
        QTest::newRow("letter case of codes") << "d1"
                                              << "p1" << QStringList{"2", "9", "10"};
        QTest::newRow("special right") << "D9"
                                       << "P9" << QStringList{"2", "3", "9", "10"};
        QTest::newRow("right of another post") << "D9"
                                               << "P1" << QStringList{};
        QTest::newRow("other right kind only") << "D2"
                                               << "P1" << QStringList{"3"};
        // Empty department and post codes see no office here; superUserWithEmptyRight shows them
        // seeing four once a right with empty codes exists.
        QTest::newRow("super-user") << ""
                                    << "" << QStringList{};
    }
    void offices() {
        QFETCH(QString, dept);
        QFETCH(QString, post);
        QFETCH(QStringList, codes);
        TestDatabase t({QStringLiteral("owner_ledger.sql")});
        VELMORA_REQUIRE_DB(t);
        QStringList got;
        for (const common::Office& o : common::OfficeVisibilityRule(dept, post))
            got << o.code;
        QCOMPARE(got, codes);
    }

    void superUserWithEmptyRight() {
        TestDatabase t({QStringLiteral("owner_ledger.sql")});
        VELMORA_REQUIRE_DB(t);
        TestDatabase::run(
            QStringLiteral("INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('物业管理', '', '');"));
        QCOMPARE(common::OfficeVisibilityRule(QString(), QString()).size(), 4);
        const QList<common::Office> offices = common::OfficeVisibilityRule(QStringLiteral("D1"), QStringLiteral("P1"));
        // officeEntry joins the code and the name with one blank, and for D1 and P1 the first
        // office is code 2.
        QCOMPARE(common::officeEntry(offices.first()), QStringLiteral("2 南区管理处"));
    }
};

QTEST_MAIN(TestOfficeVisibilityRule)
#include "test_office_visibility_rule.moc"
