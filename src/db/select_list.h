#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstddef>

namespace db {

// A select list whose columns are named by an enum (with a last member Count) and read back by the same names:
// a column's place in the list is where it was added, so adding or dropping one never shifts what another reads.
template <typename Field, std::size_t N = std::size_t(Field::Count)> class SelectList {
public:
    SelectList() { m_at.fill(-1); }

    // Appends the field's expression to the list; a field is added once.
    SelectList& add(Field field, const QString& expression) {
        Q_ASSERT(m_at[index(field)] < 0);
        m_at[index(field)] = int(m_expressions.size());
        m_expressions.append(expression);
        return *this;
    }
    // "expression, expression, …" in the order the fields were added.
    QString text() const { return m_expressions.join(QStringLiteral(", ")); }
    // The field's value in the query's current row; null for a field the list does not hold.
    QVariant value(const QSqlQuery& query, Field field) const {
        const int at = m_at[index(field)];
        return at < 0 ? QVariant() : query.value(at);
    }

private:
    static std::size_t index(Field field) { return std::size_t(field); }

    QStringList m_expressions;
    std::array<int, N> m_at;
};

} // namespace db
