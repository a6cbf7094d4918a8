#pragma once

#include "cell_range.h"
#include "error.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace spreadsheet {

enum class HAlign { General, Left, Center, Right };
enum class VAlign { Top, Center, Bottom, Distributed };

// A change of format; what is left unset keeps the cell's current format.
struct FormatChange {
    std::optional<HAlign> horizontal;
    std::optional<VAlign> vertical;
    std::optional<double> fontSize; // points
    std::optional<bool> thinBorders;
    void mergeFrom(const FormatChange& o);
    bool operator==(const FormatChange&) const = default;
};

class Workbook;

// One worksheet of an open workbook. Edits stay in memory until the workbook is saved.
class Worksheet {
public:
    ~Worksheet();
    QString name() const;

    // Last row and column holding a cell or a merge; {0, 0} for an empty sheet.
    std::pair<int, int> usedExtent() const;
    // Removes values, formats and merges of the block (as the spreadsheet's Clear does).
    void clear(const CellRange& range);

    void setText(int row, int col, const QString& text);
    // `literal` is a plain decimal number ("-12.50") as isPlainNumber() takes it; it is stored exactly as written
    // and shown with as many decimals as it has, so the cell shows the literal itself.
    void setNumber(int row, int col, const QString& literal);
    void clearValue(int row, int col);
    // Value as stored by this session's edits; empty for cells read from the file.
    QString editedValue(int row, int col) const;

    // Width in the spreadsheet's character units; 0 hides the column.
    void setColumnWidth(int col, double width);
    // Merging a block that overlaps merged blocks merges the smallest block covering them all.
    void merge(const CellRange& range);
    void applyFormat(const CellRange& range, const FormatChange& change);
    // Makes a hidden sheet visible.
    void show();
    // Makes this the sheet the workbook opens on.
    void activate();

private:
    friend class Workbook;
    struct Impl;
    explicit Worksheet(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

// An .xlsx (or, through the LibreOffice converter, .xls) workbook opened for editing. Only the parts an edit
// needs are rewritten; everything else is carried over as it was.
class Workbook {
public:
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Writes a new workbook with one empty sheet "Sheet1" (atomically; an existing file is replaced).
    static void createEmpty(const QString& path);
    // Opens a workbook to edit and save again; a file that is not a regular file (a pipe, a device) is refused
    // before it is read, as its save would be.
    static std::unique_ptr<Workbook> open(const QString& path);
    // A new workbook with one empty sheet "Sheet1" that save() writes to `path`. An .xlsx file is written at
    // once, as createEmpty does; an .xls file only by save(), so that LibreOffice converts it once.
    static std::unique_ptr<Workbook> create(const QString& path);
    static std::unique_ptr<Workbook> openBytes(const QByteArray& data);
    static QByteArray emptyWorkbookBytes();

    QStringList sheetNames() const;
    // The sheet named exactly `name` (letter case counts), or nullptr.
    Worksheet* sheet(const QString& name);
    // Appends a sheet after the last one. Throws for a name the spreadsheet would refuse, including one that
    // differs from an existing name only in letter case.
    Worksheet* addSheet(const QString& name);
    // Makes the workbook's first window visible if a hidden one was saved.
    void showWindow();

    // Writes the edits back to the file it was opened from; on failure the file stays as it was.
    void save();
    QByteArray saveToBytes();

private:
    struct Impl;
    Workbook();
    void prepareParts();
    std::unique_ptr<Impl> d;
};

// Sheet names as the spreadsheet program accepts them.
bool isValidSheetName(const QString& name);
// A plain decimal number as setNumber() takes it: an optional minus, up to 15 digits without a leading zero, and
// up to 10 decimals; at most 15 significant digits, as the spreadsheet programs show no more, and no minus on a
// zero, which they would not show. Such a number, shown with its own decimals, reads exactly as written.
bool isPlainNumber(QStringView text);

// The LibreOffice program used for ".xls"; empty means searching PATH. Tests point it elsewhere.
void setOfficeProgram(const QString& path);
QString officeProgram();

// Called several times a second while LibreOffice converts a file, with what it is doing, so that a window can
// show progress and repaint instead of freezing. None by default.
using ProgressHandler = std::function<void(const QString& stage)>;
void setProgressHandler(ProgressHandler handler);

} // namespace spreadsheet
