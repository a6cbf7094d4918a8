#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace db {

// A working period "YYYYMM". Month filters read d >= first() AND d < next(); "up to the period" reads d < next().
class Period {
public:
    static std::optional<Period> parse(const QString& yyyymm);
    static Period of(const QDate& d) { return Period(d.year(), d.month()); }
    Period(int year, int month) : m_year(year), m_month(month) {}

    int year() const { return m_year; }
    int month() const { return m_month; }
    QDate first() const { return QDate(m_year, m_month, 1); }
    QDate next() const { return first().addMonths(1); }
    QString text() const {
        return QStringLiteral("%1%2").arg(m_year, 4, 10, QLatin1Char('0')).arg(m_month, 2, 10, QLatin1Char('0'));
    }
    bool operator==(const Period&) const = default;

private:
    int m_year;
    int m_month;
};

} // namespace db
