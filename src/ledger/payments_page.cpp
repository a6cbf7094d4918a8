/*
 * Builds the payments page: a grid of the current party's payments in the working period, above a
 * button bar. The page lists and deletes payments itself, through its RecordGridLayout. Adding,
 * writing off and editing go to dialog openers taken from the ledger texts.
 */
#include "payments_page.h"

#include "db/period.h"
#include "ledger_widgets.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "platform/twips.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace ledger {

PaymentsPage::PaymentsPage(LedgerContext& context, const LedgerTexts& texts, QWidget* parent)
    : LedgerPage(context, texts, parent), m_layout(RecordKind::Payment, texts.officeColumn) {
    MSFlexGrid3 = named(new platform::FlexGrid(this), "MSFlexGrid3");
    Picture4 = named(new QWidget(this), "Picture4");
    // The panel size is given in twips, 11415 wide and panelHeightTwips() (660) high, and
    // converted to pixels.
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

    const PaymentDialogs dialogs = texts.dialogs;
    connect(MSFlexGrid3, &platform::FlexGrid::cellClicked, this, [this] { selectWholeRow(MSFlexGrid3); });
    connect(Command13, &QPushButton::clicked, this, [this] { deletePayment(); });
    connect(Command12, &QPushButton::clicked, this, [this] { exportGrid(); });
    closeLedgerOn(Command16);
    // Each dialog button is connected only when the ledger supplies an opener; without one, the
    // button is shown but does nothing. 修改 also receives the grid, so the editor can read the
    // selected row.
    if (auto open = dialogs.advancePayment)
        connect(Command14, &QPushButton::clicked, this, [this, open] { open(this->context()); });
    if (auto open = dialogs.writeOff)
        connect(Command15, &QPushButton::clicked, this, [this, open] { open(this->context()); });
    if (auto open = dialogs.paymentEdit)
        connect(Command17, &QPushButton::clicked, this, [this, open] { open(this->context(), *MSFlexGrid3); });
    initGrid();
}

void PaymentsPage::initGrid() {
    m_layout.initGrid(MSFlexGrid3, gridHeaders());
}

void PaymentsPage::showExit(bool shown) {
    Command16->setVisible(shown);
}

void PaymentsPage::listRecords() {
    platform::FlexGrid* g = MSFlexGrid3;
    // Hidden while it is filled, so it is drawn once, whole, also after a failure.
    const bool shown = !g->isHidden();
    g->hide();
    platform::trapErrors(
        [&] {
            // The grid is cut to its header row first. With no current party, or when the read
            // fails, it is left empty instead of showing the previous party's payments.
            g->setRows(1);
            const std::optional<Party> party = context().currentParty();
            if (!party)
                return;
            m_layout.showRows(g, ledger::listRecords(RecordKind::Payment, *party, periodOrThrow(context().period())));
        },
        ledgerTexts().paymentsListWording);
    // Restores the visibility the grid had before, even after a trapped failure.
    g->setVisible(shown);
    selectWholeRow(g);
}

void PaymentsPage::deletePayment() {
    platform::FlexGrid* g = MSFlexGrid3;
    // Row 0 is the header, so a selected header, or a grid holding only the header, has nothing to
    // delete.
    if (g->row() == 0 || g->rows() <= 1) {
        platform::info(ledgerTexts().noPaymentToDelete);
        return;
    }
    if (!platform::askYesNo(QStringLiteral("您确定要删除该条付款记录吗?")))
        return;
    const std::optional<WriteResult> result = platform::trapErrors(
        [&] {
            const int row = g->row();
            // A row that carries no payment record is refused as a type mismatch, quoting the
            // row's key cell, before anything is deleted.
            const std::optional<RecordRow> payment = RecordGridLayout::recordAt(g, row);
            if (!payment)
                throw typeMismatch(g->textMatrix(row, m_layout[RecordColumn::Key]));
            const WriteResult r = deleteRecord(RecordKind::Payment, payment->key);
            // When the delete is not done, the grid is left untouched and the result is handled
            // after the trap.
            if (r != WriteResult::Done)
                return r;
            // With one payment row left, the grid shrinks to its header instead of removing that
            // row.
            if (g->rows() == 2)
                g->setRows(1);
            else
                g->removeItem(row);
            showBalance();
            selectWholeRow(MSFlexGrid3);
            return r;
        },
        platform::ErrorWording::SpacedBlank);
    // No result means the trap already caught and reported an error.
    if (!result)
        return;
    if (*result != WriteResult::Done) {
        // Someone else removed it first: say so, and show what is really left.
        platform::info(QStringLiteral("该付款记录已不存在，可能已被其他用户删除。"));
        context().reloadPayments();
        showBalance();
        return;
    }
    platform::info(QStringLiteral("数据删除成功！"));
}

} // namespace ledger
