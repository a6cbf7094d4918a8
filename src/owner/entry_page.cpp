/*
 * Behaviour shared by the receipt and advance entry pages: grid setup, listing, copying the
 * current grid row into the panel and a saved panel back into the grid, and dropping a deleted
 * row. Each page builds its controls and then calls setFields once. col() maps a shared column to
 * the grid, shifted right by itemColumns. m_panelKey links the panel to one record: loadCurrentRow
 * and showSaved set it, and clearFields resets it. A change-mode save needs it.
 */
#include "entry_page.h"

#include "common/code_name_list.h"
#include "db/clock.h"
#include "db/period.h"
#include "ledger_widgets.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "platform/twips.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace owner {

namespace {
// The mode lives in the add button's text. The button reads 取消 while adding, and addMode compares
// against kCancel, so both strings must match what the button shows.
const QString kAdd = QStringLiteral("新增");
const QString kCancel = QStringLiteral("取消");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
} // namespace

void EntryPage::setFields(const Fields& fields) {
    m_fields = fields;
    // Each call adds new connections, which is why pages call it once, after creating their
    // controls.
    connect(m_fields.add, &QPushButton::clicked, this, [this] { toggleAddMode(); });
    connect(m_fields.exportGrid, &QPushButton::clicked, this, [this] { platform::trapErrors([&] { exportGrid(); }); });
    closeLedgerOn(m_fields.exit);
}

QPlainTextEdit* EntryPage::makeRemarkBox(QWidget* panel, const char* name) {
    auto* t = named(new QPlainTextEdit(panel), name);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return t;
}

QGridLayout* EntryPage::makePanelForm(QWidget* panel) {
    auto* form = new QGridLayout(panel);
    form->setContentsMargins(0, platform::twipsToPixels(60), 0, 0);
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(4);
    return form;
}

void EntryPage::finishPanelForm(QGridLayout* form, std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    // The buttons go in row 4 across all eight columns, pushed right by the stretch. The field
    // columns 1, 3, 5 and 7 share any extra width, and the remark row 3 takes any extra height.
    form->addLayout(row, 4, 0, 1, 8);
    for (int c : {1, 3, 5, 7})
        form->setColumnStretch(c, 1);
    form->setRowStretch(3, 1);
}

// One fixed header row and one fixed number column. For example, the advances page passes 11
// headers for 15 columns, so columns 11 to 14 get an empty header and width 0. The widths list
// must be at least as long as the headers list.
void EntryPage::initGrid(int cols, std::initializer_list<const char*> headers, std::initializer_list<int> widths) {
    platform::FlexGrid* g = grid();
    g->setRows(1);
    g->setCols(cols);
    g->setFixedRows(1);
    g->setFixedCols(1);
    const int shownCols = int(headers.size());
    for (int c = 0; c < cols; ++c) {
        const bool shown = c < shownCols;
        // Column 0 is centred, and the amount column is right-aligned, at col(2) so it follows any
        // item columns.
        g->setColAlignment(c, c == 0        ? platform::AlignCenterCenter
                              : c == col(2) ? platform::AlignRightCenter
                              : shown       ? platform::AlignLeftCenter
                                            : platform::AlignGeneral);
        g->setFixedAlignment(c, platform::AlignCenterCenter);
        g->setTextMatrix(0, c, shown ? QString::fromUtf8(headers.begin()[c]) : QString());
        g->setColWidth(c, shown ? widths.begin()[c] : 0);
    }
    // Row 0 is the header; hasCurrentRow treats it as "nothing selected".
    g->setRow(0);
}

bool EntryPage::addMode() const {
    return m_fields.add->text() == kCancel;
}

void EntryPage::setEditMode() {
    m_fields.add->setText(kAdd);
}

void EntryPage::toggleAddMode() {
    platform::trapErrors([&] {
        if (!ownerChosen()) {
            platform::info(QStringLiteral("请选择业主"));
            return;
        }
        // Entering add mode clears the whole panel, including m_panelKey. Leaving it reloads the
        // current grid row when there is one.
        if (!addMode()) {
            clearInput();
            m_fields.add->setText(kCancel);
            return;
        }
        m_fields.add->setText(kAdd);
        if (grid()->rows() > 1)
            loadCurrentRow();
    });
}

void EntryPage::clearFields() {
    for (QLineEdit* t : {m_fields.amount, m_fields.invoiceNo, m_fields.billNo, m_fields.summary})
        t->clear();
    m_fields.remark->clear();
    // An emptied panel starts with today's date, and each list is set to its first entry.
    m_fields.date->setDate(db::today());
    for (QComboBox* c : {m_fields.invoiceType, m_fields.method, m_fields.collector})
        chooseFirst(c);
    m_panelKey.reset();
}

void EntryPage::listRecords(const std::function<QVector<QStringList>(int, const db::Period&)>& body, bool showGrid) {
    platform::trapErrors(
        [&] {
            platform::FlexGrid* g = grid();
            const std::optional<int> owner = context().currentOwnerId();
            const std::optional<db::Period> period = db::Period::parse(context().period());
            // The grid is cut to the header row first, so a missing owner or an unparsable period
            // leaves it empty.
            g->setRows(1);
            if (!owner || !period)
                return;
            // The grid stays hidden while its body is replaced; the first data row becomes current
            // so that loadCurrentRow shows it.
            g->hide();
            g->setBody(body(*owner, *period));
            if (g->rows() > 1)
                g->setRow(1);
            if (showGrid)
                g->show();
            loadCurrentRow();
        },
        platform::ErrorWording::Spaced);
}

// Fifteen cells, with the key last, where loadCurrentRow and currentKey read it at cols() - 1. A
// missing amount shows as "0" and an invalid date as an empty cell.
QStringList EntryPage::entryCells(int number, const EntryRow& r) {
    return {QString::number(number),
            r.ownerName,
            r.amount ? r.amount->toString() : QStringLiteral("0"),
            r.date.isValid() ? r.date.toString(kDateFormat) : QString(),
            r.summary,
            r.invoiceTypeName,
            r.invoiceNo,
            r.methodName,
            r.billNo,
            r.collectorName,
            r.remark,
            r.collectorCode,
            r.methodCode,
            r.invoiceTypeCode,
            QString::number(r.key)};
}

void EntryPage::loadCurrentRow() {
    platform::FlexGrid* g = grid();
    if (g->rows() <= 1)
        return;
    // If the header row is current, the first data row is loaded instead.
    const int r = std::max(1, g->row());
    showPageFields(r);
    m_fields.amount->setText(g->textMatrix(r, col(2)));
    const QDate day = QDate::fromString(g->textMatrix(r, col(3)), kDateFormat);
    if (day.isValid())
        m_fields.date->setDate(day);
    m_fields.summary->setText(g->textMatrix(r, col(4)));
    // The code is read from the hidden columns 11 to 13 and the name from the shown column;
    // showCode receives both.
    showCode(m_fields.invoiceType, g->textMatrix(r, col(13)), g->textMatrix(r, col(5)));
    m_fields.invoiceNo->setText(g->textMatrix(r, col(6)));
    showCode(m_fields.method, g->textMatrix(r, col(12)), g->textMatrix(r, col(7)));
    m_fields.billNo->setText(g->textMatrix(r, col(8)));
    showCode(m_fields.collector, g->textMatrix(r, col(11)), g->textMatrix(r, col(9)));
    m_fields.remark->setPlainText(g->textMatrix(r, col(10)));
    // Non-numeric key text gives 0 through toLongLong.
    m_panelKey = g->textMatrix(r, g->cols() - 1).toLongLong();
    selectWholeRow(g);
}

bool EntryPage::canSave(bool adding) const {
    if (!adding && !m_panelKey) {
        platform::info(QStringLiteral("请选择需要修改的记录"));
        return false;
    }
    return true;
}

RecordInput EntryPage::fieldsInput(const db::Money& amount) const {
    using common::CodeNameList;
    RecordInput in;
    in.date = m_fields.date->date();
    in.amount = amount;
    in.summary = m_fields.summary->text();
    // The list texts hold a code and a name, and CodeNameList::code extracts the code.
    in.invoiceType = CodeNameList::code(m_fields.invoiceType->currentText());
    in.invoiceNo = m_fields.invoiceNo->text();
    in.method = CodeNameList::code(m_fields.method->currentText());
    in.billNo = m_fields.billNo->text();
    in.collector = CodeNameList::code(m_fields.collector->currentText());
    in.remark = m_fields.remark->toPlainText();
    // This is the office whose tree the owner was clicked in, not the office chosen now, so every
    // write for the owner uses the same office.
    in.office = context().ownerOfficeCode();
    return in;
}

void EntryPage::showSaved(bool adding, qint64 key, int row, const RecordInput& in) {
    using common::CodeNameList;
    platform::FlexGrid* g = grid();
    showBalance();
    if (adding) {
        // A new record gets an empty row appended and then filled. For example, with a header and
        // 3 rows, rows() becomes 5, row is 4, and the number cell reads "4", consistent with
        // bodyOf numbering from 1.
        g->addItem(QStringList());
        row = g->rows() - 1;
    }
    // The key is set even when the grid row is skipped below, so the next change-mode save targets
    // this record.
    m_panelKey = key;
    if (row < 1)
        return;
    g->setRow(row);
    EntryRow shown;
    shown.key = key;
    shown.ownerName = m_fields.owner->text();
    shown.amount = in.amount;
    shown.date = in.date;
    shown.summary = in.summary;
    // Names come from the combos' current texts, since the input carries only the codes.
    shown.invoiceTypeName = CodeNameList::name(m_fields.invoiceType->currentText());
    shown.invoiceTypeCode = in.invoiceType;
    shown.invoiceNo = in.invoiceNo;
    shown.methodName = CodeNameList::name(m_fields.method->currentText());
    shown.methodCode = in.method;
    shown.billNo = in.billNo;
    shown.collectorName = CodeNameList::name(m_fields.collector->currentText());
    shown.collectorCode = in.collector;
    shown.remark = in.remark;
    QStringList cells = entryCells(row, shown);
    // The page adds its own cells before they are written; without item columns this hook does
    // nothing.
    addPageCells(cells, in);
    for (int c = 0; c < cells.size(); ++c)
        g->setTextMatrix(row, c, cells[c]);
    selectWholeRow(g);
}

bool EntryPage::hasCurrentRow() const {
    return grid()->row() != 0 && grid()->rows() > 1;
}

qint64 EntryPage::currentKey() const {
    const platform::FlexGrid* g = grid();
    return g->textMatrix(g->row(), g->cols() - 1).toLongLong();
}

void EntryPage::dropCurrentRow() {
    platform::FlexGrid* g = grid();
    // With one data row left, the grid goes back to the header alone and the panel is cleared
    // instead of loaded.
    if (g->rows() == 2) {
        g->setRows(1);
        clearInput();
    } else {
        g->removeItem(g->row());
        // After removal, the last remaining row becomes current. For example, with 4 data rows and
        // row 2 removed, row 3 is selected and loaded.
        g->setRow(g->rows() - 1);
        loadCurrentRow();
    }
    showBalance();
}

} // namespace owner
