/*
 * Binds the shared ledger payment dialogs to the owner ledger. Three thin subclasses give the
 * shared dialogs the owner captions and texts and their object names. Three entry functions check
 * that an owner is chosen and then run the matching dialog modally over the ledger window for that
 * owner's party. Any error raised inside is caught and shown by trapErrors.
 */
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
    // partyToPay receives the owner ledger's texts, which carry the message shown when no owner is
    // chosen.
    return ledger::partyToPay(context, ownerLedgerTexts());
}

} // namespace

FrmZhYSZF::FrmZhYSZF(ledger::LedgerContext& context, const ledger::Party& owner, QWidget* parent)
    : AdvancePaymentDialog(context, owner, ownerAdvancePaymentTexts(), parent) {
    setObjectName(QStringLiteral("FrmZhYSZF"));
}

FrmZhFKXG::FrmZhFKXG(ledger::LedgerContext& context, const ledger::Party& owner, QWidget* parent)
    : PaymentEditDialog(context, owner, QStringLiteral("业主付款修改"), parent) {
    setObjectName(QStringLiteral("FrmZhFKXG"));
}

FrmZhDSDF::FrmZhDSDF(ledger::LedgerContext& context, const ledger::Party& owner, QWidget* parent)
    : WriteOffDialog(context, owner, QStringLiteral("业主代收代付"), parent) {
    setObjectName(QStringLiteral("FrmZhDSDF"));
}

// The owner's party carries the office the owner was picked under: payouts go there, not to whatever the office
// list shows now.
void openAdvancePayment(ledger::LedgerContext& context) {
    // Errors here, and in openPaymentEdit, use the SpacedBlank wording; openWriteOff uses
    // trapErrors' default.
    platform::trapErrors(
        [&] {
            const auto owner = ownerToPay(context);
            if (!owner)
                return;
            // The dialog lives on the stack, and exec blocks until it closes.
            FrmZhYSZF dialog(context, *owner, context.ledgerWindow());
            dialog.exec();
        },
        platform::ErrorWording::SpacedBlank);
}

void openWriteOff(ledger::LedgerContext& context) {
    platform::trapErrors([&] {
        const auto owner = ownerToPay(context);
        if (!owner)
            return;
        FrmZhDSDF dialog(context, *owner, context.ledgerWindow());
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
            // One row or fewer means only the header row exists, and row 0 is the header, so there
            // is no payment to edit.
            if (grid.rows() <= 1 || row < 1)
                return;
            // The payment is read from the grid before the dialog is built.
            const ledger::PaymentToEdit p = ledger::paymentInRow(grid, row);
            FrmZhFKXG dialog(context, *owner, context.ledgerWindow());
            dialog.setPayment(p);
            dialog.exec();
        },
        platform::ErrorWording::SpacedBlank);
}

} // namespace owner
