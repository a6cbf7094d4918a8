#pragma once

#include "ledger/ledger_context.h"

#include <QStringList>
#include <QWidget>

class QTabWidget;

namespace other {

class OtherPage;

// "其他收支管理" (frm其他收支管理): receipts and payments of parties named by free text, each page with its own
// period, office, month list and entry panel. Fixed size, centred in the main window.
class OtherLedgerForm : public QWidget, public ledger::LedgerContext {
    Q_OBJECT
public:
    explicit OtherLedgerForm(QWidget* parent = nullptr);
    ~OtherLedgerForm() override;

    // LedgerContext. No party is chosen: each record names its own, and has no advance balance.
    std::optional<ledger::Party> currentParty() const override { return std::nullopt; }
    // The period the shown page last listed.
    QString period() const override;
    void setAdvanceBalanceText(const QString&) override {}
    void reloadPayments() override;
    QWidget* ledgerWindow() override { return this; }

    // Fills both office lists with the offices the operator may see.
    void loadGYD();
    // Lists the payments page for the period.
    void Ot_FkRecord(const QString& period);

    OtherPage* receiptsPage() const { return m_receipts; }
    OtherPage* paymentsPage() const { return m_payments; }
    // The codes of the offices the operator may see, as the office lists offer them; none locks the window's writes.
    QStringList permittedOffices() const;

    QTabWidget* SSTab1 = nullptr;

private:
    void Form_Load();
    void loadNY();
    void Ot_SkRecord(const QString& period);
    void clearSkInput();
    void clearFkInput();

    OtherPage* m_receipts = nullptr;
    OtherPage* m_payments = nullptr;
};

} // namespace other
