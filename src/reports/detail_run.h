#pragma once

#include "detail_store.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// A detail report as the grid shows it: blocks of records per party and kind, a "合计" row under every block
// whose sum is not 0, then the unified-payment and "总计" rows. Records are read once per table for every party
// of the run, on first need, and grouped here. No widgets.
namespace reports {

// The kinds of the detail reports, each listing one table with its own filter.
enum class Kind {
    NetIncome,       // "纯收入": receipts of 收入 items
    Collections,     // "代收": receipts of 代收代付 items
    AdvanceReceipts, // "预收": every advance receipt, whatever the items
    Payouts,         // "代付": payments of 代收代付 items
    AdvancePayouts,  // "预付": payments drawn from the advance, whatever the item's category
    OtherIncome,     // "收入": other parties' receipts of 收入 items
    OtherExpense,    // "支出": other parties' payments of any ticked item
};

// The label a kind's rows carry in the type column.
QString kindLabel(Kind kind);

struct RunSettings {
    PartyKind party = PartyKind::Owner;
    QList<Kind> kinds; // in report order
    QDate first;       // both days included
    QDate last;
    QStringList items;
    // Owner ids or 工号 of every party the run will list, or the chosen office codes of other parties.
    QStringList parties;
    // Employees: the chosen employment state (those who have left, or those in service); four kinds list only
    // records of employees in it and name only collectors in it.
    bool leavers = false;
    int parameterLimit = 0;
};

// The grid's columns: 序, 类型, name, item, 金额, day, 摘要, 开票类型, 开票号, method, 票据号, collector, 备注.
enum class DetailColumn {
    Number,
    Kind,
    Name,
    Item,
    Amount,
    Day,
    Summary,
    InvoiceType,
    InvoiceNo,
    Method,
    BillNo,
    Collector,
    Remark,
    Count
};
constexpr int kDetailColumns = int(DetailColumn::Count);
constexpr int detailColumn(DetailColumn c) {
    return int(c);
}

class DetailRun {
public:
    explicit DetailRun(RunSettings settings);

    // The blocks of one owner or employee, kind by kind. An owner's rows show displayName; an employee's the
    // name from 员工档案. A party listed twice is listed (and counted) twice. Throws db::DbError when a table's
    // statement fails; the rows added before stay.
    void listParty(const QString& id, const QString& displayName = {});
    // The blocks of the other parties of the chosen offices, one per kind.
    void listOffices();
    // The unified-payment row ("代付", "统一付款"), when the sum is not 0; it counts into the total.
    void addUnifiedPayments(db::Money sum);
    void addTotal();

    // Rows under the header; row i of this list is grid row i + 1.
    const QVector<QStringList>& rows() const { return m_rows; }
    // Grid rows of the "合计" rows, whose name and amount cells are coloured.
    const QList<int>& subtotalRows() const { return m_subtotals; }
    db::Money grandTotal() const { return m_total; }
    // Drops the rows once they are handed on.
    QVector<QStringList> takeRows();

private:
    struct Table {
        bool fetched = false;
        QVector<DetailRecord> records;
        QHash<QString, QVector<int>> byParty; // folded 名称 -> record indexes, in key order
    };
    Table& table(RecordKind t);
    bool keeps(Kind kind, const DetailRecord& r) const;
    void listBlock(Kind kind, const QVector<int>& indexes, const Table& t, const QString& displayName);
    void append(QStringList cells);

    RunSettings m_settings;
    Table m_tables[3];
    QVector<QStringList> m_rows;
    QList<int> m_subtotals;
    db::Money m_total;
};

// Column 1's merge runs: the first grid row and length of every run of two or more neighbouring rows whose texts
// are equal and not empty. Display only; every row keeps its own text.
QList<QPair<int, int>> mergeRuns(const QVector<QStringList>& rows, int column, int firstGridRow = 1);

} // namespace reports
