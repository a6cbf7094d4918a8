#pragma once

#include "first_show_dialog.h"
#include "owner_payout_store.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class FlexGrid;
}

namespace owner {

class LedgerContext;

// Pays out collected money against a party's open collect-and-pay receipts ("核销"): the receipts with a
// remainder in a grid, an amount typed per receipt, and one payout plus one link per amount, written in one
// transaction. Whose receipts and what to refresh afterwards are the subclass's; the rest is shared with the
// employee ledger's write-off. Loaded on the first show, so callers set the party first and then exec().
class WriteOffDialog : public FirstShowDialog {
    Q_OBJECT
public:
    platform::FlexGrid* MSFlexGrid1 = nullptr;
    QLineEdit* Text1 = nullptr; // the in-cell editor of column 6
    QDateEdit* DTPicker1 = nullptr;
    QComboBox* Combo1 = nullptr;     // 付款人
    QComboBox* Combo2 = nullptr;     // 开票类型
    QLineEdit* Text4 = nullptr;      // 开票号
    QPlainTextEdit* Text3 = nullptr; // 备注
    QComboBox* Combo3 = nullptr;     // 付款方式
    QLineEdit* Text5 = nullptr;      // 票据号
    QPushButton* Command1 = nullptr; // 核销
    QPushButton* Command2 = nullptr; // 取消

    // The grid's columns: 序, 收款日期, 项目, 摘要, 金额, 余额, 本次结算金额, then SK_ID and 项目代号 hidden.
    static constexpr int kAmountCol = 6;
    static constexpr int kRemainderCol = 5;

protected:
    WriteOffDialog(const QString& caption, QWidget* parent);

    virtual PayoutParty party() const = 0;
    // After a committed write-off: the ledger lists the party's payments again.
    virtual void refreshPayments() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load() override;
    void initGrid();
    void cellClicked(int row, int col);
    void placeEditor(int row);
    void commitAmount();
    void writeOff();

    int m_editorRow = 0;
};

// The owner's write-off dialog.
class FrmZhDSDF : public WriteOffDialog {
    Q_OBJECT
public:
    explicit FrmZhDSDF(LedgerContext& context, QWidget* parent = nullptr);

    int ZH_ID() const { return m_ZH_ID; }
    void setZH_ID(int id) { m_ZH_ID = id; }
    QString GYD_DH() const { return m_GYD_DH; }
    void setGYD_DH(const QString& code) { m_GYD_DH = code; }

protected:
    PayoutParty party() const override;
    void refreshPayments() override;

private:
    LedgerContext& m_context;
    int m_ZH_ID = 0;
    QString m_GYD_DH;
};

// "代收代付" of the payments page: checks the owner, sets the dialog's owner and office, shows it modally.
void openWriteOff(LedgerContext& context);

} // namespace owner
