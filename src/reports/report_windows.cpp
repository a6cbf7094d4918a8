#include "report_windows.h"

#include "owner_detail_form.h"
#include "summary_window.h"

namespace {

QWidget* maximised(QWidget* form) {
    form->setWindowState(Qt::WindowMaximized);
    return form;
}

} // namespace

QWidget* createOwnerStatisticsForm() {
    return maximised(new reports::OwnerDetailForm);
}

QWidget* createSummaryStatisticsForm() {
    return maximised(new reports::SummaryStatisticsForm);
}
