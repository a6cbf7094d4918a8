#pragma once

#include "ledger/ledger_frame.h"

#include <optional>

class QPushButton;
class QTreeWidgetItem;

namespace employee {

// "员工收支管理" (frm员工收支管理): period, department tree and employee list on the left, three pages on the right.
// A user lists the employees of his own department only; the working period is taken at each department click
// that is not refused.
class EmployeeLedgerForm : public ledger::LedgerFrame, public ledger::LedgerContext {
    Q_OBJECT
public:
    explicit EmployeeLedgerForm(QWidget* parent = nullptr);
    ~EmployeeLedgerForm() override;

    // LedgerContext: the employee chosen in Combo1, none after a department click that is not refused.
    std::optional<ledger::Party> currentParty() const override { return m_employee; }
    QString period() const override { return workingPeriod(); }
    void setAdvanceBalanceText(const QString& text) override;
    void reloadPayments() override { Em_FkRecord(); }
    QWidget* ledgerWindow() override { return this; }

    // Lists the chosen employee's payments of the period again; the payment dialogs call it after a save.
    void Em_FkRecord();

    // The code of the highlighted department (TreeView1's Tag); empty while none is.
    QString highlightedDept() const;

    QPushButton* Command18 = nullptr; // 退出, under the tree

private:
    void Form_Load();
    void loadDeptTree();
    void TreeView1_NodeClick(QTreeWidgetItem* node);
    void Combo1_Click();
    void paintHighlight(QTreeWidgetItem* node, bool on);

    std::optional<ledger::Party> m_employee;
};

} // namespace employee
