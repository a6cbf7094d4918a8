/*
 * Converts between 1-based row and column numbers and spreadsheet addresses such as "B7" or
 * "A1:C5", in both directions. A name is the column in bijective base 26 followed by the decimal
 * row. Parsing reverses this, refuses text beyond kMaxRows or kMaxColumns, and puts a range's
 * corners in top-left, bottom-right order.
 */
#include "cell_range.h"

#include <QStringList>

namespace spreadsheet {

// Base 26 with no zero digit. For 28, rem 1 gives "B" and col becomes 1, then rem 0 gives "A", so
// the result is "AB". A column of zero or less gives an empty name.
QString columnName(int col) {
    QString name;
    while (col > 0) {
        const int rem = (col - 1) % 26;
        name.prepend(QChar(u'A' + rem));
        col = (col - 1) / 26;
    }
    return name;
}

QString cellName(int row, int col) {
    return columnName(col) + QString::number(row);
}

QString rangeName(const CellRange& r) {
    if (r.top == r.bottom && r.left == r.right)
        return cellName(r.top, r.left);
    return cellName(r.top, r.left) + u':' + cellName(r.bottom, r.right);
}

bool parseCellName(QStringView text, int& row, int& col) {
    qsizetype i = 0;
    if (i < text.size() && text[i] == u'$')
        ++i;
    qint64 c = 0;
    const qsizetype letters = i;
    // Only ASCII letters count, in either case. Checking the limit on every step keeps the running
    // value from overflowing on a long run of letters.
    while (i < text.size() && text[i].isLetter() && text[i].unicode() < 128) {
        c = c * 26 + (text[i].toUpper().unicode() - u'A' + 1);
        if (c > kMaxColumns)
            return false;
        ++i;
    }
    if (i == letters)
        return false;
    if (i < text.size() && text[i] == u'$')
        ++i;
    qint64 r = 0;
    const qsizetype digits = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        r = r * 10 + (text[i].unicode() - u'0');
        if (r > kMaxRows)
            return false;
        ++i;
    }
    // Refuses an address with no digits, with text after the row, or with row 0 as in "A0".
    if (i == digits || i != text.size() || r < 1)
        return false;
    row = int(r);
    col = int(c);
    return true;
}

bool parseRangeName(QStringView text, CellRange& range) {
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) {
        if (!parseCellName(text, range.top, range.left))
            return false;
        range.bottom = range.top;
        range.right = range.left;
        return true;
    }
    if (!parseCellName(text.left(colon), range.top, range.left) ||
        !parseCellName(text.mid(colon + 1), range.bottom, range.right))
        return false;
    // Corners may come in either order: "C5:A1" gives top 1, left 1, bottom 5, right 3.
    if (range.top > range.bottom)
        std::swap(range.top, range.bottom);
    if (range.left > range.right)
        std::swap(range.left, range.right);
    return true;
}

} // namespace spreadsheet
