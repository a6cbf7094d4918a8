#pragma once

#include "ledger_context.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTreeWidgetItem;

namespace platform {
class TreeView;
}

namespace owner {

class ReceiptsPage;
class AdvancesPage;
class PaymentsPage;
class UnifiedPage;

// "业主收支管理" (frm业主收支管理): period, office and owner tree on the left, the four pages on the right.
class OwnerLedgerForm : public QWidget, public LedgerContext {
    Q_OBJECT
public:
    explicit OwnerLedgerForm(QWidget* parent = nullptr);
    ~OwnerLedgerForm() override;

    // LedgerContext
    QString currentOfficeCode() const override;
    QString ownerOfficeCode() const override { return m_ownerOffice; }
    std::optional<int> currentOwnerId() const override;
    QString ownerDisplayName() const override;
    QString period() const override;
    void setAdvanceBalanceText(const QString& text) override;
    QString advanceBalanceText() const override;
    void ZH_FkRecord() override;
    QWidget* ledgerWindow() override { return this; }

    ReceiptsPage* receiptsPage() const { return m_receipts; }
    AdvancesPage* advancesPage() const { return m_advances; }
    PaymentsPage* paymentsPage() const { return m_payments; }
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
    void buildStatusBar();
    void updateClock();

    ReceiptsPage* m_receipts = nullptr;
    AdvancesPage* m_advances = nullptr;
    PaymentsPage* m_payments = nullptr;
    UnifiedPage* m_unified = nullptr;
    QList<LedgerPage*> m_pages;
    QLabel* m_datePanel = nullptr;
    QLabel* m_timePanel = nullptr;
    // The office whose tree is shown, and the one the current owner was clicked in.
    QString m_treeOffice;
    QString m_ownerOffice;
    bool m_closing = false;
};

} // namespace owner
