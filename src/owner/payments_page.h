#pragma once

#include "ledger_context.h"

class QPushButton;

namespace owner {

// "付款记录": the current owner's payments of the working period; payments are added and changed by the dialogs.
class PaymentsPage : public LedgerPage {
    Q_OBJECT
public:
    PaymentsPage(LedgerContext& context, QWidget* parent);

    platform::FlexGrid* grid() const override { return MSFlexGrid3; }
    QWidget* panel() const override { return Picture4; }
    int panelHeightTwips() const override { return 660; }

    void initFkGrid();
    // Lists the current owner's payments of the period and selects the first row.
    void ZH_FkRecord();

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
};

} // namespace owner
