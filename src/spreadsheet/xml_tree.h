#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>
#include <vector>

class QXmlStreamReader;

namespace spreadsheet {

class MarkupWriter;

// A small element tree for the workbook's shared parts. Names are kept qualified exactly as read
// (no namespace processing), so prefixes and declarations survive a rewrite unchanged.
struct XmlNode {
    enum Kind { Element, Text, Verbatim };
    Kind kind = Element;
    QString name; // qualified name of an element
    QList<QPair<QString, QString>> attrs;
    QString text; // Text: character data; Verbatim: markup written back as is (comments, PIs)
    std::vector<XmlNode> children;

    QStringView localName() const;
    QString prefix() const; // "x" for "x:sheet", empty without a prefix
    QString attr(QStringView qualified) const;
    bool hasAttr(QStringView qualified) const;
    void setAttr(const QString& qualified, const QString& value);
    void removeAttr(QStringView qualified);
    // Child elements by local name.
    XmlNode* child(QStringView local);
    const XmlNode* child(QStringView local) const;
    std::vector<XmlNode*> elements(QStringView local = {});
    // A new element named like this document's elements (same prefix).
    XmlNode makeSibling(const QString& local) const;
};

// Parses one part. A DTD (and with it every entity trick) is refused; so is anything that is not well formed.
// `what` names the part in error messages.
XmlNode parseXml(QByteArray bytes, const QString& what);
// The part's markup as valid UTF-8 without byte-order mark; UTF-16 is converted, other encodings refused.
QByteArray utf8Markup(QByteArray bytes, const QString& what);
// Refuses markup whose XML declaration (in its first 256 bytes) names an encoding other than UTF-8 or UTF-16.
void checkDeclaredEncoding(QByteArrayView head, const QString& what);
// Turns the reader's current token (already read) into the tree; used by parsers that special-case a subtree.
// `budget` is what the tree may still cost in bytes of memory; a part whose tree would cost more is refused
// rather than held (a few megabytes of blanks in the file would otherwise become hundreds in the tree).
void readElementInto(QXmlStreamReader& reader, XmlNode& node, const QString& what, int depth, qint64& budget);
constexpr qint64 kMaxTreeBytes = 128 * 1024 * 1024;
void checkToken(QXmlStreamReader& reader, const QString& what);

// What every part we write starts with.
inline constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
QByteArray serializeXml(const XmlNode& root);
void writeNode(MarkupWriter& out, const XmlNode& node);
// ` name="value"` for each attribute.
void writeAttributes(MarkupWriter& out, const QList<QPair<QString, QString>>& attrs);
QByteArray attributesMarkup(const QList<QPair<QString, QString>>& attrs);
// Characters XML 1.0 cannot carry are written the way spreadsheet files escape them (_xHHHH_).
QString cleanCellText(const QString& text);
// False when cleanCellText would give the text back unchanged.
bool needsCellTextCleaning(QStringView text);

} // namespace spreadsheet
