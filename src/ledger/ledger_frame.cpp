/*
 * Builds the ledger window's fixed controls at twips positions, holds the three record pages in
 * the tab control, and passes the window's loads and party changes on to the pages. The working
 * period lives in the hidden Text9, filled from the year and month lists, and is read back for the
 * balance. Each list load runs one query inside trapErrors and gives the rows to the receipts and
 * advances pages, with an optional callback for more. buildPages must run before the loads,
 * initGrids or listParty, since they use the page pointers. A resize grows the tree and the tabs
 * with the window.
 */
#include "ledger_frame.h"

#include "advances_page.h"
#include "common/code_name_list.h"
#include "common/input_names.h"
#include "common/mdi_util.h"
#include "common/status_panels.h"
#include "ledger_widgets.h"
#include "payments_page.h"
#include "platform/flex_grid.h"
#include "platform/trap_errors.h"
#include "platform/tree_view.h"
#include "platform/twips.h"
#include "receipts_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

namespace ledger {

namespace {

using platform::twipsRect;
using platform::twipsToPixels;

// A label at its place; given a box, it names that box for screen readers.
QLabel* placedLabel(QWidget* parent, const char* name, const QString& text, int left, int top, QWidget* box = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    // The label is sized to its text here because it is only moved afterwards, never given a
    // geometry.
    l->adjustSize();
    l->move(twipsToPixels(left), twipsToPixels(top));
    if (box)
        common::nameByLabel(l, box);
    return l;
}

} // namespace

LedgerFrame::LedgerFrame(const LedgerFrameSetup& setup, QWidget* parent) : QWidget(parent) {
    setObjectName(setup.formName);
    setWindowTitle(setup.caption);
    setFont(workingWindowFont());
    // The design size of 17595 × 10650 twips.
    resize(twipsToPixels(17595), twipsToPixels(10650));

    Combo11 = named(new QComboBox(this), "Combo11");
    Combo11->setGeometry(twipsRect(885, 195, 975, 315));
    Combo12 = named(new QComboBox(this), "Combo12");
    Combo12->setGeometry(twipsRect(2280, 195, 735, 315));
    Combo1 = named(new QComboBox(this), "Combo1");
    Combo1->setGeometry(twipsRect(855, 720, 2790, 315));
    placedLabel(this, "Label1_2", QStringLiteral("代收代付"), 120, 255);
    placedLabel(this, "Label1_0", QStringLiteral("年"), 1920, 255, Combo11);
    placedLabel(this, "Label1_4", QStringLiteral("月"), 3060, 255, Combo12);
    placedLabel(this, "Label1_3", setup.partyListLabel, setup.partyListLabelLeft, 780, Combo1);

    TreeView1 = named(new platform::TreeView(this), "TreeView1");
    TreeView1->setAccessibleName(setup.treeName);
    TreeView1->setHeaderHidden(true);
    TreeView1->setGeometry(twipsRect(setup.treeAt.x(), setup.treeAt.y(), 3630, 6225));

    Picture1 = named(new QWidget(this), "Picture1");
    Picture1->setGeometry(twipsRect(60, 7560, 3630, 975));
    Text6 = named(new QLineEdit(Picture1), "Text6");
    // Read-only: only the balance code writes it.
    Text6->setReadOnly(true);
    Text6->setGeometry(twipsRect(1020, 105, 2025, 315));
    placedLabel(Picture1, "Label1_1", QStringLiteral("预收余额"), 225, 150, Text6);
    Check1 = named(new QCheckBox(setup.checkCaption, Picture1), "Check1");
    Check1->setGeometry(twipsRect(255, 630, 1875, 255));
    m_exit = makeButton(Picture1, setup.exitName, QStringLiteral("退出"));
    // Clears the button's minimum width, so the design width set next is kept.
    m_exit->setMinimumWidth(0);
    m_exit->setGeometry(twipsRect(setup.exitAt.x(), setup.exitAt.y(), setup.exitAt.width(), setup.exitAt.height()));

    Text9 = named(new QLineEdit(this), "Text9");
    Text9->setAccessibleName(QStringLiteral("期间"));
    // Hidden: it only holds the working period for workingPeriod().
    Text9->hide();

    SSTab1 = named(new QTabWidget(this), "SSTab1");
    SSTab1->setGeometry(twipsRect(3750, 105, 12570, setup.tabHeight));

    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    common::buildStatusPanels(StatusBar1, setup.statusCaption);

    // Changing tabs shows only the current page's grid and panel.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int page) { pageShown(page); });
    connect(m_exit, &QPushButton::clicked, this, [this] { closeForm(this); });
}

void LedgerFrame::buildPages(LedgerContext& context, const LedgerTexts& texts) {
    m_receipts = new ReceiptsPage(context, texts, SSTab1);
    m_advances = new AdvancesPage(context, texts, SSTab1);
    m_payments = new PaymentsPage(context, texts, SSTab1);
    // Pages are appended to m_pages in tab order, so an index in m_pages matches its tab index, as
    // showTabGrid expects.
    addPage(m_receipts, QStringLiteral("收款记录"));
    addPage(m_advances, QStringLiteral("预收记录"));
    addPage(m_payments, QStringLiteral("付款记录"));
}

QString LedgerFrame::workingPeriod() const {
    return Text9->text();
}

void LedgerFrame::addPage(LedgerPage* page, const QString& caption) {
    m_pages.append(page);
    SSTab1->addTab(page, caption);
}

void LedgerFrame::loadNY() {
    fillPeriodLists(Combo11, Combo12);
    // The period is taken right after the lists are filled, so Text9 matches their first choice.
    takePeriod();
}

void LedgerFrame::takePeriod() {
    Text9->setText(periodOf(Combo11, Combo12));
}

void LedgerFrame::initGrids() {
    m_receipts->initGrid();
    m_advances->initGrid();
    m_payments->initGrid();
}

bool LedgerFrame::loadXMLB() {
    return platform::trapErrors([&] { m_receipts->loadItemPicker(); }, platform::ErrorWording::SpacedBlank);
}

void LedgerFrame::loadKPLX() {
    platform::trapErrors(
        [&] {
            // One query fills both pages, and on failure neither list changes.
            const QList<CodeName> rows = invoiceTypes();
            m_receipts->setInvoiceTypes(rows);
            m_advances->setInvoiceTypes(rows);
        },
        platform::ErrorWording::SpacedBlank);
}

void LedgerFrame::loadSKFS(const std::function<void(const QList<CodeName>&)>& alsoFill) {
    platform::trapErrors(
        [&] {
            const QList<CodeName> rows = paymentMethods();
            m_receipts->setMethods(rows);
            m_advances->setMethods(rows);
            // An empty function is skipped, so callers without a third list pass nothing.
            if (alsoFill)
                alsoFill(rows);
        },
        platform::ErrorWording::SpacedBlank);
}

void LedgerFrame::loadSKR(const std::function<void(const QList<CodeName>&)>& alsoFill) {
    platform::trapErrors(
        [&] {
            const QList<CodeName> rows = operatorRows();
            m_receipts->setCollectors(rows);
            m_advances->setCollectors(rows);
            if (alsoFill)
                alsoFill(rows);
        },
        platform::ErrorWording::SpacedBlank);
}

void LedgerFrame::partyChanged() {
    // The old party's balance goes at once; the payments page is not told of the change.
    Text6->clear();
    m_receipts->partyChosen();
    m_advances->partyChosen();
}

void LedgerFrame::listParty(const Party& party) {
    m_receipts->listRecords();
    m_advances->listRecords();
    m_payments->listRecords();
    // The balance is read for the period held in Text9.
    Text6->setText(shownAdvanceBalance(party, workingPeriod()));
}

void LedgerFrame::showTabGrid() {
    const int current = SSTab1->currentIndex();
    for (int i = 0; i < m_pages.size(); ++i) {
        // Every page other than the current one hides its grid and its panel.
        m_pages[i]->grid()->setVisible(i == current);
        m_pages[i]->panel()->setVisible(i == current);
    }
}

void LedgerFrame::pageShown(int) {
    showTabGrid();
}

namespace {

// The design's status bar height and the room right of the tabs, in twips.
constexpr int kStatusHeight = 375;
constexpr int kRightOfTabs = 90;

} // namespace

QSize LedgerFrame::minimumSizeHint() const {
    const int statusHeight = twipsToPixels(kStatusHeight);
    const QSize tabs = SSTab1->minimumSizeHint();
    // Width: the tree's right edge plus the gap plus the tabs' minimum. Height: the larger of the
    // tree's top plus Picture1's height and the tabs' bottom, plus the status bar; the tree itself
    // may shrink to nothing.
    return {TreeView1->x() + TreeView1->width() + twipsToPixels(kRightOfTabs) + tabs.width(),
            std::max(TreeView1->y() + Picture1->height(), SSTab1->y() + tabs.height()) + statusHeight};
}

void LedgerFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // As designed in twips: the tree and the tabs grow with the window; a size that would go negative is skipped.
    const int statusHeight = twipsToPixels(kStatusHeight);
    // For example, a window 700 high with the tree at y 50, Picture1 65 high and a status bar 25
    // high gives a tree 560 high.
    const int treeHeight = height() - TreeView1->y() - Picture1->height() - statusHeight;
    if (treeHeight >= 0)
        TreeView1->resize(TreeView1->width(), treeHeight);
    // Picture1 follows the tree's bottom even when the tree keeps its old height.
    Picture1->move(Picture1->x(), TreeView1->y() + TreeView1->height());
    const int tabHeight = height() - SSTab1->y() - statusHeight;
    const int tabWidth = width() - TreeView1->x() - TreeView1->width() - twipsToPixels(kRightOfTabs);
    // Each dimension is kept at its old value on its own when its new value would go negative.
    SSTab1->resize(tabWidth >= 0 ? tabWidth : SSTab1->width(), tabHeight >= 0 ? tabHeight : SSTab1->height());
    // The status bar is placed by hand across the bottom edge.
    StatusBar1->setGeometry(0, height() - statusHeight, width(), statusHeight);
}

} // namespace ledger
