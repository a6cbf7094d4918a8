/*
 * Names the two code tables and runs the SQL behind the code-table window: reading every row,
 * counting matches of a code, looking for live uses in three record tables, and inserting,
 * changing and deleting rows. Inserts and updates are stamped with the operator's employee number
 * and today's date. Every comparison of codes goes through the dialect's codeEquals, with the code
 * passed as a bound parameter.
 */
#include "code_table_store.h"

#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"

namespace reference {

const CodeTable& invoiceTypeTable() {
    // Static, so the CodeTable pointers and references that callers keep stay valid.
    static const CodeTable t{QStringLiteral("DSDF开票类型New"), QStringLiteral("开票类型"), QStringLiteral("开票类型"),
                             QStringLiteral("开票类型")};
    return t;
}

const CodeTable& paymentMethodTable() {
    static const CodeTable t{QStringLiteral("DSDF收款方式New"), QStringLiteral("收款方式"), QStringLiteral("付款方式"),
                             QStringLiteral("收款方式")};
    return t;
}

namespace {

// Table and column names here are the program's own constants, never user input.
int countWhere(const QString& table, const QString& condition, const QString& code) {
    // Only the table and the condition are formatted into the text; the code is bound to the
    // condition's placeholder.
    return db::scalar(QStringLiteral("select count(*) from %1 where %2").arg(table, condition), {code}).toInt();
}

int liveUses(const QString& table, const QString& column, const QString& code) {
    // Only rows with sc = 0 are counted.
    return countWhere(table, QStringLiteral("sc = 0 and ") + db::dialect().codeEquals(column), code);
}

// An empty remark is stored as empty text, not NULL: the drivers bind a null QString as NULL.
QString asTyped(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

} // namespace

void readCodeRows(const CodeTable& t, const std::function<void(const CodeRow&)>& onRow) {
    // No ordering is asked for, so rows come in the order the database returns them.
    QSqlQuery q = db::exec(QStringLiteral("select 代号,名称,备注 from ") + t.table);
    while (q.next())
        onRow(CodeRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
}

bool codeExists(const CodeTable& t, const QString& code) {
    return countWhere(t.table, db::dialect().codeEquals(QStringLiteral("代号")), code) > 0;
}

CodeUse codeUse(const CodeTable& t, const QString& code) {
    // The tables are tried in a fixed order, and the first one with a match decides the result.
    if (liveUses(QStringLiteral("DSDF收款记录New"), t.receiptColumn, code) > 0)
        return CodeUse::Receipts;
    if (liveUses(QStringLiteral("DSDF付款记录New"), t.paymentColumn, code) > 0)
        return CodeUse::Payments;
    if (liveUses(QStringLiteral("DSDF预收记录"), t.advanceColumn, code) > 0)
        return CodeUse::Advances;
    return CodeUse::None;
}

void insertCodeRow(const CodeTable& t, const CodeRow& row) {
    // The code, name and remark bind to the first three placeholders; the operator and date fill
    // the last two.
    db::exec(QStringLiteral("insert into %1(代号,名称,备注,czydh,updatedate) values(?,?,?,?,?)").arg(t.table),
             {asTyped(row.code), asTyped(row.name), asTyped(row.remark), db::loginIdentity().employeeNo,
              db::dialect().dateValue(db::today())});
}

void updateCodeRow(const CodeTable& t, const QString& storedCode, const CodeRow& row) {
    // storedCode binds to the placeholder in the where clause, after the five new values.
    db::execChangingRow(QStringLiteral("update %1 set 代号=?,名称=?,备注=?,czydh=?,updatedate=? where ").arg(t.table) +
                            db::dialect().codeEquals(QStringLiteral("代号")),
                        {asTyped(row.code), asTyped(row.name), asTyped(row.remark), db::loginIdentity().employeeNo,
                         db::dialect().dateValue(db::today()), storedCode});
}

void deleteCodeRows(const CodeTable& t, const QString& storedCode) {
    // Removes every row whose code matches under the dialect's comparison, not just one.
    db::exec(QStringLiteral("delete from %1 where ").arg(t.table) + db::dialect().codeEquals(QStringLiteral("代号")),
             {storedCode});
}

} // namespace reference
