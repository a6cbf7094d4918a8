#pragma once

#include "ledger/ledger_texts.h"
#include "ledger/payment_form_dialog.h"

namespace owner {

// The owner ledger as a configuration of the shared ledger pages and dialogs.
const ledger::LedgerTexts& ownerLedgerTexts();
const ledger::AdvancePaymentTexts& ownerAdvancePaymentTexts();

} // namespace owner
