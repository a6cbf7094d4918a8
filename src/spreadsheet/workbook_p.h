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

    struct StyleKey {
        int baseXf;
        double fontSize;
        int decimals;
        qint8 horizontal, vertical, border;
        bool operator==(const StyleKey&) const = default;
    };

private:
    // The section's element, added in schema order when missing. Adding one moves its siblings, so a pointer
    // returned earlier must not be used after another call.
    XmlNode* ensure(const QString& local);
    void ensureDefaults();
    int fontWithSize(int baseFont, double size);
    int thinBorder();
    int numberFormat(int decimals);
    int appendDeduplicated(const QString& section, XmlNode item, QHash<QString, int>& seen, const QString& itemLocal);
    XmlNode m_root;
    bool m_modified = false;
    QHash<StyleKey, int> m_resolved;
    QHash<QString, int> m_fonts;
    QHash<QString, int> m_xfs;
    bool m_indexed = false;
    int m_thinBorder = -1;
};

size_t qHash(const StyleSheet::StyleKey& k, size_t seed = 0);

struct SheetCell {
    enum Kind : quint8 { Source, Empty, Text, Number };
    Kind kind = Empty;
    bool restyled = false;
    quint16 change = 0; // index into the sheet's table of format changes
    int col = 0;
    int baseXf = -1;
    int len = 0;       // Source: length of the cell's markup
    qsizetype pos = 0; // Source: where the markup starts in the part's bytes
    QString value;     // Text/Number: the value; Source: the markup when it had to be patched
};

struct SheetRow {
    QList<QPair<QString, QString>> attrs; // everything but r and spans
    int baseXf = -1;
    bool restyled = false;
    quint16 change = 0;
    // A row read from the file keeps its cells as markup until something needs them one by one, so a sheet
    // whose old block is cleared is never read cell by cell.
    bool pending = false;
    bool pendingNeedsCells = false; // a cell without address or a foreign element: read before writing
    int firstCol = 0, lastCol = 0;  // of the pending cells; 0 when the row has none
    qsizetype contentBegin = 0, contentEnd = 0;
    std::vector<SheetCell> cells; // ascending columns
};

struct WorkbookData;
class MarkupScanner;
struct MarkupTag;

struct Worksheet::Impl {
    WorkbookData* book = nullptr;
    QString name;
    QString part;
    QByteArray source; // the part's markup as UTF-8; Source cells and pending rows point into it
    XmlNode root;
    QString sheetDataName;
    std::map<int, SheetRow> rows;
    std::map<int, QList<QPair<QString, QString>>> cols;
    std::vector<CellRange> merges;
    std::vector<FormatChange> changes{FormatChange()};
    bool dirty = false;
    bool droppedSourceCells = false;
    int cachedRowNumber = 0; // the row cellAt found last; forgotten when a row is removed
    SheetRow* cachedRow = nullptr;

    void parse(QByteArray bytes);
    void createEmpty(const QString& mainNamespace, const QString& relNamespace);
    QByteArray serialize(StyleSheet& styles);
    SheetCell& cellAt(int row, int col);
    SheetCell* findCell(int row, int col);
    void materialize(int rowNumber, SheetRow& row);
    quint16 changeIndex(const FormatChange& change);
    quint16 mergedChange(quint16 base, const FormatChange& change);
    void unselect();
    QString q(const QString& local) const;

private:
    MarkupTag scanSheetData(MarkupScanner& scanner, const MarkupTag& open);
    void readTree(const QByteArray& markup);
};

} // namespace spreadsheet
