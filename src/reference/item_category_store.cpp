/*
 * Runs the item category window's statements against DSDF项目类别 and the two record tables. Codes
 * always go in as bound parameters, and matching goes through db::dialect().codeEquals. Writes add
 * the operator's employee number and the current date-time from db::now(), and pass the remark
 * through textOrNull.
 */
#include "item_category_store.h"

#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "db/money_record.h"

namespace reference {

namespace {

// The table and condition are spliced into the text, and code is bound as the single parameter, so
// the condition must carry exactly one placeholder. COUNT(*) is returned as an int.
int countWhere(const QString& table, const QString& condition, const QString& code) {
    return db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, condition), {code}).toInt();
}

} // namespace

// Only the first matching row is read. No match gives nullopt.
std::optional<ItemDetails> readItem(const QString& code) {
    QSqlQuery q = db::exec(QStringLiteral("SELECT 代号, 名称, 备注 FROM DSDF项目类别 WHERE ") +
                               db::dialect().codeEquals(QStringLiteral("代号")),
                           {code});
    if (!q.next())
        return std::nullopt;
    return ItemDetails{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

bool itemCodeExists(const QString& code) {
    return countWhere(QStringLiteral("DSDF项目类别"), db::dialect().codeEquals(QStringLiteral("代号")), code) > 0;
}

bool itemHasChildRows(const QString& code) {
    // Level-1 rows name a root ("XMLX001"...) as parent; an item whose code happens to read so is not their parent.
    return countWhere(QStringLiteral("DSDF项目类别"),
                      QStringLiteral("级别 > 1 AND ") + db::dialect().codeEquals(QStringLiteral("上级代号")), code) > 0;
}

// Only rows with sc = 0 count as live. The same rule applies to payments below.
int liveReceiptsUsingItem(const QString& code) {
    return countWhere(QStringLiteral("DSDF收款记录New"),
                      QStringLiteral("sc = 0 AND ") + db::dialect().codeEquals(QStringLiteral("项目")), code);
}

int livePaymentsUsingItem(const QString& code) {
    return countWhere(QStringLiteral("DSDF付款记录New"),
                      QStringLiteral("sc = 0 AND ") + db::dialect().codeEquals(QStringLiteral("项目")), code);
}

void insertItem(const ItemWrite& item) {
    db::exec(QStringLiteral("INSERT INTO DSDF项目类别 (代号, 名称, 上级代号, 级别, 顶级类别, 备注, CzyDH, updatedate) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {item.code, item.name, item.parentCode, item.level, item.topCategory, db::textOrNull(item.remark),
              db::loginIdentity().employeeNo, db::dialect().dateTimeValue(db::now())});
}

// storedCode is bound last, for the WHERE clause. The SET list writes item.code, which may differ
// from it.
void updateItem(const QString& storedCode, const ItemWrite& item) {
    db::execChangingRow(
        QStringLiteral("UPDATE DSDF项目类别 SET 代号 = ?, 名称 = ?, 上级代号 = ?, 级别 = ?, 顶级类别 = ?, 备注 = ?, "
                       "CzyDH = ?, updatedate = ? WHERE ") +
            db::dialect().codeEquals(QStringLiteral("代号")),
        {item.code, item.name, item.parentCode, item.level, item.topCategory, db::textOrNull(item.remark),
         db::loginIdentity().employeeNo, db::dialect().dateTimeValue(db::now()), storedCode});
}

// Removes every row whose code compares equal under the server's rules.
void deleteItem(const QString& code) {
    db::exec(QStringLiteral("DELETE FROM DSDF项目类别 WHERE ") + db::dialect().codeEquals(QStringLiteral("代号")),
             {code});
}

} // namespace reference
