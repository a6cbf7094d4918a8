#pragma once

#include "db/money.h"
#include "db/period.h"
#include "ledger_store.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// Statements of the owner advance receipts page (DSDF预收记录). No widgets; throws db::DbError when refused.
namespace owner {

// A listed advance receipt.
using AdvanceRow = EntryRow;

// The owner's live advance receipts of the month, in key order.
QList<AdvanceRow> listAdvances(int ownerId, const db::Period& period);

// Adds a live advance receipt (item ignored); texts trimmed, the remark's line breaks removed, empty ones NULL.
qint64 addAdvance(int ownerId, const RecordInput& in);
// Changes a live advance receipt; texts stored as typed. Gone when another user deleted it meanwhile.
WriteResult changeAdvance(qint64 key, const RecordInput& in);
// Soft-deletes the advance receipt, whatever was paid out of it.
WriteResult deleteAdvance(qint64 key);

// The remark as a new advance receipt stores it: line breaks removed, not trimmed.
QString joinLines(const QString& s);

} // namespace owner
