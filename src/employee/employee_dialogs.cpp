#include "employee_dialogs.h"

#include "employee_texts.h"
#include "ledger/ledger_context.h"
#include "ledger/ledger_widgets.h"
#include "platform/flex_grid.h"
#include "platform/trap_errors.h"

namespace employee {

namespace {

// The advance payout as the employee ledger has it: the system's short date, one trap for the whole load,
// "付款成功" without "！", the standard error wording.
const ledger::AdvancePaymentTexts& advancePaymentTexts() {
    static const ledger::AdvancePaymentTexts texts{
        QStringLiteral("员工预收支付"),   QStringLiteral("付款成功"),       true,
        platform::ErrorWording::Standard, platform::ErrorWording::Standard, QString()};
    return texts;
}

std::optional<ledger::Party> employeeToPay(const ledger::LedgerContext& context) {
    return ledger::partyToPay(context, employeeLedgerTexts());
}

} // namespace

FrmEmYSZF::FrmEmYSZF(ledger::LedgerContext& context, const ledger::Party& employee, QWidget* parent)
    : AdvancePaymentDialog(context, employee, advancePaymentTexts(), parent) {
    setObjectName(QStringLiteral("FrmEmYSZF"));
}

FrmEmFKXG::FrmEmFKXG(ledger::LedgerContext& context, const ledger::Party& employee, QWidget* parent)
    : PaymentEditDialog(context, employee, QStringLiteral("员工付款修改"), parent) {
    setObjectName(QStringLiteral("FrmEmFKXG"));
}

FrmEmDSDF::FrmEmDSDF(ledger::LedgerContext& context, const ledger::Party& employee, QWidget* parent)
    : WriteOffDialog(context, employee, QStringLiteral("员工代收代付"), parent) {
    setObjectName(QStringLiteral("FrmEmDSDF"));
}

// The openers read only the window; what they open traps its own errors. A grid row that cannot be read is
// still reported rather than ending the program.
void openAdvancePayment(ledger::LedgerContext& context) {
    const auto who = employeeToPay(context);
    if (!who)
        return;
    FrmEmYSZF dialog(context, *who, context.ledgerWindow());
    dialog.exec();
}

void openWriteOff(ledger::LedgerContext& context) {
    const auto who = employeeToPay(context);
    if (!who)
        return;
    FrmEmDSDF dialog(context, *who, context.ledgerWindow());
    dialog.exec();
}

void openPaymentEdit(ledger::LedgerContext& context, const platform::FlexGrid& grid) {
    const auto who = employeeToPay(context);
    if (!who || grid.rows() <= 1 || grid.row() < 1)
        return;
    platform::trapErrors([&] {
        const ledger::PaymentToEdit p = ledger::paymentInRow(grid, grid.row());
        FrmEmFKXG dialog(context, *who, context.ledgerWindow());
        dialog.setPayment(p);
        dialog.exec();
    });
}

} // namespace employee
