/*
 * Implements the parts every ledger page shares: its grid placed over its panel in twips, its
 * minimum size, and the actions it runs through LedgerContext on the ledger window. Also formats
 * the advance balance for display, where a failed query gives an empty text.
 */
#include "ledger_context.h"

#include "common/export_dialog.h"
#include "common/mdi_util.h"
#include "platform/flex_grid.h"
#include "platform/trap_errors.h"
#include "platform/twips.h"

#include <QPushButton>

namespace ledger {

namespace {

// The page's design in twips: the panel's left edge and width, and the room kept under it.
constexpr int kPanelLeft = 195;
constexpr int kPanelWidth = 11415;
constexpr int kPanelBelow = 100;

} // namespace

void LedgerPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    using platform::twipsToPixels;
    const int panelHeight = twipsToPixels(panelHeightTwips());
    // The grid takes what the panel and the 100 twips under it leave, and never less than 0.
    const int gridHeight = std::max(0, height() - panelHeight - twipsToPixels(kPanelBelow));
    // The grid starts 45 twips from the left, and its width leaves 145 twips of the page unused.
    grid()->setGeometry(twipsToPixels(45), 0, std::max(0, width() - twipsToPixels(145)), gridHeight);
    // The panel has a fixed width and starts at the grid's bottom edge, so it moves with the
    // page's height.
    panel()->setGeometry(twipsToPixels(kPanelLeft), gridHeight, twipsToPixels(kPanelWidth), panelHeight);
}

QSize LedgerPage::minimumSizeHint() const {
    using platform::twipsToPixels;
    // The width is 11610 twips of panel and left margin; the height is the panel plus the 100
    // twips below it, with no room for the grid.
    return {twipsToPixels(kPanelLeft + kPanelWidth), twipsToPixels(panelHeightTwips() + kPanelBelow)};
}

void LedgerPage::exportGrid() {
    common::frmToExcel dialog(context().ledgerWindow());
    dialog.Config(grid(), QString(), QString());
    dialog.exec();
}

void LedgerPage::showBalance() {
    // Without a party, the balance box keeps its text.
    if (const std::optional<Party> party = context().currentParty())
        context().setAdvanceBalanceText(shownAdvanceBalance(*party, context().period()));
}

void LedgerPage::closeLedgerOn(QPushButton* button) {
    connect(button, &QPushButton::clicked, this, [this] {
        if (QWidget* w = context().ledgerWindow())
            closeForm(w);
    });
}

QString shownAdvanceBalance(const Party& party, const QString& period) {
    // trapErrors reports a failure, and value_or turns it into an empty string.
    return platform::trapErrors([&] { return advanceBalance(party, period).toString(); }).value_or(QString());
}

} // namespace ledger
