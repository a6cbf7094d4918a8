/*
 * Reads exactly six ASCII digits as a four-digit year and a two-digit month, refusing year 0000 or
 * a month outside 01 to 12.
 */
#include "period.h"

namespace db {

std::optional<Period> Period::parse(const QString& yyyymm) {
    if (yyyymm.size() != 6)
        return std::nullopt;
    for (QChar c : yyyymm)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int year = yyyymm.left(4).toInt();
    const int month = yyyymm.mid(4).toInt();
    if (year < 1 || month < 1 || month > 12)
        return std::nullopt;
    return Period(year, month);
}

} // namespace db
