#pragma once

#include <QString>
#include <stdexcept>

namespace spreadsheet {

// Any failure to read, edit or write a workbook; the description is shown to the user.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& description)
        : std::runtime_error(description.toStdString()), m_description(description) {}
    const QString& description() const { return m_description; }

private:
    QString m_description;
};

} // namespace spreadsheet
