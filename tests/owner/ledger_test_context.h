#pragma once

#include "owner/ledger_window.h"

#include <QWidget>
#include <functional>

// A stand-in for the owner ledger window: the state the pages read, and a counter for the payments reload.
class TestLedgerContext : public owner::OwnerLedgerContext {
public:
    QString office = QStringLiteral("01");
    std::optional<ledger::Party> party = ledger::Party::owner(7, QStringLiteral("李四"), QStringLiteral("01"));
    QString jzny = QStringLiteral("202403");
    QString balance;
    int reloads = 0;
    std::function<void()> onReload;
    QWidget window;

    std::optional<ledger::Party> currentParty() const override { return party; }
    QString currentOfficeCode() const override { return office; }
    QString period() const override { return jzny; }
    void setAdvanceBalanceText(const QString& text) override { balance = text; }
    void reloadPayments() override {
        ++reloads;
        if (onReload)
            onReload();
    }
    QWidget* ledgerWindow() override { return &window; }

    // Shows a page in the window at the window's size, as the ledger window lays its pages out.
    void showPage(QWidget* page, QSize size) {
        window.resize(size);
        page->resize(size);
        window.show();
    }
};
