// Writing a worksheet's markup: straight into the saved file, row by row.
#include "sheet_markup.h"
#include "workbook_p.h"

namespace spreadsheet {

namespace {
// The number of decimals a number cell is shown with; -1 for any other cell.
int decimalsOf(const SheetCell& cell) {
    // Only number cells count; the result is the number of characters after the first point of the
    // stored text, so "3.250" gives 3 and "42" gives 0.
    if (cell.kind != SheetCell::Number)
        return -1;
    const qsizetype dot = cell.value.indexOf(u'.');
    return dot < 0 ? 0 : int(cell.value.size() - dot - 1);
}
} // namespace

// The cell format index of each cell and row as it is written. Neighbouring cells nearly always share a format,
// so remembering the last one spares most look-ups.
class Worksheet::Impl::Formats {
public:
    // Holds references to the style sheet and the change list, so it must not outlive either;
    // `change` on a cell or row indexes `m_changes`.
    Formats(StyleSheet& styles, const std::vector<FormatChange>& changes) : m_styles(styles), m_changes(changes) {}
    int ofCell(const SheetCell& cell) {
        // A carried-over cell keeps its own markup: -1 tells the writer to leave its `s` attribute
        // alone unless the cell was restyled, and a resolved format below 0 is written as 0.
        if (cell.kind == SheetCell::Source)
            return cell.restyled ? std::max(m_styles.resolve(cell.baseXf, m_changes[cell.change], -1), 0) : -1;
        const int decimals = decimalsOf(cell);
        // A cell that is neither restyled nor a number keeps its base format without a look-up.
        if (!cell.restyled && decimals < 0)
            return cell.baseXf;
        // The look-up is repeated only when base, decimals or change differ from the previous
        // cell. The starting -2 for decimals never matches, since `decimalsOf` returns -1 or more,
        // so the first cell always resolves.
        if (cell.baseXf != m_lastBase || decimals != m_lastDecimals || cell.change != m_lastChange) {
            m_lastBase = cell.baseXf;
            m_lastDecimals = decimals;
            m_lastChange = cell.change;
            m_lastStyle = m_styles.resolve(cell.baseXf, m_changes[cell.change], decimals);
        }
        return m_lastStyle;
    }
    int ofRow(const SheetRow& row) { return std::max(m_styles.resolve(row.baseXf, m_changes[row.change], -1), 0); }

private:
    StyleSheet& m_styles;
    const std::vector<FormatChange>& m_changes;
    int m_lastBase = -2, m_lastDecimals = -2, m_lastStyle = 0;
    int m_lastChange = -1;
};

// Must run before `writeMarkup`: it settles every format in the style sheet and rewrites the
// dimension, columns and merges in `root`, which the head and tail of the written part are made
// from.
void Worksheet::Impl::prepareSave(StyleSheet& styles) {
    ensureCells();
    // Dimension, columns and merges are written from the model.
    int firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
    Formats formats(styles, changes);
    for (auto& [n, row] : rows) {
        // Rows whose scan found something other than cells, or cells without an `r` address, are
        // parsed into cells now, because their original bytes cannot be copied out as they are.
        if (row.pending && row.pendingNeedsCells)
            materialize(n, row);
        // A nonzero last column means the row has cells. The first such row sets `firstRow`, and
        // each later one moves `lastRow` to its own number.
        if (const int last = lastColumnOf(row)) {
            firstRow = firstRow ? firstRow : n;
            lastRow = n;
            firstCol = firstCol ? std::min(firstCol, firstColumnOf(row)) : firstColumnOf(row);
            lastCol = std::max(lastCol, last);
        }
        // Every format the cells need is settled now, so that the styles part is complete before this sheet is
        // written into the file.
        if (row.restyled)
            formats.ofRow(row);
        for (const SheetCell& cell : row.cells)
            formats.ofCell(cell);
    }
    // Merges extend the range only down and to the right. For example, cells in B2:C3 and a merge
    // A5:D6 give B2:D6.
    for (const auto& m : merges) {
        lastRow = std::max(lastRow, m.bottom);
        lastCol = std::max(lastCol, m.right);
    }
    XmlNode* dimension = ensureChild(root, QStringLiteral("dimension"));
    // With no cells and no merges the reference is "A1". With only merges, the missing start falls
    // back to row 1 and column 1.
    dimension->attrs = {{QStringLiteral("ref"),
                         lastRow ? rangeName({firstRow ? firstRow : 1, firstCol ? firstCol : 1, lastRow, lastCol})
                                 : QStringLiteral("A1")}};
    if (cols.empty()) {
        removeChild(root, u"cols");
    } else {
        XmlNode* colsNode = ensureChild(root, QStringLiteral("cols"));
        colsNode->children.clear();
        // Neighbouring columns with equal attributes become one element. Columns 2, 3 and 4 alike
        // followed by a different 5 give min=2 max=4, then min=5 max=5.
        for (auto it = cols.begin(); it != cols.end();) {
            auto end = it;
            int last = it->first;
            while (std::next(end) != cols.end() && std::next(end)->first == last + 1 &&
                   std::next(end)->second == it->second) {
                ++end;
                ++last;
            }
            XmlNode col = root.makeSibling(QStringLiteral("col"));
            col.attrs = {{QStringLiteral("min"), QString::number(it->first)},
                         {QStringLiteral("max"), QString::number(last)}};
            col.attrs += it->second;
            colsNode->children.push_back(std::move(col));
            it = std::next(end);
        }
    }
    if (merges.empty()) {
        removeChild(root, u"mergeCells");
    } else {
        XmlNode* mergeNode = ensureChild(root, QStringLiteral("mergeCells"));
        mergeNode->children.clear();
        // The count is rewritten on every save from the number of merges held.
        mergeNode->attrs = {{QStringLiteral("count"), QString::number(merges.size())}};
        for (const auto& m : merges) {
            XmlNode mc = root.makeSibling(QStringLiteral("mergeCell"));
            mc.setAttr(QStringLiteral("ref"), rangeName(m));
            mergeNode->children.push_back(std::move(mc));
        }
    }
}

void Worksheet::Impl::writeMarkup(MarkupWriter& out, StyleSheet& styles) {
    // The markup before the cells and after them is made apart and described in the note left with the part, so
    // that an export into this sheet later, which clears all its cells, reads those two pieces and not the cells.
    const auto data = std::find_if(root.children.begin(), root.children.end(), [](const XmlNode& n) {
        return n.kind == XmlNode::Element && n.localName() == u"sheetData";
    });
    // The head is built in its own buffer so that its exact bytes can be measured and checksummed
    // for the note.
    const QByteArray head = markupOf([&](MarkupWriter& w) {
        w.append(kXmlDeclaration);
        w.append('<');
        w.append(root.name.toUtf8());
        writeAttributes(w, root.attrs);
        w.append('>');
        for (auto it = root.children.begin(); it != data; ++it)
            writeNode(w, *it);
        w.append('<');
        w.append(sheetDataName.toUtf8());
        w.append('>');
    });
    out.append(head);
    // Element names carry the sheet's prefix and are converted once, not for each cell.
    const QByteArray rowName = q(QStringLiteral("row")).toUtf8();
    const QByteArray cName = q(QStringLiteral("c")).toUtf8();
    const QByteArray isName = q(QStringLiteral("is")).toUtf8();
    const QByteArray tName = q(QStringLiteral("t")).toUtf8();
    const QByteArray vName = q(QStringLiteral("v")).toUtf8();
    Formats formats(styles, changes);

    auto writeCell = [&](MarkupWriter& w, int n, const SheetCell& cell) {
        const int s = formats.ofCell(cell);
        if (cell.kind == SheetCell::Source) {
            // A carried-over cell is written as its stored markup, with only the `s` attribute
            // patched when it was restyled.
            w.append((cell.restyled ? patchAttribute(cell.value, QStringLiteral("s"), QString::number(s)) : cell.value)
                         .toUtf8());
            return;
        }
        w.append('<');
        w.append(cName);
        w.append(" r=\"");
        w.appendColumnLetters(cell.col);
        w.appendDecimal(n);
        w.append('"');
        // Format 0 is left out rather than written as s="0".
        if (s > 0) {
            w.append(" s=\"");
            w.appendDecimal(s);
            w.append('"');
        }
        switch (cell.kind) {
        case SheetCell::Text: {
            // The text is copied only when it needs cleaning; otherwise the null `cleaned` makes
            // the view fall back to the original.
            const QString cleaned = needsCellTextCleaning(cell.value) ? cleanCellText(cell.value) : QString();
            const QStringView text = cleaned.isNull() ? QStringView(cell.value) : QStringView(cleaned);
            w.append(" t=\"inlineStr\"><");
            w.append(isName);
            w.append("><");
            w.append(tName);
            // Without this, leading and trailing blanks and line breaks would be dropped by readers.
            if (text.front().isSpace() || text.back().isSpace() || text.contains(u'\n'))
                w.append(" xml:space=\"preserve\"");
            w.append('>');
            w.appendEscaped(text);
            w.append("</");
            w.append(tName);
            w.append("></");
            w.append(isName);
            w.append("></");
            w.append(cName);
            w.append('>');
            break;
        }
        case SheetCell::Number:
            w.append("><");
            w.append(vName);
            w.append('>');
            w.appendEscaped(cell.value); // digits, a sign and a point
            w.append("</");
            w.append(vName);
            w.append("></");
            w.append(cName);
            w.append('>');
            break;
        // Other kinds are written as an empty element carrying only the address and format.
        default:
            w.append("/>");
        }
    };

    SheetNote note;
    for (const auto& [n, row] : rows) {
        // True when the row's original content is still unparsed and holds at least one cell.
        const bool pendingCells = row.pending && row.lastCol > 0;
        // Rows with no cells, no attributes and no restyling are left out of the part.
        if (row.cells.empty() && !pendingCells && row.attrs.isEmpty() && !row.restyled)
            continue;
        out.append('<');
        out.append(rowName);
        out.append(" r=\"");
        out.appendDecimal(n);
        out.append('"');
        if (row.restyled || !row.attrs.isEmpty()) {
            auto attrs = row.attrs;
            if (row.restyled) {
                attrs.removeIf([](const auto& a) { return a.first == u"s" || a.first == u"customFormat"; });
                attrs.append({QStringLiteral("s"), QString::number(formats.ofRow(row))});
                attrs.append({QStringLiteral("customFormat"), QStringLiteral("1")});
            }
            // The attributes exactly as written go into the note, so a later open can rebuild the
            // row without reading its cells.
            const QByteArray written = attributesMarkup(attrs);
            out.append(written);
            note.rowAttributes.emplace_back(n, written);
        }
        // The note's range keeps its top from the first row with cells and moves its bottom to
        // each later one. Rows 3 (B–D) then 7 (A–C) give top 3, left 1, bottom 7, right 4.
        if (const int last = lastColumnOf(row)) {
            CellRange& c = note.cells;
            c = c.top ? CellRange{c.top, std::min(c.left, firstColumnOf(row)), n, std::max(c.right, last)}
                      : CellRange{n, firstColumnOf(row), n, last};
        }
        if (row.cells.empty() && !pendingCells) {
            out.append("/>");
            continue;
        }
        out.append('>');
        if (row.pending) {
            // Cells carried over as they were: they must be well formed before they go into the new file.
            const QByteArrayView content =
                QByteArrayView(sourceBytes()).sliced(row.contentBegin, row.contentEnd - row.contentBegin);
            if (!isWellFormedContent(content))
                throw damagedSheet(part);
            out.append(content);
        }
        const bool carried = std::any_of(row.cells.begin(), row.cells.end(),
                                         [](const SheetCell& c) { return c.kind == SheetCell::Source; });
        // Such a row is built in memory first because its stored markup is checked before it
        // reaches the output, which cannot take back bytes already handed on.
        if (carried) {
            // A row with cells carried over is checked whole before it goes out. Clang before 16 captures no
            // structured binding, hence the copies.
            const auto& cells = row.cells;
            const auto rowNumber = n;
            const QByteArray checked = markupOf([&](MarkupWriter& w) {
                for (const SheetCell& cell : cells)
                    writeCell(w, rowNumber, cell);
            });
            if (!isWellFormedContent(checked))
                throw damagedSheet(part);
            out.append(checked);
        } else {
            for (const SheetCell& cell : row.cells)
                writeCell(out, n, cell);
        }
        out.append("</");
        out.append(rowName);
        out.append('>');
    }
    // Everything up to here goes to the sink, and the tail that follows starts a stretch the sink
    // can treat as readable on its own.
    out.restartHere();
    const QByteArray tail = markupOf([&](MarkupWriter& w) {
        w.append("</");
        w.append(sheetDataName.toUtf8());
        w.append('>');
        // When there is no sheetData child, the head already wrote every child, so the tail writes
        // only the closing tags.
        for (auto it = data == root.children.end() ? data : std::next(data); it != root.children.end(); ++it)
            writeNode(w, *it);
        w.append("</");
        w.append(root.name.toUtf8());
        w.append('>');
    });
    out.append(tail);
    // The head length and both checksums let a later open check that the stored head and tail
    // match before it trusts the note.
    note.headLength = quint32(head.size());
    note.headCrc = checksum(head);
    note.tailCrc = checksum(tail);
    // An empty encoding means the note grew too large; no note is left, and the sheet is read
    // whole the next time.
    if (const QByteArray encoded = note.encode(); !encoded.isEmpty())
        out.leaveNote(encoded);
    // Hands the tail and anything still buffered to the sink.
    out.finish();
}

} // namespace spreadsheet
