/*
 * Holds a worksheet's in-memory edits and the helpers that sheet reading and writing share:
 * element order, patching a start tag's attributes, and checking number literals. Cells live in
 * `rows`, a map from row number to a row whose cells are sorted by column. A row read from the
 * file can stay as markup (pending) until materialize is asked for it, and a sheet opened from its
 * note can leave a whole block unread (unreadCells), so clearing everything never parses it. Each
 * cell and row stores its format change as a 14-bit index into the sheet's deduplicated `changes`
 * table, whose entry 0 is the empty change. Edits set `dirty`, and setting droppedSourceCells
 * records that markup read from the file was thrown away.
 */
#include "sheet_markup.h"
#include "workbook_p.h"

#include <QRegularExpression>

namespace spreadsheet {

namespace {
// Element order of a worksheet, so that elements we add land where the format wants them.
const QStringList kSheetOrder = {QStringLiteral("sheetPr"),
                                 QStringLiteral("dimension"),
                                 QStringLiteral("sheetViews"),
                                 QStringLiteral("sheetFormatPr"),
                                 QStringLiteral("cols"),
                                 QStringLiteral("sheetData"),
                                 QStringLiteral("sheetCalcPr"),
                                 QStringLiteral("sheetProtection"),
                                 QStringLiteral("protectedRanges"),
                                 QStringLiteral("scenarios"),
                                 QStringLiteral("autoFilter"),
                                 QStringLiteral("sortState"),
                                 QStringLiteral("dataConsolidate"),
                                 QStringLiteral("customSheetViews"),
                                 QStringLiteral("mergeCells"),
                                 QStringLiteral("phoneticPr"),
                                 QStringLiteral("conditionalFormatting"),
                                 QStringLiteral("dataValidations"),
                                 QStringLiteral("hyperlinks"),
                                 QStringLiteral("printOptions"),
                                 QStringLiteral("pageMargins"),
                                 QStringLiteral("pageSetup"),
                                 QStringLiteral("headerFooter"),
                                 QStringLiteral("rowBreaks"),
                                 QStringLiteral("colBreaks"),
                                 QStringLiteral("customProperties"),
                                 QStringLiteral("cellWatches"),
                                 QStringLiteral("ignoredErrors"),
                                 QStringLiteral("smartTags"),
                                 QStringLiteral("drawing"),
                                 QStringLiteral("legacyDrawing"),
                                 QStringLiteral("legacyDrawingHF"),
                                 QStringLiteral("picture"),
                                 QStringLiteral("oleObjects"),
                                 QStringLiteral("controls"),
                                 QStringLiteral("webPublishItems"),
                                 QStringLiteral("tableParts"),
                                 QStringLiteral("extLst")};

// Caps the cells one block format may create, since each formatted cell gets an entry of its own.
constexpr qint64 kMaxFormattedCells = 20'000'000;
} // namespace

Error damagedSheet(const QString& detail) {
    return Error(QStringLiteral("文件已损坏或不是Excel工作簿（工作表：%1）").arg(detail));
}

XmlNode* ensureChild(XmlNode& root, const QString& local) {
    if (XmlNode* existing = root.child(local))
        return existing;
    // A name missing from kSheetOrder gives -1, so it lands before the first known element;
    // existing children with unknown names never count as later and are passed over.
    const qsizetype order = kSheetOrder.indexOf(local);
    auto insertAt = root.children.end();
    for (auto pos = root.children.begin(); pos != root.children.end(); ++pos) {
        // The new element goes right before the first element that the format orders after it, or
        // at the end when none does.
        if (pos->kind == XmlNode::Element && kSheetOrder.indexOf(pos->localName().toString()) > order) {
            insertAt = pos;
            break;
        }
    }
    return &*root.children.insert(insertAt, root.makeSibling(local));
}

void removeChild(XmlNode& root, QStringView local) {
    // Matches on the local name only, so an element is removed whatever prefix it carries, and
    // every such element goes, not just the first.
    std::erase_if(root.children,
                  [&](const XmlNode& n) { return n.kind == XmlNode::Element && n.localName() == local; });
}

namespace {
// Where the start tag that begins at `from` ends: '>' may stand inside quoted attribute values.
qsizetype startTagEnd(QStringView markup) {
    QChar quote;
    // Starts at 1 to skip the '<'. A quote character opens a quoted value and only the same
    // character closes it, so `title="a>b"` does not end the tag.
    for (qsizetype i = 1; i < markup.size(); ++i) {
        const QChar c = markup[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            // For a self-closing tag this returns the index of the '/', so the caller keeps "/>"
            // as part of what follows the attributes.
            return markup[i - 1] == u'/' ? i - 1 : i;
        }
    }
    return -1;
}
} // namespace

QString patchAttribute(const QString& markup, const QString& name, const QString& value) {
    const qsizetype end = startTagEnd(markup);
    // Skips the element name: the attributes start where it ends.
    qsizetype nameEnd = 1;
    while (nameEnd < markup.size() && !markup.at(nameEnd).isSpace() && markup.at(nameEnd) != u'>' &&
           markup.at(nameEnd) != u'/')
        ++nameEnd;
    QString tag = markup.mid(nameEnd, end - nameEnd);
    // Each match is one `name="value"` or `name='value'` pair together with the whitespace before
    // it, so kept attributes keep their own spacing.
    static const QRegularExpression any(QStringLiteral("\\s+([^\\s=]+)\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
    QString kept;
    auto it = any.globalMatch(tag);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(1) != name)
            kept += m.captured(0);
    }
    // The patched attribute comes first and the others follow in their old order, so `<c s="3"
    // r="A1"/>` patched with r=B2 keeps s="3" after the new r and keeps the "/>" ending.
    return markup.left(nameEnd) + QString::fromUtf8(attributesMarkup({{name, value}})) + kept + markup.mid(end);
}

int lastColumnOf(const SheetRow& row) {
    // A pending row answers from the column range recorded when it was scanned, so its markup need
    // not be parsed; 0 means no cells.
    return row.pending ? row.lastCol : row.cells.empty() ? 0 : row.cells.back().col;
}

int firstColumnOf(const SheetRow& row) {
    return row.pending ? row.firstCol : row.cells.empty() ? 0 : row.cells.front().col;
}

bool isPlainNumber(QStringView text) {
    // With a leading minus the digits start at 1; intStart also tells later whether a minus was
    // there.
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    const qsizetype intStart = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    const qsizetype intDigits = i - intStart;
    // Rejects an empty integer part (".5", "-"), more than 15 digits, and a leading zero such as
    // "007", while "0" itself passes.
    if (intDigits == 0 || intDigits > 15 || (intDigits > 1 && text[intStart] == u'0'))
        return false;
    if (i < text.size()) {
        if (text[i] != u'.')
            return false;
        const qsizetype fracStart = ++i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        // A dot needs 1 to 10 digits after it and nothing else: "1." and "1.5x" fail.
        if (i != text.size() || i == fracStart || i - fracStart > 10)
            return false;
    }
    // The spreadsheet programs show a number to 15 significant digits at most, and a zero without its minus.
    qsizetype first = -1, last = -1;
    // Finds the first and last nonzero digit. Leading zeros and trailing zeros after the dot are
    // not significant, and neither are trailing zeros of an integer: "1000" gives first = last =
    // 0, so 1 digit.
    for (qsizetype k = intStart; k < text.size(); ++k) {
        if (text[k] != u'0' && text[k] != u'.') {
            first = first < 0 ? k : first;
            last = k;
        }
    }
    if (first < 0)
        return intStart == 0;
    const qsizetype dot = text.indexOf(u'.');
    // A dot between the first and last nonzero digit is not a digit. For "-12.50", first is 1 and
    // last is 4 with the dot at 3, giving 4 - 1 + 1 - 1 = 3. For "100000000000000.1", 16 - 0 + 1 -
    // 1 = 16 is too many.
    const qsizetype significant = last - first + 1 - (dot > first && dot < last ? 1 : 0);
    return significant <= 15;
}

QString Worksheet::Impl::q(const QString& local) const {
    const QString p = root.prefix();
    // Gives new elements the same prefix as the root, so they fall in the sheet's namespace
    // however the file spells it.
    return p.isEmpty() ? local : p + u':' + local;
}

// Builds the smallest sheet tree the writer needs: one view on workbook view 0, an empty sheetData
// and default page margins. Setting dirty makes sure it is written.
void Worksheet::Impl::createEmpty(const QString& mainNamespace, const QString& relNamespace) {
    root = XmlNode();
    root.name = QStringLiteral("worksheet");
    root.attrs = {{QStringLiteral("xmlns"), mainNamespace}, {QStringLiteral("xmlns:r"), relNamespace}};
    XmlNode views = root.makeSibling(QStringLiteral("sheetViews"));
    XmlNode view = root.makeSibling(QStringLiteral("sheetView"));
    view.setAttr(QStringLiteral("workbookViewId"), QStringLiteral("0"));
    views.children.push_back(view);
    root.children.push_back(views);
    root.children.push_back(root.makeSibling(QStringLiteral("sheetData")));
    XmlNode margins = root.makeSibling(QStringLiteral("pageMargins"));
    margins.attrs = {
        {QStringLiteral("left"), QStringLiteral("0.7")},   {QStringLiteral("right"), QStringLiteral("0.7")},
        {QStringLiteral("top"), QStringLiteral("0.75")},   {QStringLiteral("bottom"), QStringLiteral("0.75")},
        {QStringLiteral("header"), QStringLiteral("0.3")}, {QStringLiteral("footer"), QStringLiteral("0.3")}};
    root.children.push_back(margins);
    sheetDataName = QStringLiteral("sheetData");
    dirty = true;
}

void Worksheet::Impl::unselect() {
    XmlNode* views = root.child(QStringLiteral("sheetViews"));
    XmlNode* view = views ? views->child(QStringLiteral("sheetView")) : nullptr;
    // dirty is set only when the attribute was really there, so a sheet that was not selected is
    // not rewritten for this.
    if (view && view->hasAttr(QStringLiteral("tabSelected"))) {
        view->removeAttr(QStringLiteral("tabSelected"));
        dirty = true;
    }
}

quint16 Worksheet::Impl::changeIndex(const FormatChange& change) {
    // A linear search keeps equal changes at one index, so the 14-bit field counts distinct
    // changes, not edits.
    const auto it = std::find(changes.begin(), changes.end(), change);
    if (it != changes.end())
        return quint16(it - changes.begin());
    // 14 bits hold indices up to 16383; refusing at 16383 entries keeps every stored index below
    // that.
    if (changes.size() >= kMaxFormatChanges)
        throw Error(QStringLiteral("格式过多"));
    changes.push_back(change);
    return quint16(changes.size() - 1);
}

quint16 Worksheet::Impl::mergedChange(quint16 base, const FormatChange& change) {
    // Copied by value: changeIndex may push_back and move the vector, which would leave a
    // reference to changes[base] dangling.
    FormatChange merged = changes[base];
    merged.mergeFrom(change);
    return changeIndex(merged);
}

SheetCell* Worksheet::Impl::findCell(int row, int col) {
    // The lookup first reads any unread block and materializes the row, so even the const
    // editedValue may parse markup, but it never adds a cell.
    ensureCells();
    auto rit = rows.find(row);
    if (rit == rows.end())
        return nullptr;
    materialize(row, rit->second);
    auto& cells = rit->second.cells;
    // Binary search by column, which relies on each row keeping its cells in ascending column
    // order.
    auto it = std::lower_bound(cells.begin(), cells.end(), col, [](const SheetCell& c, int v) { return c.col < v; });
    return it != cells.end() && it->col == col ? &*it : nullptr;
}

SheetCell& Worksheet::Impl::cellAt(int row, int col) {
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns)
        throw Error(QStringLiteral("单元格地址超出工作表范围"));
    // Marks the sheet dirty even when the cell already exists, as every caller goes on to change
    // it.
    dirty = true;
    // Writes go row by row, so the row of the last write is nearly always the one asked for.
    if (row != cachedRowNumber) {
        ensureCells();
        // A new row is nearly always as wide as the one written before it; its cells get room at once.
        const size_t width = cachedRow && cachedRowNumber ? cachedRow->cells.size() : 0;
        cachedRowNumber = row;
        cachedRow = &rows[row];
        materialize(row, *cachedRow);
        if (cachedRow->cells.empty())
            cachedRow->cells.reserve(width);
    }
    SheetRow& r = *cachedRow;
    auto& cells = r.cells;
    auto make = [&] {
        // A new cell in a formatted row takes the row's format, as in the spreadsheet program.
        SheetCell c;
        c.col = col;
        // The cell copies the row's whole format state: its base style, its format change and
        // whether it was restyled.
        c.baseXf = r.restyled || r.baseXf >= 0 ? r.baseXf : -1;
        c.change = r.change;
        c.restyled = r.restyled;
        return c;
    };
    // Fast path for writing left to right: a column past the last one is appended without
    // searching.
    if (cells.empty() || cells.back().col < col) {
        cells.push_back(make());
        return cells.back();
    }
    auto it = std::lower_bound(cells.begin(), cells.end(), col, [](const SheetCell& c, int v) { return c.col < v; });
    if (it != cells.end() && it->col == col)
        return *it;
    return *cells.insert(it, make());
}

Worksheet::Worksheet(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Worksheet::~Worksheet() = default;

QString Worksheet::name() const {
    return d->name;
}

std::pair<int, int> Worksheet::usedExtent() const {
    int r = 0, c = 0;
    // An unread block counts as used up to its bottom-right corner without being read.
    if (d->unreadCells) {
        r = d->unreadCells->bottom;
        c = d->unreadCells->right;
    }
    for (const auto& [n, row] : d->rows)
        if (const int last = lastColumnOf(row)) {
            r = std::max(r, n);
            c = std::max(c, last);
        }
    for (const auto& m : d->merges) {
        r = std::max(r, m.bottom);
        c = std::max(c, m.right);
    }
    return {r, c};
}

void Worksheet::clear(const CellRange& range) {
    if (!range.isValid())
        throw Error(QStringLiteral("单元格区域无效"));
    d->dirty = true;
    if (d->unreadCells) {
        // Cells that all fall in the block go without ever being read.
        const CellRange& cells = *d->unreadCells;
        // Only a block that covers the whole unread area can drop it unread; any partial overlap
        // needs those cells read first, so the survivors can be kept.
        if (range.top <= cells.top && range.left <= cells.left && cells.bottom <= range.bottom &&
            cells.right <= range.right) {
            d->unreadCells.reset();
            d->droppedSourceCells = true;
        } else {
            d->ensureCells();
        }
    }
    for (auto it = d->rows.lower_bound(range.top); it != d->rows.end() && it->first <= range.bottom; ++it) {
        SheetRow& row = it->second;
        // A row whose cells all fall in the block goes without its cells ever being read.
        if (row.pending && row.lastCol > 0 && range.left <= row.firstCol && row.lastCol <= range.right) {
            row.pending = false;
            d->droppedSourceCells = true;
        }
        d->materialize(it->first, row);
        auto& cells = row.cells;
        std::erase_if(cells, [&](const SheetCell& c) {
            if (c.col < range.left || c.col > range.right)
                return false;
            // Dropping a cell that still carries file markup is recorded, as happens in setText,
            // setNumber and clearValue.
            if (c.kind == SheetCell::Source)
                d->droppedSourceCells = true;
            return true;
        });
        // An emptied row stays, unwritten: the block written next nearly always fills it again, and its memory is
        // then used again instead of being given back and asked for anew.
    }
    // A merge that only partly overlaps the block is removed as a whole. Row formats stay, since
    // only cells and merges are removed.
    std::erase_if(d->merges, [&](const CellRange& m) { return m.intersects(range); });
}

void Worksheet::setText(int row, int col, const QString& text) {
    SheetCell& c = d->cellAt(row, col);
    if (c.kind == SheetCell::Source)
        d->droppedSourceCells = true;
    c.kind = text.isEmpty() ? SheetCell::Empty : SheetCell::Text;
    c.value = text;
}

void Worksheet::setNumber(int row, int col, const QString& literal) {
    // Checked before cellAt, so a rejected literal neither creates a cell nor marks the sheet
    // dirty.
    if (!isPlainNumber(literal))
        throw Error(QStringLiteral("数值格式无效：%1").arg(literal));
    SheetCell& c = d->cellAt(row, col);
    if (c.kind == SheetCell::Source)
        d->droppedSourceCells = true;
    c.kind = SheetCell::Number;
    c.value = literal;
}

void Worksheet::clearValue(int row, int col) {
    // Goes through findCell so that no cell is created for an address that has none; the cell
    // keeps its format and becomes Empty.
    if (SheetCell* c = d->findCell(row, col)) {
        if (c->kind == SheetCell::Source) {
            d->droppedSourceCells = true;
        }
        d->dirty = true;
        c->kind = SheetCell::Empty;
        c->value.clear();
    }
}

QString Worksheet::editedValue(int row, int col) const {
    const SheetCell* c = d->findCell(row, col);
    return c && (c->kind == SheetCell::Text || c->kind == SheetCell::Number) ? c->value : QString();
}

void Worksheet::setColumnWidth(int col, double width) {
    // Written as a negated range test so that NaN fails it too.
    if (col < 1 || col > kMaxColumns || !(width >= 0 && width <= 255))
        throw Error(QStringLiteral("列宽无效"));
    d->dirty = true;
    // Columns are kept one by one, and existing attributes are updated in place so that any others
    // read from the file stay.
    auto& attrs = d->cols[col];
    auto set = [&](const QString& name, const QString& value) {
        for (auto& a : attrs)
            if (a.first == name) {
                a.second = value;
                return;
            }
        attrs.append({name, value});
    };
    set(QStringLiteral("width"), QString::number(width, 'g', 10));
    set(QStringLiteral("customWidth"), QStringLiteral("1"));
    // Width 0 also sets hidden, and any other width removes it, so a column shown again does not
    // stay hidden.
    if (width == 0)
        set(QStringLiteral("hidden"), QStringLiteral("1"));
    else
        attrs.removeIf([](const auto& a) { return a.first == u"hidden"; });
}

void Worksheet::merge(const CellRange& range) {
    if (!range.isValid())
        throw Error(QStringLiteral("单元格区域无效"));
    // A single cell is no merge, and returns before the sheet is marked dirty.
    if (range.top == range.bottom && range.left == range.right)
        return;
    d->dirty = true;
    CellRange merged = range;
    bool grew = true;
    // Repeats until a pass finds nothing to absorb, since the grown block can reach merges the
    // pass already skipped. With merges C3:D3 and A1:A3, merging A1:C1 first takes A1:A3 to give
    // A1:C3, and a second pass then takes C3:D3 to give A1:D3.
    while (grew) {
        grew = false;
        for (auto it = d->merges.begin(); it != d->merges.end();) {
            if (it->intersects(merged)) {
                merged = merged.united(*it);
                it = d->merges.erase(it);
                grew = true;
            } else {
                ++it;
            }
        }
    }
    d->merges.push_back(merged);
}

void Worksheet::applyFormat(const CellRange& range, const FormatChange& change) {
    if (!range.isValid())
        throw Error(QStringLiteral("单元格区域无效"));
    d->dirty = true;
    d->ensureCells();
    // Whole rows store the change on the row itself and on its existing cells; cells made later
    // take it from the row through cellAt.
    if (range.isWholeRow()) {
        for (int r = range.top; r <= range.bottom; ++r) {
            SheetRow& row = d->rows[r];
            d->materialize(r, row);
            row.change = d->mergedChange(row.change, change);
            row.restyled = true;
            for (SheetCell& c : row.cells) {
                c.change = d->mergedChange(c.change, change);
                c.restyled = true;
            }
        }
        return;
    }
    // The product is taken in 64 bits, as a block of many rows by many columns can exceed the int
    // range.
    if (qint64(range.bottom - range.top + 1) * (range.right - range.left + 1) > kMaxFormattedCells)
        throw Error(QStringLiteral("单元格区域过大"));
    // Cells of a block nearly all start from the same format, so the merged one is looked up once per start.
    int from = -1;
    quint16 to = 0;
    for (int r = range.top; r <= range.bottom; ++r)
        for (int c = range.left; c <= range.right; ++c) {
            // cellAt creates every cell in the block, empty ones included, so that each can carry
            // the new format.
            SheetCell& cell = d->cellAt(r, c);
            if (cell.change != from) {
                from = cell.change;
                to = d->mergedChange(cell.change, change);
            }
            cell.change = to;
            cell.restyled = true;
        }
}

} // namespace spreadsheet
