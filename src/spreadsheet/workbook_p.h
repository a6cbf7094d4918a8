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
    int appendDeduplicated(const QString& section, XmlNode item, QHash<QByteArray, int>& seen,
                           const QString& itemLocal);
    XmlNode m_root;
    bool m_modified = false;
    QHash<StyleKey, int> m_resolved;
    QHash<QByteArray, int> m_fonts;
    QHash<QByteArray, int> m_xfs;
    bool m_indexed = false;
    int m_thinBorder = -1;
};

size_t qHash(const StyleSheet::StyleKey& k, size_t seed = 0);

// A sheet holds one of these for every cell written, so it is kept small: an export of a large grid holds
// hundreds of thousands, and its values share their text with the grid's.
struct SheetCell {
    enum Kind { Source, Empty, Text, Number };
    QString value; // Text/Number: the value; Source: the cell's markup as read, with its address put in
    int baseXf = -1;
    quint16 col : 15 = 0;
    quint16 restyled : 1 = 0;
    quint16 change : 14 = 0; // index into the sheet's table of format changes
    Kind kind : 2 = Empty;
};
static_assert(sizeof(SheetCell) == 32);
constexpr int kMaxFormatChanges = (1 << 14) - 1;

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
class MarkupWriter;
class Package;
class PartReader;
struct MarkupTag;

// The part as the file holds it, before any of this session's edits.
PartReader openOriginalPart(WorkbookData& book, const QString& part);

// Shared by the reading, editing and writing of a sheet.
Error damagedSheet(const QString& detail);
// The sheet's element of that name, added in the order the format wants when missing.
XmlNode* ensureChild(XmlNode& root, const QString& local);
void removeChild(XmlNode& root, QStringView local);
// Puts `name="value"` into the start tag of `markup`, replacing an attribute of that name.
QString patchAttribute(const QString& markup, const QString& name, const QString& value);
int lastColumnOf(const SheetRow& row);
int firstColumnOf(const SheetRow& row);
// Reads the attributes of a row's start tag into the row (all but r and spans, which are not kept) and its number
// into `r`; false when they are not what the format allows.
bool readRowAttributes(QByteArrayView attributes, SheetRow& row, int& r);
quint32 checksum(QByteArrayView bytes);

// What a sheet we wrote says about itself in the note left with its part: where its cells lie and which rows carry
// attributes of their own, and the checksums of the markup before and after its cells. An export that clears all
// the cells of such a sheet reads only that markup, not the cells.
struct SheetNote {
    quint32 headLength = 0; // the markup up to and including the cell data's start tag
    quint32 headCrc = 0;
    quint32 tailCrc = 0;                                   // the markup from the cell data's end tag on
    CellRange cells{0, 0, 0, 0};                           // top 0: no cells
    std::vector<std::pair<int, QByteArray>> rowAttributes; // as written in the row's start tag
    QByteArray encode() const;
    static std::optional<SheetNote> decode(QByteArrayView bytes);
};

struct Worksheet::Impl {
    WorkbookData* book = nullptr;
    QString name;
    QString part;
    // The part's markup as UTF-8, which Source cells and pending rows point into. Read only when one of them is
    // needed: a sheet whose old cells are all cleared is scanned once, in a small window, and never held whole.
    QByteArray source;
    XmlNode root;
    QString sheetDataName;
    std::map<int, SheetRow> rows;
    std::map<int, QList<QPair<QString, QString>>> cols;
    std::vector<CellRange> merges;
    std::vector<FormatChange> changes{FormatChange()};
    std::optional<CellRange> unreadCells; // where the cells lie that the part holds and have not been read
    bool dirty = false;
    bool droppedSourceCells = false;
    int cachedRowNumber = 0; // the row cellAt found last (rows are never removed)
    SheetRow* cachedRow = nullptr;

    // Reads the part; with `cellsOnly`, only its rows, into a sheet whose other markup was read from its note.
    void parse(PartReader& reader, bool cellsOnly = false);
    // Reads the sheet from what its note gives, leaving its cells unread; false when it has no note to go by.
    bool openFromNote(Package& pkg);
    // Reads the cells a sheet opened from its note left unread: everything but clearing them all needs them.
    void ensureCells() {
        if (unreadCells)
            readUnreadCells();
    }
    const QByteArray& sourceBytes();
    void createEmpty(const QString& mainNamespace, const QString& relNamespace);
    // Brings the tree's dimension, columns and merges up to date and settles every format the cells need.
    void prepareSave(StyleSheet& styles);
    // The part's markup; prepareSave() must have run, so that the styles it uses already exist.
    void writeMarkup(MarkupWriter& out, StyleSheet& styles);
    SheetCell& cellAt(int row, int col);
    SheetCell* findCell(int row, int col);
    void materialize(int rowNumber, SheetRow& row);
    quint16 changeIndex(const FormatChange& change);
    quint16 mergedChange(quint16 base, const FormatChange& change);
    void unselect();
    QString q(const QString& local) const;

private:
    class Formats;
    struct CellScan;
    void readUnreadCells();
    qsizetype scanRow(MarkupScanner& scanner, const MarkupTag& tag, qint64 base, CellScan& scan);
    void readTree(const QByteArray& markup);
};

} // namespace spreadsheet
