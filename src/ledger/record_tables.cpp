/*
 * Describes the three record tables and the link table as function-local statics, built on the
 * first call and returned by reference for the rest of the run.
 */
#include "record_tables.h"

namespace ledger {

// The two booleans are hasItem and then fromAdvance, in RecordTable's field order. Receipts have
// items, advances have neither, and payments have both.
const RecordTable& tableOf(RecordKind kind) {
    static const RecordTable receipts{QStringLiteral("DSDF收款记录New"),
                                      QStringLiteral("SK_ID"),
                                      QStringLiteral("收款日期"),
                                      QStringLiteral("收款方式"),
                                      QStringLiteral("收款人"),
                                      true,
                                      false};
    static const RecordTable advances{QStringLiteral("DSDF预收记录"),
                                      QStringLiteral("YS_ID"),
                                      QStringLiteral("收款日期"),
                                      QStringLiteral("收款方式"),
                                      QStringLiteral("收款人"),
                                      false,
                                      false};
    static const RecordTable payments{QStringLiteral("DSDF付款记录New"),
                                      QStringLiteral("FK_ID"),
                                      QStringLiteral("付款日期"),
                                      QStringLiteral("付款方式"),
                                      QStringLiteral("付款人"),
                                      true,
                                      true};
    // Payment breaks out to the final return, so any value outside the enum also gets the payments
    // table.
    switch (kind) {
    case RecordKind::Receipt:
        return receipts;
    case RecordKind::Advance:
        return advances;
    case RecordKind::Payment:
        break;
    }
    return payments;
}

const LinkTable& linkTable() {
    // The fields are table, paymentKey and receiptKey, in that order. The key names match those of
    // the payments and receipts tables.
    static const LinkTable links{QStringLiteral("DSDF代收代付New"), QStringLiteral("FK_ID"), QStringLiteral("SK_ID")};
    return links;
}

} // namespace ledger
