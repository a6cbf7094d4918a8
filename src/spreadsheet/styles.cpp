#include "workbook_p.h"

namespace spreadsheet {

namespace {
const QStringList kStyleOrder = {
    QStringLiteral("numFmts"),      QStringLiteral("fonts"),   QStringLiteral("fills"),      QStringLiteral("borders"),
    QStringLiteral("cellStyleXfs"), QStringLiteral("cellXfs"), QStringLiteral("cellStyles"), QStringLiteral("dxfs"),
    QStringLiteral("tableStyles"),  QStringLiteral("colors"),  QStringLiteral("extLst")};

QString serialized(const XmlNode& n) {
    QString out;
    writeNode(out, n);
    return out;
}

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

int toIndex(const QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v >= 0 ? v : 0;
}
} // namespace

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

void StyleSheet::load(XmlNode root) {
    if (root.localName() != u"styleSheet")
        throw Error(QStringLiteral("文件已损坏或不是Excel工作簿（样式部件无效）"));
    m_root = std::move(root);
}

void StyleSheet::createDefault() {
    m_root = XmlNode();
    m_root.name = QStringLiteral("styleSheet");
    m_root.attrs.append({QStringLiteral("xmlns"), ns::kMain});
    m_modified = true;
    XmlNode* fonts = ensure(QStringLiteral("fonts"));
    XmlNode font = fonts->makeSibling(QStringLiteral("font"));
    XmlNode sz = font.makeSibling(QStringLiteral("sz"));
    sz.setAttr(QStringLiteral("val"), QStringLiteral("11"));
    XmlNode name = font.makeSibling(QStringLiteral("name"));
    name.setAttr(QStringLiteral("val"), QStringLiteral("宋体"));
    XmlNode charset = font.makeSibling(QStringLiteral("charset"));
    charset.setAttr(QStringLiteral("val"), QStringLiteral("134"));
    font.children = {sz, name, charset};
    fonts->children.push_back(font);
    fonts->setAttr(QStringLiteral("count"), QStringLiteral("1"));
    XmlNode* fills = ensure(QStringLiteral("fills"));
    for (const char* pattern : {"none", "gray125"}) {
        XmlNode fill = fills->makeSibling(QStringLiteral("fill"));
        XmlNode pf = fill.makeSibling(QStringLiteral("patternFill"));
        pf.setAttr(QStringLiteral("patternType"), QString::fromLatin1(pattern));
        fill.children.push_back(pf);
        fills->children.push_back(fill);
    }
    fills->setAttr(QStringLiteral("count"), QStringLiteral("2"));
    XmlNode* borders = ensure(QStringLiteral("borders"));
    XmlNode border = borders->makeSibling(QStringLiteral("border"));
    for (const char* side : {"left", "right", "top", "bottom", "diagonal"})
        border.children.push_back(border.makeSibling(QString::fromLatin1(side)));
    borders->children.push_back(border);
    borders->setAttr(QStringLiteral("count"), QStringLiteral("1"));
    XmlNode xf = m_root.makeSibling(QStringLiteral("xf"));
    for (const char* a : {"numFmtId", "fontId", "fillId", "borderId"})
        xf.setAttr(QString::fromLatin1(a), QStringLiteral("0"));
    XmlNode* styleXfs = ensure(QStringLiteral("cellStyleXfs"));
    styleXfs->children.push_back(xf);
    styleXfs->setAttr(QStringLiteral("count"), QStringLiteral("1"));
    XmlNode* cellXfs = ensure(QStringLiteral("cellXfs"));
    xf.setAttr(QStringLiteral("xfId"), QStringLiteral("0"));
    cellXfs->children.push_back(xf);
    cellXfs->setAttr(QStringLiteral("count"), QStringLiteral("1"));
    XmlNode* cellStyles = ensure(QStringLiteral("cellStyles"));
    XmlNode normal = m_root.makeSibling(QStringLiteral("cellStyle"));
    normal.setAttr(QStringLiteral("name"), QStringLiteral("Normal"));
    normal.setAttr(QStringLiteral("xfId"), QStringLiteral("0"));
    normal.setAttr(QStringLiteral("builtinId"), QStringLiteral("0"));
    cellStyles->children.push_back(normal);
    cellStyles->setAttr(QStringLiteral("count"), QStringLiteral("1"));
}

XmlNode* StyleSheet::ensure(const QString& local) {
    if (XmlNode* existing = m_root.child(local))
        return existing;
    const qsizetype order = kStyleOrder.indexOf(local);
    auto pos = m_root.children.begin();
    auto insertAt = m_root.children.end();
    for (; pos != m_root.children.end(); ++pos) {
        if (pos->kind == XmlNode::Element && kStyleOrder.indexOf(pos->localName().toString()) > order) {
            insertAt = pos;
            break;
        }
    }
    m_modified = true;
    auto it = m_root.children.insert(insertAt, m_root.makeSibling(local));
    return &*it;
}

int StyleSheet::appendDeduplicated(XmlNode* list, XmlNode item, QHash<QString, int>& seen, const QString& itemLocal) {
    const QString key = serialized(item);
    if (const auto it = seen.constFind(key); it != seen.cend())
        return it.value();
    const int index = int(list->elements(itemLocal).size());
    list->children.push_back(std::move(item));
    list->setAttr(QStringLiteral("count"), QString::number(index + 1));
    seen.insert(key, index);
    m_modified = true;
    return index;
}

int StyleSheet::fontWithSize(int baseFont, double size) {
    XmlNode* fonts = ensure(QStringLiteral("fonts"));
    auto list = fonts->elements(QStringLiteral("font"));
    XmlNode font;
    if (baseFont >= 0 && baseFont < int(list.size()))
        font = *list[size_t(baseFont)];
    else if (!list.empty())
        font = *list.front();
    else
        font = fonts->makeSibling(QStringLiteral("font"));
    XmlNode* sz = font.child(QStringLiteral("sz"));
    if (!sz) {
        font.children.push_back(font.makeSibling(QStringLiteral("sz")));
        sz = &font.children.back();
    }
    sz->setAttr(QStringLiteral("val"), QString::number(size, 'g', 6));
    return appendDeduplicated(fonts, std::move(font), m_fonts, QStringLiteral("font"));
}

int StyleSheet::thinBorder() {
    if (m_thinBorder >= 0)
        return m_thinBorder;
    XmlNode* borders = ensure(QStringLiteral("borders"));
    if (borders->elements(QStringLiteral("border")).empty()) {
        // Index 0 is the "no border" every workbook starts with.
        XmlNode none = borders->makeSibling(QStringLiteral("border"));
        borders->children.push_back(none);
    }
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
    const int index = int(borders->elements(QStringLiteral("border")).size());
    borders->children.push_back(border);
    borders->setAttr(QStringLiteral("count"), QString::number(index + 1));
    m_modified = true;
    m_thinBorder = index;
    return index;
}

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

int StyleSheet::resolve(int baseXf, const FormatChange& change, int decimals) {
    if (change == FormatChange() && decimals < 0)
        return baseXf;
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(baseXf)
                            .arg(change.horizontal ? int(*change.horizontal) : -1)
                            .arg(change.vertical ? int(*change.vertical) : -1)
                            .arg(change.fontSize ? QString::number(*change.fontSize) : QString())
                            .arg(change.thinBorders ? int(*change.thinBorders) : -1)
                            .arg(decimals);
    if (const auto it = m_resolved.constFind(key); it != m_resolved.cend())
        return it.value();

    XmlNode* cellXfs = ensure(QStringLiteral("cellXfs"));
    auto xfs = cellXfs->elements(QStringLiteral("xf"));
    if (!m_indexed) {
        for (size_t i = 0; i < xfs.size(); ++i)
            m_xfs.insert(serialized(*xfs[i]), int(i));
        const auto fonts = ensure(QStringLiteral("fonts"))->elements(QStringLiteral("font"));
        for (size_t i = 0; i < fonts.size(); ++i)
            m_fonts.insert(serialized(*fonts[i]), int(i));
        m_indexed = true;
    }
    XmlNode xf;
    if (baseXf >= 0 && baseXf < int(xfs.size())) {
        xf = *xfs[size_t(baseXf)];
    } else {
        xf = cellXfs->makeSibling(QStringLiteral("xf"));
        for (const char* a : {"numFmtId", "fontId", "fillId", "borderId", "xfId"})
            xf.setAttr(QString::fromLatin1(a), QStringLiteral("0"));
    }
    if (change.fontSize) {
        xf.setAttr(QStringLiteral("fontId"),
                   QString::number(fontWithSize(toIndex(xf.attr(QStringLiteral("fontId"))), *change.fontSize)));
        xf.setAttr(QStringLiteral("applyFont"), QStringLiteral("1"));
    }
    if (change.thinBorders) {
        xf.setAttr(QStringLiteral("borderId"), QString::number(*change.thinBorders ? thinBorder() : 0));
        xf.setAttr(QStringLiteral("applyBorder"), QStringLiteral("1"));
    }
    if (change.horizontal || change.vertical) {
        XmlNode* alignment = xf.child(QStringLiteral("alignment"));
        if (!alignment) {
            xf.children.insert(xf.children.begin(), xf.makeSibling(QStringLiteral("alignment")));
            alignment = &xf.children.front();
        }
        if (change.horizontal)
            alignment->setAttr(QStringLiteral("horizontal"), horizontalName(*change.horizontal));
        if (change.vertical)
            alignment->setAttr(QStringLiteral("vertical"), verticalName(*change.vertical));
        xf.setAttr(QStringLiteral("applyAlignment"), QStringLiteral("1"));
    }
    if (decimals >= 0) {
        xf.setAttr(QStringLiteral("numFmtId"), QString::number(numberFormat(decimals)));
        xf.setAttr(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
    }
    const int index = appendDeduplicated(cellXfs, std::move(xf), m_xfs, QStringLiteral("xf"));
    m_resolved.insert(key, index);
    return index;
}

} // namespace spreadsheet
