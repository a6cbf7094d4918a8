#pragma once

#include "detail_store.h"
#include "platform/cell_table.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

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

    // The rows under the header, handed over once the listing is done (or has failed): row i is grid row i + 1.
    // The run keeps none of them.
    platform::CellTable takeRows();
    // Grid rows of the "合计" rows, whose name and amount cells are coloured.
    const QList<int>& subtotalRows() const { return m_subtotals; }
    db::Money grandTotal() const { return m_total; }

private:
    // Rows of a table that follow one another by key.
    struct Range {
        int first = 0;
        int count = 0;
    };
    struct Table {
        bool fetched = false;
        QHash<QString, QList<Range>> byParty; // owners and employees: folded 名称 -> its rows
        QList<Range> all;                     // other parties
    };
    Table& table(RecordKind which);
    // Appends the record's row to the cells; returns the row.
    int addRecord(RecordKind which, const DetailRecord& r);
    void noteRow(qint64 key, qint64 amount, quint8 flags);
    // The rows of the ranges by key, a key met twice once.
    QList<int> rowsByKey(const QList<Range>& ranges) const;
    bool keeps(Kind kind, int row) const;
    void listBlock(Kind kind, const QList<int>& rows, const QString& displayName);
    // Appends a row the listing makes itself (a subtotal, the unified payments, the total) where it stands.
    void appendListed(std::initializer_list<platform::CellValue> cells);

    RunSettings m_settings;
    Table m_tables[3];
    // Every record goes into the cells as it is read, in the statements' order; the listing notes which rows the
    // report shows in which order, and the cells are put in that order once, in place.
    platform::CellTable m_rows{kDetailColumns};
    QList<int> m_order;
    // Beside each row of the cells, what the listing asks of a record once its texts are in the cells.
    QList<qint64> m_keys;
    QList<qint64> m_amounts; // ten-thousandths, so that sums are exact
    QList<quint8> m_flags;
    QList<int> m_subtotals;
    db::Money m_total;
};

} // namespace reports
