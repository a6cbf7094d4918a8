#pragma once

#include <QString>
#include <algorithm>

namespace spreadsheet {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// A block of cells, 1-based and inclusive, as the spreadsheet addresses them.
struct CellRange {
    int top = 1;
    int left = 1;
    int bottom = 1;
    int right = 1;

    static CellRange cell(int row, int col) { return {row, col, row, col}; }
    // A whole sheet row: formatting it sets the row's own format as well as its cells'.
    static CellRange row(int r) { return {r, 1, r, kMaxColumns}; }
    bool isWholeRow() const { return left == 1 && right == kMaxColumns; }
    bool isValid() const {
        return top >= 1 && left >= 1 && top <= bottom && left <= right && bottom <= kMaxRows && right <= kMaxColumns;
    }
    bool contains(int r, int c) const { return r >= top && r <= bottom && c >= left && c <= right; }
    bool intersects(const CellRange& o) const {
        return top <= o.bottom && o.top <= bottom && left <= o.right && o.left <= right;
    }
    CellRange united(const CellRange& o) const {
        return {std::min(top, o.top), std::min(left, o.left), std::max(bottom, o.bottom), std::max(right, o.right)};
    }
    bool operator==(const CellRange&) const = default;
};

// "A", "B", ... "XFD".
QString columnName(int col);
QString cellName(int row, int col);
QString rangeName(const CellRange& range);
// Parses "B7" or "$B$7"; false when the text is no cell address within the sheet's limits.
bool parseCellName(QStringView text, int& row, int& col);
bool parseRangeName(QStringView text, CellRange& range);

} // namespace spreadsheet
