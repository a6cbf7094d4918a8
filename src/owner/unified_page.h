#pragma once

#include "ledger/ledger_context.h"
#include "unified_store.h"

#include <optional>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace owner {

class OwnerLedgerContext;

// The columns of the unified payments grid, in order; each row carries its payment (UnifiedPaymentRow).
enum class UnifiedColumn { Number, Item, Date, Summary, Amount, Method, BillNo, Payer, Side, Remark, Count };

// "统一付款": the office's payments booked to no single owner or employee, with an entry panel under the list.
class UnifiedPage : public ledger::LedgerPage {
    Q_OBJECT
public:
    UnifiedPage(OwnerLedgerContext& context, QWidget* parent);

    platform::FlexGrid* grid() const override { return Grid1; }
    QWidget* panel() const override { return Picture5; }
    int panelHeightTwips() const override { return 2895; }

    void initTyfkGrid();
    // Lists the office's unified payments of the period for the chosen side and loads the first row.
    void TyfkRecord();
    // The collect-and-pay items of Combo10.
    void loadItems();
    // Empties the five boxes Text16_0..Text16_4, as a click in the owner tree does.
    void clearInputs();
    // Empties the panel for a new payment.
    void clearTyfkInput();

    platform::FlexGrid* Grid1 = nullptr;
    QWidget* Picture5 = nullptr;
    QComboBox* Combo10 = nullptr;       // 付款项目
    QComboBox* Combo8 = nullptr;        // 付款人, takes typing
    QComboBox* Combo9 = nullptr;        // 付款方式
    QLineEdit* Text16_0 = nullptr;      // 凭证号码
    QLineEdit* Text16_1 = nullptr;      // 付款日期
    QPlainTextEdit* Text16_2 = nullptr; // 用途
    QPlainTextEdit* Text16_3 = nullptr; // 备注
    QLineEdit* Text16_4 = nullptr;      // 付款金额
    QPushButton* Command19 = nullptr;   // calendar
    QRadioButton* Option1_0 = nullptr;  // 业主
    QRadioButton* Option1_1 = nullptr;  // 员工
    QLabel* Label29 = nullptr;
    QPushButton* Command18_0 = nullptr; // 新增 / 取消
    QPushButton* Command18_1 = nullptr; // 保存
    QPushButton* Command18_2 = nullptr; // 输出至Excel
    QPushButton* Command18_3 = nullptr; // 退出
    QPushButton* Command18_4 = nullptr; // 删除
    QCalendarWidget* MonthView1 = nullptr;

private:
    QString side() const;
    bool addMode() const;
    void listPayments(std::optional<qint64> preferredKey);
    // The payment a grid row carries.
    std::optional<UnifiedPaymentRow> paymentAt(int row) const;
    void loadRow();
    void showItemBalance();
    void toggleAddMode();
    void save();
    void deletePayment();
    // Whether a trapped change or deletion found its row; one another user deleted meanwhile is said so and the
    // list shown again.
    bool rowWasThere(std::optional<bool> found);
    void toggleCalendar();

    OwnerLedgerContext& m_owners;
    // The payment the panel shows; a save in change mode writes this row only.
    std::optional<qint64> m_panelKey;
};

} // namespace owner
