#pragma once

#include <QList>
#include <QString>

namespace common {

// One row of DSDF项目类别 as the trees place it.
struct ItemCategoryRow {
    QString code;       // 代号
    QString name;       // 名称
    QString parentCode; // 上级代号: "XMLX001".."XMLX003" under a root, else the parent item's 代号
    int level = 1;      // 级别
};

// The item categories under three fixed roots "收入" (*XMLX001), "代收代付" (*XMLX002), "支出" (*XMLX003) that no
// table stores; an item is keyed "$" + 代号. A level-1 item hangs under "*" + 上级代号, a deeper one under
// "$" + 上级代号. Statements only: the tree of them is ItemCategoryTree.
class ItemCategories {
public:
    enum Root { Income = 0x1, CollectAndPay = 0x2, Expense = 0x4, AllRoots = 0x7 };
    enum class Order { ByCode, ByName }; // order within a level

    static QString rootKey(Root root);
    static QString rootText(Root root); // "收入", "代收代付", "支出"
    static bool isRootText(const QString& text);
    static QString itemKey(const QString& code) { return u'$' + code; }
    static bool isRootKey(const QString& key) { return key.startsWith(u'*'); }
    static bool isItemKey(const QString& key) { return key.startsWith(u'$'); }
    // The code of a node: its key without the first character ("XMLX001" for the income root).
    static QString codeOfKey(const QString& key) { return key.mid(1); }
    static QString parentKeyOf(const ItemCategoryRow& row);
    // Rows whose 顶级类别 is among the roots (all rows when all three are asked for), by 级别, then 代号 or 名称, so
    // parents come before children. Throws db::DbError.
    static QList<ItemCategoryRow> readRows(int roots = AllRoots, Order order = Order::ByCode);

protected:
    static constexpr Root kRoots[] = {Income, CollectAndPay, Expense};
};

} // namespace common
