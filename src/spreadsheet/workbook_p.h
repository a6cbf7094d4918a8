#pragma once

#include "workbook.h"
#include "xml_tree.h"

#include <QHash>
#include <map>
#include <vector>

namespace spreadsheet {

namespace ns {
inline const QString kMain = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
inline const QString kRel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
inline const QString kPackageRel = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
inline const QString kContentTypes = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
} // namespace ns

// The workbook's styles part, extended (never renumbered) with the formats the edits need.
class StyleSheet {
public:
    void load(XmlNode root);
    void createDefault();
    // The cell format index for a cell whose format was `baseXf` (-1: none) after `change`, with `decimals`
    // fixed decimals for a number (-1: leave the number format alone).
    int resolve(int baseXf, const FormatChange& change, int decimals);
    bool modified() const { return m_modified; }
    const XmlNode& root() const { return m_root; }

private:
    XmlNode* ensure(const QString& local);
    int fontWithSize(int baseFont, double size);
    int thinBorder();
    int numberFormat(int decimals);
    int appendDeduplicated(XmlNode* list, XmlNode item, QHash<QString, int>& seen, const QString& itemLocal);
    XmlNode m_root;
    bool m_modified = false;
    QHash<QString, int> m_resolved;
    QHash<QString, int> m_fonts;
    QHash<QString, int> m_xfs;
    bool m_indexed = false;
    int m_thinBorder = -1;
};

struct SheetCell {
    enum Kind : quint8 { Source, Empty, Text, Number };
    int col = 0;
    Kind kind = Empty;
    bool restyled = false;
    int baseXf = -1;
    qsizetype pos = 0; // Source: the cell's markup in the part's text
    qsizetype len = 0;
    QString value; // Text/Number: the value; Source: the markup when it had to be patched
    FormatChange change;
};

struct SheetRow {
    QList<QPair<QString, QString>> attrs; // everything but r and spans
    int baseXf = -1;
    bool restyled = false;
    FormatChange change;
    std::vector<SheetCell> cells; // ascending columns
};

struct WorkbookData;

struct Worksheet::Impl {
    WorkbookData* book = nullptr;
    QString name;
    QString part;
    QString source; // the part's text as read; Source cells point into it
    XmlNode root;
    QString sheetDataName;
    std::map<int, SheetRow> rows;
    std::map<int, QList<QPair<QString, QString>>> cols;
    std::vector<CellRange> merges;
    bool dirty = false;
    bool droppedSourceCells = false;

    void parse(const QByteArray& bytes);
    void createEmpty(const QString& mainNamespace, const QString& relNamespace);
    QByteArray serialize(StyleSheet& styles);
    SheetCell& cellAt(int row, int col);
    SheetCell* findCell(int row, int col);
    QString q(const QString& local) const;
};

} // namespace spreadsheet
