#include "working_windows.h"

#include "window_registry.h"

#if defined(VELMORA_HAVE_REFERENCE) && __has_include("reference/reference_windows.h")
#include "reference/reference_windows.h"
#define VELMORA_REFERENCE_WINDOWS
#endif
#if defined(VELMORA_HAVE_OWNER) && __has_include("owner/owner_windows.h")
#include "owner/owner_windows.h"
#define VELMORA_OWNER_WINDOWS
#endif

namespace app {

void registerWorkingWindows() {
    // A menu command whose form has no factory here opens nothing.
#ifdef VELMORA_REFERENCE_WINDOWS
    registerWindowFactory(QStringLiteral("frm项目设置"), createItemCategoryForm);
    registerWindowFactory(QStringLiteral("frm开票类型设置"), createInvoiceTypeForm);
    registerWindowFactory(QStringLiteral("frm收款方式设置"), createPaymentMethodForm);
#endif
#ifdef VELMORA_OWNER_WINDOWS
    registerWindowFactory(QStringLiteral("frm业主收支管理"), createOwnerLedgerForm);
#endif
}

} // namespace app
