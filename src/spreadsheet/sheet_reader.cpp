// Reading a worksheet: its cells are scanned tag by tag in a window that moves through the part, so that the old
// cells of a sheet about to be cleared are never held, or read one by one into the model.
#include "package.h"
#include "sheet_markup.h"
#include "workbook_p.h"

#include <QStringConverter>

namespace spreadsheet {

namespace {
// Each cell read costs about a hundred bytes; more than this is no sheet we are asked to rewrite.
constexpr qint64 kMaxCells = 5'000'000;
constexpr qsizetype kWindowBytes = 256 * 1024;

// Where a text cut at `end` can be checked as UTF-8 up to: a character whose bytes have not all arrived waits.
qsizetype completeCharacters(const char* data, qsizetype end) {
    for (qsizetype back = 1; back <= 3 && back <= end; ++back) {
        const uchar c = uchar(data[end - back]);
        if ((c & 0xc0) == 0x80)
            continue;
        const qsizetype length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        return back < length ? end - back : end;
    }
    return end;
}

// A part's markup seen through a window that moves forward as the part is read. Every byte is checked to be
// UTF-8 as it arrives; a part in UTF-16 is converted whole, as such parts are rare and small.
class MarkupWindow {
public:
    MarkupWindow(PartReader& reader, const QString& what)
        : m_reader(reader), m_what(what), m_buffer(kWindowBytes, Qt::Uninitialized) {
        // The first bytes tell the encoding; nothing is checked before it is known.
        while (m_size < 256 && !m_complete)
            fill();
        const auto encoding = QStringConverter::encodingForData(text());
        if (encoding && *encoding != QStringConverter::Utf8) {
            while (!m_complete)
                fill();
            m_buffer = utf8Markup(m_buffer.first(m_size), what);
            m_size = m_checked = m_buffer.size();
            m_checking = true;
            return;
        }
        if (text().startsWith("\xef\xbb\xbf")) {
            std::memmove(m_buffer.data(), m_buffer.constData() + 3, size_t(m_size - 3));
            m_size -= 3;
        }
        checkDeclaredEncoding(text(), what);
        m_checking = true;
        check();
    }
    // The part from base() on, as far as it has been read.
    QByteArrayView text() const { return QByteArrayView(m_buffer.constData(), m_size); }
    qint64 base() const { return m_base; }
    // How far the part has been read and checked, as an offset into the part.
    qint64 checkedEnd() const { return m_base + m_checked; }
    bool complete() const { return m_complete; }
    // Reads more of the part, keeping what lies at or after the offset `keepFrom`.
    void more(qint64 keepFrom) {
        const qsizetype drop = qsizetype(std::min(keepFrom, checkedEnd()) - m_base);
        if (drop > 0) {
            std::memmove(m_buffer.data(), m_buffer.constData() + drop, size_t(m_size - drop));
            m_size -= drop;
            m_checked -= drop;
            m_base += drop;
        }
        fill();
    }

private:
    void fill() {
        if (m_size == m_buffer.size())
            m_buffer.resize(m_buffer.size() * 2); // a single piece of markup larger than the window
        const qsizetype n = m_reader.read(m_buffer.data() + m_size, m_buffer.size() - m_size);
        m_size += n;
        m_complete = n == 0;
        if (m_checking)
            check();
    }
    void check() {
        const qsizetype end = m_complete ? m_size : completeCharacters(m_buffer.constData(), m_size);
        if (!isValidUtf8(QByteArrayView(m_buffer.constData() + m_checked, end - m_checked)))
            throw Error(QStringLiteral("工作簿部件 %1 的文字编码无效").arg(m_what));
        m_checked = end;
    }
    PartReader& m_reader;
    const QString& m_what;
    QByteArray m_buffer;
    qsizetype m_size = 0;
    qsizetype m_checked = 0;
    qint64 m_base = 0;
    bool m_complete = false;
    bool m_checking = false;
};
} // namespace

bool readRowAttributes(QByteArrayView attributes, SheetRow& row, int& r) {
    bool bad = false;
    QByteArrayView customFormat, style;
    forEachAttribute(attributes, [&](QByteArrayView attr, QByteArrayView value) {
        if (bytesAre(attr, "r")) {
            bad = bad || !parsePositive(value, r);
            return;
        }
        if (bytesAre(attr, "spans"))
            return;
        const auto decoded = isValidUtf8(attr) ? decodeAttribute(value) : std::nullopt;
        bad = bad || !decoded || !isValidUtf8(value);
        row.attrs.append({QString::fromUtf8(attr), decoded.value_or(QString())});
        if (bytesAre(attr, "customFormat"))
            customFormat = value;
        else if (bytesAre(attr, "s"))
            style = value;
    });
    // A row's style counts only when the row says it is formatted.
    if (customFormat == "1" || customFormat == "true") {
        int xf = 0;
        row.baseXf = parsePositive(style, xf) ? xf : 0;
    }
    return !bad;
}

struct Worksheet::Impl::CellScan {
    int lastRow = 0;
    qint64 cellBudget = kMaxCells;
};

void Worksheet::Impl::parse(PartReader& reader, bool cellsOnly) {
    const QString& what = part;
    MarkupWindow window(reader, what);
    if (cellsOnly) {
        rows.clear();
        cachedRowNumber = 0;
        cachedRow = nullptr;
    }
    // The tags alone find the root, the cell data and each row; what is not cell data becomes the element tree.
    // The window moves on piece by piece: a tag outside the cell data, or a whole row. A piece the window does
    // not hold whole yet is scanned again once more has been read.
    QByteArray rest;
    qint64 collected = -1; // rest holds the markup from the root up to this offset; -1: not collecting
    auto collect = [&](qint64 upTo) {
        if (collected >= 0 && upTo > collected && !cellsOnly) {
            rest += window.text().sliced(qsizetype(collected - window.base()), qsizetype(upTo - collected));
            collected = upTo;
        }
    };
    std::vector<QByteArray> open;
    QByteArray sheetDataTag;
    QString dataName;
    bool haveRoot = false, inCells = false;
    CellScan scan;
    qint64 pos = 0;
    for (;;) {
        const QByteArrayView text = window.text();
        const qsizetype from = qsizetype(pos - window.base());
        const void* lt = std::memchr(text.data() + from, '<', size_t(text.size() - from));
        if (!lt) {
            pos = window.checkedEnd();
            collect(pos);
            if (window.complete())
                break;
            window.more(pos);
            continue;
        }
        const qsizetype begin = static_cast<const char*>(lt) - text.data();
        const qint64 base = window.base();
        MarkupScanner scanner(text, what, begin, !window.complete());
        MarkupTag tag;
        qsizetype end = 0;
        try {
            scanner.next(tag);
            end = tag.end;
            if (inCells) {
                if (tag.kind == MarkupTag::End) {
                    if (!sameBytes(tag.name, sheetDataTag))
                        throw damagedSheet(what);
                    inCells = false;
                    collected = base + tag.begin;
                } else if ((tag.kind == MarkupTag::Start || tag.kind == MarkupTag::Empty) && tag.localNameIs("row")) {
                    end = scanRow(scanner, tag, base, scan);
                } else if (tag.kind == MarkupTag::Start) {
                    end = scanner.skipElement(tag).end;
                }
            } else if (tag.kind == MarkupTag::End) {
                if (open.empty() || open.back() != tag.name)
                    throw damagedSheet(what);
                open.pop_back();
            } else if (tag.kind != MarkupTag::Other) {
                if (open.empty()) {
                    if (haveRoot || tag.localName() != "worksheet")
                        throw damagedSheet(what);
                    haveRoot = true;
                    collected = base + tag.begin;
                } else if (open.size() == 1 && tag.localNameIs("sheetData") && dataName.isEmpty()) {
                    dataName = QString::fromUtf8(tag.name);
                    if (tag.kind == MarkupTag::Start) {
                        collect(base + tag.end);
                        collected = -1;
                        sheetDataTag = tag.name.toByteArray();
                        inCells = true;
                    }
                    pos = base + end;
                    collect(pos);
                    continue;
                }
                if (tag.kind == MarkupTag::Start) {
                    if (open.size() >= 256)
                        throw Error(QStringLiteral("工作簿部件 %1 嵌套过深").arg(what));
                    open.push_back(tag.name.toByteArray());
                }
            }
        } catch (const IncompleteMarkup&) {
            pos = base + begin;
            collect(pos);
            window.more(pos);
            continue;
        }
        pos = base + end;
        collect(pos);
    }
    if (!haveRoot || !open.empty() || inCells)
        throw damagedSheet(what);
    if (!cellsOnly) {
        sheetDataName = dataName;
        readTree(rest);
    }
}

bool Worksheet::Impl::openFromNote(Package& pkg) {
    const std::optional<PartNote> note = pkg.noteOf(part);
    const std::optional<SheetNote> sheet = note ? SheetNote::decode(note->payload) : std::nullopt;
    if (!sheet || sheet->headLength > note->restartOffset)
        return false;
    const QByteArray head = pkg.readHead(part, sheet->headLength);
    const QByteArray tail = pkg.readTail(part, *note);
    if (checksum(head) != sheet->headCrc || checksum(tail) != sheet->tailCrc)
        return false;
    // The sheet without its cells: what lies before them and what follows them.
    PartReader reader(head + tail);
    parse(reader, false);
    for (const auto& [r, attributes] : sheet->rowAttributes) {
        SheetRow row;
        int number = r;
        if (!readRowAttributes(attributes, row, number) || number != r)
            throw damagedSheet(QStringLiteral("%1 行号无效").arg(part));
        rows.emplace(r, std::move(row));
    }
    if (sheet->cells.top > 0)
        unreadCells = sheet->cells;
    return true;
}

void Worksheet::Impl::readUnreadCells() {
    unreadCells.reset();
    PartReader reader = openOriginalPart(*book, part);
    parse(reader, true);
}

qsizetype Worksheet::Impl::scanRow(MarkupScanner& scanner, const MarkupTag& tag, qint64 base, CellScan& scan) {
    // Nothing is kept until the row has been scanned to its end: a row the window cuts is scanned again whole.
    const QString& what = part;
    SheetRow row;
    int r = scan.lastRow + 1;
    if (!readRowAttributes(tag.attributes, row, r))
        throw damagedSheet(QStringLiteral("%1 行号无效").arg(what));
    bool bad = false;
    if (r <= scan.lastRow || r > kMaxRows)
        throw damagedSheet(QStringLiteral("%1 行号无效").arg(what));
    qsizetype end = tag.end;
    qint64 budget = scan.cellBudget;
    if (tag.kind == MarkupTag::Start) {
        row.pending = true;
        row.contentBegin = base + tag.end;
        int lastCol = 0;
        MarkupTag cellTag;
        for (;;) {
            if (!scanner.next(cellTag))
                throw damagedSheet(what);
            if (cellTag.kind == MarkupTag::Other)
                continue;
            if (cellTag.kind == MarkupTag::End) {
                if (!sameBytes(cellTag.name, tag.name))
                    throw damagedSheet(what);
                row.contentEnd = base + cellTag.begin;
                end = cellTag.end;
                break;
            }
            if (!cellTag.localNameIs("c")) {
                row.pendingNeedsCells = true; // dropped when the row is written
                if (cellTag.kind == MarkupTag::Start)
                    scanner.skipElement(cellTag);
                continue;
            }
            if (--budget < 0)
                throw Error(QStringLiteral("工作表“%1”的单元格过多，无法编辑").arg(name));
            int c = lastCol + 1;
            bool hasRef = false;
            forEachAttribute(cellTag.attributes, [&](QByteArrayView attr, QByteArrayView value) {
                if (!bytesAre(attr, "r"))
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
    scan.lastRow = r;
    scan.cellBudget = budget;
    rows.emplace(r, std::move(row));
    return end;
}

const QByteArray& Worksheet::Impl::sourceBytes() {
    if (source.isNull())
        source = utf8Markup(openOriginalPart(*book, part).readAll(), part);
    return source;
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
    const QByteArray& markup = sourceBytes();
    MarkupScanner scanner(QByteArrayView(markup).first(row.contentEnd), part, row.contentBegin);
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
        int col = lastCol + 1;
        bool hasRef = false;
        forEachAttribute(tag.attributes, [&](QByteArrayView attr, QByteArrayView value) {
            int rr = 0;
            if (attr == "r")
                hasRef = parseCellRef(value, rr, col);
            else if (attr == "s")
                cell.baseXf = value.toInt();
        });
        cell.col = quint16(col);
        lastCol = col;
        const qsizetype end = tag.kind == MarkupTag::Start ? scanner.skipElement(tag).end : tag.end;
        cell.value = QString::fromUtf8(QByteArrayView(markup).sliced(tag.begin, end - tag.begin));
        if (!hasRef)
            cell.value = patchAttribute(cell.value, QStringLiteral("r"), cellName(rowNumber, col));
        row.cells.push_back(std::move(cell));
    }
}

} // namespace spreadsheet
