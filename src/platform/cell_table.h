#pragma once

#include "growing_block.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <initializer_list>
#include <vector>

namespace platform {

// What a cell is given: a text, or a whole number shown with a fixed number of decimals (0 or 2): -1205 with 2
// decimals shows "-12.05", as an amount in cents does.
class CellValue {
public:
    CellValue() = default;
    CellValue(QStringView text) : m_text(text) {}
    CellValue(const QString& text) : m_text(text) {}
    static CellValue number(qint64 value, int decimals = 0) {
        CellValue v;
        v.m_value = value;
        v.m_decimals = std::clamp(decimals, 0, 18);
        return v;
    }
    // The text a cell given the value reads back.
    QString text() const;

private:
    friend class CellTable;
    QStringView m_text;
    qint64 m_value = 0;
    int m_decimals = -1; // a text
};

// Rows × columns of cell texts in four bytes a cell. A text is stored once however many cells show it (labels,
// names, items and dates repeat down a report); a whole number or a number with two decimals, in the one way
// such a text is written ("-12.05", never "-012.050" or "-0.00"), is kept as a number and written out when read.
// Every cell reads back exactly the text it was given; an empty text reads back as a null QString. Texts no cell
// shows any more are freed in batches, each paid for by the overwrites before it: overwriting n cells costs O(n)
// whatever the texts. A change whose memory cannot be had throws std::bad_alloc and leaves the table as it was:
// its cells, its rows and the texts it stores. (Its memory comes from containers that throw; Qt 6's lists would
// write through the null pointer they got.)
class CellTable {
public:
    explicit CellTable(int cols = 0) : m_cols(cols) {}

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    // Keeps the cells of the columns that stay; new columns are empty.
    void setCols(int cols);
    // New rows are empty.
    void resizeRows(int rows);
    void insertRows(int at, int count);
    void removeRows(int at, int count);
    void reserveRows(int rows) { m_cells.reserve(qsizetype(rows) * m_cols); }

    QString text(int row, int col) const;
    // The row's texts, column by column.
    QStringList texts(int row) const;
    bool isEmpty(int row, int col) const { return cell(row, col) == 0; }
    bool isNumber(int row, int col) const { return cell(row, col) & kNumber; }
    // True when the two cells of the column show the same text.
    bool sameText(int row, int otherRow, int col) const { return cell(row, col) == cell(otherRow, col); }
    void set(int row, int col, const CellValue& value);
    // Appends a row of the values, the first in column 0; values beyond the columns are dropped. Returns its row.
    int appendRow(std::initializer_list<CellValue> values);
    // Appends a row of the texts. A text whose data is that of the same column's text in `above`, the row appended
    // before (which the caller keeps, so that the data cannot be another text's), takes that row's cell as it is:
    // labels and names repeated down a block are looked up once.
    int appendTexts(const QStringList& texts, const QStringList& above);
    // Appends a copy of the row, whose texts it shares; returns the copy's row.
    int appendCopy(int row);
    // The rows become the rows listed, in the order listed: a row may come more than once or not at all. Rows
    // gathered in the order they were read can be put in the order they are shown without copying their texts.
    void reorderRows(const QList<int>& order);
    // Every cell empty, the shape kept.
    void clearCells();
    // Units of stored text, shown or not: what the table holds beside its cells.
    qsizetype storedUnits() const { return m_store.size(); }
    // Gives back the room kept for growth, where the blocks are, and the index that finds stored texts; the next
    // text stored builds the index again. For a table that is filled and then only read.
    void squeeze();

private:
    // A cell: 0 empty; with kNumber a 30-bit value, two decimals with kCents; otherwise where its text is stored.
    static constexpr quint32 kNumber = 0x8000'0000;
    static constexpr quint32 kCents = 0x4000'0000;
    static constexpr qint64 kLargest = (qint64(1) << 29) - 1;

    quint32 cell(int row, int col) const { return m_cells[qsizetype(row) * m_cols + col]; }
    void set(int row, int col, quint32 c);
    quint32& cell(int row, int col) { return m_cells[qsizetype(row) * m_cols + col]; }
    static quint32 numberCell(qint64 value, int decimals);
    quint32 encode(const CellValue& value, int col);
    quint32 textCell(QStringView text, int col);
    // Where the text is stored, storing it when it is not yet.
    quint32 stored(QStringView text);
    QStringView storedText(quint32 at) const;
    // Notes the texts of cells about to be overwritten or dropped; once that is much, compactIfWasteful frees what
    // no cell shows any more.
    void forget(const quint32* cells, qsizetype count);
    void compactIfWasteful();
    // Moves the texts cells show to a new store; false, the table as it was, when the memory for it cannot be had.
    bool compact();
    // A new index with room for the texts.
    void rebuildIndex(qsizetype texts);
    void insertIntoIndex(quint32 hash, quint32 at);
    void removeFromIndex(quint32 hash, quint32 at);
    // Appends a row that `fill` writes from the cell it is given; when fill throws, the row and every text it
    // stored go again, and the exception goes on.
    template <typename Fill> int appendFilled(Fill fill);

    GrowingBlock<quint32> m_cells; // row by row
    int m_cols = 0;
    int m_rows = 0;
    // Stored texts one after another, each its length (one unit, or two from 32,768 units on) then its units;
    // unit 0 is unused so that no text is stored at 0.
    GrowingBlock<char16_t> m_store;
    std::vector<quint64> m_index;      // open addressing: hash << 32 | where, 0 for a free slot
    std::vector<quint32> m_lastStored; // per column, the text it stored last
    qsizetype m_texts = 0;
    qsizetype m_forgotten = 0; // units of texts that cells stopped showing, some maybe shown elsewhere still
    qsizetype m_work = 0;      // since the store was last rebuilt: cells forgotten and units stored
};

} // namespace platform

Q_DECLARE_TYPEINFO(platform::CellValue, Q_RELOCATABLE_TYPE);
