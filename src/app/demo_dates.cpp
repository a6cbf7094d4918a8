#include "demo_dates.h"

#include "db/connection.h"

#include <QSqlQuery>

namespace app {

namespace {

// The date columns of every table: named "…日期", or updatedate.
QList<std::pair<QString, QString>> dateColumns() {
    QList<std::pair<QString, QString>> out;
    QSqlQuery c = db::exec(QStringLiteral("SELECT t.name, c.name FROM sqlite_master t, pragma_table_info(t.name) c "
                                          "WHERE t.type = 'table' ORDER BY t.name, c.cid"));
    while (c.next()) {
        const QString column = c.value(1).toString();
        if (column.endsWith(QStringLiteral("日期")) ||
            column.compare(QStringLiteral("updatedate"), Qt::CaseInsensitive) == 0)
            out.append({c.value(0).toString(), column});
    }
    return out;
}

} // namespace

void moveDemoDates(const QDate& today) {
    // Example: a kDemoDay in month 12 and a today one year later in month 3 gives 1*12 + 3 - 12 =
    // 3 months.
    const int months = (today.year() - kDemoDay.year()) * 12 + today.month() - kDemoDay.month();
    db::Transaction tx;
    for (const auto& [table, column] : dateColumns()) {
        QList<std::pair<qint64, QString>> moved;
        QSqlQuery q = db::exec(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %1 IS NOT NULL").arg(column, table));
        while (q.next()) {
            const QString text = q.value(1).toString();
            // Only the first ten characters are parsed; values that fail are left as they are, and
            // anything after them, such as a time, is appended unchanged.
            const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
            if (!day.isValid())
                continue;
            const QDate to = std::min(day.addMonths(months), today);
            moved.append({q.value(0).toLongLong(), to.toString(QStringLiteral("yyyy-MM-dd")) + text.mid(10)});
        }
        // Every new value is collected and the read finished before any update, so no table is
        // changed while it is still being read.
        q.finish();
        for (const auto& [row, text] : moved)
            db::exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(table, column), {text, row});
    }
    tx.commit();
}

} // namespace app
