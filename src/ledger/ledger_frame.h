#pragma once

#include "code_lists.h"
#include "ledger_context.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;

namespace platform {
class TreeView;
}

namespace ledger {

class AdvancesPage;
class PaymentsPage;
class ReceiptsPage;

// Where the frames of the owner and employee ledger windows differ. Positions are in twips.
struct LedgerFrameSetup {
    QString formName;           // objectName, the main window's key: "frm业主收支管理"
    QString caption;            // "业主收支管理"
    QString partyListLabel;     // heads Combo1: "管理处", "选择员工"
    int partyListLabelLeft = 0; // left of that label
    QPoint treeAt;              // TreeView1's left and top
    QString treeName;           // TreeView1 for screen readers
    QString checkCaption;       // Check1
    QString exitName;           // the exit button under the tree: "Command20", "Command18"
    QRect exitAt;
    int tabHeight = 0;     // SSTab1 as designed
    QString statusCaption; // status bar panel 7
};

// The window around a ledger's pages: the period lists, the party list and tree on the left with the balance
// strip under them, the pages on the right, the status bar along the bottom. The owner and employee ledgers
// differ in how the party is chosen; that is the subclass's, the rest is here.
class LedgerFrame : public QWidget {
    Q_OBJECT
public:
    ReceiptsPage* receiptsPage() const { return m_receipts; }
    AdvancesPage* advancesPage() const { return m_advances; }
    PaymentsPage* paymentsPage() const { return m_payments; }

    QComboBox* Combo11 = nullptr; // year
    QComboBox* Combo12 = nullptr; // month
    QComboBox* Combo1 = nullptr;  // the office or employee list
    platform::TreeView* TreeView1 = nullptr;
    QWidget* Picture1 = nullptr;
    QLineEdit* Text6 = nullptr; // 预收余额
    QCheckBox* Check1 = nullptr;
    QLineEdit* Text9 = nullptr; // working period, never shown
    QTabWidget* SSTab1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // The smallest window in which the resize rule still places every control whole.
    QSize minimumSizeHint() const override;

protected:
    LedgerFrame(const LedgerFrameSetup& setup, QWidget* parent);
    // The three record pages, told what the ledger is; the subclass, which is the context, calls this first.
    void buildPages(LedgerContext& context, const LedgerTexts& texts);

    QPushButton* exitButton() const { return m_exit; }
    // The working period as the pages read it.
    QString workingPeriod() const;
    // A page after the three record pages.
    void addPage(LedgerPage* page, const QString& caption);

    // The year and month lists on today; the working period from them.
    void loadNY();
    // The year and month chosen become the working period.
    void takePeriod();
    // The record grids get their columns.
    void initGrids();
    // The item picker and the pick lists of both entry panels, each under its own trap. `alsoFill` takes the
    // same rows for lists of the subclass's own pages; loadXMLB tells whether the picker was built whole.
    bool loadXMLB();
    void loadKPLX();
    void loadSKFS(const std::function<void(const QList<CodeName>&)>& alsoFill = {});
    void loadSKR(const std::function<void(const QList<CodeName>&)>& alsoFill = {});
    // Another party (or none) is chosen: both panels show it, emptied, in change mode; the balance is emptied.
    void partyChanged();
    // Lists the party's receipts, advance receipts and payments of the period and shows its balance.
    void listParty(const Party& party);
    // Shows the current page's grid and panel and hides the others'.
    void showTabGrid();
    // A tab was clicked.
    virtual void pageShown(int page);

    void resizeEvent(QResizeEvent* event) override;

    ReceiptsPage* m_receipts = nullptr;
    AdvancesPage* m_advances = nullptr;
    PaymentsPage* m_payments = nullptr;

private:
    QPushButton* m_exit = nullptr;
    QList<LedgerPage*> m_pages;
};

} // namespace ledger
