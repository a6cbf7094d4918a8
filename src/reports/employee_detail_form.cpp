/*
 * Fills the employee statistics form: the base DetailForm supplies the shared report controls and
 * the run, and this class answers its hooks with a department tree that carries each employee
 * under the departments of their posts. The 显示已离职员工 box chooses whether that tree holds leavers or
 * staff in service, and clicking it rebuilds the tree unless the form is busy. A run takes the
 * ticked employee nodes as parties by 工号, counts every tree node as a progress step, and sums the
 * employees' unified payments across all offices.
 */
#include "employee_detail_form.h"

#include "platform/message_box.h"
#include "platform/tree_view.h"
#include "report_pickers.h"
#include "report_trees.h"

#include <QCheckBox>
#include <QGroupBox>

namespace reports {

namespace {

// Built once on first call and shared by every form of this kind; the rectangles are keyed by the
// same names the controls are placed under.
const DetailTexts& employeeTexts() {
    static const DetailTexts texts{QStringLiteral("frm员工收支统计表"),
                                   QStringLiteral("员工收支统计表"),
                                   "Label1",
                                   QStringLiteral("员工姓名"),
                                   1600,
                                   1600,
                                   personKinds(),
                                   true,
                                   0,
                                   true,
                                   QSize(16200, 9765),
                                   {{QStringLiteral("Frame1"), {0, 0, 3650, 8685}},
                                    {QStringLiteral("Check1"), {135, 210, 1575, 225}},
                                    {QStringLiteral("TreeView1"), {60, 510, 3495, 4680}},
                                    {QStringLiteral("TreeView2"), {75, 5595, 3495, 2685}},
                                    {QStringLiteral("Frame2"), {4365, 120, 10635, 7125}},
                                    {QStringLiteral("Label1"), {4350, 225, 1680, 330}},
                                    {QStringLiteral("MSFlexGrid1"), {75, 645, 10275, 5910}},
                                    {QStringLiteral("Frame3"), {3885, 7485, 11190, 1080}},
                                    {QStringLiteral("Label2"), {150, 270, 720, 255}},
                                    {QStringLiteral("DTPicker1"), {930, 210, 1605, 375}},
                                    {QStringLiteral("Label3"), {2730, 270, 720, 255}},
                                    {QStringLiteral("DTPicker2"), {3495, 210, 1605, 375}},
                                    {QStringLiteral("Check2"), {150, 675, 885, 285}},
                                    {QStringLiteral("Check3"), {1230, 675, 675, 285}},
                                    {QStringLiteral("Check4"), {2100, 675, 675, 285}},
                                    {QStringLiteral("Check5"), {3045, 675, 675, 285}},
                                    {QStringLiteral("Check6"), {4020, 675, 1035, 285}},
                                    {QStringLiteral("ProgressBar1"), {5175, 465, 5325, 240}},
                                    {QStringLiteral("Command1"), {7770, 420, 825, 345}},
                                    {QStringLiteral("Command2"), {8835, 420, 1185, 345}},
                                    {QStringLiteral("Command3"), {10245, 420, 825, 345}}}};
    return texts;
}

// An employee node's 工号: the key's text after its first "#"; department nodes have none.
std::optional<QString> staffNoOf(const QString& key) {
    // Keys come from loadDeptTree, so "$D01#E007" gives "E007", while a department key such as
    // "$D01" has no "#" and gives nothing. Only the first "#" splits, so a 工号 that itself holds
    // "#" keeps it.
    const qsizetype hash = key.indexOf(u'#');
    if (hash < 0)
        return std::nullopt;
    return key.mid(hash + 1);
}

} // namespace

EmployeeDetailForm::EmployeeDetailForm(QWidget* parent) : DetailForm(employeeTexts(), parent) {
    Check1 = placed(new QCheckBox(QStringLiteral("显示已离职员工"), Frame1), "Check1");
    TreeView1 = placed(new platform::TreeView(Frame1), "TreeView1");
    TreeView1->setAccessibleName(QStringLiteral("员工"));
    enableTickCascade(TreeView1);
    connect(Check1, &QCheckBox::clicked, this, [this] { rebuildStaffTree(); });
    // Called here, after Check1 and TreeView1 exist, so any virtual hook it reaches dispatches to
    // this class's overrides; from DetailForm's own constructor the dynamic type would still be
    // the base.
    Form_Load();
}

QWidget* EmployeeDetailForm::picker() const {
    return TreeView1;
}

void EmployeeDetailForm::loadPicker() {
    // The two sets are exclusive: the tree shows leavers or staff in service, never both,
    // following the box's state at this moment.
    loadDeptTree(TreeView1, Check1->isChecked() ? Staff::Leavers : Staff::InService);
}

void EmployeeDetailForm::rebuildStaffTree() {
    // A click during a run or another rebuild is ignored, so the tree keeps its nodes while the
    // box already shows the new state.
    if (isBusy())
        return;
    Busy busy(*this, false);
    loadPicker();
}

bool EmployeeDetailForm::checkParties() {
    if (!anyNodeChecked(TreeView1)) {
        platform::info(QStringLiteral("请选择员工"));
        return false;
    }
    return true;
}

void EmployeeDetailForm::fillSettings(RunSettings& settings) const {
    settings.party = PartyKind::Employee;
    // The run learns which set the tree showed from the box, not from the tree.
    settings.leavers = Check1->isChecked();
}

QList<ChosenParty> EmployeeDetailForm::chosenParties() const {
    // Node order is the order the tree added them: every department, then the employees.
    QList<ChosenParty> chosen;
    // Department nodes, which staffNoOf rejects, still count toward i, the node's place in this
    // order that goes along with each party. An employee with posts in two ticked departments has
    // two nodes, so the same 工号 can come twice.
    const QList<QTreeWidgetItem*>& nodes = TreeView1->nodesInOrder();
    for (int i = 0; i < nodes.size(); ++i) {
        if (!platform::TreeView::isChecked(nodes[i]))
            continue;
        if (const std::optional<QString> staffNo = staffNoOf(platform::TreeView::keyOf(nodes[i])))
            chosen.append({*staffNo, QString(), i});
    }
    return chosen;
}

int EmployeeDetailForm::progressSteps() const {
    // Every node counts, departments as well as employees.
    return TreeView1->nodeCount();
}

db::Money EmployeeDetailForm::unifiedSum(const RunSettings& settings) const {
    // No office is passed: the employees' side sums over every office, by whole days.
    return employeeUnifiedSum(settings.items, settings.first, settings.last, settings.parameterLimit);
}

} // namespace reports
