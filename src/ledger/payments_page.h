#pragma once

#include "ledger_context.h"
#include "record_grid.h"

class QPushButton;

namespace ledger {

// "付款记录": the current party's payments of the working period; payments are added and changed by the dialogs.
class PaymentsPage : public LedgerPage {
    Q_OBJECT
public:
    PaymentsPage(LedgerContext& context, const LedgerTexts& texts, QWidget* parent);

    platform::FlexGrid* grid() const override { return MSFlexGrid3; }
    QWidget* panel() const override { return Picture4; }
    int panelHeightTwips() const override { return 660; }
    const RecordGridLayout& layout() const { return m_layout; }

    // Gives the empty grid its columns.
    void initGrid();
    // Lists the current party's payments of the period and selects the first row.
    void listRecords();
    // The page's 退出 button.
    void showExit(bool shown);

    platform::FlexGrid* MSFlexGrid3 = nullptr;
    QWidget* Picture4 = nullptr;
    QPushButton* Command15 = nullptr; // 代收代付
    QPushButton* Command14 = nullptr; // 预收支付
    QPushButton* Command17 = nullptr; // 修改
    QPushButton* Command13 = nullptr; // 删除
    QPushButton* Command12 = nullptr; // 输出到Excel
    QPushButton* Command16 = nullptr; // 退出

private:
    void deletePayment();

    RecordGridLayout m_layout;
};

} // namespace ledger
