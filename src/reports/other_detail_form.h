#pragma once

#include "detail_form.h"

class QCheckBox;
class QLabel;
class QListWidget;

namespace reports {

// "其他收支统计表" (frm其他收支统计表): the other parties' receipts and payments of the ticked offices.
class OtherDetailForm : public DetailForm {
    Q_OBJECT
public:
    explicit OtherDetailForm(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QCheckBox* Check1 = nullptr; // 全选
    QListWidget* List1 = nullptr;

protected:
    QWidget* picker() const override;
    void loadPicker() override;
    bool checkParties() override;
    void fillSettings(RunSettings& settings) const override;
};

} // namespace reports
