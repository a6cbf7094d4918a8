#pragma once

#include "cell_table.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <QTableView>
#include <QVector>
#include <optional>

namespace platform {

// Alignment codes of the grid: 0–8 are left/centre/right × top/centre/bottom, 9 is general.
enum GridAlignment {
    AlignLeftTop = 0,
    AlignLeftCenter,
    AlignLeftBottom,
    AlignCenterTop,
    AlignCenterCenter,
    AlignCenterBottom,
    AlignRightTop,
    AlignRightCenter,
    AlignRightBottom,
    AlignGeneral
};

// The cells of a FlexGrid. Fixed rows and columns are ordinary rows and columns, drawn as headers. Cell texts are
// kept in a CellTable: repeated texts once, numbers as numbers; a body given as lists of texts stays as given
// until a cell changes.
class FlexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int RowDataRole = Qt::UserRole + 1;
    static constexpr int FixedRole = Qt::UserRole + 2;

    explicit FlexGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int rows() const { return m_table.rows() + int(m_given.size()); }
    int cols() const { return m_table.cols(); }
    void setRows(int rows);
    void setCols(int cols);
    int fixedRows() const { return m_fixedRows; }
    int fixedCols() const { return m_fixedCols; }
    void setFixedRows(int n);
    void setFixedCols(int n);

    QString text(int row, int col) const;
    void setText(int row, int col, const QString& text);
    QVariant rowData(int row) const;
    void setRowData(int row, const QVariant& value);
    int colAlignment(int col) const;
    void setColAlignment(int col, int code);
    int fixedAlignment(int col) const;
    void setFixedAlignment(int col, int code);
    void setCellBackColor(int row, int col, const QColor& c);
    void setCellForeColor(int row, int col, const QColor& c);
    // Both colours of every cell of the rows × cols, with one change notice for them all.
    void setCellColors(const QList<int>& rows, const QList<int>& cols, const QColor& back, const QColor& fore);
    QColor cellBackColor(int row, int col) const;
    QColor cellForeColor(int row, int col) const;

    // Cells merged into one, anchored at their top-left cell. Merges and colours belong to the rows they were set
    // on: they move with those rows when rows are inserted or removed above them, and a refill drops them.
    void mergeCells(int row, int col, int rowSpan, int colSpan);
    // Merges every run of two or more neighbouring body rows whose cells in the column show the same text, not an
    // empty one, with one change notice for them all.
    void mergeEqualRows(int col);
    QSize span(const QModelIndex& index) const override;
    struct Merge {
        int row, col, rowSpan, colSpan;
        bool operator==(const Merge&) const = default;
    };
    const QVector<Merge>& merges() const { return m_merges; }

    void insertRow(int at, const QStringList& cells);
    void removeRowAt(int row);
    // Replaces every row below the fixed rows in one reset. The lists are kept as they are given until a cell of
    // the grid changes: a grid that is filled and then only read (most are) pays nothing to be filled.
    void setBody(QVector<QStringList> rows, QVector<QVariant> rowData = {});
    // The same with rows built one by one into a table of the grid's columns, which the grid takes over whole:
    // a large body is never held twice.
    void setBody(CellTable rows, QVector<QVariant> rowData = {});

signals:
    // Every merge may have changed; views take them all again.
    void mergesChanged();
    // One merge was added and none was touched: views add just that one.
    void mergeAdded(int row, int col, int rowSpan, int colSpan);

private:
    void checkCell(int row, int col) const;
    static quint64 cellKey(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
    static int rowOfKey(quint64 key) { return int(key >> 32); }
    static int colOfKey(quint64 key) { return int(quint32(key)); }
    Qt::Alignment alignmentFor(int row, int col) const;
    // Keeps colours and merges on their rows when `count` rows are inserted (count > 0) or removed (count < 0) at
    // `at`; colours and merges of removed rows go. True when a merge changed: the caller tells the views once its
    // change is complete.
    bool moveRowState(int at, int count);
    // Drops colours and merges outside rows × cols; true when a merge changed, as above.
    bool dropStateOutside(int rows, int cols);
    void setMerges(QVector<Merge> merges);
    // Writes the grid's fixed rows into the first rows of a table of its columns.
    void copyFixedRows(CellTable& to) const;
    // The table, whose first rows are the fixed rows, becomes the grid's cells; `given` are the texts of the rows
    // after the table's.
    void takeBody(CellTable body, QVector<QVariant> rowData, QVector<QStringList> given = {});
    QString cellText(int row, int col) const;
    // Puts the rows kept as given into the table's cells, before anything but a read of a text.
    void settle();

    CellTable m_table{2};
    QVector<QStringList> m_given; // the rows after the table's, as setBody was given them
    QVector<QVariant> m_rowData;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    QVector<int> m_colAlignment;
    QVector<int> m_fixedAlignment;
    QHash<quint64, QColor> m_back;
    QHash<quint64, QColor> m_fore;
    QVector<Merge> m_merges;
    int m_mergesEnd = 0; // one past the last row any merge covers: a merge below it overlaps none
};

// A grid control: Rows, Cols, FixedRows, FixedCols, TextMatrix, ColWidth (twips), alignments, Row/Col.
// Tab and Shift+Tab leave it for the next and previous control; the arrow, Page and Home/End keys move its current
// cell.
// The fixed rows stay at the top while the body scrolls: a second view shows them over the column header, whose
// height the table reserves for them, so the body's place never changes with a layout pass.
class FlexGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int kDefaultColWidthTwips = 975;
    static constexpr int kRowHeightTwips = 300;

    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    FlexGridModel* gridModel() const { return m_model; }

    int rows() const { return m_model->rows(); }
    void setRows(int n);
    int cols() const { return m_model->cols(); }
    void setCols(int n);
    int fixedRows() const { return m_model->fixedRows(); }
    void setFixedRows(int n);
    int fixedCols() const { return m_model->fixedCols(); }
    void setFixedCols(int n) { m_model->setFixedCols(n); }

    // Throws std::out_of_range outside the grid, as the control raises an error there.
    QString textMatrix(int row, int col) const { return m_model->text(row, col); }
    void setTextMatrix(int row, int col, const QString& text) { m_model->setText(row, col, text); }
    QVariant rowData(int row) const { return m_model->rowData(row); }
    void setRowData(int row, const QVariant& v) { m_model->setRowData(row, v); }
    // What a row carries when it is a T; nothing for a row that carries none or another type.
    template <typename T> std::optional<T> rowValue(int row) const {
        const QVariant v = rowData(row);
        if (v.metaType() != QMetaType::fromType<T>())
            return std::nullopt;
        return v.value<T>();
    }

    int colWidth(int col) const;
    void setColWidth(int col, int twips);
    // The narrowest column, in pixels, that draws a text this wide (in the grid's font, in pixels) whole: the
    // text between the style's cell margins, and the grid line.
    int columnWidthForText(qreal textWidth) const;
    // The same for a text, measured in the grid's font.
    int columnWidthForText(const QString& text) const;
    int colAlignment(int col) const { return m_model->colAlignment(col); }
    void setColAlignment(int col, int code) { m_model->setColAlignment(col, code); }
    int fixedAlignment(int col) const { return m_model->fixedAlignment(col); }
    void setFixedAlignment(int col, int code) { m_model->setFixedAlignment(col, code); }
    void setCellBackColor(int row, int col, const QColor& c) { m_model->setCellBackColor(row, col, c); }
    void setCellForeColor(int row, int col, const QColor& c) { m_model->setCellForeColor(row, col, c); }
    void setCellColors(const QList<int>& rows, const QList<int>& cols, const QColor& back, const QColor& fore) {
        m_model->setCellColors(rows, cols, back, fore);
    }
    void mergeCells(int row, int col, int rowSpan, int colSpan) { m_model->mergeCells(row, col, rowSpan, colSpan); }
    void mergeEqualRows(int col) { m_model->mergeEqualRows(col); }

    // The current cell; a fresh grid's current cell is the first body cell.
    int row() const;
    int col() const;
    void setRow(int row);
    void setCol(int col);

    // Appends (or inserts at index) a row with the given cells.
    void addItem(const QStringList& cells, int index = -1);
    void removeItem(int row);
    void setBody(QVector<QStringList> rows, QVector<QVariant> rowData = {}) {
        m_model->setBody(std::move(rows), std::move(rowData));
    }
    void setBody(CellTable rows, QVector<QVariant> rowData = {}) {
        m_model->setBody(std::move(rows), std::move(rowData));
    }

signals:
    void cellClicked(int row, int col);
    void cellDoubleClicked(int row, int col);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    // The first body column that is not hidden; -1 when there is none.
    int firstShownBodyCol() const;
    void syncFrozen();
    void syncMerges();
    void addSpan(const FlexGridModel::Merge& m);
    void updateFrozenGeometry();

    FlexGridModel* m_model;
    QTableView* m_frozen;
    QVector<int> m_widths; // twips, -1 for the default
    int m_row = 1;
    int m_col = 1;
};

} // namespace platform
