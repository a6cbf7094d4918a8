/*
 * Each factory returns a new window. The two code-table windows share CodeTableForm and differ
 * only in the texts passed to it.
 */
#include "reference_windows.h"

#include "code_table_form.h"
#include "item_category_form.h"

QWidget* createItemCategoryForm() {
    return new reference::ItemCategoryForm;
}

QWidget* createInvoiceTypeForm() {
    return new reference::CodeTableForm(reference::invoiceTypeTexts());
}

QWidget* createPaymentMethodForm() {
    return new reference::CodeTableForm(reference::paymentMethodTexts());
}
