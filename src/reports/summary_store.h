#pragma once

#include "db/money.h"
#include "db/money_record.h"
#include "platform/cell_table.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace reports {

// The three tabs of the summary: whose records are summed. A unit is a management office for owners and other
// parties, a department of the employee's posts for employees.
using SummaryKind = db::PartyKind;

struct SummaryUnit {
    QString code; // office or department code
    QString text; // the unit node's text, shown beside its rows
};

struct SummaryItem {
    QString code; // 代号
    QString name; // 名称
};

struct SummaryRequest {
    SummaryKind kind = SummaryKind::Owner;
    QList<SummaryUnit> units; // in tree order
    QStringList itemCodes;    // of the ticked item nodes
    QDate first;              // both days included
    QDate last;
    int parameterLimit = 0; // values one statement may bind; 0 for the connection's
};

// What a run reads: the items in code order and the sums by unit and item. A sum over no rows is absent.
class SummarySums {
public:
    QList<SummaryItem> items;

    std::optional<db::Money> receipt(const QString& unit, const QString& item) const;
    std::optional<db::Money> payment(const QString& unit, const QString& item) const;
    std::optional<db::Money> advance(const QString& unit) const;

    void addReceipt(const QString& unit, const QString& item, db::Money m);
    void addPayment(const QString& unit, const QString& item, db::Money m);
    void addAdvance(const QString& unit, db::Money m);

private:
    static QString pairKey(const QString& unit, const QString& item);
    QHash<QString, db::Money> m_receipts;
    QHash<QString, db::Money> m_payments;
    QHash<QString, db::Money> m_advances;
};

// One item read and three grouped sums (receipts, payments, advance receipts) of the live records of the days,
// over every unit and item of the request at once. Throws db::DbError.
SummarySums readSummarySums(const SummaryRequest& request);

// The summary grid's rows below its header, written unit by unit as the report has always laid them out: a row
// per unit and item with the receipt and payment sums, a "预收" row per unit with advance receipts, and the
// closing "合计" row. A row without any amount is written over by the next one.
class SummaryGrid {
public:
    // The grid's columns: 序, the unit, the item, 收入, 支出, 预收.
    enum Column { Number, Unit, Item, Receipts, Payments, Advances, kCols };

    explicit SummaryGrid(const SummarySums& sums) : m_sums(sums) {}
    void addUnit(const SummaryUnit& unit);
    void addTotals();
    const platform::CellTable& rows() const { return m_rows; }
    // Hands the rows over; the grid keeps none.
    platform::CellTable takeRows() { return std::exchange(m_rows, platform::CellTable(kCols)); }

private:
    // Appends a row unless the last one holds no amount; true when it appended.
    bool nextRow();
    void set(Column c, const platform::CellValue& value) { m_rows.set(m_rows.rows() - 1, c, value); }
    // An amount as its cell shows it.
    static platform::CellValue amount(db::Money m) { return platform::CellValue::number(m.cents(), 2); }
    // The row's number, 1 for the first row.
    platform::CellValue index() const { return platform::CellValue::number(m_rows.rows()); }

    const SummarySums& m_sums;
    platform::CellTable m_rows{kCols};
    db::Money m_income;
    db::Money m_expense;
    db::Money m_advance;
};

} // namespace reports
