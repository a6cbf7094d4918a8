/*
 * A tag-level scanner for workbook XML, plus helpers for reading and writing sheet markup.
 * MarkupScanner::next walks a byte buffer tag by tag, skips the text between tags, and throws
 * Error on broken markup or a document type definition. skipElement builds on next() to jump past
 * a whole element. forEachAttribute and decodeAttribute split and unescape the raw attribute text
 * that the scanner has already checked. The remaining functions validate UTF-8 and XML fragments,
 * parse cell references, drop tabSelected from a sheetView, and write escaped UTF-8, decimals and
 * column letters straight into an output buffer.
 */
#include "sheet_markup.h"

#include "cell_range.h"
#include "error.h"

#include <QXmlStreamReader>
#include <cstring>

namespace spreadsheet {

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

// Drops any namespace prefix, so "x:c" gives "c".
QByteArrayView MarkupTag::localName() const {
    const qsizetype colon = name.indexOf(':');
    return colon < 0 ? name : name.sliced(colon + 1);
}

// Always throws, which is why callers such as skipElement may end on a call to it without
// returning a value.
void MarkupScanner::fail(const QString& detail) const {
    throw Error(QStringLiteral("文件已损坏或不是Excel工作簿（%1 %2）").arg(m_what, detail));
}

// Looks for the next '<' from m_pos and leaves m_pos at the tag's end, so each call continues
// where the last one stopped. If no '<' is left, it moves m_pos to the end and returns false.
// Comments, CDATA and processing instructions come back as Other. For Start and Empty tags,
// attributes holds the raw text between the name and '>' or "/>", leading blanks included.
bool MarkupScanner::next(MarkupTag& tag) {
    const qsizetype n = m_text.size();
    const char* data = m_text.data();
    const void* lt = m_pos < n ? std::memchr(data + m_pos, '<', size_t(n - m_pos)) : nullptr;
    if (!lt) {
        m_pos = n;
        return false;
    }
    const qsizetype begin = static_cast<const char*>(lt) - data;
    tag = MarkupTag();
    tag.begin = begin;
    const QByteArrayView rest = m_text.sliced(begin);
    // The search starts two bytes past '<', so the terminator cannot reuse the opener's own
    // characters. For example, "<?>" is reported as incomplete.
    auto closeAt = [&](const char* terminator) {
        const qsizetype at = m_text.indexOf(QByteArrayView(terminator), begin + 2);
        if (at < 0)
            fail(QStringLiteral("标记不完整"));
        tag.kind = MarkupTag::Other;
        tag.end = at + qsizetype(std::strlen(terminator));
        m_pos = tag.end;
        return true;
    };
    if (rest.startsWith("<!--"))
        return closeAt("-->");
    if (rest.startsWith("<![CDATA["))
        return closeAt("]]>");
    if (rest.startsWith("<?"))
        return closeAt("?>");
    // Any other "<!" construct, such as a DOCTYPE, is refused outright rather than skipped.
    if (rest.startsWith("<!"))
        throw Error(QStringLiteral("工作簿部件 %1 含有不允许的文档类型定义").arg(m_what));
    qsizetype i = begin + 1;
    const bool endTag = i < n && data[i] == '/';
    if (endTag)
        ++i;
    const qsizetype nameStart = i;
    // A name stops at a blank, '>', '/', '=', '<' or a quote. An empty name fails, so "< a>" is
    // rejected.
    while (i < n && !isBlank(data[i]) && data[i] != '>' && data[i] != '/' && data[i] != '=' && data[i] != '<' &&
           data[i] != '"' && data[i] != '\'')
        ++i;
    if (i == nameStart)
        fail(QStringLiteral("标记无效"));
    tag.name = m_text.sliced(nameStart, i - nameStart);
    if (endTag) {
        while (i < n && isBlank(data[i]))
            ++i;
        if (i >= n || data[i] != '>')
            fail(QStringLiteral("结束标记无效"));
        tag.kind = MarkupTag::End;
        tag.end = m_pos = i + 1;
        return true;
    }
    const qsizetype attrStart = i;
    for (;;) {
        // Each attribute must be preceded by at least one blank. `blanks` records where this pass
        // began, so `<c r="A1"s="2">` fails here.
        const qsizetype blanks = i;
        while (i < n && isBlank(data[i]))
            ++i;
        if (i >= n)
            fail(QStringLiteral("标记不完整"));
        // A '/' ends the tag only when '>' follows it. A lone '/' stops the name loop below at
        // once and fails there as an empty name.
        if (data[i] == '>' || (data[i] == '/' && i + 1 < n && data[i + 1] == '>')) {
            tag.kind = data[i] == '>' ? MarkupTag::Start : MarkupTag::Empty;
            tag.attributes = m_text.sliced(attrStart, i - attrStart);
            tag.end = m_pos = i + (data[i] == '>' ? 1 : 2);
            return true;
        }
        if (i == blanks)
            fail(QStringLiteral("属性无效"));
        const qsizetype attrName = i;
        while (i < n && !isBlank(data[i]) && data[i] != '=' && data[i] != '>' && data[i] != '/' && data[i] != '<')
            ++i;
        if (i == attrName)
            fail(QStringLiteral("属性无效"));
        while (i < n && isBlank(data[i]))
            ++i;
        if (i >= n || data[i] != '=')
            fail(QStringLiteral("属性无效"));
        ++i;
        while (i < n && isBlank(data[i]))
            ++i;
        if (i >= n || (data[i] != '"' && data[i] != '\''))
            fail(QStringLiteral("属性无效"));
        const char quote = data[i];
        // The value must close with the same quote and may not contain '<'. Entity references are
        // not checked here.
        const void* close = std::memchr(data + i + 1, quote, size_t(n - i - 1));
        if (!close)
            fail(QStringLiteral("属性无效"));
        const qsizetype quoteAt = static_cast<const char*>(close) - data;
        if (m_text.sliced(i + 1, quoteAt - i - 1).contains('<'))
            fail(QStringLiteral("属性无效"));
        i = quoteAt + 1;
    }
}

// Call this after next() has returned `start` as a Start tag. It consumes input up to the matching
// End and returns that tag. Open names sit on a fixed stack of 256. Each End must equal the
// innermost name exactly, prefix included. Empty and Other tags leave the depth unchanged.
MarkupTag MarkupScanner::skipElement(const MarkupTag& start) {
    constexpr int kMaxDepth = 256;
    QByteArrayView open[kMaxDepth];
    int depth = 0;
    open[depth++] = start.name;
    MarkupTag tag;
    while (next(tag)) {
        if (tag.kind == MarkupTag::Start) {
            if (depth == kMaxDepth)
                throw Error(QStringLiteral("工作簿部件 %1 嵌套过深").arg(m_what));
            open[depth++] = tag.name;
        } else if (tag.kind == MarkupTag::End) {
            if (tag.name != open[depth - 1])
                fail(QStringLiteral("标记不匹配"));
            if (--depth == 0)
                return tag;
        }
    }
    fail(QStringLiteral("标记不完整"));
}

// Hands fn each name and still-escaped value, in order. Both are views into the same buffer as
// `attributes`, and withoutTabSelected relies on that to turn them into offsets.
void forEachAttribute(QByteArrayView attributes, const std::function<void(QByteArrayView, QByteArrayView)>& fn) {
    // The scanner has checked the syntax, so this walk only needs to find the pieces.
    qsizetype i = 0;
    const qsizetype n = attributes.size();
    while (i < n) {
        while (i < n && isBlank(attributes[i]))
            ++i;
        if (i >= n)
            return;
        const qsizetype nameStart = i;
        while (i < n && !isBlank(attributes[i]) && attributes[i] != '=')
            ++i;
        const QByteArrayView name = attributes.sliced(nameStart, i - nameStart);
        // Steps over '=' and any blanks to reach the opening quote.
        while (i < n && attributes[i] != '"' && attributes[i] != '\'')
            ++i;
        if (i >= n)
            return;
        const char quote = attributes[i];
        const qsizetype valueStart = ++i;
        while (i < n && attributes[i] != quote)
            ++i;
        fn(name, attributes.sliced(valueStart, i - valueStart));
        ++i;
    }
}

// Text without '&' is converted directly. For example, "a&#x41;b" gives "aAb". The result is
// nullopt when there is no ';' within 12 bytes of '&', when a named reference is not one of the
// five XML ones, or when a number is invalid, zero, a surrogate or above 0x10FFFF.
std::optional<QString> decodeAttribute(QByteArrayView raw) {
    if (!raw.contains('&'))
        return QString::fromUtf8(raw);
    QString out;
    qsizetype i = 0;
    while (i < raw.size()) {
        const qsizetype amp = raw.indexOf('&', i);
        if (amp < 0) {
            out += QString::fromUtf8(raw.sliced(i));
            break;
        }
        out += QString::fromUtf8(raw.sliced(i, amp - i));
        const qsizetype semi = raw.indexOf(';', amp);
        if (semi < 0 || semi - amp > 12)
            return std::nullopt;
        const QByteArrayView ref = raw.sliced(amp + 1, semi - amp - 1);
        if (ref == "lt")
            out += u'<';
        else if (ref == "gt")
            out += u'>';
        else if (ref == "amp")
            out += u'&';
        else if (ref == "quot")
            out += u'"';
        else if (ref == "apos")
            out += u'\'';
        else if (ref.startsWith('#')) {
            bool ok = false;
            // Only a lowercase 'x' selects hex. "#X41" goes to the decimal branch, fails to parse,
            // and yields nullopt.
            const uint code = ref.startsWith("#x") ? ref.sliced(2).toByteArray().toUInt(&ok, 16)
                                                   : ref.sliced(1).toByteArray().toUInt(&ok, 10);
            if (!ok || code == 0 || code > 0x10ffff || (code >= 0xd800 && code < 0xe000))
                return std::nullopt;
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        } else {
            return std::nullopt;
        }
        i = semi + 1;
    }
    return out;
}

// Accepts one to nine ASCII digits only, so the largest value, 999999999, cannot overflow an int.
// Signs are rejected, "0" gives 0, and `value` is left untouched on failure.
bool parsePositive(QByteArrayView text, int& value) {
    if (text.isEmpty() || text.size() > 9)
        return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

// Reads leading letters, in either case, as a base-26 column, then a row. For example, "AB12"
// gives column 28 and row 12. The column is checked after each letter, so a long run of letters
// stops before it can overflow. "$A$1" and "A" are rejected, and the outputs are left untouched on
// failure.
bool parseCellRef(QByteArrayView text, int& row, int& col) {
    qsizetype i = 0;
    int c = 0;
    while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) {
        // OR-ing with 0x20 turns an uppercase ASCII letter into lowercase.
        c = c * 26 + ((text[i] | 0x20) - 'a' + 1);
        if (c > kMaxColumns)
            return false;
        ++i;
    }
    int r = 0;
    if (i == 0 || !parsePositive(text.sliced(i), r) || r < 1 || r > kMaxRows)
        return false;
    row = r;
    col = c;
    return true;
}

// Only the first sheetView before sheetData is examined. If it has tabSelected set to "1" or
// "true", a copy is returned with that attribute removed; in every other case the input comes back
// unchanged.
QByteArray withoutTabSelected(const QByteArray& markup, const QString& what) {
    MarkupScanner scanner(markup, what);
    MarkupTag tag;
    while (scanner.next(tag)) {
        if (tag.kind == MarkupTag::Other || tag.kind == MarkupTag::End)
            continue;
        if (tag.localName() == "sheetData")
            break;
        if (tag.localName() != "sheetView")
            continue;
        qsizetype from = -1, to = -1;
        forEachAttribute(tag.attributes, [&](QByteArrayView name, QByteArrayView value) {
            if (name == "tabSelected" && (value == "1" || value == "true")) {
                // Offsets come from views into `markup`. `to` is one past the closing quote, and
                // the blanks before the name are removed as well. For example, `<sheetView
                // tabSelected="1" workbookViewId="0">` becomes `<sheetView workbookViewId="0">`.
                from = name.data() - markup.constData();
                to = value.data() + value.size() + 1 - markup.constData();
            }
        });
        if (from < 0)
            break;
        while (from > 0 && isBlank(markup[from - 1]))
            --from;
        return QByteArray(markup).remove(from, to - from);
    }
    return markup;
}

bool isValidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Runs of ASCII go eight bytes at a time.
        while (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        char32_t code;
        // Lead bytes 0x80–0xC1 and 0xF5–0xFF fall to the final branch. This rejects stray
        // continuation bytes, two-byte overlongs and out-of-range lead bytes.
        if (c >= 0xc2 && c <= 0xdf) {
            extra = 1;
            code = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            extra = 2;
            code = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The last byte of the sequence, at i + extra, must lie inside the buffer.
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (p[i + k] & 0x3f);
        }
        // Rejects three- and four-byte overlongs, surrogate code points, and values above
        // U+10FFFF.
        if ((extra == 2 && (code < 0x800 || (code >= 0xd800 && code < 0xe000))) ||
            (extra == 3 && (code < 0x10000 || code > 0x10ffff)))
            return false;
        i += extra + 1;
    }
    return true;
}

// Wrapping the content in <x>…</x> accepts fragments with several top-level elements or bare text.
// It returns false on a parse error, a DTD or an entity reference the reader reports. Namespace
// processing is off, so undeclared prefixes pass.
bool isWellFormedContent(QByteArrayView content) {
    QByteArray wrapped;
    wrapped.reserve(content.size() + 8);
    wrapped.append("<x>").append(content).append("</x>");
    QXmlStreamReader reader(wrapped);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return false;
    }
    return !reader.hasError();
}

void appendEscapedUtf8(QByteArray& out, QStringView text, bool attribute) {
    // Encoded here rather than through a converted copy: this runs once for every text cell of an export.
    const qsizetype start = out.size();
    // Six bytes per UTF-16 unit covers every case: "&quot;" is six bytes, a single non-ASCII unit
    // writes at most three, and a surrogate pair writes four for its two units. The unused tail is
    // cut off at the end.
    out.resize(start + text.size() * 6); // the longest escape is six bytes
    char* p = out.data() + start;
    auto put = [&p](const char* s) {
        while (*s)
            *p++ = *s++;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            switch (c) {
            case '&':
                put("&amp;");
                continue;
            case '<':
                put("&lt;");
                continue;
            case '>':
                put("&gt;");
                continue;
            // '\r' is always written as a reference so that line-end handling cannot drop it. Tab
            // and newline are escaped only inside attributes, where a reader would otherwise turn
            // them into spaces.
            case '\r':
                put("&#13;");
                continue;
            case '"':
                if (attribute) {
                    put("&quot;");
                    continue;
                }
                break;
            case '\t':
                if (attribute) {
                    put("&#9;");
                    continue;
                }
                break;
            case '\n':
                if (attribute) {
                    put("&#10;");
                    continue;
                }
                break;
            default:
                break;
            }
            *p++ = char(c);
            continue;
        }
        // A surrogate without its partner is written as U+FFFD.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        else if (QChar::isSurrogate(c))
            c = 0xfffd;
        if (c < 0x800) {
            *p++ = char(0xc0 | (c >> 6));
        } else if (c < 0x10000) {
            *p++ = char(0xe0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3f));
        } else {
            *p++ = char(0xf0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3f));
            *p++ = char(0x80 | ((c >> 6) & 0x3f));
        }
        *p++ = char(0x80 | (c & 0x3f));
    }
    out.truncate(p - out.data());
}

void appendDecimal(QByteArray& out, qint64 value) {
    // 24 bytes hold the 19 digits of the most negative value plus its sign. Subtracting in
    // unsigned arithmetic gives its magnitude without overflow, and the do-while writes "0" for
    // zero.
    char buf[24];
    int i = 24;
    const bool negative = value < 0;
    quint64 v = negative ? 0 - quint64(value) : quint64(value);
    do {
        buf[--i] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative)
        buf[--i] = '-';
    out.append(buf + i, 24 - i);
}

// Writes the column in bijective base 26. For example, 28 gives 'B' from (27 % 26) and leaves 27 /
// 26 = 1, which gives 'A', so the result is "AB". At most four letters are kept, and a value of
// zero or less writes nothing.
void appendColumnLetters(QByteArray& out, int col) {
    char buf[4];
    int i = 4;
    while (col > 0 && i > 0) {
        buf[--i] = char('A' + (col - 1) % 26);
        col = (col - 1) / 26;
    }
    out.append(buf + i, 4 - i);
}

} // namespace spreadsheet
