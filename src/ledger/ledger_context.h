#pragma once

#include "ledger_texts.h"
#include "party.h"
#include "record_grid.h"

#include <QString>
#include <QWidget>
#include <optional>

class QPushButton;

namespace platform {
class FlexGrid;
}

namespace ledger {

// What a ledger's pages and dialogs read and write of the ledger window.
class LedgerContext {
public:
    virtual ~LedgerContext() = default;

    // The chosen party, with the office its rows are written with; nothing while none is chosen.
    virtual std::optional<Party> currentParty() const = 0;
    // The working period "YYYYMM" of the last party choice.
    virtual QString period() const = 0;
    // Text6, the advance balance box.
    virtual void setAdvanceBalanceText(const QString& text) = 0;
    // Lists the payments page again for the current party and period (ZH_FkRecord, Em_FkRecord).
    virtual void reloadPayments() = 0;
    // Parent for the modal dialogs.
    virtual QWidget* ledgerWindow() = 0;
};

// One page of the ledger's tab control: a grid with a panel under it, placed by the frame.
class LedgerPage : public QWidget {
    Q_OBJECT
public:
    LedgerPage(LedgerContext& context, const LedgerTexts& texts, QWidget* parent)
        : QWidget(parent), m_context(context), m_texts(texts) {}
    virtual platform::FlexGrid* grid() const = 0;
    virtual QWidget* panel() const = 0;
    virtual int panelHeightTwips() const = 0;
    // The smallest page that holds its panel whole, the grid above it down to no height at all.
    QSize minimumSizeHint() const override;

protected:
    LedgerContext& context() const { return m_context; }
    const LedgerTexts& ledgerTexts() const { return m_texts; }
    GridHeaders gridHeaders() const { return {m_texts.partyHeader, m_texts.itemHeader, m_texts.hiddenHeadersNamed}; }
    // The grid over the panel, across the page.
    void resizeEvent(QResizeEvent* event) override;
    // Hands the grid to the export dialog.
    void exportGrid();
    // Text6 shows the current party's advance balance again.
    void showBalance();
    // The pages' 退出 closes the ledger window.
    void closeLedgerOn(QPushButton* button);

private:
    LedgerContext& m_context;
    const LedgerTexts& m_texts;
};

// The advance balance as a ledger shows it, "0.00"; a failed query is shown and leaves nothing to show, rather
// than a made-up 0.00.
QString shownAdvanceBalance(const Party& party, const QString& period);

} // namespace ledger
