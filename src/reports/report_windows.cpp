/*
 * Creates each statistics window as a new parentless form and sets it to open maximised before
 * handing it to the caller.
 */
#include "report_windows.h"

#include "employee_detail_form.h"
#include "other_detail_form.h"
#include "owner_detail_form.h"
#include "summary_window.h"

namespace {

QWidget* maximised(QWidget* form) {
    // Returns the same widget so each factory stays one expression.
    form->setWindowState(Qt::WindowMaximized);
    return form;
}

} // namespace

QWidget* createOwnerStatisticsForm() {
    return maximised(new reports::OwnerDetailForm);
}

QWidget* createEmployeeStatisticsForm() {
    return maximised(new reports::EmployeeDetailForm);
}

QWidget* createOtherStatisticsForm() {
    return maximised(new reports::OtherDetailForm);
}

QWidget* createSummaryStatisticsForm() {
    return maximised(new reports::SummaryStatisticsForm);
}
