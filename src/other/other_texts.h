#pragma once

#include "ledger/ledger_texts.h"

namespace other {

// The other-party ledger as a configuration of the shared entry page: parties typed with each record, listed by
// office, a row load that ends add mode, and the clean-up of texts per page and per mode.
const ledger::LedgerTexts& otherLedgerTexts();

} // namespace other
