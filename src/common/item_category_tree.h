#pragma once

#include <QList>
#include <QString>

class QTreeWidgetItem;

namespace platform {
class TreeView;
}

namespace common {

// One row of DSDF项目类别 as the trees place it.
struct ItemCategoryRow {
    QString code;       // 代号
    QString name;       // 名称
    QString parentCode; // 上级代号: "XMLX001".."XMLX003" under a root, else the parent item's 代号
    int level = 1;      // 级别
};

// The item categories as a tree: three fixed roots "收入" (*XMLX001), "代收代付" (*XMLX002), "支出" (*XMLX003)
// that no table stores, and one node per item keyed "$" + 代号 with its 名称 as text. A level-1 item hangs under
// "*" + 上级代号, a deeper one under "$" + 上级代号. Rows are read by 级别 first so parents come before children.
class ItemCategoryTree {
public:
    enum Root { Income = 0x1, CollectAndPay = 0x2, Expense = 0x4, AllRoots = 0x7 };
    enum class Order { ByCode, ByName }; // order within a level

    struct Options {
        int roots = AllRoots; // which roots are shown; only their items are read
        Order order = Order::ByCode;
        QString topKey; // when set, the roots hang under one extra top node
        QString topText;
        bool checkBoxes = false;
    };

    // Image keys: roots (and a top node) show the first picture, items the second.
    static QString rootImage() { return QStringLiteral("1"); }
    static QString itemImage() { return QStringLiteral("2"); }

    static QString rootKey(Root root);
    static QString rootText(Root root); // "收入", "代收代付", "支出"
    static bool isRootText(const QString& text);
    static QString itemKey(const QString& code) { return u'$' + code; }
    static bool isRootKey(const QString& key) { return key.startsWith(u'*'); }
    static bool isItemKey(const QString& key) { return key.startsWith(u'$'); }
    // The code of a node: its key without the first character ("XMLX001" for the income root).
    static QString codeOfKey(const QString& key) { return key.mid(1); }
    static QString parentKeyOf(const ItemCategoryRow& row);

    // Rows whose 顶级类别 is among the roots (all rows when all three are asked for), by 级别, then 代号 or 名称.
    // Throws db::DbError.
    static QList<ItemCategoryRow> readRows(int roots = AllRoots, Order order = Order::ByCode);

    // Gives the tree its two pictures and check boxes as asked.
    static void prepare(platform::TreeView* tree, const Options& options);
    // Adds the top node (if any) and the chosen roots in their fixed order.
    static void addRoots(platform::TreeView* tree, const Options& options);
    // Adds an item as the last child of its parent; throws platform::TreeError when the parent is not in the tree.
    static QTreeWidgetItem* addItem(platform::TreeView* tree, const ItemCategoryRow& row);
    // prepare + addRoots + readRows + addItem for each. Stops at the first failure by throwing (db::DbError or
    // platform::TreeError); the nodes added before it stay in the tree. The tree is not emptied first.
    static void load(platform::TreeView* tree, const Options& options);
    static void load(platform::TreeView* tree); // every root, items by code, no top node, no check boxes

    // The text of the category root above a node ("收入", ...); a root gives its own text.
    static QString categoryOf(const QTreeWidgetItem* node);
};

} // namespace common
