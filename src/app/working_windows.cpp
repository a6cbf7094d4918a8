#include "working_windows.h"

#include "window_registry.h"

namespace app {

void registerWorkingWindows() {
    // Each working window's library registers its form here, e.g.
    // registerWindowFactory(QStringLiteral("frm业主收支管理"), [] { return new OwnerLedgerForm; });
    // A menu command whose form has no factory opens nothing.
}

} // namespace app
