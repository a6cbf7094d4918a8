/*
 * Builds and reuses cell formats in a workbook's styles part, which is held as a parsed XML tree
 * under m_root. load or createDefault sets that root first. resolve turns a base format index, a
 * FormatChange and a decimal count into a cell format index: it copies the base entry, points it
 * at a font, border and number format from fontWithSize, thinBorder and numberFormat, and adds it
 * through appendDeduplicated. ensure creates any missing section at the position kStyleOrder gives
 * it. Hash tables keyed by each entry's markup let identical fonts and formats be shared instead
 * of added twice, and m_modified records that the part must be written back.
 */
#include "sheet_markup.h"
#include "workbook_p.h"

namespace spreadsheet {

namespace {
// The order the styleSheet's child sections must follow. ensure places a new section before the
// first existing section that comes later in this list.
const QStringList kStyleOrder = {
    QStringLiteral("numFmts"),      QStringLiteral("fonts"),   QStringLiteral("fills"),      QStringLiteral("borders"),
    QStringLiteral("cellStyleXfs"), QStringLiteral("cellXfs"), QStringLiteral("cellStyles"), QStringLiteral("dxfs"),
    QStringLiteral("tableStyles"),  QStringLiteral("colors"),  QStringLiteral("extLst")};

// A node's markup serves as its identity for deduplication. Two fonts or formats with the same
// attributes and children give the same bytes, so they map to one index.
QByteArray serialized(const XmlNode& n) {
    return markupOf([&](MarkupWriter& out) { writeNode(out, n); }, 1024);
}

// A value outside the listed cases yields an empty string.
QString horizontalName(HAlign a) {
    switch (a) {
    case HAlign::General:
        return QStringLiteral("general");
    case HAlign::Left:
        return QStringLiteral("left");
    case HAlign::Center:
        return QStringLiteral("center");
    case HAlign::Right:
        return QStringLiteral("right");
    }
    return {};
}

// A value outside the listed cases yields an empty string.
QString verticalName(VAlign a) {
    switch (a) {
    case VAlign::Top:
        return QStringLiteral("top");
    case VAlign::Center:
        return QStringLiteral("center");
    case VAlign::Bottom:
        return QStringLiteral("bottom");
    case VAlign::Distributed:
        return QStringLiteral("distributed");
    }
    return {};
}

// Reads an index attribute. Text that is not an integer, or a negative one such as "-3", gives 0,
// so a broken fontId falls back to the first entry.
int toIndex(const QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v >= 0 ? v : 0;
}
} // namespace

// Overlays o onto this change one field at a time, and only the fields o sets replace ours.
// Merging {fontSize 12} into {horizontal Center} keeps both values.
void FormatChange::mergeFrom(const FormatChange& o) {
    if (o.horizontal)
        horizontal = o.horizontal;
    if (o.vertical)
        vertical = o.vertical;
    if (o.fontSize)
        fontSize = o.fontSize;
    if (o.thinBorders)
        thinBorders = o.thinBorders;
}

// Only a part whose root is styleSheet is accepted. On a bad root it throws before m_root is
// touched, and an accepted part starts out unmodified.
void StyleSheet::load(XmlNode root) {
    if (root.localName() != u"styleSheet")
        throw Error(QStringLiteral("文件已损坏或不是Excel工作簿（样式部件无效）"));
    m_root = std::move(root);
}

// Builds a minimal styles part and marks it modified so it will be written. ensureDefaults
// supplies font, fills, border and cell format 0. This function then adds cell style format 0 and
// the Normal cell style, which refers to it through xfId 0.
void StyleSheet::createDefault() {
    m_root = XmlNode();
    m_root.name = QStringLiteral("styleSheet");
    m_root.attrs.append({QStringLiteral("xmlns"), ns::kMain});
    m_modified = true;
    ensureDefaults();
    XmlNode xf = m_root.makeSibling(QStringLiteral("xf"));
    for (const char* a : {"numFmtId", "fontId", "fillId", "borderId"})
        xf.setAttr(QString::fromLatin1(a), QStringLiteral("0"));
    XmlNode* styleXfs = ensure(QStringLiteral("cellStyleXfs"));
    styleXfs->children.push_back(xf);
    styleXfs->setAttr(QStringLiteral("count"), QStringLiteral("1"));
    XmlNode* cellStyles = ensure(QStringLiteral("cellStyles"));
    XmlNode normal = m_root.makeSibling(QStringLiteral("cellStyle"));
    normal.setAttr(QStringLiteral("name"), QStringLiteral("Normal"));
    normal.setAttr(QStringLiteral("xfId"), QStringLiteral("0"));
    normal.setAttr(QStringLiteral("builtinId"), QStringLiteral("0"));
    cellStyles->children.push_back(normal);
    cellStyles->setAttr(QStringLiteral("count"), QStringLiteral("1"));
}

void StyleSheet::ensureDefaults() {
    // Every format we add refers to entry 0 of these lists, so a styles part that lacks one (the schema allows
    // that) first gets the entry a new workbook has. Each section is looked up again after the previous one was
    // added: adding a section moves its siblings.
    auto fillIfEmpty = [this](const QString& section, const QString& item, auto&& makeItems) {
        XmlNode* list = ensure(section);
        if (!list->elements(item).empty())
            return;
        makeItems(*list);
        // count is recounted from the elements after the lambda runs, so adding the two fills
        // below gives count 2.
        list->setAttr(QStringLiteral("count"), QString::number(list->elements(item).size()));
        m_modified = true;
    };
    fillIfEmpty(QStringLiteral("fonts"), QStringLiteral("font"), [](XmlNode& fonts) {
        XmlNode font = fonts.makeSibling(QStringLiteral("font"));
        for (const auto& [tag, value] :
             {std::pair{"sz", "11"}, std::pair{"name", "宋体"}, std::pair{"charset", "134"}}) {
            XmlNode n = font.makeSibling(QString::fromLatin1(tag));
            n.setAttr(QStringLiteral("val"), QString::fromUtf8(value));
            font.children.push_back(std::move(n));
        }
        fonts.children.push_back(std::move(font));
    });
    fillIfEmpty(QStringLiteral("fills"), QStringLiteral("fill"), [](XmlNode& fills) {
        for (const char* pattern : {"none", "gray125"}) {
            XmlNode fill = fills.makeSibling(QStringLiteral("fill"));
            XmlNode pf = fill.makeSibling(QStringLiteral("patternFill"));
            pf.setAttr(QStringLiteral("patternType"), QString::fromLatin1(pattern));
            fill.children.push_back(pf);
            fills.children.push_back(std::move(fill));
        }
    });
    fillIfEmpty(QStringLiteral("borders"), QStringLiteral("border"), [](XmlNode& borders) {
        XmlNode border = borders.makeSibling(QStringLiteral("border"));
        for (const char* side : {"left", "right", "top", "bottom", "diagonal"})
            border.children.push_back(border.makeSibling(QString::fromLatin1(side)));
        borders.children.push_back(std::move(border));
    });
    fillIfEmpty(QStringLiteral("cellXfs"), QStringLiteral("xf"), [](XmlNode& cellXfs) {
        XmlNode xf = cellXfs.makeSibling(QStringLiteral("xf"));
        for (const char* a : {"numFmtId", "fontId", "fillId", "borderId", "xfId"})
            xf.setAttr(QString::fromLatin1(a), QStringLiteral("0"));
        cellXfs.children.push_back(std::move(xf));
    });
}

// Returns the existing section or inserts an empty one. Example: with numFmts, fonts and cellXfs
// present, ensure("fills") stops the scan at cellXfs (order 5 is greater than 2) and inserts
// before it. When no later section exists, the new one is appended at the end.
XmlNode* StyleSheet::ensure(const QString& local) {
    if (XmlNode* existing = m_root.child(local))
        return existing;
    const qsizetype order = kStyleOrder.indexOf(local);
    auto pos = m_root.children.begin();
    auto insertAt = m_root.children.end();
    for (; pos != m_root.children.end(); ++pos) {
        // Elements missing from kStyleOrder have index -1, which is never greater than order. They
        // never stop the scan, so unrecognized children do not affect where a section goes.
        if (pos->kind == XmlNode::Element && kStyleOrder.indexOf(pos->localName().toString()) > order) {
            insertAt = pos;
            break;
        }
    }
    m_modified = true;
    auto it = m_root.children.insert(insertAt, m_root.makeSibling(local));
    return &*it;
}

// Returns the index of an identical item already recorded in seen, or appends item and returns its
// new index. The new index is the number of itemLocal elements before the push: with 3 fonts the
// new one is 2... rather index 3, and count becomes 4. The key is recorded so a later identical
// request reuses it.
int StyleSheet::appendDeduplicated(const QString& section, XmlNode item, QHash<QByteArray, int>& seen,
                                   const QString& itemLocal) {
    const QByteArray key = serialized(item);
    if (const auto it = seen.constFind(key); it != seen.cend())
        return it.value();
    XmlNode* list = ensure(section);
    const int index = int(list->elements(itemLocal).size());
    list->children.push_back(std::move(item));
    list->setAttr(QStringLiteral("count"), QString::number(index + 1));
    seen.insert(key, index);
    m_modified = true;
    return index;
}

int StyleSheet::fontWithSize(int baseFont, double size) {
    const auto list = ensure(QStringLiteral("fonts"))->elements(QStringLiteral("font"));
    // resolve runs ensureDefaults before this is reached, so the list holds at least font 0.
    XmlNode font = *list[baseFont >= 0 && baseFont < int(list.size()) ? size_t(baseFont) : 0];
    XmlNode* sz = font.child(QStringLiteral("sz"));
    if (!sz) {
        font.children.push_back(font.makeSibling(QStringLiteral("sz")));
        sz = &font.children.back();
    }
    sz->setAttr(QStringLiteral("val"), QString::number(size, 'g', 6));
    return appendDeduplicated(QStringLiteral("fonts"), std::move(font), m_fonts, QStringLiteral("font"));
}

// The thin border is built once per StyleSheet and its index is cached in m_thinBorder. Every cell
// that asks for thin borders then shares that one border entry.
int StyleSheet::thinBorder() {
    if (m_thinBorder >= 0)
        return m_thinBorder;
    XmlNode* borders = ensure(QStringLiteral("borders"));
    XmlNode border = borders->makeSibling(QStringLiteral("border"));
    for (const char* side : {"left", "right", "top", "bottom"}) {
        XmlNode s = border.makeSibling(QString::fromLatin1(side));
        s.setAttr(QStringLiteral("style"), QStringLiteral("thin"));
        XmlNode color = border.makeSibling(QStringLiteral("color"));
        color.setAttr(QStringLiteral("indexed"), QStringLiteral("64"));
        s.children.push_back(color);
        border.children.push_back(s);
    }
    border.children.push_back(border.makeSibling(QStringLiteral("diagonal")));
    // The new border's index equals the count before the push.
    const int index = int(borders->elements(QStringLiteral("border")).size());
    borders->children.push_back(border);
    borders->setAttr(QStringLiteral("count"), QString::number(index + 1));
    m_modified = true;
    m_thinBorder = index;
    return index;
}

// Returns a numFmtId that shows the given number of decimal places. Built-in ids cover 0 and 2.
// For 3 the code is "0.000": an existing numFmt with that code is reused, or else a new one gets
// the highest id present plus one, for example 166 when 164 and 165 exist.
int StyleSheet::numberFormat(int decimals) {
    if (decimals <= 0)
        return 1; // "0"
    if (decimals == 2)
        return 2; // "0.00"
    const QString code = QStringLiteral("0.") + QString(decimals, u'0');
    XmlNode* numFmts = ensure(QStringLiteral("numFmts"));
    int maxId = 163; // custom formats start at 164
    for (XmlNode* f : numFmts->elements(QStringLiteral("numFmt"))) {
        if (f->attr(QStringLiteral("formatCode")) == code)
            return toIndex(f->attr(QStringLiteral("numFmtId")));
        // An id that cannot be parsed reads as 0 and never raises maxId above 163.
        maxId = std::max(maxId, toIndex(f->attr(QStringLiteral("numFmtId"))));
    }
    XmlNode f = numFmts->makeSibling(QStringLiteral("numFmt"));
    f.setAttr(QStringLiteral("numFmtId"), QString::number(maxId + 1));
    f.setAttr(QStringLiteral("formatCode"), code);
    numFmts->children.push_back(f);
    numFmts->setAttr(QStringLiteral("count"), QString::number(numFmts->elements(QStringLiteral("numFmt")).size()));
    m_modified = true;
    return maxId + 1;
}

// Returns baseXf unchanged when nothing is asked for. Otherwise it returns a cell format index for
// baseXf with the change applied, cached in m_resolved under every input so repeated requests skip
// building markup.
int StyleSheet::resolve(int baseXf, const FormatChange& change, int decimals) {
    if (change == FormatChange() && decimals < 0)
        return baseXf;
    // -1 stands for an absent field, so "not set" and any set value give different keys.
    const StyleKey key{baseXf,
                       change.fontSize.value_or(-1),
                       decimals,
                       qint8(change.horizontal ? int(*change.horizontal) : -1),
                       qint8(change.vertical ? int(*change.vertical) : -1),
                       qint8(change.thinBorders ? int(*change.thinBorders) : -1)};
    if (const auto it = m_resolved.constFind(key); it != m_resolved.cend())
        return it.value();

    // On the first real request the existing cellXfs and fonts are indexed by markup. A format or
    // font already in the file is then found again instead of being appended.
    if (!m_indexed) {
        ensureDefaults();
        const auto xfs = ensure(QStringLiteral("cellXfs"))->elements(QStringLiteral("xf"));
        for (size_t i = 0; i < xfs.size(); ++i)
            m_xfs.insert(serialized(*xfs[i]), int(i));
        const auto fonts = ensure(QStringLiteral("fonts"))->elements(QStringLiteral("font"));
        for (size_t i = 0; i < fonts.size(); ++i)
            m_fonts.insert(serialized(*fonts[i]), int(i));
        m_indexed = true;
    }
    // The new format is built on a copy: the helpers below may add whole sections to the part, which moves
    // every element of it, so no pointer into the tree is held across them.
    XmlNode xf;
    {
        const auto xfs = ensure(QStringLiteral("cellXfs"))->elements(QStringLiteral("xf"));
        // A cell without a format of its own shows format 0.
        xf = *xfs[baseXf >= 0 && baseXf < int(xfs.size()) ? size_t(baseXf) : 0];
    }
    // The base format's font is copied with the new size, so its other font properties carry over.
    if (change.fontSize) {
        xf.setAttr(QStringLiteral("fontId"),
                   QString::number(fontWithSize(toIndex(xf.attr(QStringLiteral("fontId"))), *change.fontSize)));
        xf.setAttr(QStringLiteral("applyFont"), QStringLiteral("1"));
    }
    // A false thinBorders returns the cell to border 0, the default border.
    if (change.thinBorders) {
        xf.setAttr(QStringLiteral("borderId"), QString::number(*change.thinBorders ? thinBorder() : 0));
        xf.setAttr(QStringLiteral("applyBorder"), QStringLiteral("1"));
    }
    if (change.horizontal || change.vertical) {
        XmlNode* alignment = xf.child(QStringLiteral("alignment"));
        if (!alignment) {
            // A new alignment element becomes the first child of xf. The pointer to it stays
            // usable because nothing else is inserted into xf before it is used.
            xf.children.insert(xf.children.begin(), xf.makeSibling(QStringLiteral("alignment")));
            alignment = &xf.children.front();
        }
        if (change.horizontal)
            alignment->setAttr(QStringLiteral("horizontal"), horizontalName(*change.horizontal));
        if (change.vertical)
            alignment->setAttr(QStringLiteral("vertical"), verticalName(*change.vertical));
        xf.setAttr(QStringLiteral("applyAlignment"), QStringLiteral("1"));
    }
    // Negative decimals leave the base number format as it is.
    if (decimals >= 0) {
        xf.setAttr(QStringLiteral("numFmtId"), QString::number(numberFormat(decimals)));
        xf.setAttr(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
    }
    // The finished format is shared with any identical entry, whether it came from the file or
    // from an earlier resolve.
    const int index = appendDeduplicated(QStringLiteral("cellXfs"), std::move(xf), m_xfs, QStringLiteral("xf"));
    m_resolved.insert(key, index);
    return index;
}

// Mixes every StyleKey field into the hash, so keys that differ only in, say, vertical still
// differ in their input.
size_t qHash(const StyleSheet::StyleKey& k, size_t seed) {
    return qHashMulti(seed, k.baseXf, k.fontSize, k.decimals, k.horizontal, k.vertical, k.border);
}

} // namespace spreadsheet
