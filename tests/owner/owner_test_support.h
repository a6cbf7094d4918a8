#pragma once

#include "common/export_dialog.h"
#include "platform/flex_grid.h"
#include "test_database.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <memory>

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

// Each case's own copy of a fixture database: open() from init(), close() from cleanup().
class FreshDatabase {
public:
    explicit FreshDatabase(const QString& fixture) : m_fixture(fixture) {}
    // A database that could not be built fails the case before it runs.
    void open() {
        m_db = std::make_unique<TestDatabase>(QStringList{m_fixture});
        VELMORA_REQUIRE_DB(*m_db);
    }
    void close() { m_db.reset(); }

private:
    QString m_fixture;
    std::unique_ptr<TestDatabase> m_db;
};
