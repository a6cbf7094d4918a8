#pragma once

#include "common/export_dialog.h"
#include "platform/flex_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

// What pressing an export button brought up; the dialog is closed again before this returns.
struct ExportSeen {
    bool opened = false;         // a modal dialog came up
    bool isExportDialog = false; // and it was the export dialog
    platform::FlexGrid* grid = nullptr;
};

inline ExportSeen pressExport(QAbstractButton* button) {
    ExportSeen seen;
    QTimer::singleShot(0, [&seen] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            seen.opened = true;
            if (auto* toExcel = qobject_cast<common::frmToExcel*>(dialog)) {
                seen.isExportDialog = true;
                seen.grid = toExcel->Grid;
            }
            dialog->reject();
        }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    return seen;
}
