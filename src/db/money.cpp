#include "money.h"

#include <iterator>
#include <limits>

namespace db {

namespace {

// Parses [blanks][sign][blanks]digits[.digits][blanks] with at most maxDecimals decimals.
std::optional<Money> parseDecimal(QStringView text, int maxDecimals) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only the blank (U+0020): a tab or an ideographic space is not taken for one.
    auto skipBlanks = [&] {
        while (i < n && text[i] == u' ')
            ++i;
    };
    skipBlanks();
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
        skipBlanks();
    }
    // The magnitude is built unsigned, so the most negative amount, one unit larger than the most positive,
    // is reachable too; any digit beyond the range refuses the text before it could wrap.
    const std::uint64_t limit =
        std::uint64_t(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0); // in units
    std::uint64_t whole = 0;
    int wholeDigits = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        whole = whole * 10 + std::uint64_t(text[i].unicode() - u'0');
        if (whole > limit / 10000)
            return std::nullopt;
        ++wholeDigits;
        ++i;
    }
    std::uint64_t fraction = 0;
    int fractionDigits = 0;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            if (fractionDigits == maxDecimals)
                return std::nullopt;
            fraction = fraction * 10 + std::uint64_t(text[i].unicode() - u'0');
            ++fractionDigits;
            ++i;
        }
    }
    if (wholeDigits + fractionDigits == 0)
        return std::nullopt;
    skipBlanks();
    if (i != n)
        return std::nullopt;
    for (int d = fractionDigits; d < 4; ++d)
        fraction *= 10;
    const std::uint64_t units = whole * 10000 + fraction;
    if (units > limit)
        return std::nullopt;
    return Money::fromUnits(static_cast<std::int64_t>(negative ? 0 - units : units));
}

} // namespace

MoneyRangeError::MoneyRangeError() : std::overflow_error("金额超出范围") {}

Money Money::operator+(Money o) const {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    if ((o.m_units > 0 && m_units > max - o.m_units) || (o.m_units < 0 && m_units < min - o.m_units))
        throw MoneyRangeError();
    return Money(m_units + o.m_units);
}

Money Money::operator-(Money o) const {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    if ((o.m_units < 0 && m_units > max + o.m_units) || (o.m_units > 0 && m_units < min + o.m_units))
        throw MoneyRangeError();
    return Money(m_units - o.m_units);
}

Money Money::operator-() const {
    return Money() - *this;
}

std::optional<Money> Money::parse(QStringView text) {
    return parseDecimal(text, 2);
}

std::optional<Money> Money::fromDecimalText(QStringView text) {
    return parseDecimal(text, 4);
}

namespace {

std::uint64_t magnitudeOf(std::int64_t units) {
    return units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
}

// Whole cents of a magnitude in units, halves away from zero.
std::uint64_t roundedCents(std::uint64_t magnitude) {
    return magnitude / 100 + (magnitude % 100 >= 50 ? 1 : 0);
}

} // namespace

Money Money::roundedToCents() const {
    // Stays in range: the largest magnitudes (…5807 and …5808 units) round down.
    const auto units = static_cast<std::int64_t>(roundedCents(magnitudeOf(m_units)) * 100);
    return Money(m_units < 0 ? -units : units);
}

std::int64_t Money::cents() const {
    const auto cents = static_cast<std::int64_t>(roundedCents(magnitudeOf(m_units)));
    return m_units < 0 ? -cents : cents;
}

QString Money::toString() const {
    // Written from the right into a buffer: large reports format an amount per row.
    std::uint64_t cents = roundedCents(magnitudeOf(m_units));
    const bool negative = m_units < 0 && cents != 0;
    char16_t text[24];
    qsizetype at = std::size(text);
    for (int digit = 0; digit < 3 || cents != 0; ++digit) {
        if (digit == 2)
            text[--at] = u'.';
        text[--at] = char16_t(u'0' + cents % 10);
        cents /= 10;
    }
    if (negative)
        text[--at] = u'-';
    return QString(reinterpret_cast<const QChar*>(text + at), qsizetype(std::size(text)) - at);
}

QString Money::toDecimalText() const {
    const bool negative = m_units < 0;
    const std::uint64_t magnitude = magnitudeOf(m_units);
    QString out = QString::number(magnitude / 10000) + u'.' +
                  QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    if (negative)
        out.prepend(u'-');
    return out;
}

} // namespace db
