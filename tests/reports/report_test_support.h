#pragma once

#include "db/clock.h"
#include "db/login_identity.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/tree_view.h"
#include "reports/detail_form.h"
#include "test_database.h"
#include "widget_test_support.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QTest>

#include <initializer_list>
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

// What each report window case runs in: its own copy of reports.sql, the operator above logged in and the
// messages recorded. open() from init(), close() from cleanup(); close() fails the case when a scripted answer
// was left unused or a question went unanswered.
class ReportCase {
public:
    void open() {
        m_db = std::make_unique<TestDatabase>(QStringList{QStringLiteral("reports.sql")});
        VELMORA_REQUIRE_DB(*m_db);
        logInForReports();
        m_messages = std::make_unique<platform::MessageRecorder>();
    }
    void close() {
        const bool settled = !m_messages || m_messages->settled();
        m_messages.reset();
        m_db.reset();
        logOut();
        QVERIFY2(settled, "a question was not answered as the test expected");
    }
    platform::MessageRecorder& messages() { return *m_messages; }

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<platform::MessageRecorder> m_messages;
};

// A window shown at a working size.
template <typename Form> Form* showForm() {
    auto* form = new Form;
    form->resize(1400, 860);
    form->show();
    return form;
}

using DetailColumn = reports::DetailColumn;

// Grid columns of the detail reports, named.
inline QList<int> detailColumns(std::initializer_list<DetailColumn> columns) {
    QList<int> out;
    for (const DetailColumn c : columns)
        out.append(reports::detailColumn(c));
    return out;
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
