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

void appendNumber(QString& out, int value) {
    char16_t buf[12];
    int i = 12;
    unsigned v = unsigned(value);
    do {
        buf[--i] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    out.append(reinterpret_cast<const QChar*>(buf + i), 12 - i);
}

void appendColumnName(QString& out, int col) {
    char16_t buf[4];
    int i = 4;
    while (col > 0 && i > 0) {
        buf[--i] = char16_t(u'A' + (col - 1) % 26);
        col = (col - 1) / 26;
    }
    out.append(reinterpret_cast<const QChar*>(buf + i), 4 - i);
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

void Worksheet::Impl::parse(const QByteArray& bytes) {
    const QString what = part;
    source = decodeXmlText(bytes, what);
    QXmlStreamReader reader(source);
    reader.setNamespaceProcessing(false);
    bool haveRoot = false;
    qint64 budget = kMaxXmlNodes;
    qint64 cellBudget = kMaxCells;
    qint64 colBudget = 4 * kMaxColumns; // overlapping column ranges must not cost unbounded work
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        checkToken(reader, what);
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (haveRoot)
            throw damagedSheet(what);
        haveRoot = true;
        root.name = reader.qualifiedName().toString();
        if (root.localName() != u"worksheet")
            throw damagedSheet(what);
        for (const auto& a : reader.attributes())
            root.attrs.append({a.qualifiedName().toString(), a.value().toString()});
        while (!reader.atEnd()) {
            const auto t = reader.readNext();
            checkToken(reader, what);
            if (t == QXmlStreamReader::EndElement)
                break;
            if (t == QXmlStreamReader::Characters) {
                XmlNode text;
                text.kind = XmlNode::Text;
                text.text = reader.text().toString();
                root.children.push_back(std::move(text));
                continue;
            }
            if (t != QXmlStreamReader::StartElement)
                continue;
            const QStringView local = reader.name();
            if (local == u"sheetData" && sheetDataName.isEmpty()) {
                sheetDataName = reader.qualifiedName().toString();
                root.children.push_back(root.makeSibling(QStringLiteral("sheetData")));
                root.children.back().name = sheetDataName;
                int lastRow = 0;
                while (!reader.atEnd()) {
                    const auto rt = reader.readNext();
                    checkToken(reader, what);
                    if (rt == QXmlStreamReader::EndElement)
                        break;
                    if (rt != QXmlStreamReader::StartElement)
                        continue;
                    if (reader.name() != u"row") {
                        reader.skipCurrentElement();
                        checkToken(reader, what);
                        continue;
                    }
                    int r = lastRow + 1;
                    SheetRow row;
                    for (const auto& a : reader.attributes()) {
                        const QStringView an = a.qualifiedName();
                        if (an == u"r") {
                            bool ok = false;
                            r = a.value().toInt(&ok);
                            if (!ok)
                                throw damagedSheet(what);
                        } else if (an != u"spans") {
                            row.attrs.append({an.toString(), a.value().toString()});
                        }
                    }
                    // A row's style counts only when the row says it is formatted.
                    const QString customFormat = reader.attributes().value(QStringLiteral("customFormat")).toString();
                    if (customFormat == u"1" || customFormat == u"true")
                        row.baseXf = reader.attributes().value(QStringLiteral("s")).toInt();
                    if (r <= lastRow || r > kMaxRows)
                        throw damagedSheet(QStringLiteral("%1 行号无效").arg(what));
                    lastRow = r;
                    int lastCol = 0;
                    while (!reader.atEnd()) {
                        const auto ct = reader.readNext();
                        checkToken(reader, what);
                        if (ct == QXmlStreamReader::EndElement)
                            break;
                        if (ct != QXmlStreamReader::StartElement)
                            continue;
                        if (reader.name() != u"c") {
                            reader.skipCurrentElement();
                            checkToken(reader, what);
                            continue;
                        }
                        if (--cellBudget < 0)
                            throw Error(QStringLiteral("工作表“%1”的单元格过多，无法编辑").arg(name));
                        SheetCell cell;
                        cell.kind = SheetCell::Source;
                        const qsizetype tagEnd = reader.characterOffset();
                        cell.pos = source.lastIndexOf(u'<', tagEnd - 1);
                        bool hasRef = false;
                        int c = lastCol + 1;
                        for (const auto& a : reader.attributes()) {
                            if (a.qualifiedName() == u"r") {
                                int rr = 0;
                                if (!parseCellName(a.value(), rr, c) || rr != r)
                                    throw damagedSheet(QStringLiteral("%1 单元格地址无效").arg(what));
                                hasRef = true;
                            } else if (a.qualifiedName() == u"s") {
                                cell.baseXf = a.value().toInt();
                            }
                        }
                        if (c <= lastCol || c > kMaxColumns)
                            throw damagedSheet(QStringLiteral("%1 单元格顺序无效").arg(what));
                        lastCol = c;
                        cell.col = c;
                        reader.skipCurrentElement();
                        checkToken(reader, what);
                        cell.len = reader.characterOffset() - cell.pos;
                        if (cell.pos < 0 || cell.len <= 0)
                            throw damagedSheet(what);
                        if (!hasRef)
                            cell.value =
                                patchAttribute(source.mid(cell.pos, cell.len), QStringLiteral("r"), cellName(r, c));
                        row.cells.push_back(std::move(cell));
                    }
                    rows.emplace(r, std::move(row));
                }
                continue;
            }
            root.children.emplace_back();
            readElementInto(reader, root.children.back(), what, 1, budget);
            XmlNode& node = root.children.back();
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
            }
        }
    }
    checkToken(reader, what);
    if (!haveRoot)
        throw damagedSheet(what);
    if (sheetDataName.isEmpty()) {
        sheetDataName = q(QStringLiteral("sheetData"));
        ensureChild(root, QStringLiteral("sheetData"));
    }
}

SheetCell* Worksheet::Impl::findCell(int row, int col) {
    auto rit = rows.find(row);
    if (rit == rows.end())
        return nullptr;
    auto& cells = rit->second.cells;
    auto it = std::lower_bound(cells.begin(), cells.end(), col, [](const SheetCell& c, int v) { return c.col < v; });
    return it != cells.end() && it->col == col ? &*it : nullptr;
}

SheetCell& Worksheet::Impl::cellAt(int row, int col) {
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns)
        throw Error(QStringLiteral("单元格地址超出工作表范围"));
    dirty = true;
    SheetRow& r = rows[row];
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

QByteArray Worksheet::Impl::serialize(StyleSheet& styles) {
    // Dimension, columns and merges are written from the model.
    const auto [lastRow, lastCol] = [this] {
        int r = 0, c = 0;
        for (const auto& [n, row] : rows)
            if (!row.cells.empty()) {
                r = std::max(r, n);
                c = std::max(c, row.cells.back().col);
            }
        for (const auto& m : merges) {
            r = std::max(r, m.bottom);
            c = std::max(c, m.right);
        }
        return std::pair{r, c};
    }();
    int firstRow = 0, firstCol = 0;
    for (const auto& [n, row] : rows)
        if (!row.cells.empty()) {
            firstRow = firstRow ? firstRow : n;
            firstCol = firstCol ? std::min(firstCol, row.cells.front().col) : row.cells.front().col;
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
    QString out;
    out.reserve(source.size() + cellCount * 72 + qsizetype(rows.size()) * 24 + 4096);
    out += QStringView(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
    auto appendAttrs = [&out](const QList<QPair<QString, QString>>& attrs) {
        for (const auto& a : attrs) {
            out += u' ';
            out += a.first;
            out += QStringView(u"=\"");
            appendEscapedAttr(out, a.second);
            out += u'"';
        }
    };
    out += u'<';
    out += root.name;
    appendAttrs(root.attrs);
    out += u'>';
    const QString rowName = q(QStringLiteral("row"));
    const QString cName = q(QStringLiteral("c"));
    const QString isName = q(QStringLiteral("is"));
    const QString tName = q(QStringLiteral("t"));
    const QString vName = q(QStringLiteral("v"));
    // Neighbouring cells nearly always share a format; remembering the last one spares most style lookups.
    int lastBase = -2, lastDecimals = -2, lastStyle = 0;
    FormatChange lastChange;
    auto styleOf = [&](int base, const FormatChange& change, int decimals) {
        if (base != lastBase || decimals != lastDecimals || !(change == lastChange)) {
            lastBase = base;
            lastDecimals = decimals;
            lastChange = change;
            lastStyle = styles.resolve(base, change, decimals);
        }
        return lastStyle;
    };
    bool sheetDataDone = false;
    for (const XmlNode& child : root.children) {
        if (sheetDataDone || child.kind != XmlNode::Element || child.localName() != u"sheetData") {
            writeNode(out, child);
            continue;
        }
        sheetDataDone = true;
        out += u'<';
        out += sheetDataName;
        out += u'>';
        for (const auto& [n, row] : rows) {
            if (row.cells.empty() && row.attrs.isEmpty() && !row.restyled)
                continue;
            out += u'<';
            out += rowName;
            out += QStringView(u" r=\"");
            appendNumber(out, n);
            out += u'"';
            if (row.restyled) {
                auto attrs = row.attrs;
                attrs.removeIf([](const auto& a) { return a.first == u"s" || a.first == u"customFormat"; });
                const int s = styles.resolve(row.baseXf, row.change, -1);
                attrs.append({QStringLiteral("s"), QString::number(std::max(s, 0))});
                attrs.append({QStringLiteral("customFormat"), QStringLiteral("1")});
                appendAttrs(attrs);
            } else {
                appendAttrs(row.attrs);
            }
            if (row.cells.empty()) {
                out += QStringView(u"/>");
                continue;
            }
            out += u'>';
            for (const SheetCell& cell : row.cells) {
                if (cell.kind == SheetCell::Source) {
                    const QStringView markup =
                        cell.value.isNull() ? QStringView(source).mid(cell.pos, cell.len) : QStringView(cell.value);
                    if (cell.restyled)
                        out +=
                            patchAttribute(markup.toString(), QStringLiteral("s"),
                                           QString::number(std::max(styles.resolve(cell.baseXf, cell.change, -1), 0)));
                    else
                        out += markup;
                    continue;
                }
                int decimals = -1;
                if (cell.kind == SheetCell::Number) {
                    const qsizetype dot = cell.value.indexOf(u'.');
                    decimals = dot < 0 ? 0 : int(cell.value.size() - dot - 1);
                }
                const int s =
                    cell.restyled || decimals >= 0 ? styleOf(cell.baseXf, cell.change, decimals) : cell.baseXf;
                out += u'<';
                out += cName;
                out += QStringView(u" r=\"");
                appendColumnName(out, cell.col);
                appendNumber(out, n);
                out += u'"';
                if (s > 0) {
                    out += QStringView(u" s=\"");
                    appendNumber(out, s);
                    out += u'"';
                }
                switch (cell.kind) {
                case SheetCell::Text: {
                    const QString text = cleanCellText(cell.value);
                    out += QStringView(u" t=\"inlineStr\"><");
                    out += isName;
                    out += QStringView(u"><");
                    out += tName;
                    // Without this, leading and trailing blanks and line breaks would be dropped by readers.
                    if (text.front().isSpace() || text.back().isSpace() || text.contains(u'\n'))
                        out += QStringView(u" xml:space=\"preserve\"");
                    out += u'>';
                    appendEscapedText(out, text);
                    out += QStringView(u"</");
                    out += tName;
                    out += QStringView(u"></");
                    out += isName;
                    out += QStringView(u"></");
                    out += cName;
                    out += u'>';
                    break;
                }
                case SheetCell::Number:
                    out += QStringView(u"><");
                    out += vName;
                    out += u'>';
                    out += cell.value;
                    out += QStringView(u"</");
                    out += vName;
                    out += QStringView(u"></");
                    out += cName;
                    out += u'>';
                    break;
                default:
                    out += QStringView(u"/>");
                }
            }
            out += QStringView(u"</");
            out += rowName;
            out += u'>';
        }
        out += QStringView(u"</");
        out += sheetDataName;
        out += u'>';
    }
    out += QStringLiteral("</") + root.name + u'>';
    return out.toUtf8();
}

Worksheet::Worksheet(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Worksheet::~Worksheet() = default;

QString Worksheet::name() const {
    return d->name;
}

std::pair<int, int> Worksheet::usedExtent() const {
    int r = 0, c = 0;
    for (const auto& [n, row] : d->rows)
        if (!row.cells.empty()) {
            r = std::max(r, n);
            c = std::max(c, row.cells.back().col);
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
        auto& cells = it->second.cells;
        std::erase_if(cells, [&](const SheetCell& c) {
            if (c.col < range.left || c.col > range.right)
                return false;
            if (c.kind == SheetCell::Source)
                d->droppedSourceCells = true;
            return true;
        });
        if (cells.empty() && it->second.attrs.isEmpty() && !it->second.restyled)
            it = d->rows.erase(it);
        else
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
            row.change.mergeFrom(change);
            row.restyled = true;
            for (SheetCell& c : row.cells) {
                c.change.mergeFrom(change);
                c.restyled = true;
            }
        }
        return;
    }
    if (qint64(range.bottom - range.top + 1) * (range.right - range.left + 1) > kMaxFormattedCells)
        throw Error(QStringLiteral("单元格区域过大"));
    for (int r = range.top; r <= range.bottom; ++r)
        for (int c = range.left; c <= range.right; ++c) {
            SheetCell& cell = d->cellAt(r, c);
            cell.change.mergeFrom(change);
            cell.restyled = true;
        }
}

} // namespace spreadsheet
