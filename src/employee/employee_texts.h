#pragma once

#include "ledger/ledger_texts.h"

namespace employee {

// The employee ledger as a configuration of the shared ledger pages.
const ledger::LedgerTexts& employeeLedgerTexts();

} // namespace employee
