#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QPushButton;

namespace platform {
class FlexGrid;
}

namespace owner {

// What the ledger's pages and dialogs read and write of the owner ledger window.
class LedgerContext {
public:
    virtual ~LedgerContext() = default;

    // Office chosen in Combo1 now (code before the first blank); empty before the first choice.
    virtual QString currentOfficeCode() const = 0;
    // Office whose tree the current owner was clicked in; every write for that owner uses it.
    virtual QString ownerOfficeCode() const = 0;
    // Text1's tag; empty when no owner is chosen.
    virtual std::optional<int> currentOwnerId() const = 0;
    // Text1's text: the display name the dialogs receive.
    virtual QString ownerDisplayName() const = 0;
    // Text9: the working period "YYYYMM" of the last tree click.
    virtual QString period() const = 0;
    // Text6, the advance balance box.
    virtual void setAdvanceBalanceText(const QString& text) = 0;
    virtual QString advanceBalanceText() const = 0;
    // Reloads the payments page for the current owner and period.
    virtual void ZH_FkRecord() = 0;
    // Parent for the modal dialogs.
    virtual QWidget* ledgerWindow() = 0;
};

// One page of the ledger's tab control: a grid with a panel under it, placed by the frame.
class LedgerPage : public QWidget {
    Q_OBJECT
public:
    LedgerPage(LedgerContext& context, QWidget* parent) : QWidget(parent), m_context(context) {}
    virtual platform::FlexGrid* grid() const = 0;
    virtual QWidget* panel() const = 0;
    virtual int panelHeightTwips() const = 0;

protected:
    LedgerContext& context() const { return m_context; }
    // The grid over the panel, across the page.
    void resizeEvent(QResizeEvent* event) override;
    // Hands the grid to the export dialog.
    void exportGrid();
    // Text6 shows the current owner's advance balance again.
    void showBalance();
    // The pages' 退出 closes the ledger window.
    void closeLedgerOn(QPushButton* button);

private:
    LedgerContext& m_context;
};

} // namespace owner
