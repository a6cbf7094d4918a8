#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace db {

// A sum or difference beyond what the money type holds: an error, never a wrapped figure.
class MoneyRangeError : public std::overflow_error {
public:
    MoneyRangeError();
};

// An exact amount of money in ten-thousandths, the scale of the server's money type.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units) { return Money(units); }
    static constexpr Money fromCents(std::int64_t cents) { return Money(cents * 100); }

    // What a user may type: optional blanks and sign, digits, at most one point and two decimals. An amount
    // beyond the money type's range is refused like any other text that is not an amount.
    static std::optional<Money> parse(QStringView text);
    // What a database hands back: a decimal text of up to four decimals ("12.3400", "-5", "1e2" is refused).
    static std::optional<Money> fromDecimalText(QStringView text);

    constexpr std::int64_t units() const { return m_units; }
    constexpr bool isZero() const { return m_units == 0; }

    // The amount to whole cents, halves away from zero: the value that "0.00" shows.
    Money roundedToCents() const;
    // That value as a count of cents, for code that keeps amounts as plain numbers (the grids' cells).
    std::int64_t cents() const;
    // "0.00": two decimals, rounded half away from zero; no thousands separator.
    QString toString() const;
    // All four decimals, for the server's money type ("12.3400").
    QString toDecimalText() const;

    // These throw MoneyRangeError where the result would leave the range.
    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money operator-() const;
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t units) : m_units(units) {}
    std::int64_t m_units = 0;
};

} // namespace db
