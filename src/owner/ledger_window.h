#pragma once

#include "ledger/ledger_context.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTreeWidgetItem;

namespace platform {
class TreeView;
}

namespace ledger {
class AdvancesPage;
class LedgerPage;
class PaymentsPage;
class ReceiptsPage;
} // namespace ledger

namespace owner {

class UnifiedPage;

// What the owner ledger adds for its unified payments page: the office chosen now.
class OwnerLedgerContext : public ledger::LedgerContext {
public:
    // Office chosen in Combo1 now (code before the first blank); empty before the first choice.
    virtual QString currentOfficeCode() const = 0;
};

// "业主收支管理" (frm业主收支管理): period, office and owner tree on the left, the four pages on the right.
class OwnerLedgerForm : public QWidget, public OwnerLedgerContext {
    Q_OBJECT
public:
    explicit OwnerLedgerForm(QWidget* parent = nullptr);
    ~OwnerLedgerForm() override;

    // LedgerContext. The owner's party carries the office whose tree the owner was clicked in: every write for
    // that owner uses it, whatever Combo1 shows meanwhile.
    std::optional<ledger::Party> currentParty() const override { return m_owner; }
    QString period() const override;
    void setAdvanceBalanceText(const QString& text) override;
    QString advanceBalanceText() const override;
    void reloadPayments() override { ZH_FkRecord(); }
    QWidget* ledgerWindow() override { return this; }
    QString currentOfficeCode() const override;

    // Lists the current owner's payments of the period again.
    void ZH_FkRecord();

    ledger::ReceiptsPage* receiptsPage() const { return m_receipts; }
    ledger::AdvancesPage* advancesPage() const { return m_advances; }
    ledger::PaymentsPage* paymentsPage() const { return m_payments; }
    UnifiedPage* unifiedPage() const { return m_unified; }

    QComboBox* Combo11 = nullptr; // year
    QComboBox* Combo12 = nullptr; // month
    QComboBox* Combo1 = nullptr;  // office
    platform::TreeView* TreeView1 = nullptr;
    QWidget* Picture1 = nullptr;
    QLineEdit* Text6 = nullptr; // 预收余额
    QCheckBox* Check1 = nullptr;
    QPushButton* Command20 = nullptr;
    QLineEdit* Text9 = nullptr; // working period, never shown
    QTabWidget* SSTab1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void loadNY();
    void loadGYD();
    void loadXMLB();
    void loadKPLX();
    void loadSKFS();
    void loadSKR();
    void Combo1_Click();
    void TreeView1_NodeClick(QTreeWidgetItem* node);
    void SSTab1_Click(int page);
    void showTabGrid();

    ledger::ReceiptsPage* m_receipts = nullptr;
    ledger::AdvancesPage* m_advances = nullptr;
    ledger::PaymentsPage* m_payments = nullptr;
    UnifiedPage* m_unified = nullptr;
    QList<ledger::LedgerPage*> m_pages;
    // The office whose tree is shown, and the owner last clicked in it.
    QString m_treeOffice;
    std::optional<ledger::Party> m_owner;
    bool m_closing = false;
};

} // namespace owner
