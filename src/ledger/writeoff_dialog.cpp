/*
 * Builds the write-off dialog: a grid of the party's open receipts with a line edit floating over
 * the 本次结算金额 column, and the payout fields below it. load fills the grid on the first show,
 * storing each row's OpenReceipt and typed payout as a WriteOffRow in the row data; showRow keeps
 * that data and the cells alike. A click, F2 or a typed character opens the editor through
 * cellClicked and placeEditor; Enter commits through commitAmount and moves down, and Escape
 * cancels. writeOff gathers the rows that have an amount and passes them to ledger::writeOff. It
 * either shows a refused line's fresh remainder or reloads the payments and closes.
 */
#include "writeoff_dialog.h"

#include "common/code_name_list.h"
#include "common/mdi_util.h"
#include "db/clock.h"
#include "db/column_lengths.h"
#include "db/login_identity.h"
#include "ledger_context.h"
#include "ledger_widgets.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "platform/twips.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledger {

namespace {

using platform::ErrorWording;

using Col = WriteOffColumn;

// Holds one grid column's header, its starting width padding and its alignment.
struct Column {
    const char* header;
    int blanks; // the header text and this many blanks give the starting width
    int alignment;
};

// The grid's format: "^序 |<收款日期      |<项目 ...|<本次结算金额|SK_ID|项目代号", in WriteOffColumn order.
const Column kColumns[] = {
    {"序", 1, platform::AlignCenterCenter},         {"收款日期", 6, platform::AlignLeftCenter},
    {"项目", 17, platform::AlignLeftCenter},        {"摘要", 41, platform::AlignLeftCenter},
    {"金额", 14, platform::AlignLeftCenter},        {"余额", 14, platform::AlignLeftCenter},
    {"本次结算金额", 0, platform::AlignLeftCenter}, {"SK_ID", 0, platform::AlignGeneral},
    {"项目代号", 0, platform::AlignGeneral},
};
constexpr int kColumnCount = int(Col::Count);
// Ties kColumns to WriteOffColumn: an enum value without a row here fails to compile.
static_assert(std::size(kColumns) == size_t(Col::Count));

constexpr int col(Col c) {
    return int(c);
}

} // namespace

// Builds the widgets and layout only; the receipts and the lists are filled later by load.
WriteOffDialog::WriteOffDialog(LedgerContext& context, const Party& party, const QString& caption, QWidget* parent)
    : FirstShowDialog(parent), m_context(context), m_party(party) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    MSFlexGrid1 = named(new platform::FlexGrid(this), "MSFlexGrid1");
    MSFlexGrid1->setFixedHeight(platform::twipsToPixels(4980));
    DTPicker1 = makeDateEdit(this, "DTPicker1");
    Combo1 = makeList(this, "Combo1", false);
    Combo2 = makeList(this, "Combo2", false);
    Text4 = makeTextBox(this, "Text4", db::kInvoiceNoLength);
    Text3 = makeMemoBox(this, "Text3", db::kRemarkLength);
    Text3->setFixedHeight(56);
    Combo3 = makeList(this, "Combo3", false);
    Text5 = makeTextBox(this, "Text5", db::kBillNoLength);
    Command1 = dialogButton(this, "Command1", QStringLiteral("核销"));
    Command2 = dialogButton(this, "Command2", QStringLiteral("取消"));

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(8);
    fields->addWidget(fieldLabelFor(this, QStringLiteral("付款日期"), DTPicker1), 0, 0);
    fields->addWidget(DTPicker1, 0, 1);
    fields->addWidget(fieldLabelFor(this, QStringLiteral("付款人"), Combo1), 0, 2);
    fields->addWidget(Combo1, 0, 3);
    fields->addWidget(fieldLabelFor(this, QStringLiteral("开票类型"), Combo2), 0, 4);
    fields->addWidget(Combo2, 0, 5);
    fields->addWidget(fieldLabelFor(this, QStringLiteral("开票号"), Text4), 0, 6);
    fields->addWidget(Text4, 0, 7);
    fields->addWidget(fieldLabelFor(this, QStringLiteral("备注"), Text3), 1, 0, Qt::AlignTop | Qt::AlignRight);
    // The memo spans rows 1 and 2 and columns 1 to 3, beside the buttons in row 2.
    fields->addWidget(Text3, 1, 1, 2, 3);
    fields->addWidget(fieldLabelFor(this, QStringLiteral("付款方式"), Combo3), 1, 4);
    fields->addWidget(Combo3, 1, 5);
    fields->addWidget(fieldLabelFor(this, QStringLiteral("票据号"), Text5), 1, 6);
    fields->addWidget(Text5, 1, 7);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    fields->addLayout(buttons, 2, 4, 1, 4, Qt::AlignBottom);
    for (int c : {1, 3, 5, 7})
        fields->setColumnStretch(c, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->addWidget(MSFlexGrid1);
    outer->addLayout(fields);
    setFixedSize(platform::twipsToPixels(10515), platform::twipsToPixels(6735));

    // The in-cell editor floats over column 6; it takes no place in the layout.
    Text1 = named(new QLineEdit(this), "Text1");
    Text1->setAccessibleName(QStringLiteral("本次结算金额"));
    Text1->setFrame(false);
    QPalette light = Text1->palette();
    light.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xFF));
    Text1->setPalette(light);
    Text1->hide();
    // The filter catches Enter and Escape inside the editor before the line edit handles them.
    Text1->installEventFilter(this);

    // Row 0 is the fixed header and column 0 the fixed 序 column. Data rows start at 1, which is
    // why rows() <= 1 means an empty grid throughout.
    MSFlexGrid1->setCols(kColumnCount);
    MSFlexGrid1->setFixedRows(1);
    MSFlexGrid1->setFixedCols(1);
    MSFlexGrid1->setRows(1);
    for (int c = 0; c < kColumnCount; ++c) {
        const QString header = QString::fromUtf8(kColumns[c].header);
        MSFlexGrid1->setTextMatrix(0, c, header);
        MSFlexGrid1->setColAlignment(c, kColumns[c].alignment);
        // The width is measured in pixels from the header plus its blanks, for example 收款日期 and 6
        // blanks, then converted to twips.
        const QString sized = header + QString(kColumns[c].blanks, u' ');
        MSFlexGrid1->setColWidth(c, platform::pixelsToTwips(MSFlexGrid1->columnWidthForText(sized)));
    }

    // Key presses on the grid go to gridKey.
    MSFlexGrid1->installEventFilter(this);
    connect(MSFlexGrid1, &platform::FlexGrid::cellClicked, this, [this](int row, int col) { cellClicked(row, col); });
    connect(Command1, &QPushButton::clicked, this, [this] { writeOff(); });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

bool WriteOffDialog::eventFilter(QObject* watched, QEvent* event) {
    // For the grid, gridKey's return decides whether the grid still sees the key.
    if (watched == MSFlexGrid1 && event->type() == QEvent::KeyPress)
        return gridKey(static_cast<QKeyEvent*>(event));
    // On the editor only Enter and Escape are taken; every other key edits the text.
    if (watched == Text1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            commitAmount();
            return true;
        }
        if (key == Qt::Key_Escape) {
            cancelAmount();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Drops the data rows back to the header row and hides the receipt key and item code by giving
// them zero width.
void WriteOffDialog::initGrid() {
    MSFlexGrid1->setRows(1);
    // Header cells of the columns up to Payout are centred.
    for (int c = 0; c <= col(Col::Payout); ++c)
        MSFlexGrid1->setFixedAlignment(c, platform::AlignCenterCenter);
    MSFlexGrid1->setColWidth(col(Col::ItemCode), 0);
    MSFlexGrid1->setColWidth(col(Col::ReceiptKey), 0);
}

void WriteOffDialog::load() {
    platform::trapErrors([&] {
        CenterInMdiClient(this);
        DTPicker1->setDate(db::today());
        initGrid();
        readOpenReceipts(party(), [&](const OpenReceipt& r) {
            // The row count before adding is the new row's index. Because the header is row 0, it
            // is also the 1-based 序: the first receipt goes to row 1, numbered 1.
            const int number = MSFlexGrid1->rows();
            MSFlexGrid1->addItem({QString::number(number),
                                  r.date.isValid() ? r.date.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
                                  r.itemName, r.summary, r.amount.toString(), r.remainder.toString(), QString(),
                                  QString::number(r.receiptId), r.itemCode});
            // The payout starts empty, matching the blank Payout cell.
            MSFlexGrid1->setRowData(number, QVariant::fromValue(WriteOffRow{r, std::nullopt}));
        });
        // The last receipt listed stays the current row, highlighted across, with its 本次结算金额 the current cell,
        // where the keys start from: typing or F2 there edits that amount at once.
        if (const int last = MSFlexGrid1->rows() - 1; last > 0) {
            MSFlexGrid1->setRow(last);
            selectAmountOf(last);
        }
        fillPayerList(Combo1);
        fillInvoiceTypeList(Combo2);
        fillMethodList(Combo3);
    });
}

// Empty when the row holds no WriteOffRow; every caller but writeOff's refusal path checks it.
std::optional<WriteOffRow> WriteOffDialog::rowAt(int row) const {
    return MSFlexGrid1->rowValue<WriteOffRow>(row);
}

// Updates only the remainder and payout cells and then the stored row, so the cells and the data
// stay alike.
void WriteOffDialog::showRow(int row, const WriteOffRow& r) {
    MSFlexGrid1->setTextMatrix(row, col(Col::Remainder), r.receipt.remainder.toString());
    MSFlexGrid1->setTextMatrix(row, col(Col::Payout), r.payout ? r.payout->toString() : QString());
    MSFlexGrid1->setRowData(row, QVariant::fromValue(r));
}

void WriteOffDialog::placeEditor(int row) {
    const QModelIndex cell = MSFlexGrid1->model()->index(row, col(Col::Payout));
    // Scrolls first so that visualRect is of a visible cell. The rect is mapped from the viewport
    // to the dialog because Text1 is the dialog's child.
    MSFlexGrid1->scrollTo(cell);
    const QRect rect = MSFlexGrid1->visualRect(cell);
    Text1->setGeometry(QRect(MSFlexGrid1->viewport()->mapTo(this, rect.topLeft()), rect.size()));
    const std::optional<WriteOffRow> r = rowAt(row);
    // The editor opens on the stored payout, not on the cell's text.
    Text1->setText(r && r->payout ? r->payout->toString() : QString());
    // Tells commitAmount and cancelAmount which row the editor belongs to.
    m_editorRow = row;
    Text1->show();
    Text1->raise();
    // With the text selected, a typed character forwarded by gridKey replaces it.
    Text1->selectAll();
    Text1->setFocus();
}

bool WriteOffDialog::gridKey(QKeyEvent* key) {
    const QModelIndex current = MSFlexGrid1->currentIndex();
    // Handles keys only when there are data rows and the current cell is on Payout; otherwise the
    // grid handles them.
    if (MSFlexGrid1->rows() <= 1 || !current.isValid() || current.column() != col(Col::Payout))
        return false;
    // Keys with Ctrl, Alt or Meta are left to the grid.
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool edit = key->key() == Qt::Key_F2 && plain;
    // A blank is left to the grid, which takes Space for choosing its row.
    const QString text = key->text();
    const bool typed = plain && !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace();
    if (!edit && !typed)
        return false;
    cellClicked(current.row(), col(Col::Payout));
    // What was typed replaces the cell's amount, which the editor holds selected.
    if (typed && Text1->isVisible())
        QCoreApplication::sendEvent(Text1, key);
    // Returning true stops the grid from handling the key as well.
    return true;
}

void WriteOffDialog::cellClicked(int row, int column) {
    platform::trapErrors([&] {
        if (MSFlexGrid1->rows() <= 1)
            return;
        // Any other column hides the editor without committing its text.
        if (column == col(Col::Payout))
            placeEditor(row);
        else
            Text1->hide();
        MSFlexGrid1->selectRow(row);
    });
}

void WriteOffDialog::commitAmount() {
    platform::trapErrors([&] {
        const int row = m_editorRow;
        std::optional<WriteOffRow> r = rowAt(row);
        if (!r)
            return;
        const QString text = Text1->text();
        std::optional<db::Money> amount;
        // An empty text clears the row's payout, so the row gives no line to writeOff.
        if (!text.isEmpty()) {
            amount = db::Money::parse(text);
            if (!amount) {
                platform::info(QStringLiteral("输入格式不正确，请输入正确金额"));
                Text1->selectAll();
                return;
            }
            // Against the remainder as the grid shows it; the write-off checks the stored one again.
            if (*amount > r->receipt.remainder.roundedToCents()) {
                platform::info(QStringLiteral("输入金额不能大于余额(") + r->receipt.remainder.toString() + u')');
                Text1->selectAll();
                return;
            }
        }
        // Stored only after both checks pass. A refused amount leaves the row unchanged and the
        // editor open with its text selected.
        r->payout = amount;
        showRow(row, *r);
        // The last row hands focus to 核销; any other row moves the editor one row down, so Enter
        // walks the column.
        if (row == MSFlexGrid1->rows() - 1) {
            Text1->hide();
            Command1->setFocus();
        } else {
            placeEditor(row + 1);
        }
    });
}

void WriteOffDialog::cancelAmount() {
    // Ends the edit only: the cell keeps what it showed, and the dialog stays open. That cell is the current one,
    // so that the arrows go on from it.
    MSFlexGrid1->setFocus();
    Text1->hide();
    selectAmountOf(m_editorRow);
}

void WriteOffDialog::selectAmountOf(int row) {
    MSFlexGrid1->selectRow(row);
    // NoUpdate moves the current index without undoing the row selection that selectRow just made.
    MSFlexGrid1->selectionModel()->setCurrentIndex(MSFlexGrid1->model()->index(row, col(Col::Payout)),
                                                   QItemSelectionModel::NoUpdate);
}

void WriteOffDialog::writeOff() {
    // With only the header row there is nothing to write, and the dialog stays open.
    if (MSFlexGrid1->rows() <= 1)
        return;
    using common::CodeNameList;
    platform::trapErrors([&] {
        WriteOffFields fields;
        fields.date = DTPicker1->date();
        fields.payer = CodeNameList::code(Combo1->currentText());
        fields.invoiceType = CodeNameList::code(Combo2->currentText());
        fields.invoiceNo = Text4->text();
        fields.method = CodeNameList::code(Combo3->currentText());
        fields.billNo = Text5->text();
        fields.remark = memoText(Text3);

        std::vector<WriteOffLine> lines;
        std::vector<int> lineRows;
        // Rows without a payout are skipped, so lines[i] and lineRows[i] pair each line with its
        // grid row.
        for (int r = 1; r < MSFlexGrid1->rows(); ++r) {
            const std::optional<WriteOffRow> row = rowAt(r);
            if (!row || !row->payout)
                continue;
            const OpenReceipt& receipt = row->receipt;
            lines.push_back({receipt.receiptId, receipt.itemCode, receipt.summary, *row->payout});
            lineRows.push_back(r);
        }

        // The receipts are read again inside the transaction: someone may have written them off meanwhile.
        if (const auto refused = ledger::writeOff(party(), lines, fields, db::loginIdentity().employeeNo, db::now())) {
            // The refusal's line index is mapped back to its grid row through lineRows.
            const int row = lineRows[size_t(refused->line)];
            WriteOffRow shown = *rowAt(row);
            // Only the remainder is replaced by the stored one; the typed payout stays so that the
            // user can lower it.
            shown.receipt.remainder = refused->freshRemainder;
            showRow(row, shown);
            MSFlexGrid1->selectRow(row);
            platform::info(QStringLiteral("输入金额不能大于余额(") + shown.receipt.remainder.toString() + u')');
            return;
        }
        // Committed: from here on nothing may report the write-off as failed or let 核销 run it again.
        Command1->setEnabled(false);
        refreshAfterStore([&] { m_context.reloadPayments(); });
        // With no amounts typed, the lines are empty: the write-off still runs and the dialog
        // closes without the success message.
        if (!lines.empty())
            platform::info(QStringLiteral("核销代收代付成功"));
        accept();
    });
}

} // namespace ledger
