#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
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

// Appends text escaped for element content (or, with `attribute`, for a quoted attribute value) as UTF-8.
void appendEscapedUtf8(QByteArray& out, QStringView text, bool attribute = false);
void appendDecimal(QByteArray& out, qint64 value);
void appendColumnLetters(QByteArray& out, int col);

} // namespace spreadsheet
