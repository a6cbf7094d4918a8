/*
 * Connects each menu form name to the factory declared in the module headers included here, so the
 * main window can build that form's window on demand.
 */
#include "working_windows.h"

#include "window_registry.h"

#include "employee/employee_windows.h"
#include "other/other_windows.h"
#include "owner/owner_windows.h"
#include "reference/reference_windows.h"
#include "reports/report_windows.h"

namespace app {

// Must run before any menu opens a window, since an unregistered name opens nothing; a name
// registered twice keeps the later factory.
void registerWorkingWindows() {
    // A menu command whose form has no factory here opens nothing.
    registerWindowFactory(QStringLiteral("frm项目设置"), createItemCategoryForm);
    // Each key must equal the objectName that its factory gives the window, because the main
    // window looks up open instances by that name.
    registerWindowFactory(QStringLiteral("frm开票类型设置"), createInvoiceTypeForm);
    registerWindowFactory(QStringLiteral("frm收款方式设置"), createPaymentMethodForm);
    registerWindowFactory(QStringLiteral("frm业主收支管理"), createOwnerLedgerForm);
    registerWindowFactory(QStringLiteral("frm员工收支管理"), createEmployeeLedgerForm);
    registerWindowFactory(QStringLiteral("frm其他收支管理"), createOtherLedgerForm);
    registerWindowFactory(QStringLiteral("frm业主收支统计表"), createOwnerStatisticsForm);
    registerWindowFactory(QStringLiteral("frm员工收支统计表"), createEmployeeStatisticsForm);
    registerWindowFactory(QStringLiteral("frm其他收支统计表"), createOtherStatisticsForm);
    registerWindowFactory(QStringLiteral("frm汇总统计"), createSummaryStatisticsForm);
}

} // namespace app
