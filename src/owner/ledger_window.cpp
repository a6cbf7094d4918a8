/*
 * Owner ledger window: choosing an office builds the owner tree, and clicking a node sets the
 * owner that the receipts, advances, payments and unified pages list and write for. The
 * constructor builds the shared pages from ownerLedgerTexts, adds the unified page, connects
 * Combo1, Check1 and the tree, and then runs Form_Load. Combo1_Click rebuilds the tree and records
 * m_treeOffice and m_ownerNames. TreeView1_NodeClick reads those to build m_owner, so a clicked
 * owner keeps the office of the tree it came from even if Combo1 changes later.
 */
#include "ledger_window.h"

#include "common/code_name_list.h"
#include "common/office_visibility_rule.h"
#include "db/clock.h"
#include "db/login_identity.h"
#include "ledger/advances_page.h"
#include "ledger/ledger_widgets.h"
#include "ledger/payments_page.h"
#include "ledger/receipts_page.h"
#include "owner_texts.h"
#include "platform/flex_grid.h"
#include "platform/hourglass.h"
#include "platform/trap_errors.h"
#include "platform/tree_view.h"
#include "tree_store.h"
#include "unified_page.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>

namespace owner {

namespace {

using ledger::CodeName;

// Image keys registered in the constructor: one for building nodes, one for room nodes.
const QString kBuildingImage = QStringLiteral("1");
const QString kRoomImage = QStringLiteral("2");

const ledger::LedgerFrameSetup& ownerFrame() {
    // Built once, on the first call, and shared by every window of this kind.
    static const ledger::LedgerFrameSetup setup{QStringLiteral("frm业主收支管理"),
                                                QStringLiteral("业主收支管理"),
                                                QStringLiteral("管理处"),
                                                195,
                                                QPoint(45, 1200),
                                                QStringLiteral("业主"),
                                                QStringLiteral("显示已迁出业主"),
                                                QStringLiteral("Command20"),
                                                QRect(2400, 540, 1095, 345),
                                                9960,
                                                QStringLiteral("业主代收代付")};
    return setup;
}

} // namespace

// Command20 is taken from the base frame's exit button, which already exists because the base is
// constructed first.
OwnerLedgerForm::OwnerLedgerForm(QWidget* parent) : LedgerFrame(ownerFrame(), parent), Command20(exitButton()) {
    buildPages(*this, ownerLedgerTexts());
    TreeView1->setImage(kBuildingImage, QApplication::style()->standardIcon(QStyle::SP_DirIcon));
    TreeView1->setImage(kRoomImage, QApplication::style()->standardIcon(QStyle::SP_FileIcon));
    // m_unified has to exist before Form_Load, which clears and fills the unified page.
    m_unified = new UnifiedPage(*this, SSTab1);
    addPage(m_unified, QStringLiteral("统一付款"));

    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    // Ticking Check1 rebuilds the tree, switching between current and moved-out owners.
    connect(Check1, &QCheckBox::clicked, this, [this] { Combo1_Click(); });
    connect(TreeView1, &platform::TreeView::nodeClicked, this, [this](QTreeWidgetItem* n) { TreeView1_NodeClick(n); });

    Form_Load();
}

OwnerLedgerForm::~OwnerLedgerForm() = default;

void OwnerLedgerForm::Form_Load() {
    // Step by step as the window has always opened; each failure is shown and the opening goes on.
    m_unified->MonthView1->setSelectedDate(db::today());
    Text6->clear();
    m_unified->clearInputs();
    Text9->clear();
    loadNY();
    initGrids();
    m_unified->initTyfkGrid();
    SSTab1->setCurrentIndex(0);
    // The pages stay disabled until Combo1_Click enables them for a chosen office.
    SSTab1->setEnabled(false);
    m_receipts->showExit(false);
    m_receipts->partyChosen();
    m_advances->partyChosen();
    loadGYD();
    // The unified page's item list is filled only when the picker was built whole.
    if (loadXMLB())
        m_unified->loadItems();
    loadKPLX();
    // Combo9 is only filled here. Its first entry is chosen inside the collector callback below,
    // so that choice happens only when the collector list loads.
    loadSKFS([&](const QList<CodeName>& rows) { common::CodeNameList::fill(m_unified->Combo9, rows, true); });
    loadSKR([&](const QList<CodeName>& rows) {
        common::CodeNameList::fill(m_unified->Combo8, rows, true);
        ledger::chooseFirst(m_unified->Combo8);
        ledger::chooseFirst(m_unified->Combo9);
    });
    showTabGrid();
}

void OwnerLedgerForm::loadGYD() {
    platform::trapErrors([&] {
        Combo1->clear();
        const db::LoginIdentity& who = db::loginIdentity();
        for (const common::Office& o : common::OfficeVisibilityRule(who.deptCode, who.postCode))
            Combo1->addItem(common::officeEntry(o));
        // Leaving no office chosen keeps currentText empty, so Combo1_Click does nothing until the
        // user picks one.
        Combo1->setCurrentIndex(-1);
    });
}

void OwnerLedgerForm::Combo1_Click() {
    // Activation with no office chosen is ignored, which leaves the pages disabled.
    if (Combo1->currentText().isEmpty())
        return;
    SSTab1->setEnabled(true);
    m_receipts->showExit(true);
    // The receipts page's own exit button takes over from Command20, which sits under the tree.
    Command20->hide();
    const QString office = common::CodeNameList::code(Combo1->currentText());
    const bool movedOut = Check1->isChecked();

    TreeView1->clearNodes();
    m_ownerNames.clear();
    // The tree is hidden while it fills and shown again afterwards, even when the fill fails and
    // trapErrors reports it.
    TreeView1->hide();
    {
        // The wait cursor lasts only for this block.
        platform::Hourglass wait;
        platform::trapErrors([&] {
            using platform::Relationship;
            for (const OwnerTreeNode& n : ownerTreeNodes(ownerTreeRows(office, movedOut), movedOut)) {
                // A node with no parent key is a building and is added last among the top-level
                // nodes; every other node becomes a child of its parent.
                const bool building = n.parentKey.isEmpty();
                TreeView1->addNode(n.parentKey, building ? Relationship::Last : Relationship::Child, n.key, n.text,
                                   building ? kBuildingImage : kRoomImage);
                // Only nodes that carry an owner name are recorded, under their node key, for
                // TreeView1_NodeClick to look up.
                if (!n.ownerName.isEmpty())
                    m_ownerNames.insert(n.key, n.ownerName);
            }
        });
    }
    // The office is recorded even after a failed fill, so later clicks are made against it.
    m_treeOffice = office;
    TreeView1->show();
}

void OwnerLedgerForm::TreeView1_NodeClick(QTreeWidgetItem* node) {
    platform::trapErrors([&] {
        // The owner is cleared first so that a failure further down leaves no owner chosen.
        m_owner.reset();
        m_unified->clearInputs();
        takePeriod();

        // A room's key names its owner; a vacant room's and a building's name none.
        const QString key = platform::TreeView::keyOf(node);
        const std::optional<OwnerTreeKey> k = OwnerTreeKey::parse(key);
        // A key that does not parse, or one without an owner id (a building or a vacant room),
        // leaves m_owner empty.
        if (k && k->ownerId)
            m_owner = ledger::Party::owner(*k->ownerId, m_ownerNames.value(key), m_treeOffice);
        partyChanged();
        if (!m_owner) {
            // With no owner, each grid is cut back to its single header row.
            for (platform::FlexGrid* grid : {m_receipts->grid(), m_advances->grid(), m_payments->grid()})
                grid->setRows(1);
            return;
        }
        listParty(*m_owner);
    });
    // Runs outside trapErrors, so the tab grid is refreshed even after an error.
    showTabGrid();
}

void OwnerLedgerForm::pageShown(int page) {
    showTabGrid();
    // The page at index 3 reloads the unified page's records each time it is shown.
    if (page == 3)
        m_unified->TyfkRecord();
}

QString OwnerLedgerForm::currentOfficeCode() const {
    return common::CodeNameList::code(Combo1->currentText());
}

void OwnerLedgerForm::setAdvanceBalanceText(const QString& text) {
    Text6->setText(text);
}

void OwnerLedgerForm::ZH_FkRecord() {
    m_payments->listRecords();
}

} // namespace owner
