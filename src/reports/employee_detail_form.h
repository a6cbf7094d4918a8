#pragma once

#include "detail_form.h"

class QCheckBox;

namespace reports {

// "员工收支统计表" (frm员工收支统计表): the employees ticked in the tree of departments with their staff.
class EmployeeDetailForm : public DetailForm {
    Q_OBJECT
public:
    explicit EmployeeDetailForm(QWidget* parent = nullptr);

    QCheckBox* Check1 = nullptr; // 显示已离职员工
    platform::TreeView* TreeView1 = nullptr;

protected:
    QWidget* picker() const override;
    void loadPicker() override;
    bool checkParties() override;
    void fillSettings(RunSettings& settings) const override;
    QList<ChosenParty> chosenParties() const override;
    int progressSteps() const override;
    db::Money unifiedSum(const RunSettings& settings) const override;

private:
    void rebuildStaffTree();
};

} // namespace reports
