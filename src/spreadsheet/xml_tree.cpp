/*
 * Reads a workbook part's bytes into an XmlNode tree and writes such a tree back as UTF-8 markup.
 * parseXml first turns the bytes into UTF-8 through utf8Markup. It then drives a QXmlStreamReader
 * with namespace processing off and hands the root element to readElementInto, which recurses once
 * per child and charges every token against one shared byte budget. Comments and processing
 * instructions become Verbatim nodes, so writeNode emits them unchanged alongside text and
 * elements. cleanCellText prepares cell strings for writing by escaping what XML 1.0 cannot carry.
 */
#include "xml_tree.h"

#include "error.h"
#include "sheet_markup.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cctype>

namespace spreadsheet {

namespace {
// Nesting deeper than this is no workbook part; refusing it keeps recursion bounded.
constexpr int kMaxDepth = 256;

// Splits at the first colon only, so "a:b:c" yields "b:c"; a name without a colon comes back
// whole.
QStringView localOf(QStringView qualified) {
    const qsizetype colon = qualified.indexOf(u':');
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}
} // namespace

QStringView XmlNode::localName() const {
    return localOf(name);
}

QString XmlNode::prefix() const {
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? QString() : name.left(colon);
}

// Matches the qualified name exactly, prefix included, and returns the first match. A missing
// attribute gives a null QString, which attr alone cannot tell from an empty value; hasAttr
// answers that.
QString XmlNode::attr(QStringView qualified) const {
    for (const auto& a : attrs)
        if (a.first == qualified)
            return a.second;
    return {};
}

bool XmlNode::hasAttr(QStringView qualified) const {
    for (const auto& a : attrs)
        if (a.first == qualified)
            return true;
    return false;
}

// Overwrites the first attribute of that name in place, keeping attribute order for the rewrite;
// only an unknown name is appended at the end.
void XmlNode::setAttr(const QString& qualified, const QString& value) {
    for (auto& a : attrs)
        if (a.first == qualified) {
            a.second = value;
            return;
        }
    attrs.append({qualified, value});
}

// Removes every attribute of that qualified name, not just the first.
void XmlNode::removeAttr(QStringView qualified) {
    attrs.removeIf([&](const QPair<QString, QString>& a) { return a.first == qualified; });
}

// Compares local names, so both "x:sheetData" and "sheetData" answer "sheetData"; the first such
// element wins. The pointer goes into children and is invalidated by anything that makes that
// vector reallocate, such as adding a child.
XmlNode* XmlNode::child(QStringView local) {
    for (auto& c : children)
        if (c.kind == Element && c.localName() == local)
            return &c;
    return nullptr;
}

// The non-const search only reads, so the const overload reuses it.
const XmlNode* XmlNode::child(QStringView local) const {
    return const_cast<XmlNode*>(this)->child(local);
}

// An empty local name selects every child element; text and verbatim children are never included.
// The pointers have the same lifetime as child()'s.
std::vector<XmlNode*> XmlNode::elements(QStringView local) {
    std::vector<XmlNode*> out;
    for (auto& c : children)
        if (c.kind == Element && (local.isEmpty() || c.localName() == local))
            out.push_back(&c);
    return out;
}

// The prefix comes from this node: on "x:sheet", makeSibling("row") gives "x:row"; without a
// prefix it gives "row". The new node is an Element with no attributes or children.
XmlNode XmlNode::makeSibling(const QString& local) const {
    XmlNode n;
    const QString p = prefix();
    n.name = p.isEmpty() ? local : p + u':' + local;
    return n;
}

// A part detected as UTF-16 in any byte order is decoded whole, its byte-order mark and
// declaration dropped, and returned as UTF-8. Any other detected encoding except UTF-8 is refused.
// When nothing is detected the bytes are treated as UTF-8.
QByteArray utf8Markup(QByteArray bytes, const QString& what) {
    // The format allows UTF-8 and UTF-16 only; anything else would be misread and written back damaged.
    auto refuse = [&] { return Error(QStringLiteral("工作簿部件 %1 的文字编码无效").arg(what)); };
    const auto encoding = QStringConverter::encodingForData(bytes);
    if (encoding && *encoding != QStringConverter::Utf8) {
        if (*encoding != QStringConverter::Utf16 && *encoding != QStringConverter::Utf16LE &&
            *encoding != QStringConverter::Utf16BE)
            throw refuse();
        QStringDecoder decoder(*encoding, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(bytes);
        // Releases the raw bytes before the UTF-8 copy is built, so the raw and both converted
        // forms are not held at once.
        bytes = QByteArray();
        // A malformed sequence sets the decoder's error flag; such a part is refused rather than
        // kept with replacement characters.
        if (decoder.hasError())
            throw refuse();
        if (!text.isEmpty() && text.front() == QChar(0xfeff))
            text.remove(0, 1);
        // The declaration names the encoding we just left behind.
        if (text.startsWith(QStringLiteral("<?xml"))) {
            // Cuts only the declaration, up to and including its "?>"; without a closing mark the
            // text is left as it is.
            const qsizetype end = text.indexOf(QStringLiteral("?>"));
            if (end > 0)
                text.remove(0, end + 2);
        }
        return text.toUtf8();
    }
    // The UTF-8 byte-order mark is cut first, because the declaration check looks for "<?xml" at
    // the very start.
    if (bytes.startsWith("\xef\xbb\xbf"))
        bytes.remove(0, 3);
    checkDeclaredEncoding(bytes, what);
    if (!isValidUtf8(bytes))
        throw refuse();
    return bytes;
}

// Reads at most the first 256 bytes as Latin-1, so every byte maps to one character. Markup
// without a leading declaration, or a declaration without an encoding, passes; any declared name
// starting with "utf", in any case, is accepted.
void checkDeclaredEncoding(QByteArrayView head, const QString& what) {
    if (!head.startsWith("<?xml"))
        return;
    static const QRegularExpression declared(QStringLiteral("^<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const auto m = declared.match(QString::fromLatin1(head.first(std::min<qsizetype>(head.size(), 256))));
    if (m.hasMatch() && !m.captured(1).startsWith(QStringLiteral("utf"), Qt::CaseInsensitive))
        throw Error(QStringLiteral("工作簿部件 %1 的文字编码无效").arg(what));
}

// Called after every readNext. A DTD or entity reference token ends the parse as soon as it is
// seen, and any reader error, malformed markup included, is thrown with the reader's message.
void checkToken(QXmlStreamReader& reader, const QString& what) {
    if (reader.tokenType() == QXmlStreamReader::DTD || reader.tokenType() == QXmlStreamReader::EntityReference)
        throw Error(QStringLiteral("工作簿部件 %1 含有不允许的文档类型定义").arg(what));
    if (reader.hasError())
        throw Error(QStringLiteral("工作簿部件 %1 已损坏：%2").arg(what, reader.errorString()));
}

// Expects the reader on a StartElement and consumes tokens through the matching EndElement, so on
// return the reader sits on that end tag. Depth counts from 0 at the root, so elements up to depth
// 256 are accepted.
void readElementInto(QXmlStreamReader& reader, XmlNode& node, const QString& what, int depth, qint64& budget) {
    if (depth > kMaxDepth)
        throw Error(QStringLiteral("工作簿部件 %1 嵌套过深").arg(what));
    node.kind = XmlNode::Element;
    node.name = reader.qualifiedName().toString();
    for (const auto& a : reader.attributes())
        node.attrs.append({a.qualifiedName().toString(), a.value().toString()});
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        checkToken(reader, what);
        // Every token is charged, including those dropped below, so a part of mostly blanks or
        // skipped tokens still runs out. A token costs sizeof(XmlNode) plus two bytes per UTF-16
        // unit of its text and name. Each attribute adds two per unit of its name and value plus
        // 48. Example: a 10-unit text run costs sizeof(XmlNode) + 20.
        budget -= qint64(sizeof(XmlNode)) + 2 * (reader.text().size() + reader.qualifiedName().size());
        for (const auto& a : reader.attributes())
            budget -= 2 * (a.qualifiedName().size() + a.value().size()) + 48;
        if (budget < 0)
            throw Error(QStringLiteral("工作簿部件 %1 过大").arg(what));
        switch (token) {
        case QXmlStreamReader::StartElement: {
            // The child is placed in the vector before it is filled, so recursion writes straight
            // into its final slot. The reference holds because node.children is not touched again
            // until the call returns.
            node.children.emplace_back();
            readElementInto(reader, node.children.back(), what, depth + 1, budget);
            break;
        }
        case QXmlStreamReader::EndElement:
            return;
        case QXmlStreamReader::Characters: {
            XmlNode t;
            t.kind = XmlNode::Text;
            t.text = reader.text().toString();
            node.children.push_back(std::move(t));
            break;
        }
        case QXmlStreamReader::Comment: {
            XmlNode c;
            c.kind = XmlNode::Verbatim;
            // The reader gives a comment's text without its delimiters, so they are put back.
            c.text = QStringLiteral("<!--") + reader.text().toString() + QStringLiteral("-->");
            node.children.push_back(std::move(c));
            break;
        }
        case QXmlStreamReader::ProcessingInstruction: {
            XmlNode c;
            c.kind = XmlNode::Verbatim;
            // Rebuilt as target, one space, then data. The space is written even when the data is
            // empty.
            c.text = QStringLiteral("<?") + reader.processingInstructionTarget().toString() + u' ' +
                     reader.processingInstructionData().toString() + QStringLiteral("?>");
            node.children.push_back(std::move(c));
            break;
        }
        // Any other token, such as the document's start or end, adds nothing to the tree.
        default:
            break;
        }
    }
    // The input ended before this element's end tag; a reader error takes precedence, otherwise
    // the part counts as cut short.
    checkToken(reader, what);
    throw Error(QStringLiteral("工作簿部件 %1 不完整").arg(what));
}

XmlNode parseXml(QByteArray bytes, const QString& what) {
    // The reader holds a text run whole, so the limit on the tree must already stop what it is read from.
    if (bytes.size() > kMaxTreeBytes / 4)
        throw Error(QStringLiteral("工作簿部件 %1 过大").arg(what));
    const QByteArray markup = utf8Markup(std::move(bytes), what);
    QXmlStreamReader reader(markup);
    // Names stay qualified exactly as written, and xmlns declarations remain ordinary attributes
    // that are written back like any other.
    reader.setNamespaceProcessing(false);
    XmlNode root;
    bool haveRoot = false;
    qint64 budget = kMaxTreeBytes;
    // Tokens around the root, such as comments or whitespace, are checked but not kept, so
    // serializeXml does not write them back. A second top-level element is refused as corrupt.
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        checkToken(reader, what);
        if (token == QXmlStreamReader::StartElement) {
            if (haveRoot)
                throw Error(QStringLiteral("工作簿部件 %1 已损坏").arg(what));
            readElementInto(reader, root, what, 0, budget);
            haveRoot = true;
        }
    }
    // A reader error left at the end, such as premature end of input, is raised before the empty
    // check.
    checkToken(reader, what);
    if (!haveRoot)
        throw Error(QStringLiteral("工作簿部件 %1 为空").arg(what));
    return root;
}

// Attributes go out in stored order, each after one space. Names are written as stored; only the
// value is escaped, with appendEscaped's second argument true.
void writeAttributes(MarkupWriter& out, const QList<QPair<QString, QString>>& attrs) {
    for (const auto& a : attrs) {
        out.append(' ');
        out.append(a.first.toUtf8());
        out.append("=\"");
        out.appendEscaped(a.second, true);
        out.append('"');
    }
}

QByteArray attributesMarkup(const QList<QPair<QString, QString>>& attrs) {
    return markupOf([&](MarkupWriter& out) { writeAttributes(out, attrs); }, 256);
}

// Text is escaped and Verbatim goes out unchanged. An element with no children at all is
// self-closed; one holding even an empty text node gets an explicit end tag.
void writeNode(MarkupWriter& out, const XmlNode& node) {
    switch (node.kind) {
    case XmlNode::Text:
        out.appendEscaped(node.text);
        return;
    case XmlNode::Verbatim:
        out.append(node.text.toUtf8());
        return;
    case XmlNode::Element:
        break;
    }
    const QByteArray name = node.name.toUtf8();
    out.append('<');
    out.append(name);
    writeAttributes(out, node.attrs);
    if (node.children.empty()) {
        out.append("/>");
        return;
    }
    out.append('>');
    for (const auto& c : node.children)
        writeNode(out, c);
    out.append("</");
    out.append(name);
    out.append('>');
}

// Every output starts with the UTF-8 declaration, whatever the part declared when read, which
// matches utf8Markup having turned it into UTF-8.
QByteArray serializeXml(const XmlNode& root) {
    return markupOf(
        [&](MarkupWriter& out) {
            out.append(kXmlDeclaration);
            writeNode(out, root);
        },
        16 * 1024);
}

// Underscores count because any of them may start "_xHHHH_"; so do all controls including tab and
// newline, every surrogate even when paired, and U+FFFE and U+FFFF. True means only that
// cleanCellText must look, not that it will change anything.
bool needsCellTextCleaning(QStringView text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == '_' || c.isSurrogate() || u >= 0xfffe)
            return true;
    }
    return false;
}

QString cleanCellText(const QString& text) {
    // Most texts need nothing; only then is a copy made.
    if (!needsCellTextCleaning(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A literal "_xHHHH_" would be read back as an escape, so its underscore is escaped itself.
        if (u == '_' && i + 6 < text.size() && text.at(i + 1) == u'x' && text.at(i + 6) == u'_') {
            bool hex = true;
            for (int k = 2; k < 6; ++k)
                hex = hex && isxdigit(text.at(i + k).toLatin1());
            if (hex) {
                out += QStringLiteral("_x005F_");
                continue;
            }
        }
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xfffe || u == 0xffff) {
            // Example: U+0001 becomes "_x0001_" and U+FFFE becomes "_xFFFE_". The number is
            // formatted as lower-case hex, the whole escape upper-cased, and the x turned back to
            // lower case. Tab, newline and carriage return pass unescaped.
            out += QStringLiteral("_x%1_").arg(int(u), 4, 16, QLatin1Char('0')).toUpper().replace(u'X', u'x');
            continue;
        }
        // A valid pair is copied together, so its low half is never seen alone; an unpaired half
        // of either kind becomes U+FFFD.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if (c.isSurrogate()) {
            out += QChar(QChar::ReplacementCharacter);
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace spreadsheet
