#pragma once

#include "first_show_dialog.h"
#include "party.h"
#include "payout_store.h"

#include <optional>

class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class FlexGrid;
}

namespace ledger {

class LedgerContext;

// The columns of the write-off grid; the receipt's key and item code are hidden.
enum class WriteOffColumn { Number, Date, Item, Summary, Amount, Remainder, Payout, ReceiptKey, ItemCode, Count };

// What a row of the write-off grid carries: the open receipt, and the amount typed to pay out of it.
struct WriteOffRow {
    OpenReceipt receipt;
    std::optional<db::Money> payout;
};

// Pays out collected money against a party's open collect-and-pay receipts ("核销"): the receipts with a
// remainder in a grid, an amount typed per receipt, and one payout plus one link per amount, written in one
// transaction. It is made for one party, whose payouts carry the party's office where its kind writes one; the
// ledger lists the party's payments again after a committed write-off. Loaded on the first show.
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

    const Party& party() const { return m_party; }

protected:
    WriteOffDialog(LedgerContext& context, const Party& party, const QString& caption, QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load() override;
    void initGrid();
    // The row of the grid and what it carries; writing one shows its remainder and payout.
    std::optional<WriteOffRow> rowAt(int row) const;
    void showRow(int row, const WriteOffRow& r);
    // F2 or a typed character on an amount cell opens its editor, as a click does; the character starts it.
    bool gridKey(QKeyEvent* key);
    void cellClicked(int row, int col);
    void placeEditor(int row);
    void commitAmount();
    void cancelAmount();
    // Highlights the row across, its amount to pay out the current cell.
    void selectAmountOf(int row);
    void writeOff();

    LedgerContext& m_context;
    const Party m_party;
    int m_editorRow = 0;
};

} // namespace ledger
