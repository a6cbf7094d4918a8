#pragma once

#include <QDate>
#include <QDateTime>
#include <optional>

namespace db {

// "Today" for the whole program; tests fix it.
QDateTime now();
inline QDate today() {
    return now().date();
}
void setFixedNow(std::optional<QDateTime> fixed);

} // namespace db
