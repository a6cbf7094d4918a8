#include "sheet_markup.h"
#include "workbook_p.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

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

constexpr qint64 kMaxFormattedCells = 20'000'000;
// Each cell read costs about a hundred bytes; more than this is no sheet we are asked to rewrite.
constexpr qint64 kMaxCells = 5'000'000;

Error damagedSheet(const QString& detail) {
    return Error(QStringLiteral("文件已损坏或不是Excel工作簿（工作表：%1）").arg(detail));
}

XmlNode* ensureChild(XmlNode& root, const QString& local) {
    if (XmlNode* existing = root.child(local))
        return existing;
    const qsizetype order = kSheetOrder.indexOf(local);
    auto insertAt = root.children.end();
    for (auto pos = root.children.begin(); pos != root.children.end(); ++pos) {
        if (pos->kind == XmlNode::Element && kSheetOrder.indexOf(pos->localName().toString()) > order) {
            insertAt = pos;
            break;
        }
    }
    return &*root.children.insert(insertAt, root.makeSibling(local));
}

void removeChild(XmlNode& root, QStringView local) {
    std::erase_if(root.children,
                  [&](const XmlNode& n) { return n.kind == XmlNode::Element && n.localName() == local; });
}

// Where the start tag that begins at `from` ends: '>' may stand inside quoted attribute values.
qsizetype startTagEnd(QStringView markup) {
    QChar quote;
    for (qsizetype i = 1; i < markup.size(); ++i) {
        const QChar c = markup[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return markup[i - 1] == u'/' ? i - 1 : i;
        }
    }
    return -1;
}

// Puts `name="value"` into the start tag of `markup`, replacing an attribute of that name.
QString patchAttribute(const QString& markup, const QString& name, const QString& value) {
    const qsizetype end = startTagEnd(markup);
    qsizetype nameEnd = 1;
    while (nameEnd < markup.size() && !markup.at(nameEnd).isSpace() && markup.at(nameEnd) != u'>' &&
           markup.at(nameEnd) != u'/')
        ++nameEnd;
    QString tag = markup.mid(nameEnd, end - nameEnd);
    static const QRegularExpression any(QStringLiteral("\\s+([^\\s=]+)\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
    QString kept;
    auto it = any.globalMatch(tag);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(1) != name)
            kept += m.captured(0);
    }
    QString attr = QStringLiteral(" ") + name + QStringLiteral("=\"");
    appendEscapedAttr(attr, value);
    attr += u'"';
    return markup.left(nameEnd) + attr + kept + markup.mid(end);
}

bool isPlainNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]{1,10})?$"));
    return number.match(text).hasMatch();
}
} // namespace

QString Worksheet::Impl::q(const QString& local) const {
    const QString p = root.prefix();
    return p.isEmpty() ? local : p + u':' + local;
}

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

void Worksheet::Impl::parse(QByteArray bytes) {
    const QString& what = part;
    source = utf8Markup(std::move(bytes), what);
    // The tags alone find the root, the cell data and each row; what is not cell data becomes the element tree.
    MarkupScanner scanner(source, what);
    MarkupTag tag;
    std::vector<QByteArrayView> open;
    qsizetype rootBegin = -1, cutBegin = -1, cutEnd = -1;
    while (scanner.next(tag)) {
        if (tag.kind == MarkupTag::Other)
            continue;
        if (tag.kind == MarkupTag::End) {
            if (open.empty() || open.back() != tag.name)
                throw damagedSheet(what);
            open.pop_back();
            continue;
        }
        if (open.empty()) {
            if (rootBegin >= 0 || tag.localName() != "worksheet")
                throw damagedSheet(what);
            rootBegin = tag.begin;
        } else if (open.size() == 1 && tag.localName() == "sheetData" && sheetDataName.isEmpty()) {
            sheetDataName = QString::fromUtf8(tag.name);
            if (tag.kind == MarkupTag::Start) {
                cutBegin = tag.end;
                cutEnd = scanSheetData(scanner, tag).begin;
            }
            continue;
        }
        if (tag.kind == MarkupTag::Start) {
            if (open.size() >= 256)
                throw Error(QStringLiteral("工作簿部件 %1 嵌套过深").arg(what));
            open.push_back(tag.name);
        }
    }
    if (rootBegin < 0 || !open.empty())
        throw damagedSheet(what);
    QByteArray rest = source.sliced(rootBegin, (cutBegin < 0 ? source.size() : cutBegin) - rootBegin);
    if (cutBegin >= 0)
        rest += QByteArrayView(source).sliced(cutEnd);
    readTree(rest);
}

MarkupTag Worksheet::Impl::scanSheetData(MarkupScanner& scanner, const MarkupTag& open) {
    const QString& what = part;
    qint64 cellBudget = kMaxCells;
    int lastRow = 0;
    MarkupTag tag;
    while (scanner.next(tag)) {
        if (tag.kind == MarkupTag::Other)
            continue;
        if (tag.kind == MarkupTag::End) {
            if (tag.name != open.name)
                throw damagedSheet(what);
            return tag;
        }
        if (tag.localName() != "row") {
            if (tag.kind == MarkupTag::Start)
                scanner.skipElement(tag);
            continue;
        }
        SheetRow row;
        int r = lastRow + 1;
        bool bad = false;
        QByteArrayView customFormat, style;
        forEachAttribute(tag.attributes, [&](QByteArrayView attr, QByteArrayView value) {
            if (attr == "r") {
                bad = bad || !parsePositive(value, r);
                return;
            }
            if (attr == "spans")
                return;
            const auto decoded = decodeAttribute(value);
            bad = bad || !decoded;
            row.attrs.append({QString::fromUtf8(attr), decoded.value_or(QString())});
            if (attr == "customFormat")
                customFormat = value;
            else if (attr == "s")
                style = value;
        });
        if (bad)
            throw damagedSheet(QStringLiteral("%1 行号无效").arg(what));
        // A row's style counts only when the row says it is formatted.
        if (customFormat == "1" || customFormat == "true") {
            int xf = 0;
            row.baseXf = parsePositive(style, xf) ? xf : 0;
        }
        if (r <= lastRow || r > kMaxRows)
            throw damagedSheet(QStringLiteral("%1 行号无效").arg(what));
        lastRow = r;
        if (tag.kind == MarkupTag::Start) {
            row.pending = true;
            row.contentBegin = tag.end;
            int lastCol = 0;
            MarkupTag cellTag;
            for (;;) {
                if (!scanner.next(cellTag))
                    throw damagedSheet(what);
                if (cellTag.kind == MarkupTag::Other)
                    continue;
                if (cellTag.kind == MarkupTag::End) {
                    if (cellTag.name != tag.name)
                        throw damagedSheet(what);
                    row.contentEnd = cellTag.begin;
                    break;
                }
                if (cellTag.localName() != "c") {
                    row.pendingNeedsCells = true; // dropped when the row is written
                    if (cellTag.kind == MarkupTag::Start)
                        scanner.skipElement(cellTag);
                    continue;
                }
                if (--cellBudget < 0)
                    throw Error(QStringLiteral("工作表“%1”的单元格过多，无法编辑").arg(name));
                int c = lastCol + 1;
                bool hasRef = false;
                forEachAttribute(cellTag.attributes, [&](QByteArrayView attr, QByteArrayView value) {
                    if (attr != "r")
                        return;
                    int rr = 0;
                    bad = bad || !parseCellRef(value, rr, c) || rr != r;
                    hasRef = true;
                });
                if (bad)
                    throw damagedSheet(QStringLiteral("%1 单元格地址无效").arg(what));
                if (c <= lastCol || c > kMaxColumns)
                    throw damagedSheet(QStringLiteral("%1 单元格顺序无效").arg(what));
                row.pendingNeedsCells = row.pendingNeedsCells || !hasRef;
                row.firstCol = row.firstCol ? row.firstCol : c;
                row.lastCol = lastCol = c;
                if (cellTag.kind == MarkupTag::Start)
                    scanner.skipElement(cellTag);
            }
        }
        rows.emplace(r, std::move(row));
    }
    throw damagedSheet(what);
}

void Worksheet::Impl::readTree(const QByteArray& markup) {
    const QString& what = part;
    root = parseXml(markup, what);
    if (root.localName() != u"worksheet")
        throw damagedSheet(what);
    qint64 colBudget = 4 * kMaxColumns; // overlapping column ranges must not cost unbounded work
    for (XmlNode& node : root.children) {
        if (node.kind != XmlNode::Element)
            continue;
        if (node.localName() == u"cols") {
            for (XmlNode* col : node.elements(QStringLiteral("col"))) {
                bool okMin = false, okMax = false;
                const int mn = col->attr(QStringLiteral("min")).toInt(&okMin);
                const int mx = col->attr(QStringLiteral("max")).toInt(&okMax);
                if (!okMin || !okMax || mn < 1 || mx < mn || mx > kMaxColumns)
                    throw damagedSheet(QStringLiteral("%1 列定义无效").arg(what));
                auto attrs = col->attrs;
                attrs.removeIf([](const auto& a) { return a.first == u"min" || a.first == u"max"; });
                colBudget -= mx - mn + 1;
                if (colBudget < 0)
                    throw damagedSheet(QStringLiteral("%1 列定义过多").arg(what));
                for (int c = mn; c <= mx; ++c)
                    cols[c] = attrs;
            }
        } else if (node.localName() == u"mergeCells") {
            for (XmlNode* m : node.elements(QStringLiteral("mergeCell"))) {
                CellRange range;
                if (!parseRangeName(m->attr(QStringLiteral("ref")), range))
                    throw damagedSheet(QStringLiteral("%1 合并区域无效").arg(what));
                merges.push_back(range);
            }
        } else if (node.localName() == u"sheetData" && node.name == sheetDataName) {
            node.children.clear();
        }
    }
    if (sheetDataName.isEmpty()) {
        sheetDataName = q(QStringLiteral("sheetData"));
        ensureChild(root, QStringLiteral("sheetData"));
    }
}

void Worksheet::Impl::materialize(int rowNumber, SheetRow& row) {
    if (!row.pending)
        return;
    row.pending = false;
    MarkupScanner scanner(QByteArrayView(source).first(row.contentEnd), part, row.contentBegin);
    MarkupTag tag;
    int lastCol = 0;
    while (scanner.next(tag)) {
        if (tag.kind != MarkupTag::Start && tag.kind != MarkupTag::Empty)
            continue;
        if (tag.localName() != "c") {
            if (tag.kind == MarkupTag::Start)
                scanner.skipElement(tag);
            continue;
        }
        SheetCell cell;
        cell.kind = SheetCell::Source;
        cell.pos = tag.begin;
        cell.col = lastCol + 1;
        bool hasRef = false;
        forEachAttribute(tag.attributes, [&](QByteArrayView attr, QByteArrayView value) {
            int rr = 0;
            if (attr == "r")
                hasRef = parseCellRef(value, rr, cell.col);
            else if (attr == "s")
                cell.baseXf = value.toInt();
        });
        lastCol = cell.col;
        const qsizetype end = tag.kind == MarkupTag::Start ? scanner.skipElement(tag).end : tag.end;
        cell.len = int(end - tag.begin);
        if (!hasRef)
            cell.value = patchAttribute(QString::fromUtf8(QByteArrayView(source).sliced(cell.pos, cell.len)),
                                        QStringLiteral("r"), cellName(rowNumber, cell.col));
        row.cells.push_back(std::move(cell));
    }
}

void Worksheet::Impl::unselect() {
    XmlNode* views = root.child(QStringLiteral("sheetViews"));
    XmlNode* view = views ? views->child(QStringLiteral("sheetView")) : nullptr;
    if (view && view->hasAttr(QStringLiteral("tabSelected"))) {
        view->removeAttr(QStringLiteral("tabSelected"));
        dirty = true;
    }
}

quint16 Worksheet::Impl::changeIndex(const FormatChange& change) {
    const auto it = std::find(changes.begin(), changes.end(), change);
    if (it != changes.end())
        return quint16(it - changes.begin());
    if (changes.size() >= 0xffff)
        throw Error(QStringLiteral("格式过多"));
    changes.push_back(change);
    return quint16(changes.size() - 1);
}

quint16 Worksheet::Impl::mergedChange(quint16 base, const FormatChange& change) {
    FormatChange merged = changes[base];
    merged.mergeFrom(change);
    return changeIndex(merged);
}

SheetCell* Worksheet::Impl::findCell(int row, int col) {
    auto rit = rows.find(row);
    if (rit == rows.end())
        return nullptr;
    materialize(row, rit->second);
    auto& cells = rit->second.cells;
    auto it = std::lower_bound(cells.begin(), cells.end(), col, [](const SheetCell& c, int v) { return c.col < v; });
    return it != cells.end() && it->col == col ? &*it : nullptr;
}

SheetCell& Worksheet::Impl::cellAt(int row, int col) {
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns)
        throw Error(QStringLiteral("单元格地址超出工作表范围"));
    dirty = true;
    // Writes go row by row, so the row of the last write is nearly always the one asked for.
    if (row != cachedRowNumber) {
        cachedRowNumber = row;
        cachedRow = &rows[row];
        materialize(row, *cachedRow);
    }
    SheetRow& r = *cachedRow;
    auto& cells = r.cells;
    auto make = [&] {
        // A new cell in a formatted row takes the row's format, as in the spreadsheet program.
        SheetCell c;
        c.col = col;
        c.baseXf = r.restyled || r.baseXf >= 0 ? r.baseXf : -1;
        c.change = r.change;
        c.restyled = r.restyled;
        return c;
    };
    if (cells.empty() || cells.back().col < col) {
        cells.push_back(make());
        return cells.back();
    }
    auto it = std::lower_bound(cells.begin(), cells.end(), col, [](const SheetCell& c, int v) { return c.col < v; });
    if (it != cells.end() && it->col == col)
        return *it;
    return *cells.insert(it, make());
}

namespace {
int lastColumnOf(const SheetRow& row) {
    return row.pending ? row.lastCol : row.cells.empty() ? 0 : row.cells.back().col;
}

int firstColumnOf(const SheetRow& row) {
    return row.pending ? row.firstCol : row.cells.empty() ? 0 : row.cells.front().col;
}

void appendAttrs(QByteArray& out, const QList<QPair<QString, QString>>& attrs) {
    for (const auto& a : attrs) {
        out += ' ';
        out += a.first.toUtf8();
        out += "=\"";
        appendEscapedUtf8(out, a.second, true);
        out += '"';
    }
}

void appendNode(QByteArray& out, const XmlNode& node) {
    QString text;
    writeNode(text, node);
    out += text.toUtf8();
}
} // namespace

QByteArray Worksheet::Impl::serialize(StyleSheet& styles) {
    // Dimension, columns and merges are written from the model.
    int firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
    for (auto& [n, row] : rows) {
        if (row.pending && row.pendingNeedsCells)
            materialize(n, row);
        if (const int last = lastColumnOf(row)) {
            firstRow = firstRow ? firstRow : n;
            lastRow = n;
            firstCol = firstCol ? std::min(firstCol, firstColumnOf(row)) : firstColumnOf(row);
            lastCol = std::max(lastCol, last);
        }
    }
    for (const auto& m : merges) {
        lastRow = std::max(lastRow, m.bottom);
        lastCol = std::max(lastCol, m.right);
    }
    XmlNode* dimension = ensureChild(root, QStringLiteral("dimension"));
    dimension->attrs = {{QStringLiteral("ref"),
                         lastRow ? rangeName({firstRow ? firstRow : 1, firstCol ? firstCol : 1, lastRow, lastCol})
                                 : QStringLiteral("A1")}};
    if (cols.empty()) {
        removeChild(root, u"cols");
    } else {
        XmlNode* colsNode = ensureChild(root, QStringLiteral("cols"));
        colsNode->children.clear();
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
        mergeNode->attrs = {{QStringLiteral("count"), QString::number(merges.size())}};
        for (const auto& m : merges) {
            XmlNode mc = root.makeSibling(QStringLiteral("mergeCell"));
            mc.setAttr(QStringLiteral("ref"), rangeName(m));
            mergeNode->children.push_back(std::move(mc));
        }
    }

    qsizetype cellCount = 0;
    for (const auto& [n, row] : rows)
        cellCount += qsizetype(row.cells.size());
    QByteArray out;
    out.reserve(cellCount * 48 + qsizetype(rows.size()) * 24 + 4096);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<";
    out += root.name.toUtf8();
    appendAttrs(out, root.attrs);
    out += '>';
    const QByteArray rowName = q(QStringLiteral("row")).toUtf8();
    const QByteArray cName = q(QStringLiteral("c")).toUtf8();
    const QByteArray isName = q(QStringLiteral("is")).toUtf8();
    const QByteArray tName = q(QStringLiteral("t")).toUtf8();
    const QByteArray vName = q(QStringLiteral("v")).toUtf8();
    // Neighbouring cells nearly always share a format; remembering the last one spares most style lookups.
    int lastBase = -2, lastDecimals = -2, lastStyle = 0;
    int lastChange = -1;
    auto styleOf = [&](int base, quint16 change, int decimals) {
        if (base != lastBase || decimals != lastDecimals || change != lastChange) {
            lastBase = base;
            lastDecimals = decimals;
            lastChange = change;
            lastStyle = styles.resolve(base, changes[change], decimals);
        }
        return lastStyle;
    };
    auto badMarkup = [this] { return Error(QStringLiteral("文件已损坏或不是Excel工作簿（工作表：%1）").arg(part)); };
    QByteArray rowContent;
    bool sheetDataDone = false;
    for (const XmlNode& child : root.children) {
        if (sheetDataDone || child.kind != XmlNode::Element || child.localName() != u"sheetData") {
            appendNode(out, child);
            continue;
        }
        sheetDataDone = true;
        out += '<';
        out += sheetDataName.toUtf8();
        out += '>';
        for (const auto& [n, row] : rows) {
            const bool pendingCells = row.pending && row.lastCol > 0;
            if (row.cells.empty() && !pendingCells && row.attrs.isEmpty() && !row.restyled)
                continue;
            out += '<';
            out += rowName;
            out += " r=\"";
            appendDecimal(out, n);
            out += '"';
            if (row.restyled) {
                auto attrs = row.attrs;
                attrs.removeIf([](const auto& a) { return a.first == u"s" || a.first == u"customFormat"; });
                const int s = styles.resolve(row.baseXf, changes[row.change], -1);
                attrs.append({QStringLiteral("s"), QString::number(std::max(s, 0))});
                attrs.append({QStringLiteral("customFormat"), QStringLiteral("1")});
                appendAttrs(out, attrs);
            } else {
                appendAttrs(out, row.attrs);
            }
            if (row.cells.empty() && !pendingCells) {
                out += "/>";
                continue;
            }
            out += '>';
            if (row.pending) {
                // Cells carried over as they were: they must be well formed before they go into the new file.
                const QByteArrayView content =
                    QByteArrayView(source).sliced(row.contentBegin, row.contentEnd - row.contentBegin);
                if (!isWellFormedContent(content))
                    throw badMarkup();
                out += content;
            }
            rowContent.clear();
            bool carried = false;
            for (const SheetCell& cell : row.cells) {
                if (cell.kind == SheetCell::Source) {
                    carried = true;
                    const QByteArray markup =
                        cell.value.isNull()
                            ? QByteArray(QByteArrayView(source).sliced(cell.pos, cell.len).toByteArray())
                            : cell.value.toUtf8();
                    if (cell.restyled)
                        rowContent +=
                            patchAttribute(
                                QString::fromUtf8(markup), QStringLiteral("s"),
                                QString::number(std::max(styles.resolve(cell.baseXf, changes[cell.change], -1), 0)))
                                .toUtf8();
                    else
                        rowContent += markup;
                    continue;
                }
                int decimals = -1;
                if (cell.kind == SheetCell::Number) {
                    const qsizetype dot = cell.value.indexOf(u'.');
                    decimals = dot < 0 ? 0 : int(cell.value.size() - dot - 1);
                }
                const int s =
                    cell.restyled || decimals >= 0 ? styleOf(cell.baseXf, cell.change, decimals) : cell.baseXf;
                rowContent += '<';
                rowContent += cName;
                rowContent += " r=\"";
                appendColumnLetters(rowContent, cell.col);
                appendDecimal(rowContent, n);
                rowContent += '"';
                if (s > 0) {
                    rowContent += " s=\"";
                    appendDecimal(rowContent, s);
                    rowContent += '"';
                }
                switch (cell.kind) {
                case SheetCell::Text: {
                    const QString text = cleanCellText(cell.value);
                    rowContent += " t=\"inlineStr\"><";
                    rowContent += isName;
                    rowContent += "><";
                    rowContent += tName;
                    // Without this, leading and trailing blanks and line breaks would be dropped by readers.
                    if (text.front().isSpace() || text.back().isSpace() || text.contains(u'\n'))
                        rowContent += " xml:space=\"preserve\"";
                    rowContent += '>';
                    appendEscapedUtf8(rowContent, text);
                    rowContent += "</";
                    rowContent += tName;
                    rowContent += "></";
                    rowContent += isName;
                    rowContent += "></";
                    rowContent += cName;
                    rowContent += '>';
                    break;
                }
                case SheetCell::Number:
                    rowContent += "><";
                    rowContent += vName;
                    rowContent += '>';
                    for (QChar digit : cell.value)
                        rowContent += char(digit.unicode());
                    rowContent += "</";
                    rowContent += vName;
                    rowContent += "></";
                    rowContent += cName;
                    rowContent += '>';
                    break;
                default:
                    rowContent += "/>";
                }
            }
            if (carried && !isWellFormedContent(rowContent))
                throw badMarkup();
            out += rowContent;
            out += "</";
            out += rowName;
            out += '>';
        }
        out += "</";
        out += sheetDataName.toUtf8();
        out += '>';
    }
    out += "</";
    out += root.name.toUtf8();
    out += '>';
    return out;
}

Worksheet::Worksheet(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Worksheet::~Worksheet() = default;

QString Worksheet::name() const {
    return d->name;
}

std::pair<int, int> Worksheet::usedExtent() const {
    int r = 0, c = 0;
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
    for (auto it = d->rows.lower_bound(range.top); it != d->rows.end() && it->first <= range.bottom;) {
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
            if (c.kind == SheetCell::Source)
                d->droppedSourceCells = true;
            return true;
        });
        if (cells.empty() && row.attrs.isEmpty() && !row.restyled) {
            d->cachedRowNumber = 0;
            it = d->rows.erase(it);
        } else
            ++it;
    }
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
    if (!isPlainNumber(literal))
        throw Error(QStringLiteral("数值格式无效：%1").arg(literal));
    SheetCell& c = d->cellAt(row, col);
    if (c.kind == SheetCell::Source)
        d->droppedSourceCells = true;
    c.kind = SheetCell::Number;
    c.value = literal;
}

void Worksheet::clearValue(int row, int col) {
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
    if (col < 1 || col > kMaxColumns || !(width >= 0 && width <= 255))
        throw Error(QStringLiteral("列宽无效"));
    d->dirty = true;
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
    if (width == 0)
        set(QStringLiteral("hidden"), QStringLiteral("1"));
    else
        attrs.removeIf([](const auto& a) { return a.first == u"hidden"; });
}

void Worksheet::merge(const CellRange& range) {
    if (!range.isValid())
        throw Error(QStringLiteral("单元格区域无效"));
    if (range.top == range.bottom && range.left == range.right)
        return;
    d->dirty = true;
    CellRange merged = range;
    bool grew = true;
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
    if (qint64(range.bottom - range.top + 1) * (range.right - range.left + 1) > kMaxFormattedCells)
        throw Error(QStringLiteral("单元格区域过大"));
    // Cells of a block nearly all start from the same format, so the merged one is looked up once per start.
    int from = -1;
    quint16 to = 0;
    for (int r = range.top; r <= range.bottom; ++r)
        for (int c = range.left; c <= range.right; ++c) {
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
