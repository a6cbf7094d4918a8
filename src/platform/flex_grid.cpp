#include "flex_grid.h"

#include "twips.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

namespace {

const QColor kFixedBack(0xE4, 0xE4, 0xE4);

Qt::Alignment alignmentOfCode(int code, const QString& text) {
    Qt::Alignment h = Qt::AlignLeft;
    Qt::Alignment v = Qt::AlignVCenter;
    switch (code) {
    case AlignLeftTop:
        h = Qt::AlignLeft;
        v = Qt::AlignTop;
        break;
    case AlignLeftCenter:
        h = Qt::AlignLeft;
        break;
    case AlignLeftBottom:
        h = Qt::AlignLeft;
        v = Qt::AlignBottom;
        break;
    case AlignCenterTop:
        h = Qt::AlignHCenter;
        v = Qt::AlignTop;
        break;
    case AlignCenterCenter:
        h = Qt::AlignHCenter;
        break;
    case AlignCenterBottom:
        h = Qt::AlignHCenter;
        v = Qt::AlignBottom;
        break;
    case AlignRightTop:
        h = Qt::AlignRight;
        v = Qt::AlignTop;
        break;
    case AlignRightCenter:
        h = Qt::AlignRight;
        break;
    case AlignRightBottom:
        h = Qt::AlignRight;
        v = Qt::AlignBottom;
        break;
    default: {
        // General: numbers to the right, text to the left.
        bool number = false;
        text.toDouble(&number);
        h = number ? Qt::AlignRight : Qt::AlignLeft;
    }
    }
    return h | v;
}

// Shows only the fixed rows of the grid's model, for the frozen band above the body.
class FixedRowsProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setLimit(int n) {
        if (n == m_limit)
            return;
        m_limit = n;
        invalidateRowsFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override { return row < m_limit; }

private:
    int m_limit = 1;
};

// Fixed cells are drawn as headers whatever the view thinks of them: never selected, never the focused current
// cell (a whole-row selection makes the row's number cell current), never hovered. The current cell of a grid that
// the keys moved to stands out of its highlighted row, unselected in its focus frame, so that the arrows show which
// column they are in.
class FixedCellsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(FlexGridModel::FixedRole).toBool())
            option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        else if (option->state.testFlags(QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange)) {
            // The view has already laid the row's highlight under the cell.
            option->state &= ~QStyle::State_Selected;
            if (option->backgroundBrush.style() == Qt::NoBrush)
                option->backgroundBrush = option->palette.brush(QPalette::Base);
        }
    }
};

} // namespace

FlexGridModel::FlexGridModel(QObject* parent) : QAbstractTableModel(parent) {
    m_table.resizeRows(2);
    m_colAlignment.fill(AlignGeneral, cols());
    m_fixedAlignment.fill(AlignGeneral, cols());
}

int FlexGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows();
}

int FlexGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols();
}

Qt::Alignment FlexGridModel::alignmentFor(int row, int col) const {
    const bool fixedRow = row < m_fixedRows;
    const int code = fixedRow ? m_fixedAlignment[col] : m_colAlignment[col];
    // Only the general code looks at the text.
    return alignmentOfCode(code, code == AlignGeneral ? cellText(row, col) : QString());
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const {
    const int r = index.row();
    const int c = index.column();
    if (r < 0 || r >= rows() || c < 0 || c >= cols())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellText(r, c);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentFor(r, c));
    case Qt::BackgroundRole: {
        if (!m_back.isEmpty()) {
            auto it = m_back.constFind(cellKey(r, c));
            if (it != m_back.constEnd())
                return *it;
        }
        if (r < m_fixedRows || c < m_fixedCols)
            return kFixedBack;
        return {};
    }
    case Qt::ForegroundRole: {
        if (!m_fore.isEmpty()) {
            auto it = m_fore.constFind(cellKey(r, c));
            if (it != m_fore.constEnd())
                return *it;
        }
        // Fixed cells take no input but must not look disabled.
        if (r < m_fixedRows || c < m_fixedCols)
            return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
        return {};
    }
    case RowDataRole:
        return r < m_rowData.size() ? m_rowData[r] : QVariant();
    case FixedRole:
        return r < m_fixedRows || c < m_fixedCols;
    default:
        return {};
    }
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.row() < m_fixedRows || index.column() < m_fixedCols)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void FlexGridModel::checkCell(int row, int col) const {
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        throw std::out_of_range("grid cell out of range");
}

void FlexGridModel::setRows(int n) {
    settle();
    n = std::max(0, n);
    const int old = rows();
    if (n > old) {
        beginInsertRows({}, old, n - 1);
        m_table.resizeRows(n);
        endInsertRows();
    } else if (n < old) {
        beginRemoveRows({}, n, old - 1);
        m_table.resizeRows(n);
        if (m_rowData.size() > n)
            m_rowData.resize(n);
        const bool mergesMoved = dropStateOutside(n, cols());
        endRemoveRows();
        if (mergesMoved)
            emit mergesChanged();
    }
    m_fixedRows = std::min(m_fixedRows, n);
}

void FlexGridModel::setCols(int n) {
    n = std::max(0, n);
    const int old = cols();
    if (n == old)
        return;
    settle();
    if (n > old) {
        beginInsertColumns({}, old, n - 1);
        m_table.setCols(n);
        m_colAlignment.resize(n, AlignGeneral);
        m_fixedAlignment.resize(n, AlignGeneral);
        for (int i = old; i < n; ++i)
            m_colAlignment[i] = m_fixedAlignment[i] = AlignGeneral;
        endInsertColumns();
    } else {
        beginRemoveColumns({}, n, old - 1);
        m_table.setCols(n);
        m_colAlignment.resize(n);
        m_fixedAlignment.resize(n);
        const bool mergesMoved = dropStateOutside(rows(), n);
        endRemoveColumns();
        if (mergesMoved)
            emit mergesChanged();
    }
    m_fixedCols = std::min(m_fixedCols, n);
}

void FlexGridModel::setFixedRows(int n) {
    if (n < 0 || n > rows())
        throw std::out_of_range("fixed rows out of range");
    emit layoutAboutToBeChanged();
    m_fixedRows = n;
    emit layoutChanged();
}

void FlexGridModel::setFixedCols(int n) {
    if (n < 0 || n > cols())
        throw std::out_of_range("fixed columns out of range");
    emit layoutAboutToBeChanged();
    m_fixedCols = n;
    emit layoutChanged();
}

QString FlexGridModel::text(int row, int col) const {
    checkCell(row, col);
    return cellText(row, col);
}

QString FlexGridModel::cellText(int row, int col) const {
    const qsizetype given = qsizetype(row) - m_table.rows();
    if (given < 0)
        return m_table.text(row, col);
    const QString& text = m_given[given].value(col);
    return text.isEmpty() ? QString() : text; // an empty cell reads as a null text, as the table's do
}

void FlexGridModel::settle() {
    if (m_given.isEmpty())
        return;
    // Built whole before the given rows go, so that a failure leaves the grid as it was.
    CellTable table = m_table;
    table.reserveRows(rows());
    const QStringList* above = nullptr;
    for (const QStringList& r : std::as_const(m_given)) {
        table.appendTexts(r, above ? *above : QStringList());
        above = &r;
    }
    table.squeeze();
    m_table = std::move(table);
    m_given = {};
}

void FlexGridModel::setText(int row, int col, const QString& text) {
    checkCell(row, col);
    settle();
    m_table.set(row, col, text);
    const QModelIndex i = index(row, col);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

QVariant FlexGridModel::rowData(int row) const {
    checkCell(row, 0);
    return row < m_rowData.size() ? m_rowData[row] : QVariant();
}

void FlexGridModel::setRowData(int row, const QVariant& value) {
    checkCell(row, 0);
    if (m_rowData.size() <= row)
        m_rowData.resize(row + 1);
    m_rowData[row] = value;
}

int FlexGridModel::colAlignment(int col) const {
    checkCell(0, col);
    return m_colAlignment[col];
}

void FlexGridModel::setColAlignment(int col, int code) {
    if (col < 0 || col >= cols() || code < 0 || code > 9)
        throw std::out_of_range("column alignment out of range");
    m_colAlignment[col] = code;
    if (rows() > 0)
        emit dataChanged(index(0, col), index(rows() - 1, col), {Qt::TextAlignmentRole});
}

int FlexGridModel::fixedAlignment(int col) const {
    if (col < 0 || col >= cols())
        throw std::out_of_range("column out of range");
    return m_fixedAlignment[col];
}

void FlexGridModel::setFixedAlignment(int col, int code) {
    if (col < 0 || col >= cols() || code < 0 || code > 9)
        throw std::out_of_range("fixed alignment out of range");
    m_fixedAlignment[col] = code;
    if (m_fixedRows > 0)
        emit dataChanged(index(0, col), index(m_fixedRows - 1, col), {Qt::TextAlignmentRole});
}

void FlexGridModel::setCellBackColor(int row, int col, const QColor& c) {
    checkCell(row, col);
    m_back.insert(cellKey(row, col), c);
    emit dataChanged(index(row, col), index(row, col), {Qt::BackgroundRole});
}

void FlexGridModel::setCellForeColor(int row, int col, const QColor& c) {
    checkCell(row, col);
    m_fore.insert(cellKey(row, col), c);
    emit dataChanged(index(row, col), index(row, col), {Qt::ForegroundRole});
}

void FlexGridModel::setCellColors(const QList<int>& rows, const QList<int>& cols, const QColor& back,
                                  const QColor& fore) {
    if (rows.isEmpty() || cols.isEmpty())
        return;
    for (int row : rows) {
        for (int col : cols)
            checkCell(row, col);
    }
    m_back.reserve(m_back.size() + rows.size() * cols.size());
    m_fore.reserve(m_fore.size() + rows.size() * cols.size());
    for (int row : rows) {
        for (int col : cols) {
            m_back.insert(cellKey(row, col), back);
            m_fore.insert(cellKey(row, col), fore);
        }
    }
    const auto [top, bottom] = std::minmax_element(rows.cbegin(), rows.cend());
    const auto [left, right] = std::minmax_element(cols.cbegin(), cols.cend());
    emit dataChanged(index(*top, *left), index(*bottom, *right), {Qt::BackgroundRole, Qt::ForegroundRole});
}

QColor FlexGridModel::cellBackColor(int row, int col) const {
    checkCell(row, col);
    return m_back.value(cellKey(row, col));
}

QColor FlexGridModel::cellForeColor(int row, int col) const {
    checkCell(row, col);
    return m_fore.value(cellKey(row, col));
}

void FlexGridModel::mergeCells(int row, int col, int rowSpan, int colSpan) {
    checkCell(row, col);
    if (rowSpan < 1 || colSpan < 1)
        throw std::out_of_range("merge span out of range");
    checkCell(row + rowSpan - 1, col + colSpan - 1);
    const bool merges = rowSpan > 1 || colSpan > 1;
    // Merges set from the top down overlap none before them: the views add just the new one.
    if (row >= m_mergesEnd) {
        if (merges) {
            m_merges.append({row, col, rowSpan, colSpan});
            m_mergesEnd = row + rowSpan;
            emit mergeAdded(row, col, rowSpan, colSpan);
        }
        return;
    }
    // A new merge replaces the ones it overlaps, as the view's spans would.
    const QRect area(col, row, colSpan, rowSpan);
    QVector<Merge> kept = m_merges;
    kept.erase(
        std::remove_if(kept.begin(), kept.end(),
                       [&](const Merge& m) { return QRect(m.col, m.row, m.colSpan, m.rowSpan).intersects(area); }),
        kept.end());
    if (merges)
        kept.append({row, col, rowSpan, colSpan});
    setMerges(std::move(kept));
    emit mergesChanged();
}

void FlexGridModel::mergeEqualRows(int col) {
    checkCell(0, col);
    settle();
    QVector<Merge> runs;
    for (int start = m_fixedRows, r = start + 1; start < rows(); ++r) {
        if (r < rows() && !m_table.isEmpty(start, col) && m_table.sameText(start, r, col))
            continue;
        if (r - start >= 2)
            runs.append({start, col, r - start, 1});
        start = r;
    }
    if (runs.isEmpty())
        return;
    if (!m_merges.isEmpty()) {
        // Merges already there give way where the runs overlap them, one by one as the control does.
        for (const Merge& m : std::as_const(runs))
            mergeCells(m.row, m.col, m.rowSpan, m.colSpan);
        return;
    }
    setMerges(std::move(runs));
    emit mergesChanged();
}

void FlexGridModel::setMerges(QVector<Merge> merges) {
    m_merges = std::move(merges);
    m_mergesEnd = 0;
    for (const Merge& m : std::as_const(m_merges))
        m_mergesEnd = std::max(m_mergesEnd, m.row + m.rowSpan);
}

QSize FlexGridModel::span(const QModelIndex& index) const {
    for (const Merge& m : m_merges) {
        if (m.row == index.row() && m.col == index.column())
            return QSize(m.colSpan, m.rowSpan);
    }
    return QSize(1, 1);
}

bool FlexGridModel::moveRowState(int at, int count) {
    const int removedEnd = at - count; // first row after the removed ones when count < 0
    auto moved = [&](QHash<quint64, QColor>& colours) {
        QHash<quint64, QColor> out;
        out.reserve(colours.size());
        for (auto it = colours.cbegin(); it != colours.cend(); ++it) {
            int row = rowOfKey(it.key());
            if (count < 0 && row >= at && row < removedEnd)
                continue;
            if (row >= (count > 0 ? at : removedEnd))
                row += count;
            out.insert(cellKey(row, colOfKey(it.key())), it.value());
        }
        colours = std::move(out);
    };
    moved(m_back);
    moved(m_fore);
    QVector<Merge> merges;
    for (Merge m : m_merges) {
        const int end = m.row + m.rowSpan; // one past the merge's last row
        if (count > 0) {
            if (m.row >= at)
                m.row += count;
            else if (end > at)
                m.rowSpan += count; // inserted inside the merge: it grows
        } else {
            const int keptAbove = std::max(0, std::min(end, at) - m.row);
            const int keptBelow = std::max(0, end - std::max(m.row, removedEnd));
            if (m.row >= at)
                m.row = std::max(at, m.row + count);
            m.rowSpan = keptAbove + keptBelow;
        }
        if (m.rowSpan >= 1 && (m.rowSpan > 1 || m.colSpan > 1))
            merges.append(m);
    }
    if (merges == m_merges)
        return false;
    setMerges(std::move(merges));
    return true;
}

bool FlexGridModel::dropStateOutside(int rowCount, int colCount) {
    auto inside = [&](quint64 key) { return rowOfKey(key) < rowCount && colOfKey(key) < colCount; };
    for (auto* colours : {&m_back, &m_fore}) {
        for (auto it = colours->begin(); it != colours->end();)
            it = inside(it.key()) ? std::next(it) : colours->erase(it);
    }
    QVector<Merge> merges;
    for (Merge m : m_merges) {
        m.rowSpan = std::min(m.rowSpan, rowCount - m.row);
        m.colSpan = std::min(m.colSpan, colCount - m.col);
        if (m.rowSpan >= 1 && m.colSpan >= 1 && (m.rowSpan > 1 || m.colSpan > 1))
            merges.append(m);
    }
    if (merges == m_merges)
        return false;
    setMerges(std::move(merges));
    return true;
}

void FlexGridModel::insertRow(int at, const QStringList& cells) {
    if (at < 0 || at > rows())
        throw std::out_of_range("row out of range");
    settle();
    beginInsertRows({}, at, at);
    m_table.insertRows(at, 1);
    for (int c = 0; c < std::min(int(cells.size()), cols()); ++c)
        m_table.set(at, c, cells[c]);
    if (at < m_rowData.size())
        m_rowData.insert(at, QVariant());
    const bool mergesMoved = moveRowState(at, 1);
    endInsertRows();
    if (mergesMoved)
        emit mergesChanged();
}

void FlexGridModel::removeRowAt(int row) {
    checkCell(row, 0);
    settle();
    beginRemoveRows({}, row, row);
    m_table.removeRows(row, 1);
    if (row < m_rowData.size())
        m_rowData.removeAt(row);
    const bool mergesMoved = moveRowState(row, -1);
    endRemoveRows();
    m_fixedRows = std::min(m_fixedRows, rows());
    if (mergesMoved)
        emit mergesChanged();
}

void FlexGridModel::setBody(QVector<QStringList> body, QVector<QVariant> rowData) {
    CellTable table(cols());
    table.resizeRows(m_fixedRows);
    copyFixedRows(table);
    takeBody(std::move(table), std::move(rowData), std::move(body));
}

void FlexGridModel::setBody(CellTable body, QVector<QVariant> rowData) {
    body.setCols(cols());
    body.insertRows(0, m_fixedRows);
    copyFixedRows(body);
    takeBody(std::move(body), std::move(rowData));
}

void FlexGridModel::copyFixedRows(CellTable& to) const {
    for (int r = 0; r < m_fixedRows; ++r) {
        for (int c = 0; c < cols(); ++c)
            to.set(r, c, cellText(r, c));
    }
}

void FlexGridModel::takeBody(CellTable body, QVector<QVariant> rowData, QVector<QStringList> given) {
    beginResetModel();
    body.squeeze();
    m_table = std::move(body);
    m_given = std::move(given);
    m_rowData.resize(m_fixedRows);
    if (!rowData.isEmpty()) {
        m_rowData.resize(m_fixedRows + rowData.size());
        std::move(rowData.begin(), rowData.end(), m_rowData.begin() + m_fixedRows);
    }
    m_back.clear();
    m_fore.clear();
    const bool merged = !m_merges.isEmpty();
    setMerges({});
    endResetModel();
    if (merged)
        emit mergesChanged();
}

FlexGrid::FlexGrid(QWidget* parent)
    : QTableView(parent), m_model(new FlexGridModel(this)), m_frozen(new QTableView(this)) {
    setModel(m_model);
    setItemDelegate(new FixedCellsDelegate(this));
    // The column header only reserves the band of the fixed rows; the frozen view is drawn over it.
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(twipsToPixels(kRowHeightTwips));
    horizontalHeader()->setDefaultSectionSize(twipsToPixels(kDefaultColWidthTwips));
    horizontalHeader()->setMinimumSectionSize(0);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab and Shift+Tab go on to the next and previous control, as on the desktop; the arrow, Page and Home/End
    // keys move within the grid.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    auto* proxy = new FixedRowsProxy(m_frozen);
    proxy->setSourceModel(m_model);
    m_frozen->setModel(proxy);
    m_frozen->setItemDelegate(new FixedCellsDelegate(m_frozen));
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->horizontalHeader()->hide();
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->verticalHeader()->setDefaultSectionSize(twipsToPixels(kRowHeightTwips));
    m_frozen->horizontalHeader()->setMinimumSectionSize(0);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_frozen->setSelectionMode(QAbstractItemView::NoSelection);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setWordWrap(false);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_frozen->horizontalScrollBar(), &QScrollBar::setValue);

    auto resync = [this] { syncFrozen(); };
    connect(m_model, &QAbstractItemModel::modelReset, this, resync);
    // Rows added or taken below the fixed rows leave the band as it is; rows appended one by one must not cost a
    // pass over the grid each.
    auto rowsMoved = [this](const QModelIndex&, int first, int) {
        if (first <= fixedRows())
            syncFrozen();
    };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, rowsMoved);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, rowsMoved);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, resync);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, resync);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, resync);
    connect(m_model, &FlexGridModel::mergesChanged, this, [this] { syncMerges(); });
    connect(m_model, &FlexGridModel::mergeAdded, this, [this](int row, int col, int rowSpan, int colSpan) {
        addSpan({row, col, rowSpan, colSpan});
    });

    connect(this, &QTableView::clicked, this, [this](const QModelIndex& i) { emit cellClicked(i.row(), i.column()); });
    connect(this, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { emit cellDoubleClicked(i.row(), i.column()); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        if (!i.isValid())
            return;
        m_row = i.row();
        m_col = i.column();
    });
    syncFrozen();
}

FlexGrid::~FlexGrid() = default;

void FlexGrid::setRows(int n) {
    m_model->setRows(n);
    if (m_row >= n)
        m_row = std::max(0, n - 1);
}

void FlexGrid::setCols(int n) {
    m_model->setCols(n);
    m_widths.resize(n, -1);
    if (m_col >= n)
        m_col = std::max(0, n - 1);
}

void FlexGrid::setFixedRows(int n) {
    m_model->setFixedRows(n);
}

int FlexGrid::colWidth(int col) const {
    if (col < 0 || col >= cols())
        throw std::out_of_range("column out of range");
    const int w = col < m_widths.size() ? m_widths[col] : -1;
    return w < 0 ? kDefaultColWidthTwips : w;
}

void FlexGrid::setColWidth(int col, int twips) {
    if (col < 0 || col >= cols())
        throw std::out_of_range("column out of range");
    if (m_widths.size() < cols())
        m_widths.resize(cols(), -1);
    m_widths[col] = twips;
    const int px = twips < 0 ? twipsToPixels(kDefaultColWidthTwips) : twipsToPixels(twips);
    setColumnHidden(col, twips == 0);
    m_frozen->setColumnHidden(col, twips == 0);
    setColumnWidth(col, px);
    m_frozen->setColumnWidth(col, px);
}

int FlexGrid::columnWidthForText(qreal textWidth) const {
    // An item view draws a cell's text inside a margin of the focus frame's width plus one pixel on either side.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return int(std::ceil(textWidth)) + 2 * margin + (showGrid() ? 1 : 0);
}

int FlexGrid::columnWidthForText(const QString& text) const {
    return columnWidthForText(QFontMetricsF(font()).horizontalAdvance(text));
}

int FlexGrid::row() const {
    return std::min(m_row, std::max(0, rows() - 1));
}

int FlexGrid::col() const {
    return std::min(m_col, std::max(0, cols() - 1));
}

void FlexGrid::setRow(int r) {
    if (r < 0 || r >= rows())
        throw std::out_of_range("row out of range");
    m_row = r;
    if (r >= fixedRows() && m_col >= fixedCols() && m_col < cols())
        setCurrentIndex(m_model->index(r, m_col));
}

void FlexGrid::setCol(int c) {
    if (c < 0 || c >= cols())
        throw std::out_of_range("column out of range");
    m_col = c;
}

void FlexGrid::addItem(const QStringList& cells, int index) {
    m_model->insertRow(index < 0 ? rows() : index, cells);
}

void FlexGrid::removeItem(int row) {
    m_model->removeRowAt(row);
}

void FlexGrid::syncFrozen() {
    const int fixed = fixedRows();
    static_cast<FixedRowsProxy*>(m_frozen->model())->setLimit(fixed);
    for (int r = 0; r < std::min(rows(), fixed + 2); ++r)
        setRowHidden(r, r < fixed);
    for (int c = 0; c < cols(); ++c) {
        const int w = c < m_widths.size() ? m_widths[c] : -1;
        const int px = twipsToPixels(w < 0 ? kDefaultColWidthTwips : w);
        setColumnHidden(c, w == 0);
        m_frozen->setColumnHidden(c, w == 0);
        setColumnWidth(c, px);
        m_frozen->setColumnWidth(c, px);
    }
    const int band = std::min(fixed, rows()) * twipsToPixels(kRowHeightTwips);
    horizontalHeader()->setFixedHeight(band);
    horizontalHeader()->setVisible(band > 0);
    syncMerges();
    updateGeometries();
}

void FlexGrid::syncMerges() {
    clearSpans();
    m_frozen->clearSpans();
    for (const FlexGridModel::Merge& m : m_model->merges())
        addSpan(m);
}

void FlexGrid::addSpan(const FlexGridModel::Merge& m) {
    setSpan(m.row, m.col, m.rowSpan, m.colSpan);
    const int fixed = fixedRows();
    if (m.row < fixed)
        m_frozen->setSpan(m.row, m.col, std::min(m.rowSpan, fixed - m.row), m.colSpan);
}

void FlexGrid::updateFrozenGeometry() {
    const bool band = !horizontalHeader()->isHidden();
    m_frozen->setVisible(band);
    if (!band)
        return;
    m_frozen->setGeometry(horizontalHeader()->geometry());
    m_frozen->raise();
    m_frozen->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
}

int FlexGrid::firstShownBodyCol() const {
    for (int c = fixedCols(); c < cols(); ++c) {
        if (!isColumnHidden(c))
            return c;
    }
    return -1;
}

QModelIndex FlexGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    const int bodyCol = firstShownBodyCol();
    if (!current.isValid() && bodyCol >= 0 && rows() > fixedRows()) {
        // The view has no current cell yet (nothing was clicked). The grid's own current row is where the focus
        // shows (the view asks for the next cell when the grid takes the focus) and where the keys move from; a
        // grid whose current row is a fixed one has none chosen, and a key goes to its first body row.
        const bool focusIn = action == MoveNext || action == MovePrevious;
        if (row() < fixedRows())
            return focusIn ? QModelIndex() : m_model->index(fixedRows(), bodyCol);
        const QModelIndex own = m_model->index(row(), bodyCol);
        if (focusIn)
            return own;
        selectionModel()->setCurrentIndex(own, QItemSelectionModel::NoUpdate);
    } else if (current.isValid() && !(current.flags() & Qt::ItemIsEnabled) && bodyCol >= 0) {
        // A whole row selected leaves the current cell in the fixed column, from which the view finds no cell to
        // move to: the keys move from the row's first shown body cell instead, and Right goes to that cell.
        if (action == MoveRight)
            return current.siblingAtColumn(bodyCol);
        selectionModel()->setCurrentIndex(current.siblingAtColumn(bodyCol), QItemSelectionModel::NoUpdate);
    }
    // Home and End go to the first and the last shown cell of the row, and with Ctrl to those of the grid.
    return QTableView::moveCursor(action, modifiers);
}

QItemSelectionModel::SelectionFlags FlexGrid::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    // A key always highlights the row it moves to: with Ctrl held (Ctrl+Home, Ctrl+End) the view would take the
    // highlight off a row that already has it, as a Ctrl+click does.
    QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    if (event && event->type() == QEvent::KeyPress && command.testFlag(QItemSelectionModel::Deselect))
        command = (command & ~QItemSelectionModel::Deselect) | QItemSelectionModel::ClearAndSelect;
    return command;
}

void FlexGrid::keyPressEvent(QKeyEvent* event) {
    // A grid worked from the keys shows its current cell as a grid reached by Tab does, until it is clicked.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    QTableView::keyPressEvent(event);
}

void FlexGrid::mousePressEvent(QMouseEvent* event) {
    // A click shows the current cell as clicks always have, as a click on another control would.
    window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
    QTableView::mousePressEvent(event);
    // A row's number is a fixed cell, which the view neither selects nor makes current: a click on it chooses the
    // row whole, so that what the click then reads is that row.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && at.isValid() && at.row() >= fixedRows() && at.column() < fixedCols())
        selectRow(at.row());
}

void FlexGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

void FlexGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    m_frozen->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
}

void FlexGrid::updateGeometries() {
    QTableView::updateGeometries();
    updateFrozenGeometry();
}

} // namespace platform
