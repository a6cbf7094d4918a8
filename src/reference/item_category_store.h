#pragma once

#include <QString>
#include <optional>

// Statements of the item category window. Codes compare as the server compares them: no letter case,
// no trailing blanks. Every function throws db::DbError when a statement is refused.
namespace reference {

struct ItemDetails {
    QString code;   // 代号
    QString name;   // 名称
    QString remark; // 备注 (NULL reads as empty)
};

// What an add or a change writes; parentCode is "XMLX001".."XMLX003" directly under a root.
struct ItemWrite {
    QString code;
    QString name;
    QString parentCode;
    int level = 1;
    QString topCategory;
    QString remark; // empty is stored as NULL
};

std::optional<ItemDetails> readItem(const QString& code);
bool itemCodeExists(const QString& code);
// Child rows in the table, including any the open tree does not show.
bool itemHasChildRows(const QString& code);
int liveReceiptsUsingItem(const QString& code);
int livePaymentsUsingItem(const QString& code);

void insertItem(const ItemWrite& item);
// Changes the row of storedCode; the code itself is written back unchanged by the window.
void updateItem(const QString& storedCode, const ItemWrite& item);
void deleteItem(const QString& code);

} // namespace reference
