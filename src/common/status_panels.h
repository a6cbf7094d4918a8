#pragma once

#include <QString>

class QStatusBar;

namespace common {

// The status bar of the ledger and statistics windows: nine panels "操作员", the operator's name, "部门", the
// department, "岗位", the post, the window's caption, the date and the time, which ticks every second. The panels
// are named Panel1 to Panel9.
void buildStatusPanels(QStatusBar* bar, const QString& caption);

} // namespace common
