/*
 * Tests the owner tree store against the owner_ledger.sql fixture. ownerTreeRows reads flat
 * building/room/owner rows for one argument and a moved-out flag. OwnerTreeKey parses and rebuilds
 * node keys. ownerTreeNodes turns flat rows into keyed nodes that point at their parents. The row
 * and key tests take their cases from QTest data tables, and treeNodes builds its rows by hand so
 * that blanks in room texts and owner names can be checked.
 */
#include "owner/tree_store.h"
#include "test_database.h"

#include <QTest>

using namespace owner;

namespace {

// "building/room owner" lines, so one comparison shows the whole tree.
QStringList treeLines(const QList<TreeRow>& rows) {
    // A row always gives "id:text" for its building. "/room" is added only when roomId is set, and
    // " owner" only when ownerId is set, so a building with no rooms stays "15:9栋".
    QStringList lines;
    for (const TreeRow& r : rows) {
        // buildingText may be empty, which is why the fixture's building 14 reads "14:".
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
        // Moved-out rows bring different owners (3 and 5). Rooms whose only owner is current are
        // still listed, with no owner part.
        QTest::newRow("moved out") << true << QStringList{"14:/106:1",           "13:2栋/103:102 3:钱旧户",
                                                          "13:2栋/102:201室",    "13:2栋/101:1001室 5:周旧户",
                                                          "12:2栋A座/105:101室", "15:9栋",
                                                          "11:10栋/104:301室"};
    }
    void ownerTree() {
        QFETCH(bool, movedOut);
        QFETCH(QStringList, lines);
        // Each run loads a fresh copy of owner_ledger.sql before anything is read.
        TestDatabase t({QStringLiteral("owner_ledger.sql")});
        VELMORA_REQUIRE_DB(t);
        // The same call with either flag must give exactly the expected lines in the expected
        // order.
        QCOMPARE(treeLines(ownerTreeRows(QStringLiteral("2"), movedOut)), lines);
        // An argument the fixture has no rows for gives an empty list whether or not moved-out
        // owners are asked for.
        QVERIFY(ownerTreeRows(QStringLiteral("77"), movedOut).isEmpty());
    }

    // A node key holds the building, and for a room the room and its owner; anything else is no key.
    void treeKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("building");
        QTest::addColumn<qint64>("room"); // 0 for none
        // As with room, 0 stands for no owner.
        QTest::addColumn<qint64>("owner");
        QTest::newRow("building") << "L13" << true << qint64(13) << qint64(0) << qint64(0);
        QTest::newRow("owner's room") << "L13S102Z1" << true << qint64(13) << qint64(102) << qint64(1);
        QTest::newRow("vacant room") << "L13S103Z" << true << qint64(13) << qint64(103) << qint64(0);
        // Each malformed key becomes its own data row, named by the key itself. Trailing text, a
        // missing number before Z, a bare prefix and a blank inside all have to be refused.
        for (const char* bad : {"", "L", "13", "LxS1Z1", "L13S", "L13S1", "L13SZ1", "L13S1Z1x", "$D1", "L13 S1Z1"})
            QTest::newRow(bad) << QString::fromUtf8(bad) << false << qint64(0) << qint64(0) << qint64(0);
    }
    void treeKeys() {
        QFETCH(QString, key);
        QFETCH(bool, valid);
        QFETCH(qint64, building);
        QFETCH(qint64, room);
        QFETCH(qint64, owner);
        const std::optional<OwnerTreeKey> k = OwnerTreeKey::parse(key);
        QCOMPARE(k.has_value(), valid);
        if (!k)
            return;
        QCOMPARE(k->buildingId, building);
        // value_or(0) folds an absent room or owner into 0 so that it can be compared with the
        // table. This means a key with an explicit 0 could not be told apart here.
        QCOMPARE(k->roomId.value_or(0), room);
        QCOMPARE(k->ownerId.value_or(0), owner);
        // text() must rebuild the parsed key character for character; a vacant room keeps its
        // trailing "Z", as in "L13S103Z".
        QCOMPARE(k->text(), key);
    }

    // Each building once, its rooms under it once per owner; an owner goes by the name the tree shows, never by a
    // piece cut out of a room's text, which may hold blanks of its own.
    void treeNodes() {
        QList<TreeRow> rows;
        // A blank inside both the room text and the owner name checks that node texts are put
        // together from the fields, not split and rejoined.
        rows.append({13, QStringLiteral("2栋"), 102, QStringLiteral("A 201室"), 1, QStringLiteral("王 业主")});
        rows.append({13, QStringLiteral("2栋"), 102, QStringLiteral("A 201室"), 2, QStringLiteral("赵业主")});
        rows.append({13, QStringLiteral("2栋"), 103, QStringLiteral("102"), std::nullopt, QString()});
        rows.append({15, QStringLiteral("9栋"), std::nullopt, QString(), std::nullopt, QString()});
        for (const bool movedOut : {false, true}) {
            // Moved-out nodes carry this mark at the end of their text and owner name; current
            // ones carry nothing.
            const QString mark = movedOut ? QStringLiteral("(迁出)") : QString();
            const QList<OwnerTreeNode> nodes = ownerTreeNodes(rows, movedOut);
            QStringList keys, parents, texts, names, fullTexts;
            for (const OwnerTreeNode& n : nodes) {
                keys << n.key;
                parents << n.parentKey;
                texts << n.text;
                names << n.ownerName;
                fullTexts << n.fullText;
            }
            // Building 13 has three rows but becomes one node. Room 102 has two owners, so it
            // gives two nodes, Z1 and Z2; vacant room 103 ends in a bare Z.
            QCOMPARE(keys, (QStringList{"L13", "L13S102Z1", "L13S102Z2", "L13S103Z", "L15"}));
            // Building nodes have an empty parent; each room node's parent is its building's key.
            QCOMPARE(parents, (QStringList{"", "L13", "L13", "L13", ""}));
            QCOMPARE(texts,
                     (QStringList{"2栋", "A 201室 王 业主" + mark, "A 201室 赵业主" + mark, "102 " + mark, "9栋"}));
            // Building nodes and vacant rooms carry no owner name.
            QCOMPARE(names, (QStringList{"", "王 业主" + mark, "赵业主" + mark, "", ""}));
            // fullText puts the building text, a blank and the room node's text together.
            QCOMPARE(fullTexts[1], "2栋 A 201室 王 业主" + mark);
        }
    }
};

QTEST_GUILESS_MAIN(TestOwnerStores)
#include "test_owner_stores.moc"
