/*
 * Builds the payments page: a grid of the current owner's payments for the working period, above a
 * bar of buttons that open the collect-and-pay, advance-payment and edit dialogs, delete, export
 * and close. The constructor wires the buttons and calls initFkGrid, which sets a 17-column layout
 * whose last, hidden column holds the payment key. ZH_FkRecord fills the body from ownerPayments.
 * deletePayment reads that key from the selected row to soft-delete it. Row 0 is the fixed header,
 * so data rows start at 1, and a grid with rows() == 1 holds no payment.
 */
#include "payments_page.h"

#include "advance_payment_dialog.h"
#include "ledger_widgets.h"
#include "payment_edit_dialog.h"
#include "payments_store.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "platform/twips.h"
#include "writeoff_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace owner {

namespace {

// There are 12 visible columns and five hidden ones after them: payer code, method code, invoice
// type code, item code and key, in the order ZH_FkRecord writes them.
constexpr int kCols = 17;
// Index 16. deletePayment reads the FK_ID from this column, and the edit dialog reads the same row
// layout, so moving a column affects both.
constexpr int kKeyCol = kCols - 1;

} // namespace

PaymentsPage::PaymentsPage(LedgerContext& context, QWidget* parent) : LedgerPage(context, parent) {
    MSFlexGrid3 = named(new platform::FlexGrid(this), "MSFlexGrid3");
    Picture4 = named(new QWidget(this), "Picture4");
    Picture4->resize(platform::twipsToPixels(11415), platform::twipsToPixels(panelHeightTwips()));

    Command15 = makeButton(Picture4, QStringLiteral("Command15"), QStringLiteral("代收代付"));
    Command14 = makeButton(Picture4, QStringLiteral("Command14"), QStringLiteral("预收支付"));
    Command17 = makeButton(Picture4, QStringLiteral("Command17"), QStringLiteral("修改"));
    Command13 = makeButton(Picture4, QStringLiteral("Command13"), QStringLiteral("删除"));
    Command12 = makeButton(Picture4, QStringLiteral("Command12"), QStringLiteral("输出到Excel"));
    Command16 = makeButton(Picture4, QStringLiteral("Command16"), QStringLiteral("退出"));
    auto* bar = new QHBoxLayout(Picture4);
    bar->setContentsMargins(platform::twipsToPixels(120), 0, 0, 0);
    for (QPushButton* b : {Command15, Command14, Command17, Command13, Command12, Command16})
        bar->addWidget(b);
    bar->addStretch();

    // Clicking any cell selects the whole row, so row() names the record that edit and delete act
    // on.
    connect(MSFlexGrid3, &platform::FlexGrid::cellClicked, this, [this] { selectWholeRow(MSFlexGrid3); });
    connect(Command13, &QPushButton::clicked, this, [this] { deletePayment(); });
    connect(Command12, &QPushButton::clicked, this, [this] { exportGrid(); });
    closeLedgerOn(Command16);
    connect(Command14, &QPushButton::clicked, this, [this] { openAdvancePayment(this->context()); });
    connect(Command15, &QPushButton::clicked, this, [this] { openWriteOff(this->context()); });
    // The dialog copies its fields straight from the grid's current row, so it depends on the
    // columns set in initFkGrid and filled in ZH_FkRecord.
    connect(Command17, &QPushButton::clicked, this, [this] { openPaymentEdit(this->context(), *MSFlexGrid3); });
    // Only the header exists until ZH_FkRecord fills the body.
    initFkGrid();
}

void PaymentsPage::initFkGrid() {
    platform::FlexGrid* g = MSFlexGrid3;
    // Dropping to a single row clears any earlier body and keeps only the header.
    g->setRows(1);
    g->setCols(kCols);
    g->setFixedRows(1);
    // Column 0 stays fixed and holds the running number.
    g->setFixedCols(1);
    // "^序|<业主姓名|<项目|>金额|<付款日期|<摘要|<开票类型|<开票号|<付款方式|<票据号|<付款人|<备注|..." and the
    // five hidden code columns without a mark.
    static const int alignments[kCols] = {platform::AlignCenterCenter,
                                          1,
                                          1,
                                          platform::AlignRightCenter,
                                          1,
                                          1,
                                          1,
                                          1,
                                          1,
                                          1,
                                          1,
                                          1,
                                          platform::AlignGeneral,
                                          platform::AlignGeneral,
                                          platform::AlignGeneral,
                                          platform::AlignGeneral,
                                          platform::AlignGeneral};
    static const char16_t* const headers[12] = {u"序",       u"业主姓名", u"代收代付项目", u"金额",
                                                u"付款日期", u"摘要",     u"开票类型",     u"开票号",
                                                u"付款方式", u"票据号",   u"付款人",       u"备注"};
    static const int widths[12] = {500, 1600, 2500, 1600, 1600, 4000, 1600, 1600, 1600, 1600, 1600, 4000};
    // Columns 12 to 16 get an empty header and zero width, so the codes and key are kept in the
    // grid but take no space.
    for (int c = 0; c < kCols; ++c) {
        g->setColAlignment(c, alignments[c]);
        // Header cells are always centred, whatever alignment their body column uses.
        g->setFixedAlignment(c, platform::AlignCenterCenter);
        if (c < 12) {
            g->setTextMatrix(0, c, QString::fromUtf16(headers[c]));
            g->setColWidth(c, widths[c]);
        } else {
            g->setTextMatrix(0, c, QString());
            g->setColWidth(c, 0);
        }
    }
    // Leaving the current row on the header means deletePayment sees "nothing chosen" until a
    // payment row is selected.
    g->setRow(0);
}

void PaymentsPage::ZH_FkRecord() {
    platform::FlexGrid* g = MSFlexGrid3;
    platform::trapErrors(
        [&] {
            // The grid is emptied before the lookup, so a missing owner or a trapped error leaves
            // just the header.
            g->setRows(1);
            const std::optional<int> owner = context().currentOwnerId();
            if (!owner)
                return;
            const QList<OwnerPaymentRow> rows = ownerPayments(*owner, context().period());
            QVector<QStringList> body;
            body.reserve(rows.size());
            for (const OwnerPaymentRow& r : rows) {
                // The number is body.size() + 1, taken before the append, so rows read 1, 2, 3 in
                // key order. A null amount shows "0" and an invalid date shows a blank cell.
                body.append({QString::number(body.size() + 1), r.ownerName, r.itemName,
                             r.amount ? r.amount->toString() : QStringLiteral("0"),
                             r.date.isValid() ? r.date.toString(QStringLiteral("yyyy-MM-dd")) : QString(), r.summary,
                             r.invoiceTypeName, r.invoiceNo, r.methodName, r.billNo, r.payerName, r.remark, r.payerCode,
                             r.methodCode, r.invoiceTypeCode, r.itemCode, QString::number(r.key)});
            }
            // The whole body below the header is replaced in one step.
            g->setBody(std::move(body));
            // The first payment is selected when there is one. Otherwise the current row stays on
            // the header.
            if (g->rows() > 1)
                g->setRow(1);
        },
        platform::ErrorWording::Spaced);
    // This runs even when the lambda returned early or an error was trapped.
    selectWholeRow(MSFlexGrid3);
}

void PaymentsPage::deletePayment() {
    platform::FlexGrid* g = MSFlexGrid3;
    // Row 0 is the header, and rows() <= 1 means the list is empty, so either case means no
    // payment is chosen.
    if (g->row() == 0 || g->rows() <= 1) {
        platform::info(QStringLiteral("请选择需要删除的业主付款记录"));
        return;
    }
    if (!platform::askYesNo(QStringLiteral("您确定要删除该条付款记录吗?")))
        return;
    // This is set when the update touched no live row, which tells a vanished record apart from a
    // trapped error.
    bool gone = false;
    const bool ok = platform::trapErrors(
        [&] {
            const int row = g->row();
            // When no live row matched, the grid, the balance and the selection are all left as
            // they were.
            if (!softDeletePayment(g->textMatrix(row, kKeyCol).toLongLong())) {
                gone = true;
                return;
            }
            // When the deleted row is the only one, the grid is cut back to the header instead of
            // removing row 1. Otherwise just that row is dropped.
            if (g->rows() == 2)
                g->setRows(1);
            else
                g->removeItem(row);
            showBalance();
            selectWholeRow(MSFlexGrid3);
        },
        platform::ErrorWording::SpacedBlank);
    // A trapped error shows neither the success message nor the vanished-record message.
    if (!ok)
        return;
    if (gone) {
        // Someone else removed it first: say so, and show what is really left.
        platform::info(QStringLiteral("该付款记录已不存在，可能已被其他用户删除。"));
        // The page is reloaded from the database through the context, so the grid shows the rows
        // that are still live.
        context().ZH_FkRecord();
        showBalance();
        return;
    }
    platform::info(QStringLiteral("数据删除成功！"));
}

} // namespace owner
