#pragma once

#include "entry_page.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ledger {

// "预收记录": the current party's advance receipts of the working period, with the entry panel.
class AdvancesPage : public EntryPage {
    Q_OBJECT
public:
    AdvancesPage(LedgerContext& context, const LedgerTexts& texts, QWidget* parent);

    platform::FlexGrid* grid() const override { return MSFlexGrid2; }
    QWidget* panel() const override { return Picture3; }

    // clearYsInput: empties the panel.
    void clearYsInput() { clearInput(); }

    platform::FlexGrid* MSFlexGrid2 = nullptr;
    QWidget* Picture3 = nullptr;
    QLineEdit* Text11 = nullptr; // the party's name, read-only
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
};

} // namespace ledger
