#pragma once

class QWidget;

// The statistics windows under "统计报表", for the main window's one-instance registry. Each returns a new window,
// loaded and set to open maximised; its objectName is its registry key.
QWidget* createOwnerStatisticsForm();    // "frm业主收支统计表"
QWidget* createEmployeeStatisticsForm(); // "frm员工收支统计表"
QWidget* createOtherStatisticsForm();    // "frm其他收支统计表"
QWidget* createSummaryStatisticsForm();  // "frm汇总统计"
