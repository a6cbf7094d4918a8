#pragma once

#include <QDate>

namespace app {

// The day the demo data (sql/sqlite/demo.sql) is written as of.
inline const QDate kDemoDay(2026, 12, 14);

// Moves every date of the demo database open as theConnection from kDemoDay to `today` by whole months, so that
// the demo's records of December and November 2026 fall in today's month and the one before: each keeps its day,
// or the month's last where the month is shorter, and none is left later than today. Date-times keep their time.
void moveDemoDates(const QDate& today);

} // namespace app
