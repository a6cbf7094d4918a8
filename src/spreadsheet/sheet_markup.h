#pragma once

#include "zip_writer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstring>
#include <optional>

namespace spreadsheet {

// Whether `bytes` is the literal `text`, without the cost of a general comparison: markup of every cell is
// compared with these.
template <qsizetype N> bool bytesAre(QByteArrayView bytes, const char (&text)[N]) {
    return bytes.size() == N - 1 && std::memcmp(bytes.data(), text, N - 1) == 0;
}

inline bool sameBytes(QByteArrayView a, QByteArrayView b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

// One tag of a part's UTF-8 markup. The worksheet's cell data is found with these alone, so that a sheet
// whose cells are all replaced is never parsed cell by cell.
struct MarkupTag {
    enum Kind { Start, End, Empty, Other }; // Other: comment, processing instruction, CDATA
    Kind kind = Other;
    QByteArrayView name; // qualified
    QByteArrayView attributes;
    qsizetype begin = 0; // '<'
    qsizetype end = 0;   // one past '>'
    QByteArrayView localName() const {
        const void* colon = std::memchr(name.data(), ':', size_t(name.size()));
        return colon ? name.sliced(static_cast<const char*>(colon) - name.data() + 1) : name;
    }
    template <qsizetype N> bool localNameIs(const char (&local)[N]) const { return bytesAre(localName(), local); }
};

// Thrown by a scanner over part of a text that reached the end of what it was given in the middle of something.
struct IncompleteMarkup {};

// Walks the tags of a text; malformed tags and document type declarations throw Error naming `what`. A scanner
// over the first part of a longer text (`partial`) throws IncompleteMarkup where the text it has runs out.
class MarkupScanner {
public:
    MarkupScanner(QByteArrayView text, const QString& what, qsizetype from = 0, bool partial = false)
        : m_text(text), m_what(what), m_pos(from), m_partial(partial) {}
    bool next(MarkupTag& tag);
    // Skips to the end tag that closes `start`, checking that the tags between are balanced.
    MarkupTag skipElement(const MarkupTag& start);

private:
    bool skipPlainElement(const MarkupTag& start, MarkupTag& endTag);
    [[noreturn]] void fail(const QString& detail) const;
    [[noreturn]] void incomplete() const;
    QByteArrayView m_text;
    const QString& m_what;
    qsizetype m_pos;
    bool m_partial;
};

// Calls fn(name, raw value) for each attribute of a scanned start tag.
template <typename Fn> void forEachAttribute(QByteArrayView attributes, Fn&& fn) {
    // The scanner has checked the syntax, so this walk only needs to find the pieces.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    qsizetype i = 0;
    const qsizetype n = attributes.size();
    while (i < n) {
        while (i < n && blank(attributes[i]))
            ++i;
        if (i >= n)
            return;
        const qsizetype nameStart = i;
        while (i < n && !blank(attributes[i]) && attributes[i] != '=')
            ++i;
        const QByteArrayView name = attributes.sliced(nameStart, i - nameStart);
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
// An attribute value with its character references resolved; nullopt for a reference XML does not define.
std::optional<QString> decodeAttribute(QByteArrayView raw);
// "B7" as UTF-8 bytes.
bool parseCellRef(QByteArrayView text, int& row, int& col);
bool parsePositive(QByteArrayView text, int& value);

// The sheet's markup with the first sheet view no longer marked as selected; unchanged when it was not.
QByteArray withoutTabSelected(const QByteArray& markup, const QString& what);

bool isValidUtf8(QByteArrayView bytes);
// Checks that a run of element content is well formed (names may carry undeclared prefixes).
bool isWellFormedContent(QByteArrayView content);

// Markup written into a buffer of bounded size that is handed on to a sink whenever it fills, so that a sheet of
// any size is written without being held whole.
class MarkupWriter {
public:
    explicit MarkupWriter(PartSink& sink, qsizetype capacity = 128 * 1024);
    MarkupWriter(const MarkupWriter&) = delete;
    MarkupWriter& operator=(const MarkupWriter&) = delete;

    void append(QByteArrayView bytes) {
        char* p = room(bytes.size());
        std::memcpy(p, bytes.data(), size_t(bytes.size()));
        m_used += bytes.size();
    }
    void append(char c) {
        *room(1) = c;
        ++m_used;
    }
    void appendDecimal(qint64 value);
    void appendColumnLetters(int col);
    // Text escaped for element content (or, with `attribute`, for a quoted attribute value), as UTF-8.
    void appendEscaped(QStringView text, bool attribute = false);
    // Hands what is left to the sink.
    void finish();
    // Hands what is gathered to the sink, and tells it that what follows can be read on its own.
    void restartHere() {
        finish();
        m_sink.restartHere();
    }
    void leaveNote(const QByteArray& payload) { m_sink.leaveNote(payload); }

private:
    char* room(qsizetype n) {
        if (m_buffer.size() - m_used < n)
            makeRoom(n);
        return m_buffer.data() + m_used;
    }
    void makeRoom(qsizetype n);
    PartSink& m_sink;
    QByteArray m_buffer;
    qsizetype m_used = 0;
};

// Collects what a writer hands on, for markup that must be checked before it goes further.
class BytesSink final : public PartSink {
public:
    void write(QByteArrayView data) override { bytes += data; }
    QByteArray bytes;
};

// The markup `write` makes with a writer of its own, held in memory.
template <typename Fn> QByteArray markupOf(Fn&& write, qsizetype capacity = 4096) {
    BytesSink sink;
    MarkupWriter out(sink, capacity);
    write(out);
    out.finish();
    return std::move(sink.bytes);
}

} // namespace spreadsheet
