#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The rows behind the ledgers' pick lists. No widgets; throws db::DbError when a statement is refused.
namespace ledger {

using CodeName = QPair<QString, QString>;
// Invoice types and payment methods, ordered by code so the lists stay stable.
QList<CodeName> invoiceTypes();
QList<CodeName> paymentMethods();
// The operator's own row of 员工档案, the only collector or payer the lists offer.
std::optional<CodeName> operatorEntry(const QString& employeeNo);
// The collector and payer lists' rows: the logged-in operator's entry, or none.
QList<CodeName> operatorRows();

} // namespace ledger
