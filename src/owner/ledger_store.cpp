/*
 * Reads the owner ledger's lookup data from the database and shapes values for it. The owner tree
 * of an office comes back as flat rows, and the invoice-type, payment-method and operator lists
 * come back as code and name pairs. Each reader hands its SQL to db::exec and walks the QSqlQuery
 * it returns. The small helpers prepare values for binding (trimmedOrNull, typedText) or for
 * display (nameOrNone), read the columns of a listing row into an EntryRow, and turn a bad period
 * text into a db::DbError.
 */
#include "ledger_store.h"

#include "db/connection.h"
#include "db/period.h"

#include <QSqlQuery>

namespace owner {

QList<TreeRow> ownerTreeRows(const QString& officeCode, bool movedOut) {
    const db::SqlDialect& d = db::dialect();
    // Orders a column by its length first and then by its text, so digit-only addresses sort as
    // numbers do: "9" (length 1) comes before "10" (length 2), where plain text order would put
    // "10" first.
    auto byLength = [&](const QString& col) {
        return d.length(QStringLiteral("L.") + col) + QStringLiteral(", L.") + col;
    };
    // Buildings without rooms and rooms without owners stay in, so the joins are outer ones.
    const QString sql = QStringLiteral("SELECT L.L_ID, L.地址1, L.字1, L.地址2, L.字2, L.地址3, L.字3, L.地址4, L.字4, "
                                       "S.S_ID, S.室, S.字, Z.ZH_ID, Z.姓名 "
                                       "FROM 楼表 L "
                                       "LEFT JOIN 室表 S ON S.L_ID = L.L_ID "
                                       "LEFT JOIN 业主表 Z ON Z.S_ID = S.S_ID AND Z.说明 = ? "
                                       "WHERE L.管理处 = ? ORDER BY ") +
                        byLength(QStringLiteral("地址1")) + u',' + byLength(QStringLiteral("地址2")) + u',' +
                        byLength(QStringLiteral("地址3")) + u',' + byLength(QStringLiteral("地址4")) +
                        QStringLiteral(", L.L_ID, ") + d.length(QStringLiteral("S.室")) +
                        QStringLiteral(", S.室, S.S_ID, Z.ZH_ID");

    QList<TreeRow> rows;
    // The first bound value fills the owner join's Z.说明 = ? and the second fills the WHERE clause,
    // in the order the placeholders appear.
    QSqlQuery q = db::exec(sql, {movedOut ? QStringLiteral("迁出") : QStringLiteral("新进户"), officeCode});
    int lastBuilding = 0;
    QString lastText;
    while (q.next()) {
        TreeRow r;
        r.buildingId = q.value(0).toInt();
        // The building text is rebuilt only when the building changes, because ORDER BY ends each
        // address group with L.L_ID and so keeps a building's rows together. The isEmpty test
        // covers the first row even when its id happens to equal the initial 0.
        if (rows.isEmpty() || r.buildingId != lastBuilding) {
            lastText.clear();
            // Columns 1 to 8 are the four address and 字 pairs; a NULL part reads as an empty
            // string.
            for (int i = 1; i <= 8; ++i)
                lastText += q.value(i).toString();
            lastBuilding = r.buildingId;
        }
        r.buildingText = lastText;
        // The outer join gives a NULL S_ID for a building without rooms, so roomId then stays
        // empty.
        if (!q.value(9).isNull()) {
            r.roomId = q.value(9).toInt();
            r.roomText = q.value(10).toString() + q.value(11).toString();
            // A NULL ZH_ID means no owner with the requested 说明 lives in the room.
            if (!q.value(12).isNull()) {
                r.ownerId = q.value(12).toInt();
                r.ownerName = q.value(13).toString();
            }
        }
        rows.append(std::move(r));
    }
    return rows;
}

namespace {
// Takes the first two columns of each row as a code and name pair, in the order the statement
// returns them.
QList<CodeName> codeRows(const QString& sql, const QVariantList& params = {}) {
    QList<CodeName> rows;
    QSqlQuery q = db::exec(sql, params);
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    return rows;
}
} // namespace

QList<CodeName> invoiceTypes() {
    return codeRows(QStringLiteral("SELECT 代号, 名称 FROM DSDF开票类型New ORDER BY 代号"));
}

QList<CodeName> paymentMethods() {
    return codeRows(QStringLiteral("SELECT 代号, 名称 FROM DSDF收款方式New ORDER BY 代号"));
}

// The dialect builds the condition on 工号, and its single placeholder takes employeeNo. When
// several rows match, only the first is used.
std::optional<CodeName> operatorEntry(const QString& employeeNo) {
    const QList<CodeName> rows = codeRows(QStringLiteral("SELECT 工号, 姓名 FROM 员工档案 WHERE ") +
                                              db::dialect().codeEquals(QStringLiteral("工号")),
                                          {employeeNo});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QVariant trimmedOrNull(const QString& s) {
    const QString t = trimBlanks(s);
    // Text that is empty after trimming becomes a null QVariant of QString type, so it binds as a
    // typed NULL rather than as empty text.
    return t.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(t);
}

QVariant typedText(const QString& s) {
    // A null QString is replaced by an explicit empty literal so that the column receives empty
    // text and not NULL.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

QString nameOrNone(const QVariant& v) {
    return v.isNull() ? QStringLiteral("无") : v.toString();
}

db::Period periodOrThrow(const QString& period) {
    const std::optional<db::Period> p = db::Period::parse(period);
    // Uses code -1, so a bad period is reported through the same DbError path as a refused
    // statement.
    if (!p)
        throw db::DbError(-1, QStringLiteral("无效的期间：%1").arg(period));
    return *p;
}

void readEntryColumns(const QSqlQuery& q, EntryRow& r) {
    const db::SqlDialect& d = db::dialect();
    r.ownerName = q.value(0).toString();
    // moneyOrNull leaves the amount empty for a NULL column.
    r.amount = d.moneyOrNull(q.value(1));
    r.date = d.date(q.value(2));
    r.summary = q.value(3).toString();
    r.invoiceTypeName = nameOrNone(q.value(4));
    r.invoiceNo = q.value(5).toString();
    r.methodName = nameOrNone(q.value(6));
    r.billNo = q.value(7).toString();
    r.collectorName = nameOrNone(q.value(8));
    r.remark = q.value(9).toString();
    // The key follows the ten shown columns. The hidden codes then run collector, method and
    // invoice type, which is a different order from their names.
    r.key = q.value(10).toLongLong();
    r.collectorCode = q.value(11).toString();
    r.methodCode = q.value(12).toString();
    r.invoiceTypeCode = q.value(13).toString();
}

} // namespace owner
