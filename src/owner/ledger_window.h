#pragma once

#include "ledger/ledger_frame.h"

#include <QHash>
#include <QString>
#include <optional>

class QPushButton;
class QTreeWidgetItem;

namespace owner {

class UnifiedPage;

// What the owner ledger adds for its unified payments page: the office chosen now.
class OwnerLedgerContext : public ledger::LedgerContext {
public:
    // Office chosen in Combo1 now (code before the first blank); empty before the first choice.
    virtual QString currentOfficeCode() const = 0;
};

// "业主收支管理" (frm业主收支管理): period, office and owner tree on the left, the four pages on the right.
class OwnerLedgerForm : public ledger::LedgerFrame, public OwnerLedgerContext {
    Q_OBJECT
public:
    explicit OwnerLedgerForm(QWidget* parent = nullptr);
    ~OwnerLedgerForm() override;

    // LedgerContext. The owner's party carries the office whose tree the owner was clicked in: every write for
    // that owner uses it, whatever Combo1 shows meanwhile.
    std::optional<ledger::Party> currentParty() const override { return m_owner; }
    QString period() const override { return workingPeriod(); }
    void setAdvanceBalanceText(const QString& text) override;
    void reloadPayments() override { ZH_FkRecord(); }
    QWidget* ledgerWindow() override { return this; }
    QString currentOfficeCode() const override;

    // Lists the current owner's payments of the period again.
    void ZH_FkRecord();

    UnifiedPage* unifiedPage() const { return m_unified; }

    QPushButton* Command20 = nullptr; // 退出, under the tree

protected:
    void pageShown(int page) override;

private:
    void Form_Load();
    void loadGYD();
    void Combo1_Click();
    void TreeView1_NodeClick(QTreeWidgetItem* node);

    UnifiedPage* m_unified = nullptr;
    // The office whose tree is shown, the names its owners go by (by node key), and the owner last clicked in it.
    QString m_treeOffice;
    QHash<QString, QString> m_ownerNames;
    std::optional<ledger::Party> m_owner;
};

} // namespace owner
