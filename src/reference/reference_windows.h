#pragma once

class QWidget;

// The three windows of "基本设置", for the main window's one-instance registry. Each returns a new window,
// loaded and ready to be put into the main window's client area; its objectName is its registry key.
QWidget* createItemCategoryForm();  // "frm项目设置"
QWidget* createInvoiceTypeForm();   // "frm开票类型设置"
QWidget* createPaymentMethodForm(); // "frm收款方式设置"
