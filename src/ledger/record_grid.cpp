#include "record_grid.h"

#include "platform/flex_grid.h"

namespace ledger {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

RecordGridLayout::RecordGridLayout(RecordKind kind, bool withOffice) : m_kind(kind) {
    const bool item = tableOf(kind).hasItem;
    for (size_t c = 0; c < m_index.size(); ++c) {
        const auto column = RecordColumn(c);
        const bool present = ((column != RecordColumn::Item && column != RecordColumn::ItemCode) || item) &&
                             (column != RecordColumn::Office || withOffice);
        m_index[c] = present ? m_count++ : -1;
    }
}

void RecordGridLayout::showRows(platform::FlexGrid* grid, const QList<RecordRow>& rows) const {
    QVector<QStringList> body;
    QVector<QVariant> records;
    body.reserve(rows.size());
    records.reserve(rows.size());
    for (const RecordRow& r : rows) {
        body.append(cells(int(body.size()) + 1, r));
        records.append(QVariant::fromValue(r));
    }
    grid->setBody(std::move(body), std::move(records));
    if (grid->rows() > 1)
        grid->setRow(1);
}

void RecordGridLayout::showRow(platform::FlexGrid* grid, int row, const RecordRow& r) const {
    const QStringList shown = cells(row, r);
    for (int c = 0; c < shown.size(); ++c)
        grid->setTextMatrix(row, c, shown[c]);
    grid->setRowData(row, QVariant::fromValue(r));
}

std::optional<RecordRow> RecordGridLayout::recordAt(const platform::FlexGrid* grid, int row) {
    return grid->rowValue<RecordRow>(row);
}

int RecordGridLayout::rowOfKey(const platform::FlexGrid* grid, qint64 key) {
    for (int r = 1; r < grid->rows(); ++r) {
        const std::optional<RecordRow> record = recordAt(grid, r);
        if (record && record->key == key)
            return r;
    }
    return 0;
}

QString RecordGridLayout::shownText(RecordColumn c, const RecordRow& r) {
    switch (c) {
    case RecordColumn::Number:
        break;
    case RecordColumn::Party:
        return r.partyName;
    case RecordColumn::Item:
        return r.itemName;
    case RecordColumn::Amount:
        return r.amount ? r.amount->toString() : QStringLiteral("0");
    case RecordColumn::Date:
        return r.date.isValid() ? r.date.toString(kDateFormat) : QString();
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
        return r.officeCode + u' ' + r.officeName;
    case RecordColumn::PersonCode:
        return r.personCode;
    case RecordColumn::MethodCode:
        return r.methodCode;
    case RecordColumn::InvoiceTypeCode:
        return r.invoiceTypeCode;
    case RecordColumn::ItemCode:
        return r.itemCode;
    case RecordColumn::Key:
        return QString::number(r.key);
    }
    return {};
}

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
    for (int c = 0; c < m_count; ++c) {
        g->setColAlignment(c, platform::AlignGeneral);
        g->setFixedAlignment(c, platform::AlignGeneral);
        g->setTextMatrix(0, c, QString());
        g->setColWidth(c, 0);
    }
    for (const auto& [column, header] : hidden) {
        if (headers.hiddenNamed && has(column))
            g->setTextMatrix(0, (*this)[column], header);
    }
    for (const Shown& s : shown) {
        const int c = (*this)[s.column];
        if (c < 0)
            continue;
        g->setFixedAlignment(c, platform::AlignCenterCenter);
        g->setColAlignment(c, s.column == RecordColumn::Number   ? platform::AlignCenterCenter
                              : s.column == RecordColumn::Amount ? platform::AlignRightCenter
                                                                 : platform::AlignLeftCenter);
        g->setTextMatrix(0, c, s.header);
        g->setColWidth(c, s.width);
    }
    g->setRow(0);
}

} // namespace ledger
