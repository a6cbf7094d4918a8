#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QListWidget;

namespace platform {
class TreeView;
}

// The office and department pickers of the statistics windows. Each loader shows its own failure in the standard
// error box ("错误号：" n "描述：" d) and keeps what it added before it.
namespace reports {

// The offices the operator may see (OfficeVisibilityRule), each as "code name", nothing chosen.
void loadOfficeCombo(QComboBox* box);
// The same offices as entries with a tick box each, none ticked and none current.
void loadOfficeList(QListWidget* list);
void setEveryEntryChecked(QListWidget* list, bool checked);
// The codes of the ticked entries (the text before the first blank), in list order.
QStringList checkedOfficeCodes(const QListWidget* list);
// Every permitted office into both trees as a top-level node "G" + code, text "code name"; both are emptied first.
void loadOfficeTrees(platform::TreeView* first, platform::TreeView* second);

// Which employees the department tree carries under their departments.
enum class Staff { None, InService, Leavers };

// The live departments nested ("$" + code, text "code name", the closed book), emptied first. A department
// reached twice keeps its first place; walks never loop. With staff, each employee of the state follows, after
// all departments, under each department of a post ("$" + department + "#" + 工号, text "工号 姓名", the open
// book); a post whose department has no node, or a second post in one department, adds nothing.
void loadDeptTree(platform::TreeView* tree, Staff staff = Staff::None);

} // namespace reports
