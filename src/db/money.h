#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

namespace db {

// An exact amount of money in ten-thousandths, the scale of the server's money type.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units) { return Money(units); }
    static constexpr Money fromCents(std::int64_t cents) { return Money(cents * 100); }

    // What a user may type: optional blanks and sign, digits, at most one point and two decimals.
    static std::optional<Money> parse(QStringView text);
    // What a database hands back: a decimal text of up to four decimals ("12.3400", "-5", "1e2" is refused).
    static std::optional<Money> fromDecimalText(QStringView text);

    constexpr std::int64_t units() const { return m_units; }
    constexpr bool isZero() const { return m_units == 0; }

    // The amount to whole cents, halves away from zero: the value that "0.00" shows.
    Money roundedToCents() const;
    // "0.00": two decimals, rounded half away from zero; no thousands separator.
    QString toString() const;
    // All four decimals, for the server's money type ("12.3400").
    QString toDecimalText() const;

    constexpr Money operator+(Money o) const { return Money(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return Money(m_units - o.m_units); }
    constexpr Money operator-() const { return Money(-m_units); }
    Money& operator+=(Money o) {
        m_units += o.m_units;
        return *this;
    }
    Money& operator-=(Money o) {
        m_units -= o.m_units;
        return *this;
    }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t units) : m_units(units) {}
    std::int64_t m_units = 0;
};

} // namespace db
