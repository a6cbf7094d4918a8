#pragma once

#include "zip_writer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstring>
#include <functional>
#include <optional>

namespace spreadsheet {

// One tag of a part's UTF-8 markup. The worksheet's cell data is found with these alone, so that a sheet
// whose cells are all replaced is never parsed cell by cell.
struct MarkupTag {
    enum Kind { Start, End, Empty, Other }; // Other: comment, processing instruction, CDATA
    Kind kind = Other;
    QByteArrayView name; // qualified
    QByteArrayView attributes;
    qsizetype begin = 0; // '<'
    qsizetype end = 0;   // one past '>'
    QByteArrayView localName() const;
};

// Walks the tags of a text; malformed tags and document type declarations throw Error naming `what`.
class MarkupScanner {
public:
    MarkupScanner(QByteArrayView text, const QString& what, qsizetype from = 0)
        : m_text(text), m_what(what), m_pos(from) {}
    bool next(MarkupTag& tag);
    // Skips to the end tag that closes `start`, checking that the tags between are balanced.
    MarkupTag skipElement(const MarkupTag& start);

private:
    [[noreturn]] void fail(const QString& detail) const;
    QByteArrayView m_text;
    const QString& m_what;
    qsizetype m_pos;
};

// Calls fn(name, raw value) for each attribute of a scanned start tag.
void forEachAttribute(QByteArrayView attributes, const std::function<void(QByteArrayView, QByteArrayView)>& fn);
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

} // namespace spreadsheet
