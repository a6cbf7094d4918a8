#include "owner/tree_store.h"
#include "test_database.h"

#include <QTest>

using namespace owner;

namespace {

// "building/room owner" lines, so one comparison shows the whole tree.
QStringList treeLines(const QList<TreeRow>& rows) {
    QStringList lines;
    for (const TreeRow& r : rows) {
        QString line = QString::number(r.buildingId) + u':' + r.buildingText;
        if (r.roomId)
            line += u'/' + QString::number(*r.roomId) + u':' + r.roomText;
        if (r.ownerId)
            line += u' ' + QString::number(*r.ownerId) + u':' + r.ownerName;
        lines << line;
    }
    return lines;
}

} // namespace

class TestOwnerStores : public QObject {
    Q_OBJECT
private slots:
    void ownerTree_data() {
        QTest::addColumn<bool>("movedOut");
        QTest::addColumn<QStringList>("lines");
        // Buildings by length of each address part then the part (NULL first); rooms by length of 室 then 室.
        QTest::newRow("current occupants") << false
                                           << QStringList{"14:/106:1",
                                                          "13:2栋/103:102",
                                                          "13:2栋/102:201室 1:王业主",
                                                          "13:2栋/102:201室 2:赵业主",
                                                          "13:2栋/101:1001室 4:孙业主",
                                                          "12:2栋A座/105:101室",
                                                          "15:9栋",
                                                          "11:10栋/104:301室 6:吴业主"};
        QTest::newRow("moved out") << true << QStringList{"14:/106:1",           "13:2栋/103:102 3:钱旧户",
                                                          "13:2栋/102:201室",    "13:2栋/101:1001室 5:周旧户",
                                                          "12:2栋A座/105:101室", "15:9栋",
                                                          "11:10栋/104:301室"};
    }
    void ownerTree() {
        QFETCH(bool, movedOut);
        QFETCH(QStringList, lines);
        TestDatabase t({QStringLiteral("owner_ledger.sql")});
        VELMORA_REQUIRE_DB(t);
        QCOMPARE(treeLines(ownerTreeRows(QStringLiteral("2"), movedOut)), lines);
        QVERIFY(ownerTreeRows(QStringLiteral("77"), movedOut).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOwnerStores)
#include "test_owner_stores.moc"
