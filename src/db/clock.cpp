#include "clock.h"

namespace db {

namespace {
std::optional<QDateTime>& fixedNow() {
    static std::optional<QDateTime> value;
    return value;
}
} // namespace

QDateTime now() {
    const QDateTime t = fixedNow() ? *fixedNow() : QDateTime::currentDateTime();
    // The database keeps whole seconds.
    return t.addMSecs(-t.time().msec());
}

void setFixedNow(std::optional<QDateTime> fixed) {
    fixedNow() = fixed;
}

} // namespace db
