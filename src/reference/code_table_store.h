#pragma once

#include <QString>
#include <functional>

// Statements of the two code-table windows (invoice types, payment methods). Codes compare as the server
// compares them: no letter case, no trailing blanks. Every function throws db::DbError when refused.
namespace reference {

// Which table a window keeps and which record columns store its codes.
struct CodeTable {
    QString table;
    QString receiptColumn;
    QString paymentColumn;
    QString advanceColumn;
};

const CodeTable& invoiceTypeTable();
const CodeTable& paymentMethodTable();

struct CodeRow {
    QString code;
    QString name;
    QString remark;
};

// Where a code is still used by a live record; checked in this order.
enum class CodeUse { None, Receipts, Payments, Advances };

// Calls onRow for each row in the order the database returns them, so rows read before a failure stay shown.
void readCodeRows(const CodeTable& t, const std::function<void(const CodeRow&)>& onRow);

bool codeExists(const CodeTable& t, const QString& code);
CodeUse codeUse(const CodeTable& t, const QString& code);

// The texts are stored as typed; the operator and today's date go with them.
void insertCodeRow(const CodeTable& t, const CodeRow& row);
void updateCodeRow(const CodeTable& t, const QString& storedCode, const CodeRow& row);
void deleteCodeRows(const CodeTable& t, const QString& storedCode);

} // namespace reference
