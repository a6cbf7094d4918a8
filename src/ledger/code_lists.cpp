/*
 * Reads code and name pairs from the database for the ledgers' pick lists. Every query goes
 * through one helper that takes the first two columns of each result row as text. Invoice types
 * and payment methods come back as whole tables ordered by code. The operator list holds at most
 * the one employee row that matches the logged-in identity's number.
 */
#include "code_lists.h"

#include "db/connection.h"
#include "db/login_identity.h"

#include <QSqlQuery>

namespace ledger {

namespace {
// Runs the statement with its bound parameters and keeps column 0 as the code and column 1 as the
// name, in the order the query returns them; no rows gives an empty list.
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

std::optional<CodeName> operatorEntry(const QString& employeeNo) {
    const QList<CodeName> rows = codeRows(QStringLiteral("SELECT 工号, 姓名 FROM 员工档案 WHERE ") +
                                              db::dialect().codeEquals(QStringLiteral("工号")),
                                          {employeeNo});
    // If several rows match, only the first is taken.
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<CodeName> operatorRows() {
    QList<CodeName> rows;
    // An employee number with no row in 员工档案 leaves the list empty, so the collector list offers
    // no one.
    if (const std::optional<CodeName> me = operatorEntry(db::loginIdentity().employeeNo))
        rows.append(*me);
    return rows;
}

} // namespace ledger
