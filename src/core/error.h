#pragma once

#include <QString>
#include <stdexcept>

namespace core {

// A failure with a number and a description, as the program reports every error it traps: a statement the
// database refused, a text that is not of its type, a tree key that is missing or taken. The database layer and
// the controls both raise it; neither needs the other for that.
class Error : public std::runtime_error {
public:
    Error(int number, const QString& description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description) {}
    int number() const { return m_number; }
    const QString& description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

} // namespace core
