#pragma once

#include "detail_form.h"

#include <QHash>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;

namespace reports {

// "业主收支统计表" (frm业主收支统计表): the owners of one office, ticked in the tree of its buildings and rooms.
class OwnerDetailForm : public DetailForm {
    Q_OBJECT
public:
    explicit OwnerDetailForm(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QComboBox* Combo1 = nullptr; // office
    QCheckBox* Check1 = nullptr; // 显示已迁出业主
    QCheckBox* Check7 = nullptr; // 全选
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
    void buildOwnerTree();
    QString officeCode() const;

    // What an owner's rows show for each room node of the tree, by its key: the building, the room and the owner.
    QHash<QString, QString> m_ownerRows;
};

} // namespace reports
