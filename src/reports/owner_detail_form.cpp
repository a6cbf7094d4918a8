/*
 * Fills the owner statistics form: DetailForm supplies the report controls and the run, and this
 * class adds an office combo, a 显示已迁出业主 box, a 全选 box and a tree of the office's buildings with
 * their rooms. Loading fills only the combo, with nothing chosen, so the tree stays empty until an
 * office is picked. Each pick, and each click of the moved-out box, rebuilds the tree and records
 * by room key the text an owner's rows show. A run takes the ticked room nodes that carry an owner
 * id as parties and sums that office's unified owner payments.
 */
#include "owner_detail_form.h"

#include "common/code_name_list.h"
#include "common/input_names.h"
#include "owner/tree_store.h"
#include "platform/hourglass.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "platform/tree_view.h"
#include "report_pickers.h"
#include "report_trees.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>

namespace reports {

namespace {

const DetailTexts& ownerTexts() {
    static const DetailTexts texts{QStringLiteral("frm业主收支统计表"),
                                   QStringLiteral("业主收支统计表"),
                                   "Label4",
                                   QStringLiteral("业主姓名"),
                                   3500,
                                   1600,
                                   personKinds(),
                                   true,
                                   0,
                                   false,
                                   QSize(16170, 9045),
                                   {{QStringLiteral("Frame1"), {30, 0, 3650, 8685}},
                                    {QStringLiteral("Label1"), {120, 270, 540, 255}},
                                    {QStringLiteral("Combo1"), {720, 210, 2730, 375}},
                                    {QStringLiteral("Check1"), {90, 675, 1575, 225}},
                                    {QStringLiteral("Check7"), {2805, 645, 735, 285}},
                                    {QStringLiteral("TreeView1"), {60, 930, 3495, 4800}},
                                    {QStringLiteral("TreeView2"), {60, 6135, 3495, 2190}},
                                    {QStringLiteral("Frame2"), {4125, 225, 11130, 6255}},
                                    {QStringLiteral("Label4"), {4035, 210, 1680, 330}},
                                    {QStringLiteral("MSFlexGrid1"), {75, 645, 10575, 5475}},
                                    {QStringLiteral("Frame3"), {4230, 7380, 11190, 1080}},
                                    {QStringLiteral("Label2"), {90, 300, 720, 255}},
                                    {QStringLiteral("DTPicker1"), {870, 210, 1605, 375}},
                                    {QStringLiteral("Label3"), {2535, 270, 720, 255}},
                                    {QStringLiteral("DTPicker2"), {3300, 210, 1605, 375}},
                                    {QStringLiteral("Check2"), {90, 675, 885, 285}},
                                    {QStringLiteral("Check3"), {1110, 675, 675, 285}},
                                    {QStringLiteral("Check4"), {1950, 675, 675, 285}},
                                    {QStringLiteral("Check5"), {2805, 675, 675, 285}},
                                    {QStringLiteral("Check6"), {3735, 675, 1035, 285}},
                                    {QStringLiteral("ProgressBar1"), {4920, 465, 6195, 255}},
                                    {QStringLiteral("Command1"), {7965, 420, 825, 345}},
                                    {QStringLiteral("Command2"), {8895, 420, 1185, 345}},
                                    {QStringLiteral("Command3"), {10245, 420, 825, 345}}}};
    return texts;
}

} // namespace

OwnerDetailForm::OwnerDetailForm(QWidget* parent) : DetailForm(ownerTexts(), parent) {
    Label1 = placed(new QLabel(QStringLiteral("管理处"), Frame1), "Label1");
    Combo1 = placed(new QComboBox(Frame1), "Combo1");
    common::nameByLabel(Label1, Combo1);
    Check1 = placed(new QCheckBox(QStringLiteral("显示已迁出业主"), Frame1), "Check1");
    Check7 = placed(new QCheckBox(QStringLiteral("全选"), Frame1), "Check7");
    TreeView1 = placed(new platform::TreeView(Frame1), "TreeView1");
    TreeView1->setAccessibleName(QStringLiteral("业主"));
    prepareReportTree(TreeView1);
    enableTickCascade(TreeView1);

    // Choosing the same office again rebuilds the tree too.
    connect(Combo1, &QComboBox::activated, this, [this] { buildOwnerTree(); });
    connect(Check1, &QCheckBox::clicked, this, [this] { buildOwnerTree(); });
    connect(Check7, &QCheckBox::clicked, this, [this] { setEveryNodeChecked(TreeView1, Check7->isChecked()); });
    Form_Load();
}

QWidget* OwnerDetailForm::picker() const {
    return TreeView1;
}

void OwnerDetailForm::loadPicker() {
    loadOfficeCombo(Combo1);
}

QString OwnerDetailForm::officeCode() const {
    // An entry reads "code name", so "A1 North" gives "A1"; with no entry chosen the code is
    // empty.
    return Combo1->currentIndex() < 0 ? QString() : common::CodeNameList::code(Combo1->currentText());
}

void OwnerDetailForm::buildOwnerTree() {
    // Skipped during a run or another rebuild, and while no office is chosen, which is the state
    // right after loadPicker.
    if (isBusy() || Combo1->currentIndex() < 0)
        return;
    const QString office = officeCode();
    const bool movedOut = Check1->isChecked();
    Busy busy(*this, false);
    // Pending events are handled before the tree is emptied and the long read starts.
    QCoreApplication::processEvents();
    TreeView1->clearNodes();
    // Cleared together with the tree, so no key of the previous office survives into
    // chosenParties.
    m_ownerRows.clear();
    // The tree stays hidden while nodes go in and is shown again after the block; if trapErrors
    // catches a failure, it shows with the nodes added before it.
    TreeView1->hide();
    {
        platform::Hourglass wait;
        platform::trapErrors([&] {
            using platform::Relationship;
            for (const owner::OwnerTreeNode& n :
                 owner::ownerTreeNodes(owner::ownerTreeRows(office, movedOut), movedOut)) {
                // A node with no parent key is a building, added top-level in arrival order with
                // the closed book; any other node is a room under its building with the open book,
                // and only rooms enter m_ownerRows.
                const bool building = n.parentKey.isEmpty();
                TreeView1->addNode(n.parentKey, building ? Relationship::Last : Relationship::Child, n.key, n.text,
                                   building ? closedBookImage() : openBookImage());
                if (!building)
                    m_ownerRows.insert(n.key, n.fullText);
            }
        });
    }
    TreeView1->show();
}

bool OwnerDetailForm::checkParties() {
    if (!anyNodeChecked(TreeView1)) {
        platform::info(QStringLiteral("请选择业主"));
        return false;
    }
    return true;
}

void OwnerDetailForm::fillSettings(RunSettings& settings) const {
    settings.party = PartyKind::Owner;
}

QList<ChosenParty> OwnerDetailForm::chosenParties() const {
    QList<ChosenParty> chosen;
    const QList<QTreeWidgetItem*>& nodes = TreeView1->nodesInOrder();
    for (int i = 0; i < nodes.size(); ++i) {
        QTreeWidgetItem* node = nodes[i];
        if (!platform::TreeView::isChecked(node))
            continue;
        const QString key = platform::TreeView::keyOf(node);
        // Building nodes, and rooms whose key carries no owner id, are passed over; a room yields
        // its owner id as decimal text and its stored row text, or empty text when the map has no
        // entry for the key.
        const std::optional<owner::OwnerTreeKey> k = owner::OwnerTreeKey::parse(key);
        if (k && k->ownerId)
            chosen.append({QString::number(*k->ownerId), m_ownerRows.value(key), i});
    }
    return chosen;
}

int OwnerDetailForm::progressSteps() const {
    // Buildings count as well as rooms.
    return TreeView1->nodeCount();
}

db::Money OwnerDetailForm::unifiedSum(const RunSettings& settings) const {
    // The office is the one current in Combo1, the same choice that built the tree; on the owner
    // side, days are compared as stored.
    return ownerUnifiedSum(officeCode(), settings.items, settings.first, settings.last, settings.parameterLimit);
}

} // namespace reports
