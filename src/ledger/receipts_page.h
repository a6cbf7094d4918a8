#pragma once

#include "entry_page.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace platform {
class TreeView;
}

namespace ledger {

class ItemPicker;

// "收款记录": the current party's receipts of the working period, with the entry panel and the item picker.
class ReceiptsPage : public EntryPage {
    Q_OBJECT
public:
    ReceiptsPage(LedgerContext& context, const LedgerTexts& texts, QWidget* parent);

    platform::FlexGrid* grid() const override { return MSFlexGrid1; }
    QWidget* panel() const override { return Picture2; }

    // clearSkInput: empties the panel.
    void clearSkInput() { clearInput(); }
    // Builds the item picker from the income and collect-and-pay items; throws on a failure.
    void loadItemPicker();

    platform::FlexGrid* MSFlexGrid1 = nullptr;
    QWidget* Picture2 = nullptr;
    QLineEdit* Text1 = nullptr; // the party's name
    QLineEdit* Text2 = nullptr; // item name; Tag: the item code
    QToolButton* Command1 = nullptr;
    QLineEdit* Text3 = nullptr;
    QDateEdit* DTPicker2 = nullptr;
    QComboBox* Combo2 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text7 = nullptr;
    QComboBox* Combo3 = nullptr;
    QLineEdit* Text5 = nullptr;
    QComboBox* Combo6 = nullptr;
    QPlainTextEdit* Text8 = nullptr;
    QPushButton* Command5 = nullptr; // 新增 / 取消
    QPushButton* Command2 = nullptr; // 保存
    QPushButton* Command3 = nullptr; // 删除
    QPushButton* Command4 = nullptr; // 输出到Excel
    QPushButton* Command6 = nullptr; // 退出
    platform::TreeView* TreeView2 = nullptr;

private:
    ItemPicker* m_picker = nullptr;
};

} // namespace ledger
