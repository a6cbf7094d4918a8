#pragma once

#include "db/money.h"
#include "db/period.h"
#include "ledger_store.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// Statements of the owner receipts page (DSDF收款记录New). No widgets; throws db::DbError when refused.
namespace owner {

// A listed receipt: an entry row with its item.
struct ReceiptRow : EntryRow {
    QString itemName;
    QString itemCode; // the receipt's own 项目
};

// The owner's live receipts of the month, in key order.
QList<ReceiptRow> listReceipts(int ownerId, const db::Period& period);
bool receiptLinked(qint64 key);

// Adds a live receipt of the owner; the texts are trimmed and empty ones stored as NULL. Returns its key.
qint64 addReceipt(int ownerId, const RecordInput& in);
// Changes a live receipt with no write-off link; the texts are stored as typed.
WriteResult changeReceipt(qint64 key, const RecordInput& in);
// Soft-deletes a receipt with no write-off link.
WriteResult deleteReceipt(qint64 key);

} // namespace owner
