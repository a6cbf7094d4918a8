/*
 * Fills the statistics windows' office combo, office tick list, paired office trees and department
 * tree. Offices come from the visibility rule applied to the logged-in operator's department and
 * post. Each loader empties its widget first and runs its reads inside trapErrors, so a failed
 * read leaves whatever entries or nodes went in before it.
 */
#include "report_pickers.h"

#include "common/code_name_list.h"
#include "common/department_tree.h"
#include "common/office_visibility_rule.h"
#include "db/login_identity.h"
#include "party_store.h"
#include "platform/trap_errors.h"
#include "platform/tree_view.h"
#include "report_trees.h"

#include <QComboBox>
#include <QListWidget>

namespace reports {

namespace {

QList<common::Office> permittedOffices() {
    const db::LoginIdentity& who = db::loginIdentity();
    return common::OfficeVisibilityRule(who.deptCode, who.postCode);
}

} // namespace

void loadOfficeCombo(QComboBox* box) {
    box->clear();
    platform::trapErrors([&] {
        for (const common::Office& o : permittedOffices())
            box->addItem(common::officeEntry(o));
    });
    // No office is current, so the owner form's tree waits for a real choice.
    box->setCurrentIndex(-1);
}

void loadOfficeList(QListWidget* list) {
    list->clear();
    platform::trapErrors([&] {
        for (const common::Office& o : permittedOffices()) {
            auto* entry = new QListWidgetItem(common::officeEntry(o), list);
            // Enabled and checkable but not selectable, so entries are ticked rather than picked.
            entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            entry->setCheckState(Qt::Unchecked);
        }
    });
    list->setCurrentRow(-1);
}

void setEveryEntryChecked(QListWidget* list, bool checked) {
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QStringList checkedOfficeCodes(const QListWidget* list) {
    QStringList codes;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* entry = list->item(i);
        if (entry->checkState() == Qt::Checked)
            codes << common::CodeNameList::code(entry->text());
    }
    return codes;
}

void loadOfficeTrees(platform::TreeView* first, platform::TreeView* second) {
    // Both trees are emptied and prepared before any read, and each office goes into both in turn,
    // so a failure leaves them holding the same offices.
    for (platform::TreeView* t : {first, second}) {
        t->clearNodes();
        prepareReportTree(t);
    }
    platform::trapErrors([&] {
        for (const common::Office& o : permittedOffices()) {
            for (platform::TreeView* t : {first, second})
                t->addNode({}, platform::Relationship::Last, u'G' + o.code, common::officeEntry(o), closedBookImage());
        }
    });
}

void loadDeptTree(platform::TreeView* tree, Staff staff) {
    using platform::Relationship;
    tree->clearNodes();
    prepareReportTree(tree);
    platform::trapErrors([&] {
        for (const common::DeptRow& d : common::placeDepartments(common::readDeptRows())) {
            const QString parent = d.parentCode.isEmpty() ? QString() : u'$' + d.parentCode;
            tree->addNode(parent, parent.isEmpty() ? Relationship::Last : Relationship::Child, u'$' + d.code,
                          common::CodeNameList::entry(d.code, d.name), closedBookImage());
        }
        // All departments are in before any employee, so a post's department node already exists
        // whenever that department was placed.
        if (staff == Staff::None)
            return;
        for (const StaffRow& s : staffRows(staff == Staff::Leavers)) {
            const QString parent = u'$' + s.deptCode;
            const QString key = parent + u'#' + s.employeeNo;
            // Skipped when the department has no node, and when this 工号 is already under it from
            // an earlier post there, so a key such as "$D01#E007" is added only once.
            if (!tree->contains(parent) || tree->contains(key))
                continue;
            tree->addNode(parent, Relationship::Child, key, s.employeeNo + u' ' + s.name, openBookImage());
        }
    });
}

} // namespace reports
