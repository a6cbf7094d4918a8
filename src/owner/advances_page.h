#pragma once

#include "entry_page.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace owner {

// "预收记录": the current owner's advance receipts of the working period, with the entry panel.
class AdvancesPage : public EntryPage {
    Q_OBJECT
public:
    AdvancesPage(LedgerContext& context, QWidget* parent);

    platform::FlexGrid* grid() const override { return MSFlexGrid2; }
    QWidget* panel() const override { return Picture3; }

    void initYsGrid();
    void clearYsInput();
    // Lists the current owner's advance receipts of the period and loads the first row.
    void ZH_YsRecord();

    platform::FlexGrid* MSFlexGrid2 = nullptr;
    QWidget* Picture3 = nullptr;
    QLineEdit* Text11 = nullptr; // owner name, read-only; Tag: the owner's id
    QLineEdit* Text10 = nullptr;
    QDateEdit* DTPicker1 = nullptr;
    QComboBox* Combo7 = nullptr;
    QComboBox* Combo5 = nullptr;
    QLineEdit* Text13 = nullptr;
    QLineEdit* Text15 = nullptr;
    QComboBox* Combo4 = nullptr;
    QLineEdit* Text12 = nullptr;
    QPlainTextEdit* Text14 = nullptr;
    QPushButton* Command8 = nullptr;  // 新增 / 取消
    QPushButton* Command9 = nullptr;  // 保存
    QPushButton* Command10 = nullptr; // 删除
    QPushButton* Command11 = nullptr; // 输出到Excel
    QPushButton* Command7 = nullptr;  // 退出

protected:
    bool ownerChosen() const override;
    void clearInput() override { clearYsInput(); }

private:
    void Command9_Click();
    void Command10_Click();
};

} // namespace owner
