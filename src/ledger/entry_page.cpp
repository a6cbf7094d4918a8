/*
 * Drives one ledger page's entry panel against its grid of records. A listing fills the grid, and
 * a click loads a row into the panel. Save and delete write through the record functions and then
 * mirror the result into the grid. The add button's caption is the mode itself: "取消" means add
 * mode and "新增" means change mode. m_panelKey ties the panel to the record it shows; clearing the
 * panel or a failed load resets it, so a change-mode save never writes a record the panel does not
 * show. Each user action runs inside trapErrors with the page's own wording, and subclasses supply
 * the party, the listing and extra fields through the virtual hooks.
 */
#include "entry_page.h"

#include "common/code_name_list.h"
#include "common/grid_routines.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ledger {

namespace {
// addMode() compares the add button's caption with kCancel, so changing either text changes how
// the mode is read.
const QString kAdd = QStringLiteral("新增");
const QString kCancel = QStringLiteral("取消");
using Col = RecordColumn;

// Any kind other than Receipt and Advance, Payment included, falls through to the payments texts.
const EntryTexts& entryTexts(const LedgerTexts& texts, RecordKind kind) {
    switch (kind) {
    case RecordKind::Receipt:
        return texts.receipts;
    case RecordKind::Advance:
        return texts.advances;
    case RecordKind::Payment:
        break;
    }
    return texts.payments;
}
} // namespace

// m_texts refers into texts, so texts must outlive the page.
EntryPage::EntryPage(LedgerContext& context, const LedgerTexts& texts, RecordKind kind, QWidget* parent)
    : LedgerPage(context, texts, parent), m_texts(entryTexts(texts, kind)), m_kind(kind),
      m_layout(kind, texts.officeColumn) {}

void EntryPage::setFields(const Fields& fields) {
    m_fields = fields;
    // Each call connects every handler again, so setFields is called once.
    connect(grid(), &platform::FlexGrid::cellClicked, this, [this] { rowClicked(); });
    connect(m_fields.add, &QPushButton::clicked, this, [this] { toggleAddMode(); });
    connect(m_fields.save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_fields.remove, &QPushButton::clicked, this, [this] { remove(); });
    // Export errors are trapped with the default wording.
    connect(m_fields.exportGrid, &QPushButton::clicked, this, [this] { platform::trapErrors([&] { exportGrid(); }); });
    closeLedgerOn(m_fields.exit);
}

QGridLayout* EntryPage::makePanelForm(QWidget* panel) {
    auto* form = new QGridLayout(panel);
    // Only the top margin is set, at 60 twips, so the fields start a little below the panel's
    // edge.
    form->setContentsMargins(0, platform::twipsToPixels(60), 0, 0);
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(4);
    return form;
}

void EntryPage::addField(QGridLayout* form, int row, int col, const QString& caption, QWidget* box, int span) {
    // The remark's caption, on the last row of fields, stands at the top of its tall box.
    const Qt::Alignment top = row == 3 ? Qt::AlignTop : Qt::Alignment();
    form->addWidget(labelFor(box->parentWidget(), caption, box), row, col, top);
    // The box starts in the column right of its caption and spans `span` columns.
    form->addWidget(box, row, col + 1, 1, span);
}

void EntryPage::addField(QGridLayout* form, int row, int col, const QString& caption, QWidget* box, QLayout* holder) {
    form->addWidget(labelFor(box->parentWidget(), caption, box), row, col);
    form->addLayout(holder, row, col + 1);
}

void EntryPage::finishPanelForm(QGridLayout* form, std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    // The buttons take row 4 across all eight columns, and the leading stretch pushes them to the
    // right.
    form->addLayout(row, 4, 0, 1, 8);
    // Only the odd columns, which hold the boxes, stretch; the caption columns keep their natural
    // width.
    for (int c : {1, 3, 5, 7})
        form->setColumnStretch(c, 1);
    // Row 3, the remark row, takes the spare height, so the remark box grows with the panel.
    form->setRowStretch(3, 1);
}

void EntryPage::initGrid() {
    m_layout.initGrid(grid(), gridHeaders());
}

void EntryPage::partyChosen() {
    const std::optional<Party> party = context().currentParty();
    // Without a party the name box is emptied.
    m_fields.name->setText(party ? party->displayName : QString());
    setEditMode();
    clearInput();
}

void EntryPage::setInvoiceTypes(const QList<CodeName>& rows) {
    common::CodeNameList::fill(m_fields.invoiceType, rows, true);
}

void EntryPage::setMethods(const QList<CodeName>& rows) {
    common::CodeNameList::fill(m_fields.method, rows, true);
}

void EntryPage::setCollectors(const QList<CodeName>& rows) {
    common::CodeNameList::fill(m_fields.collector, rows, true);
}

void EntryPage::showExit(bool shown) {
    m_fields.exit->setVisible(shown);
}

bool EntryPage::addMode() const {
    return m_fields.add->text() == kCancel;
}

void EntryPage::setEditMode() {
    m_fields.add->setText(kAdd);
}

void EntryPage::toggleAddMode() {
    platform::trapErrors(
        [&] {
            // Where a party is required and none is chosen, the mode stays as it was.
            if (ledgerTexts().addNeedsParty && !context().currentParty()) {
                platform::info(ledgerTexts().noParty);
                return;
            }
            // Entering add mode clears the panel first, which also resets m_panelKey, and then
            // puts the focus on the panel's first box.
            if (!addMode()) {
                clearInput();
                m_fields.add->setText(kCancel);
                focusFirstBox(m_fields.add->parentWidget());
                return;
            }
            // Cancelling reloads the grid's current row. With only the header row, the typed
            // values stay in the panel, but m_panelKey is empty, so a change-mode save is refused.
            m_fields.add->setText(kAdd);
            if (grid()->rows() > 1)
                loadCurrentRow();
        },
        m_texts.modeWording);
}

void EntryPage::clearInput() {
    clearExtras();
    if (m_fields.item) {
        m_fields.item->clear();
        // The item's Tag is emptied too, so a save without a new pick is refused by the item
        // check.
        setTag(m_fields.item, QString());
    }
    for (QLineEdit* t : {m_fields.amount, m_fields.invoiceNo, m_fields.billNo, m_fields.summary})
        t->clear();
    m_fields.remark->clear();
    // The date goes back to db::today(), not to the last date used.
    m_fields.date->setDate(db::today());
    for (QComboBox* c : lists()) {
        dropExtraEntries(c);
        chooseFirst(c);
    }
    // Forgetting the record makes a change-mode save ask for a record to be chosen.
    m_panelKey.reset();
}

void EntryPage::listRecords() {
    platform::FlexGrid* g = grid();
    // Hidden while it is filled, so it is drawn once, whole, also after a failure.
    const bool shown = !g->isHidden();
    g->hide();
    platform::trapErrors(
        [&] {
            // Only the header row is kept, so an empty or failed listing leaves an empty grid.
            g->setRows(1);
            std::optional<QList<RecordRow>> rows = recordsToList();
            // Without a party or a readable period, the listing stops here with the grid emptied.
            if (!rows)
                return;
            m_layout.showRows(g, std::move(*rows));
            g->setVisible(shown);
            selectWholeRow(g);
            if (m_texts.listingLoadsRow)
                loadCurrentRow();
        },
        m_texts.listWording);
    // Restores the grid's earlier visibility whatever happened above, including an early return or
    // a trapped error.
    g->setVisible(shown);
}

std::optional<QList<RecordRow>> EntryPage::recordsToList() const {
    const std::optional<Party> party = context().currentParty();
    // The context's "YYYYMM" period is parsed; text that does not parse gives nothing, and so no
    // listing.
    const std::optional<db::Period> period = db::Period::parse(context().period());
    if (!party || !period)
        return std::nullopt;
    return ledger::listRecords(m_kind, *party, *period);
}

void EntryPage::rowClicked() {
    platform::trapErrors([&] { loadCurrentRow(); }, m_texts.rowWording);
}

void EntryPage::loadCurrentRow() {
    platform::FlexGrid* g = grid();
    // In ledgers that set rowLoadEndsAddMode, loading a row leaves add mode even when the grid has
    // no records.
    if (ledgerTexts().rowLoadEndsAddMode)
        setEditMode();
    // Row 0 is the header, so with no record rows the panel is left as it is.
    if (g->rows() <= 1)
        return;
    // If the header row is current, the first record row is loaded instead.
    const int r = std::max(1, g->row());
    // All or nothing: a row that cannot be shown whole leaves an empty panel that holds no record, so a save
    // can never mix this row with the one shown before.
    try {
        const std::optional<RecordRow> row = RecordGridLayout::recordAt(g, r);
        if (!row)
            throw typeMismatch(g->textMatrix(r, m_layout[Col::Key]));
        if (!row->date.isValid())
            throw typeMismatch(RecordGridLayout::shownText(Col::Date, *row));
        if (m_fields.item) {
            m_fields.item->setText(row->itemName);
            setTag(m_fields.item, row->itemCode);
        }
        m_fields.amount->setText(RecordGridLayout::shownText(Col::Amount, *row));
        m_fields.date->setDate(row->date);
        m_fields.summary->setText(row->summary);
        for (QComboBox* c : lists())
            dropExtraEntries(c);
        showCode(m_fields.invoiceType, row->invoiceTypeCode, row->invoiceTypeName);
        m_fields.invoiceNo->setText(row->invoiceNo);
        showCode(m_fields.method, row->methodCode, row->methodName);
        m_fields.billNo->setText(row->billNo);
        showCode(m_fields.collector, row->personCode, row->personName);
        setMemoText(m_fields.remark, row->remark);
        showRowExtras(*row);
        // The key is set last, only once every field has been filled.
        m_panelKey = row->key;
    } catch (...) {
        // The panel is emptied and the error rethrown, so the caller's trapErrors reports it.
        clearInput();
        throw;
    }
    selectWholeRow(g);
}

// Default hook: the current party, with the no-party message when there is none.
std::optional<Party> EntryPage::partyForSave() const {
    std::optional<Party> party = context().currentParty();
    if (!party)
        platform::info(ledgerTexts().noParty);
    return party;
}

void EntryPage::save() {
    platform::trapErrors(
        [&] {
            const bool adding = addMode();
            // In change mode a save needs a loaded or just-added record.
            if (!adding && !m_panelKey) {
                platform::info(QStringLiteral("请选择需要修改的记录"));
                return;
            }
            const std::optional<Party> party = partyForSave();
            if (!party)
                return;
            // Where the page has an item box, its Tag must hold an item code picked from the tree.
            if (m_fields.item && tag(m_fields.item).isEmpty()) {
                platform::info(QStringLiteral("请选择收费项目"));
                return;
            }
            // An amount that readAmount refuses under the page's rule stops the save.
            const std::optional<db::Money> amount = readAmount(m_fields.amount, m_texts.amountRule);
            if (!amount)
                return;
            const RecordInput in = fieldsInput(*amount);
            qint64 key = 0;
            if (adding) {
                // After adding, the page goes back to change mode, and showSaved stores the new
                // key, so the next save changes the new record.
                key = addRecord(m_kind, *party, in, m_texts.onAdd);
                setEditMode();
                platform::info(m_texts.added);
            } else {
                key = *m_panelKey;
                // Locked and Gone return before showSaved, so the grid and the panel stay as they
                // were.
                switch (changeRecord(m_kind, key, *party, in, m_texts.onChange)) {
                case WriteResult::Locked:
                    platform::info(m_texts.lockedOnChange);
                    return;
                case WriteResult::Gone:
                    platform::info(m_texts.goneOnChange);
                    return;
                case WriteResult::Done:
                    break;
                }
                platform::info(m_texts.changed);
            }
            showSaved(adding, key, in);
        },
        m_texts.saveWording);
}

RecordInput EntryPage::fieldsInput(const db::Money& amount) const {
    using common::CodeNameList;
    RecordInput in;
    if (m_fields.item)
        in.item = tag(m_fields.item);
    in.date = m_fields.date->date();
    in.amount = amount;
    in.summary = m_fields.summary->text();
    // Each list's code is taken from its current text by CodeNameList::code.
    in.invoiceType = CodeNameList::code(m_fields.invoiceType->currentText());
    in.invoiceNo = m_fields.invoiceNo->text();
    in.method = CodeNameList::code(m_fields.method->currentText());
    in.billNo = m_fields.billNo->text();
    in.person = CodeNameList::code(m_fields.collector->currentText());
    in.remark = memoText(m_fields.remark);
    return in;
}

void EntryPage::showSaved(bool adding, qint64 key, const RecordInput& in) {
    using common::CodeNameList;
    platform::FlexGrid* g = grid();
    // The balance is refreshed before the grid row is found, so it is updated even when no row is
    // found.
    showBalance();
    int row;
    if (adding) {
        // A new empty row is appended, and its index is rows() - 1.
        g->addItem(QStringList());
        row = g->rows() - 1;
    } else {
        row = RecordGridLayout::rowOfKey(g, key);
    }
    // The key is kept even when no grid row shows the record, so further saves still change that
    // record.
    m_panelKey = key;
    // rowOfKey giving less than 1 means no grid row shows the record, so the grid is left
    // untouched.
    if (row < 1)
        return;
    g->setRow(row);
    // The grid shows the texts as typed; the names come from the lists.
    RecordRow shown;
    shown.key = key;
    shown.partyName = m_fields.name->text();
    if (m_fields.item) {
        shown.itemName = m_fields.item->text();
        shown.itemCode = in.item;
    }
    shown.amount = in.amount;
    shown.date = in.date;
    shown.summary = in.summary;
    shown.invoiceTypeName = CodeNameList::name(m_fields.invoiceType->currentText());
    shown.invoiceTypeCode = in.invoiceType;
    shown.invoiceNo = in.invoiceNo;
    shown.methodName = CodeNameList::name(m_fields.method->currentText());
    shown.methodCode = in.method;
    shown.billNo = in.billNo;
    shown.personName = CodeNameList::name(m_fields.collector->currentText());
    shown.personCode = in.person;
    shown.remark = in.remark;
    addShownExtras(shown);
    m_layout.showRow(g, row, shown);
    selectWholeRow(g);
    if (m_texts.fitColumnsAfterSave) {
        const QWidget* window = context().ledgerWindow();
        // The columns are fitted against the ledger window, or against the grid itself when there
        // is no window.
        common::AutoFitGridColumns(g, window ? window : g);
    }
}

void EntryPage::remove() {
    platform::trapErrors(
        [&] {
            // A current row is needed; the header alone does not count.
            if (!hasCurrentRow()) {
                platform::info(m_texts.noRecordToDelete);
                return;
            }
            // Only a Yes answer goes on to the delete.
            if (platform::msgBox(QStringLiteral("是否要删除您所选择的记录"), platform::Buttons::YesNo,
                                 m_texts.deleteQuestionIcon, QStringLiteral("系统提示")) != platform::Answer::Yes)
                return;
            // The key comes from the grid's current row, not from m_panelKey.
            switch (deleteRecord(m_kind, currentKey())) {
            case WriteResult::Locked:
                platform::info(m_texts.lockedOnDelete);
                return;
            case WriteResult::Gone:
                // Another user deleted it first: its row goes, without a word of success.
                dropCurrentRow();
                platform::info(m_texts.goneOnDelete);
                return;
            case WriteResult::Done:
                break;
            }
            dropCurrentRow();
            platform::info(m_texts.deleted);
        },
        m_texts.deleteWording);
}

bool EntryPage::hasCurrentRow() const {
    // Row 0 is the header, so the current row must be a record row and at least one must exist.
    return grid()->row() != 0 && grid()->rows() > 1;
}

qint64 EntryPage::currentKey() const {
    const platform::FlexGrid* g = grid();
    const std::optional<RecordRow> row = RecordGridLayout::recordAt(g, g->row());
    if (!row)
        throw typeMismatch(g->textMatrix(g->row(), m_layout[Col::Key]));
    return row->key;
}

void EntryPage::dropCurrentRow() {
    platform::FlexGrid* g = grid();
    // Two rows means the header and the last record, so the grid keeps only the header and the
    // panel is emptied.
    if (g->rows() == 2) {
        g->setRows(1);
        clearInput();
    } else {
        // Otherwise the row goes and the last row is selected and loaded; for example, deleting
        // row 2 of rows 0–4 leaves rows 0–3 and loads row 3.
        g->removeItem(g->row());
        g->setRow(g->rows() - 1);
        loadCurrentRow();
    }
    showBalance();
}

} // namespace ledger
