#pragma once

// What the window tests share: finding and reading controls, answering the next modal dialog, the export check
// and a fresh fixture database per case.
#include "common/export_dialog.h"
#include "platform/flex_grid.h"
#include "platform/tree_view.h"
#include "test_database.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QWindow>

#include <memory>

// A window's control by its given name; a missing one stops the run, as a renamed control should.
template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

inline QStringList entries(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

inline QStringList childTexts(const QTreeWidgetItem* node) {
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

// The tree's node keys in the order the nodes were added.
inline QStringList keysInOrder(const platform::TreeView& tree) {
    QStringList keys;
    for (const QTreeWidgetItem* n : tree.nodesInOrder())
        keys << platform::TreeView::keyOf(n);
    return keys;
}

// The cells of one grid row, the fixed column included.
inline QStringList gridRow(const platform::FlexGrid* grid, int row) {
    QStringList out;
    for (int c = 0; c < grid->cols(); ++c)
        out << grid->textMatrix(row, c);
    return out;
}

// Runs fn on the modal dialog that opens next, then closes it.
template <typename Dialog, typename Fn> void onNextModal(Fn fn) {
    QTimer::singleShot(0, [fn] {
        auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        fn(*d);
        if (d->isVisible())
            d->reject();
    });
}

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

// The row numbers a grid does not draw as it should: the cell in the grey of the fixed column, with the number's
// ink in it. Both what the grid paints now (grab) and what stands in the window's backing store (the screen) count.
inline QStringList unpaintedRowNumbers(platform::FlexGrid* grid) {
    QApplication::processEvents();
    const QColor grey = grid->gridModel()->data(grid->gridModel()->index(0, 0), Qt::BackgroundRole).value<QColor>();
    const QImage painted = grid->viewport()->grab().toImage();
    QImage shown;
    if (QWidget* window = grid->window(); window->windowHandle()) {
        const QPoint at = grid->viewport()->mapTo(window, QPoint(0, 0));
        shown = window->screen()
                    ->grabWindow(window->winId(), at.x(), at.y(), grid->viewport()->width(), grid->viewport()->height())
                    .toImage();
    }
    QStringList missing;
    for (int r = grid->fixedRows(); r < grid->rows(); ++r) {
        const QRect cell = grid->visualRect(grid->gridModel()->index(r, 0)).adjusted(1, 1, -1, -1);
        if (!cell.isValid() || !painted.rect().contains(cell))
            continue;
        for (const QImage* image : {&painted, static_cast<const QImage*>(&shown)}) {
            if (image->isNull())
                continue;
            int ink = 0;
            int background = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QColor c = image->pixelColor(x, y);
                    ink += c.lightness() < 128;
                    background += c == grey;
                }
            }
            if (ink == 0 || background * 2 < cell.width() * cell.height())
                missing << QStringLiteral("%1 (%2)").arg(grid->textMatrix(r, 0), image == &painted
                                                                                     ? QStringLiteral("painted")
                                                                                     : QStringLiteral("on screen"));
        }
    }
    return missing;
}

// The cells a grid draws cut short, as "row,column text": every cell it paints (grab), scrolled page by page over
// the whole grid, in its body and in its band of fixed rows, whose text needs more room than the cell gives it by
// the style's own measure of the text between its margins. The style draws such a text shortened with an ellipsis.
inline QStringList elidedCells(platform::FlexGrid* grid) {
    class Measure : public QProxyStyle {
    public:
        using QProxyStyle::QProxyStyle;
        void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                         const QWidget* widget) const override {
            const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
            if (element == CE_ItemViewItem && item && !item->text.isEmpty() &&
                sizeFromContents(CT_ItemViewItem, item, QSize(), widget).width() > item->rect.width())
                cut << QStringLiteral("%1,%2 %3").arg(item->index.row()).arg(item->index.column()).arg(item->text);
            QProxyStyle::drawControl(element, option, painter, widget);
        }
        mutable QStringList cut;
    };
    Measure measure(QApplication::style()->name());
    QList<QWidget*> views{grid};
    for (QTableView* band : grid->findChildren<QTableView*>())
        views << band;
    for (QWidget* view : views)
        view->setStyle(&measure);
    QScrollBar* const bars[2] = {grid->verticalScrollBar(), grid->horizontalScrollBar()};
    const int kept[2] = {bars[0]->value(), bars[1]->value()};
    for (int y = 0;; y += bars[0]->pageStep()) {
        bars[0]->setValue(y);
        for (int x = 0;; x += bars[1]->pageStep()) {
            bars[1]->setValue(x);
            grid->grab();
            if (x >= bars[1]->maximum())
                break;
        }
        if (y >= bars[0]->maximum())
            break;
    }
    bars[0]->setValue(kept[0]);
    bars[1]->setValue(kept[1]);
    for (QWidget* view : views)
        view->setStyle(nullptr);
    measure.cut.removeDuplicates();
    return measure.cut;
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
