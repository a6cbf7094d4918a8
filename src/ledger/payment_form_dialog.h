#pragma once

#include "db/money.h"
#include "first_show_dialog.h"
#include "party.h"
#include "payout_store.h"
#include "platform/trap_errors.h"

#include <QString>
#include <optional>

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
class LedgerContext;

// The two-column payment form shared by the advance payout and the payment edit dialogs of every ledger: name
// and balance, item and amount, date and payer, invoice type and number, method and bill number, then summary
// and remark across, 确定 and 取消 at the bottom right. It is made for one party, in the ledger's working period,
// and loaded on its first show.
class PaymentFormDialog : public FirstShowDialog {
    Q_OBJECT
public:
    QLineEdit* Text6 = nullptr; // 姓名
    QLineEdit* Text1 = nullptr; // 预收余额
    QLineEdit* Text2 = nullptr; // 项目; its Tag holds the item code, which itemCode() gives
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

    QString itemCode() const;
    // Whose payment the dialog makes or corrects, and the period whose balance it shows.
    const Party& party() const { return m_party; }
    QString period() const;

protected:
    // withPicker puts the small picker button Command1 at the right end of the item box.
    PaymentFormDialog(LedgerContext& context, const Party& party, const QString& caption, bool withPicker,
                      QWidget* parent);

    virtual void save() = 0;

    LedgerContext& context() const { return m_context; }
    void setItem(const QString& name, const QString& code);
    // What the form holds, codes taken from the lists ("无" gives NULL).
    PaymentFields fields(db::Money amount) const;
    // After a save: the ledger's balance box and payments list, the message, and the dialog closes. What is
    // stored stays stored: a failed refresh is reported as such, and 确定 cannot save a second time.
    void finishSave(const QString& message);

    QToolButton* m_pickerButton = nullptr;

private:
    LedgerContext& m_context;
    const Party m_party;
};

// What differs between the ledgers' advance payout dialogs.
struct AdvancePaymentTexts {
    QString caption;   // "业主预收支付"
    QString succeeded; // "付款成功！"
    // Each loader traps on its own and the load goes on, or one trap ends the whole load at its first failure.
    bool loadStopsAtFirstFailure = false;
    platform::ErrorWording loadWording = platform::ErrorWording::SpacedBlank;
    platform::ErrorWording saveWording = platform::ErrorWording::Spaced;
    QString dateFormat = QStringLiteral("yyyy-MM-dd"); // empty: the system's short date
};

// Pays a party out of its advance balance: one payment row with 预收支付 = 1, of an expense item picked from the
// tree under the item box.
class AdvancePaymentDialog : public PaymentFormDialog {
    Q_OBJECT
public:
    QToolButton* Command1 = nullptr;
    platform::TreeView* TreeView1 = nullptr;

protected:
    AdvancePaymentDialog(LedgerContext& context, const Party& party, const AdvancePaymentTexts& texts, QWidget* parent);

    void load() override;
    void save() override;

private:
    const AdvancePaymentTexts& m_texts;
    ItemPicker* m_picker = nullptr;
};

} // namespace ledger
