/*
 * Lays out and fills the record grids of the ledgers. RecordGridLayout maps each RecordColumn to a
 * grid column, or to -1 when the record kind or the listing lacks it; the columns after a gap
 * shift left. shownValue is the single per-column mapping from a record to a cell, and shownText
 * and cells build on it. showRows fills the whole body at once, and each row carries its RecordRow
 * as a QVariant. recordAt and rowOfKey read those records back. initGrid must shape the grid
 * first, so that its column count matches m_count.
 */
#include "record_grid.h"

#include "platform/cell_table.h"
#include "platform/flex_grid.h"

#include <utility>

namespace ledger {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// The date as kDateFormat writes it, into `made`, whose room is used again from row to row: a listing formats a
// date per row, which QDate::toString does slowly.
void writeDate(const QDate& date, QString& made) {
    // The fast path writes exactly ten characters, so it only fits four-digit years; every other
    // year uses QDate::toString.
    const int year = date.year();
    if (year < 1000 || year > 9999) {
        made = date.toString(kDateFormat);
        return;
    }
    // The buffer is resized in place and reused; each call overwrites all ten characters.
    made.resize(10);
    QChar* out = made.data();
    auto put = [&](int at, int value, int digits) {
        // Digits are written from the right, and the leading ones come out as zeros: month 3 with
        // two digits gives "03", so 2024-03-05 becomes "2024-03-05".
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[at + i] = QChar(u'0' + value % 10);
    };
    put(0, year, 4);
    out[4] = u'-';
    put(5, date.month(), 2);
    out[7] = u'-';
    put(8, date.day(), 2);
}

// The record in a QVariant of its own, moved in: QVariant::fromValue copies every text.
QVariant carried(RecordRow&& r) {
    // The variant holds a default-constructed RecordRow, and the record is then moved over it.
    QVariant v(QMetaType::fromType<RecordRow>());
    *static_cast<RecordRow*>(v.data()) = std::move(r);
    return v;
}

} // namespace

// m_count counts only the present columns. For example, a kind without an item and without the
// office gives Number 0, Party 1, Amount 2 … Remark 10, PersonCode 11 … InvoiceTypeCode 13, and
// Key 14, so m_count is 15.
RecordGridLayout::RecordGridLayout(RecordKind kind, bool withOffice) : m_kind(kind) {
    const bool item = tableOf(kind).hasItem;
    for (size_t c = 0; c < m_index.size(); ++c) {
        const auto column = RecordColumn(c);
        const bool present = ((column != RecordColumn::Item && column != RecordColumn::ItemCode) || item) &&
                             (column != RecordColumn::Office || withOffice);
        m_index[c] = present ? m_count++ : -1;
    }
}

// The rows are taken by value so that each record can be moved into its row's variant.
void RecordGridLayout::showRows(platform::FlexGrid* grid, QList<RecordRow> rows) const {
    platform::CellTable body(m_count);
    body.reserveRows(int(rows.size()));
    QVector<QVariant> records;
    records.reserve(rows.size());
    // One buffer serves every date and office cell; each value is set into the table before the
    // next shownValue call reuses the buffer.
    QString made;
    for (RecordRow& r : rows) {
        const int row = body.appendRow({});
        for (size_t c = 0; c < m_index.size(); ++c) {
            if (m_index[c] >= 0)
                body.set(row, m_index[c], shownValue(RecordColumn(c), r, made));
        }
        // shownValue leaves Number empty, so the number is set here: body row 0 is numbered 1.
        if (has(RecordColumn::Number))
            body.set(row, (*this)[RecordColumn::Number], platform::CellValue::number(row + 1));
        records.append(carried(std::move(r)));
    }
    grid->setBody(std::move(body), std::move(records));
    // Row 0 is the header, so a first record exists only when there are more than 1 rows.
    if (grid->rows() > 1)
        grid->setRow(1);
}

void RecordGridLayout::showRow(platform::FlexGrid* grid, int row, const RecordRow& r) const {
    // Passing the grid row as the number gives the same number showRows gave, because body row 0
    // lies under the header.
    const QStringList shown = cells(row, r);
    for (int c = 0; c < shown.size(); ++c)
        grid->setTextMatrix(row, c, shown[c]);
    // r is a const reference, so fromValue copies the record here instead of moving it.
    grid->setRowData(row, QVariant::fromValue(r));
}

std::optional<RecordRow> RecordGridLayout::recordAt(const platform::FlexGrid* grid, int row) {
    return grid->rowValue<RecordRow>(row);
}

// A linear scan from row 1 that skips the header and any row without a record. It returns 0, the
// header row, when no record has the key.
int RecordGridLayout::rowOfKey(const platform::FlexGrid* grid, qint64 key) {
    for (int r = 1; r < grid->rows(); ++r) {
        const std::optional<RecordRow> record = recordAt(grid, r);
        if (record && record->key == key)
            return r;
    }
    return 0;
}

// For Number, the result is empty text.
QString RecordGridLayout::shownText(RecordColumn c, const RecordRow& r) {
    QString made;
    return shownValue(c, r, made).text();
}

platform::CellValue RecordGridLayout::shownValue(RecordColumn c, const RecordRow& r, QString& made) {
    using platform::CellValue;
    switch (c) {
    case RecordColumn::Number:
        // Number has no value of its own; showRows and cells write the row number.
        break;
    case RecordColumn::Party:
        return r.partyName;
    case RecordColumn::Item:
        return r.itemName;
    case RecordColumn::Amount:
        // Money writes its cents with two decimals and no "-0.00", as the cell writes a number of cents.
        return r.amount ? CellValue::number(r.amount->cents(), 2) : CellValue::number(0);
    case RecordColumn::Date:
        // A record without a valid date shows an empty cell.
        if (!r.date.isValid())
            break;
        writeDate(r.date, made);
        return made;
    case RecordColumn::Summary:
        return r.summary;
    case RecordColumn::InvoiceType:
        return r.invoiceTypeName;
    case RecordColumn::InvoiceNo:
        return r.invoiceNo;
    case RecordColumn::Method:
        return r.methodName;
    case RecordColumn::BillNo:
        return r.billNo;
    case RecordColumn::Person:
        return r.personName;
    case RecordColumn::Remark:
        return r.remark;
    case RecordColumn::Office:
        // The office code and name are joined by a space, e.g. "A1" and "North" give "A1 North".
        // The space is still there when the name is empty.
        made = r.officeCode + u' ' + r.officeName;
        return made;
    case RecordColumn::PersonCode:
        return r.personCode;
    case RecordColumn::MethodCode:
        return r.methodCode;
    case RecordColumn::InvoiceTypeCode:
        return r.invoiceTypeCode;
    case RecordColumn::ItemCode:
        return r.itemCode;
    case RecordColumn::Key:
        return CellValue::number(r.key);
    }
    return {};
}

// Absent columns are skipped; out has m_count entries, one per present column.
QStringList RecordGridLayout::cells(int number, const RecordRow& r) const {
    QStringList out(m_count);
    for (size_t c = 0; c < m_index.size(); ++c) {
        if (m_index[c] >= 0)
            out[m_index[c]] = shownText(RecordColumn(c), r);
    }
    if (has(RecordColumn::Number))
        out[(*this)[RecordColumn::Number]] = QString::number(number);
    return out;
}

void RecordGridLayout::initGrid(platform::FlexGrid* g, const GridHeaders& headers) const {
    const RecordTable& t = tableOf(m_kind);
    struct Shown {
        RecordColumn column;
        QString header;
        int width;
    };
    const Shown shown[] = {
        {RecordColumn::Number, QStringLiteral("序"), 500},
        {RecordColumn::Party, headers.party, 1600},
        {RecordColumn::Item, headers.item, 2500},
        {RecordColumn::Amount, QStringLiteral("金额"), 1600},
        {RecordColumn::Date, t.dateColumn, 1600},
        {RecordColumn::Summary, QStringLiteral("摘要"), 4000},
        {RecordColumn::InvoiceType, QStringLiteral("开票类型"), 1600},
        {RecordColumn::InvoiceNo, QStringLiteral("开票号"), 1600},
        {RecordColumn::Method, t.methodColumn, 1600},
        {RecordColumn::BillNo, QStringLiteral("票据号"), 1600},
        {RecordColumn::Person, t.personColumn, 1600},
        {RecordColumn::Remark, QStringLiteral("备注"), 4000},
        {RecordColumn::Office, QStringLiteral("管理处"), 1600},
    };
    // The grid starts with only the header row. The first column, the number, and the first row
    // are fixed.
    g->setRows(1);
    g->setCols(m_count);
    g->setFixedRows(1);
    g->setFixedCols(1);
    const std::pair<RecordColumn, QString> hidden[] = {
        {RecordColumn::PersonCode, QStringLiteral("工号")},
        {RecordColumn::MethodCode, t.methodColumn + QStringLiteral("代号")},
        {RecordColumn::InvoiceTypeCode, QStringLiteral("开票类型代号")},
        {RecordColumn::ItemCode, QStringLiteral("项目代号")},
        {RecordColumn::Key, t.keyColumn},
    };
    // Every column is first reset to width 0, an empty header and the general alignment, so any
    // column that the shown list skips stays hidden.
    for (int c = 0; c < m_count; ++c) {
        g->setColAlignment(c, platform::AlignGeneral);
        g->setFixedAlignment(c, platform::AlignGeneral);
        g->setTextMatrix(0, c, QString());
        g->setColWidth(c, 0);
    }
    for (const auto& [column, header] : hidden) {
        // Hidden columns get names only when the caller asks for them; their width stays 0.
        if (headers.hiddenNamed && has(column))
            g->setTextMatrix(0, (*this)[column], header);
    }
    for (const Shown& s : shown) {
        const int c = (*this)[s.column];
        // A shown column that this layout lacks, such as the item of an advance receipt, is
        // skipped.
        if (c < 0)
            continue;
        g->setFixedAlignment(c, platform::AlignCenterCenter);
        g->setColAlignment(c, s.column == RecordColumn::Number   ? platform::AlignCenterCenter
                              : s.column == RecordColumn::Amount ? platform::AlignRightCenter
                                                                 : platform::AlignLeftCenter);
        g->setTextMatrix(0, c, s.header);
        // Widths are in twips, as listed in shown.
        g->setColWidth(c, s.width);
    }
    g->setRow(0);
}

} // namespace ledger
