#include "owner_dialogs.h"

#include "ledger/ledger_context.h"
#include "ledger/ledger_widgets.h"
#include "owner_texts.h"
#include "platform/flex_grid.h"
#include "platform/trap_errors.h"

namespace owner {

namespace {

// The owner a dialog is opened for; "请选择需要付款的业主" and nothing when none is chosen.
std::optional<ledger::Party> ownerToPay(ledger::LedgerContext& context) {
    return ledger::partyToPay(context, ownerLedgerTexts());
}

} // namespace

FrmZhYSZF::FrmZhYSZF(ledger::LedgerContext& context, QWidget* parent)
    : AdvancePaymentDialog(context, ownerAdvancePaymentTexts(), parent) {
    setObjectName(QStringLiteral("FrmZhYSZF"));
}

ledger::Party FrmZhYSZF::party() const {
    return ledger::Party::owner(ZH_ID, ZH_Name, GYD_DH);
}

FrmZhFKXG::FrmZhFKXG(ledger::LedgerContext& context, QWidget* parent)
    : PaymentEditDialog(context, QStringLiteral("业主付款修改"), parent) {
    setObjectName(QStringLiteral("FrmZhFKXG"));
}

ledger::Party FrmZhFKXG::party() const {
    // An edit writes no office: the payment keeps the one it was made under.
    return ledger::Party::owner(ZH_ID, ZH_Name, QString());
}

FrmZhDSDF::FrmZhDSDF(ledger::LedgerContext& context, QWidget* parent)
    : WriteOffDialog(context, QStringLiteral("业主代收代付"), parent) {
    setObjectName(QStringLiteral("FrmZhDSDF"));
}

ledger::Party FrmZhDSDF::party() const {
    return ledger::Party::owner(m_ZH_ID, QString(), m_GYD_DH);
}

void openAdvancePayment(ledger::LedgerContext& context) {
    platform::trapErrors(
        [&] {
            const auto owner = ownerToPay(context);
            if (!owner)
                return;
            FrmZhYSZF dialog(context, context.ledgerWindow());
            // Payouts go to the office the owner was picked under, not whatever the office list shows now.
            dialog.GYD_DH = owner->office;
            dialog.ZH_ID = owner->key.toLongLong();
            dialog.ZH_Name = owner->displayName;
            dialog.JZNY = context.period();
            dialog.exec();
        },
        platform::ErrorWording::SpacedBlank);
}

void openWriteOff(ledger::LedgerContext& context) {
    platform::trapErrors([&] {
        const auto owner = ownerToPay(context);
        if (!owner)
            return;
        FrmZhDSDF dialog(context, context.ledgerWindow());
        // Payouts go to the office the owner was picked under, not whatever the office list shows now.
        dialog.setGYD_DH(owner->office);
        dialog.setZH_ID(owner->key.toLongLong());
        dialog.exec();
    });
}

void openPaymentEdit(ledger::LedgerContext& context, const platform::FlexGrid& grid) {
    platform::trapErrors(
        [&] {
            const auto owner = ownerToPay(context);
            if (!owner)
                return;
            const int row = grid.row();
            if (grid.rows() <= 1 || row < 1)
                return;
            const ledger::PaymentToEdit p = ledger::paymentInRow(grid, row);
            FrmZhFKXG dialog(context, context.ledgerWindow());
            dialog.ZH_ID = owner->key.toLongLong();
            dialog.ZH_Name = owner->displayName;
            dialog.JZNY = context.period();
            dialog.setPayment(p);
            dialog.exec();
        },
        platform::ErrorWording::SpacedBlank);
}

} // namespace owner
