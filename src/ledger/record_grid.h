#pragma once

#include "record_store.h"

#include <QStringList>
#include <array>
#include <optional>

namespace platform {
class CellTable;
class CellValue;
class FlexGrid;
} // namespace platform

namespace ledger {

// The columns of a record grid, in their order. An advance receipt has no item, and only an office listing
// shows the office; the columns after a missing one move left. The codes and the key are hidden, the key last.
enum class RecordColumn {
    Number,
    Party,
    Item,
    Amount,
    Date,
    Summary,
    InvoiceType,
    InvoiceNo,
    Method,
    BillNo,
    Person, // collector or payer
    Remark,
    Office,
    PersonCode,
    MethodCode,
    InvoiceTypeCode,
    ItemCode,
    Key,
};

// What a record grid's header row says.
struct GridHeaders {
    QString party;
    QString item = QStringLiteral("代收代付项目");
    bool hiddenNamed = false; // the hidden columns carry names too (工号, …代号, the key's column)
};

// Where each column of one kind of record grid stands; the page that fills the grid and every reader of it
// (the row load, the payment edit opener) go through this.
class RecordGridLayout {
public:
    explicit RecordGridLayout(RecordKind kind, bool withOffice = false);

    // The grid column of a record column; -1 when this grid has none.
    int operator[](RecordColumn c) const { return m_index[size_t(c)]; }
    bool has(RecordColumn c) const { return (*this)[c] >= 0; }
    int count() const { return m_count; }
    RecordKind kind() const { return m_kind; }

    // What a column shows of a record (the row number aside): the texts with their NULL substitutes, the codes
    // and the key.
    static QString shownText(RecordColumn c, const RecordRow& r);
    // The same as a grid cell: the amount and the key as numbers. A text made for the cell (a date, the office) is
    // kept in `made`, which the value reads until it is next used.
    static platform::CellValue shownValue(RecordColumn c, const RecordRow& r, QString& made);
    // One grid row: the number and what each column of this layout shows.
    QStringList cells(int number, const RecordRow& r) const;
    // The records as the grid's rows under its header, numbered from 1, each row carrying its record; the first
    // becomes the current row. The rows go straight into the grid's cells, with no texts made for the numbers.
    void showRows(platform::FlexGrid* grid, QList<RecordRow> rows) const;
    // Writes a record into a grid row, its cells and the record it carries, keeping the row's number.
    void showRow(platform::FlexGrid* grid, int row, const RecordRow& r) const;
    // The record a grid row carries; nothing for a row that carries none.
    static std::optional<RecordRow> recordAt(const platform::FlexGrid* grid, int row);
    // The grid row whose record has the key; 0 when none has.
    static int rowOfKey(const platform::FlexGrid* grid, qint64 key);
    // An empty grid of this layout with the ledgers' headers and widths (twips); the amount is aligned right, the
    // hidden columns have width 0 and the general header alignment that keeps them hidden on a refit.
    void initGrid(platform::FlexGrid* grid, const GridHeaders& headers) const;

private:
    RecordKind m_kind;
    std::array<int, size_t(RecordColumn::Key) + 1> m_index;
    int m_count = 0;
};

} // namespace ledger
