#pragma once

#include "db/money.h"
#include "first_show_dialog.h"
#include "owner_payout_store.h"

#include <QString>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidgetItem;

namespace platform {
class TreeView;
}

namespace owner {

class LedgerContext;

// The two-column payment form shared by the advance payout and the payment edit dialogs (of owners and,
// alike, of employees): name and balance, item and amount, date and payer, invoice type and number,
// method and bill number, then summary and remark across, 确定 and 取消 at the bottom right.
// The form is loaded on its first show, so callers write the public variables and then exec().
class PaymentFormDialog : public FirstShowDialog {
    Q_OBJECT
public:
    QLineEdit* Text6 = nullptr; // 姓名
    QLineEdit* Text1 = nullptr; // 预收余额
    QLineEdit* Text2 = nullptr; // 项目; its tag (the item code) is itemCode()
    QLineEdit* Text3 = nullptr; // 金额
    QDateEdit* DTPicker1 = nullptr;
    QComboBox* Combo1 = nullptr;     // 付款人
    QComboBox* Combo2 = nullptr;     // 开票类型
    QLineEdit* Text4 = nullptr;      // 开票号
    QComboBox* Combo3 = nullptr;     // 付款方式
    QLineEdit* Text5 = nullptr;      // 票据号
    QPlainTextEdit* Text7 = nullptr; // 摘要
    QPlainTextEdit* Text8 = nullptr; // 备注
    QPushButton* Command2 = nullptr; // 确定
    QPushButton* Command6 = nullptr; // 取消

    QString itemCode() const { return m_itemCode; }

protected:
    // withPicker puts the small picker button Command1 at the right end of the item box.
    PaymentFormDialog(const QString& caption, bool withPicker, QWidget* parent);

    virtual void save() = 0;

    void setItem(const QString& name, const QString& code);
    // The amount box's checks, in order; nothing when a message was shown.
    std::optional<db::Money> checkedAmount();
    // What the form holds, codes taken from the lists ("无" gives NULL).
    PaymentFields fields(db::Money amount) const;

    QToolButton* m_pickerButton = nullptr;

private:
    QString m_itemCode;
};

// Pays an owner out of the advance balance: one payment row with 预收支付 = 1.
class FrmZhYSZF : public PaymentFormDialog {
    Q_OBJECT
public:
    explicit FrmZhYSZF(LedgerContext& context, QWidget* parent = nullptr);

    int ZH_ID = 0;
    QString ZH_Name;
    QString JZNY;
    QString GYD_DH;

    QToolButton* Command1 = nullptr;
    platform::TreeView* TreeView1 = nullptr;

protected:
    void load() override;
    void save() override;

private:
    void loadXMLB();
    void togglePicker();
    void pickNode(QTreeWidgetItem* node);

    LedgerContext& m_context;
};

// "预收支付" of the payments page: checks the owner, writes the dialog's variables and shows it modally.
void openAdvancePayment(LedgerContext& context);

} // namespace owner
