/*
 * Builds the employee ledger window on the shared ledger frame and drives it from the department
 * tree and the employee list. The constructor builds the pages from the employee texts, wires
 * TreeView1 and Combo1, then runs Form_Load. A department click moves the highlight and the tree's
 * Tag to that node and clears the chosen employee. A leaf that is the user's own department then
 * fills Combo1 with its staff and picks the first. Choosing an employee sets m_employee, which the
 * pages and payment dialogs read through currentParty, and enables SSTab1.
 */
#include "ledger_window.h"

#include "common/code_name_list.h"
#include "common/department_tree.h"
#include "db/login_identity.h"
#include "employee_texts.h"
#include "ledger/ledger_widgets.h"
#include "ledger/payments_page.h"
#include "ledger/receipts_page.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "platform/tree_view.h"
#include "staff_store.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>

namespace employee {

namespace {

// Image keys for the tree: loadDeptTree gives a department with an empty parent code the
// open-folder image and every other department the closed one.
const QString kTopImage = QStringLiteral("1");
const QString kDeptImage = QStringLiteral("2");
// The highlighted department's back colour.
const QColor kHighlight(0, 192, 192);

// Built once, on the first call, and shared by every employee ledger window after that.
const ledger::LedgerFrameSetup& employeeFrame() {
    static const ledger::LedgerFrameSetup setup{QStringLiteral("frm员工收支管理"),
                                                QStringLiteral("员工收支管理"),
                                                QStringLiteral("选择员工"),
                                                75,
                                                QPoint(60, 1185),
                                                QStringLiteral("部门"),
                                                QStringLiteral("显示已离职员工"),
                                                QStringLiteral("Command18"),
                                                QRect(2355, 540, 1065, 345),
                                                8595,
                                                QStringLiteral("代收代付管理")};
    return setup;
}

// Node keys are the department code with a leading '$'. TreeView1_NodeClick strips it again with
// mid(1), so "$0102" gives back "0102".
QString deptKey(const QString& code) {
    return u'$' + code;
}

} // namespace

EmployeeLedgerForm::EmployeeLedgerForm(QWidget* parent)
    : LedgerFrame(employeeFrame(), parent), Command18(exitButton()) {
    buildPages(*this, employeeLedgerTexts());
    // The images must be registered before loadDeptTree adds nodes that name them by key.
    TreeView1->setImage(kTopImage, QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon));
    TreeView1->setImage(kDeptImage, QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon));

    connect(TreeView1, &platform::TreeView::nodeClicked, this, [this](QTreeWidgetItem* n) { TreeView1_NodeClick(n); });
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });

    // Runs last, once the pages, images and signal connections are in place.
    Form_Load();
}

EmployeeLedgerForm::~EmployeeLedgerForm() = default;

void EmployeeLedgerForm::Form_Load() {
    // Step by step as the window has always opened; each failure is shown and the opening goes on.
    Text6->clear();
    Text9->clear();
    loadNY();
    initGrids();
    SSTab1->setCurrentIndex(0);
    // Stays disabled until Combo1_Click lists an employee.
    SSTab1->setEnabled(false);
    m_receipts->showExit(false);
    partyChanged();
    Combo1->clear();
    loadDeptTree();
    loadXMLB();
    loadKPLX();
    loadSKFS();
    loadSKR();
    showTabGrid();
}

void EmployeeLedgerForm::loadDeptTree() {
    using platform::Relationship;
    TreeView1->clearNodes();
    // The Tag is emptied first, so highlightedDept is empty if the user's own department gets no
    // node.
    ledger::setTag(TreeView1, QString());
    // A failed read is said once; the window opens with an empty tree.
    const std::optional<QList<common::DeptRow>> rows =
        platform::trapErrors([] { return common::placeDepartments(common::readDeptRows()); });
    if (!rows)
        return;
    for (const common::DeptRow& d : *rows) {
        // A department with no parent code is added as the last top-level node; any other is added
        // as a child of its parent's "$" key.
        const bool top = d.parentCode.isEmpty();
        try {
            TreeView1->addNode(top ? QString() : deptKey(d.parentCode), top ? Relationship::Last : Relationship::Child,
                               deptKey(d.code), common::CodeNameList::entry(d.code, d.name),
                               top ? kTopImage : kDeptImage);
        } catch (const platform::TreeError&) {
            // A node that cannot be added is left out; the others still are.
        }
    }
    TreeView1->collapseAll();
    // The tree opens on the user's own department: its ancestors are expanded, and it is selected,
    // scrolled to, highlighted and recorded as the Tag. If no node has that code, nothing is
    // highlighted.
    const QString own = db::loginIdentity().deptCode;
    QTreeWidgetItem* node = TreeView1->node(deptKey(own));
    if (!node)
        return;
    for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
        up->setExpanded(true);
    TreeView1->setCurrentItem(node);
    TreeView1->scrollToItem(node);
    paintHighlight(node, true);
    ledger::setTag(TreeView1, own);
}

void EmployeeLedgerForm::paintHighlight(QTreeWidgetItem* node, bool on) {
    node->setBackground(0, on ? QBrush(kHighlight) : QBrush());
}

QString EmployeeLedgerForm::highlightedDept() const {
    return ledger::tag(TreeView1);
}

void EmployeeLedgerForm::TreeView1_NodeClick(QTreeWidgetItem* node) {
    platform::trapErrors([&] {
        // The Tag may name no node (nothing highlighted yet, or the super-user's empty department).
        if (QTreeWidgetItem* before = TreeView1->node(deptKey(highlightedDept())))
            paintHighlight(before, false);
        const QString code = platform::TreeView::keyOf(node).mid(1);
        ledger::setTag(TreeView1, code);
        TreeView1->setCurrentItem(node);
        paintHighlight(node, true);

        const bool leaf = node->childCount() == 0;
        // Only the user's own department may be chosen among the leaves. On a refusal the
        // highlight and Tag have already moved to the clicked node, but the employee and period
        // are left as they were.
        if (leaf && code != db::loginIdentity().deptCode) {
            platform::info(QStringLiteral("您不能选择其他部门!"));
            Combo1->clear();
            SSTab1->setEnabled(false);
            return;
        }
        // The employee is cleared before the period is taken, so the pages show no party. A
        // non-leaf node stops after this and lists nobody.
        m_employee.reset();
        partyChanged();
        takePeriod();
        Combo1->clear();
        if (!leaf)
            return;
        // Once staff are listed, the exit button under the tree is hidden and the receipts page
        // shows its own.
        Command18->hide();
        m_receipts->showExit(true);
        for (const StaffEntry& s : departmentStaff(code, Check1->isChecked())) {
            // The item data holds the 工号 and UserRole+1 holds the name, and Combo1_Click reads
            // both back. An employee with two posts in the department appears twice.
            Combo1->addItem(common::CodeNameList::entry(s.staffNo, s.name), s.staffNo);
            Combo1->setItemData(Combo1->count() - 1, s.name, Qt::UserRole + 1);
        }
        if (Combo1->count() == 0)
            return;
        // The first employee is chosen and listed as if the user had picked them.
        Combo1->setCurrentIndex(0);
        Combo1_Click();
    });
}

void EmployeeLedgerForm::Combo1_Click() {
    platform::trapErrors([&] {
        const int chosen = Combo1->currentIndex();
        // The index is -1 when Combo1 is empty, and then nothing changes.
        if (chosen < 0)
            return;
        const QString staffNo = Combo1->itemData(chosen).toString();
        ledger::setTag(Combo1, staffNo);
        m_employee = ledger::Party::employee(staffNo, Combo1->itemData(chosen, Qt::UserRole + 1).toString());
        partyChanged();
        listParty(*m_employee);
        SSTab1->setEnabled(true);
    });
    // This runs outside the trap, so the tab's grid is shown even when listing the employee fails.
    showTabGrid();
}

void EmployeeLedgerForm::setAdvanceBalanceText(const QString& text) {
    Text6->setText(text);
}

void EmployeeLedgerForm::Em_FkRecord() {
    m_payments->listRecords();
}

} // namespace employee
