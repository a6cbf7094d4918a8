#pragma once

#include "common/export_dialog.h"
#include "db/clock.h"
#include "db/login_identity.h"
#include "platform/flex_grid.h"
#include "platform/tree_view.h"
#include "reports/detail_form.h"
#include "test_database.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QTest>
#include <QTimer>

#include <memory>

// The operator of department D1, post P1, working on 2024-03-20.
inline void logInForReports() {
    db::LoginIdentity& who = db::loginIdentity();
    who = {};
    who.employeeNo = QStringLiteral("E01");
    who.employeeName = QStringLiteral("张三");
    who.deptCode = QStringLiteral("D1");
    who.deptName = QStringLiteral("财务部");
    who.postCode = QStringLiteral("P1");
    who.postName = QStringLiteral("会计");
    db::setFixedNow(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
}

inline void logOut() {
    db::loginIdentity() = {};
    db::setFixedNow(std::nullopt);
}

// Each row of the grid under the header, its cells joined by "|"; columns picks which (all when empty).
inline QStringList gridRows(const platform::FlexGrid* grid, const QList<int>& columns = {}) {
    QStringList rows;
    for (int r = 1; r < grid->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->cols(); ++c) {
            if (columns.isEmpty() || columns.contains(c))
                cells << grid->textMatrix(r, c);
        }
        rows << cells.join(u'|');
    }
    return rows;
}

// Ticks by program, as a user's ticks end up: no cascade.
inline void tick(platform::TreeView* tree, const QString& key, bool on = true) {
    QTreeWidgetItem* node = tree->node(key);
    if (!node)
        qFatal("no node %s", qPrintable(key));
    tree->setChecked(node, on);
}

// A user's tick on a node's box, which cascades where the tree does.
inline void userTick(platform::TreeView* tree, const QString& key, bool on = true) {
    QTreeWidgetItem* node = tree->node(key);
    if (!node)
        qFatal("no node %s", qPrintable(key));
    node->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// Sets the run's choices shared by the detail windows: the days, the kind boxes by mask ("10100"), the item root.
inline void chooseRun(reports::DetailForm* form, const QString& kinds, QDate first = QDate(2024, 3, 1),
                      QDate last = QDate(2024, 3, 31)) {
    form->DTPicker1->setDate(first);
    form->DTPicker2->setDate(last);
    for (int i = 0; i < form->kindBoxes.size(); ++i)
        form->kindBoxes[i]->setChecked(i < kinds.size() && kinds[i] == u'1');
    userTick(form->TreeView2, QStringLiteral("Root"));
}

struct ExportSeen {
    bool isExportDialog = false;
    platform::FlexGrid* grid = nullptr;
};

inline ExportSeen pressExport(QAbstractButton* button) {
    ExportSeen seen;
    QTimer::singleShot(0, [&seen] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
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

// Rows of the grid whose cells show the "合计" colours, and the merges of column 1 (first row, length).
inline QList<int> colouredRows(const platform::FlexGrid* grid) {
    QList<int> rows;
    for (int r = 1; r < grid->rows(); ++r) {
        const QModelIndex name = grid->gridModel()->index(r, 2);
        const QModelIndex amount = grid->gridModel()->index(r, 4);
        const QColor back(0xC0, 0xFF, 0xFF);
        const QColor fore(0x00, 0x00, 0xFF);
        if (name.data(Qt::BackgroundRole).value<QColor>() == back &&
            amount.data(Qt::BackgroundRole).value<QColor>() == back &&
            name.data(Qt::ForegroundRole).value<QColor>() == fore &&
            amount.data(Qt::ForegroundRole).value<QColor>() == fore)
            rows << r;
    }
    return rows;
}

inline QStringList merges(const platform::FlexGrid* grid) {
    QStringList out;
    for (int r = 1; r < grid->rows();) {
        const int span = grid->rowSpan(r, 1);
        if (span > 1)
            out << QStringLiteral("%1+%2").arg(r).arg(span);
        r += std::max(1, span);
    }
    return out;
}
