#pragma once

#include "advance_payment_dialog.h"
#include "db/money.h"

namespace platform {
class FlexGrid;
}

namespace owner {

class LedgerContext;

// Corrects one owner payment: date, amount, texts and lists. The amount of a collect-and-pay payout stays.
class FrmZhFKXG : public PaymentFormDialog {
    Q_OBJECT
public:
    explicit FrmZhFKXG(LedgerContext& context, QWidget* parent = nullptr);

    int ZH_ID = 0;
    QString ZH_Name;
    QString JZNY;
    QString XM_DH;
    QString XM_Name;
    db::Money JE;
    QString FKRQ; // "yyyy-mm-dd"
    QString FKR;  // "工号 姓名" or "无"
    QString KPLX; // "代号 名称" or "无"
    QString FKFS; // "代号 名称" or "无"
    QString KPH;
    QString PJH;
    QString ZY;
    QString BZ;
    int FK_ID = 0;

protected:
    void load() override;
    void save() override;

private:
    LedgerContext& m_context;
};

// "修改" of the payments page: copies the grid's current row (the payments grid's layout) into the dialog
// and shows it modally.
void openPaymentEdit(LedgerContext& context, const platform::FlexGrid& grid);

} // namespace owner
