#pragma once

#include "owner/ledger_context.h"

#include <QWidget>
#include <functional>

// A stand-in for the ledger window: the state the pages read, and a counter for the payments reload.
class TestLedgerContext : public owner::LedgerContext {
public:
    QString office = QStringLiteral("01");
    QString ownerOffice = QStringLiteral("01");
    std::optional<int> owner = 7;
    QString ownerName = QStringLiteral("李四");
    QString jzny = QStringLiteral("202403");
    QString balance;
    int reloads = 0;
    std::function<void()> onReload;
    QWidget window;

    QString currentOfficeCode() const override { return office; }
    QString ownerOfficeCode() const override { return ownerOffice; }
    std::optional<int> currentOwnerId() const override { return owner; }
    QString ownerDisplayName() const override { return ownerName; }
    QString period() const override { return jzny; }
    void setAdvanceBalanceText(const QString& text) override { balance = text; }
    QString advanceBalanceText() const override { return balance; }
    void ZH_FkRecord() override {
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
