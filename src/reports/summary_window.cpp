/*
 * Runs the summary report: three tabs for owners, employees and other parties, each with a unit
 * tree and an item tree, two days, and a grid of receipt, payment and advance sums. The
 * constructor places widgets in twips, connects signals and then calls Form_Load, which sets the
 * days and loads the trees. Command1_Click reads the ticks once into a SummaryRequest, and
 * runSummary reads every sum with readSummarySums and lays rows with SummaryGrid while a progress
 * bar steps over the unit nodes. While the run lasts, setBusy locks the tabs and closeEvent keeps
 * the window open.
 */
#include "summary_window.h"

#include "common/export_dialog.h"
#include "common/input_names.h"
#include "common/mdi_util.h"
#include "common/status_panels.h"
#include "db/clock.h"
#include "platform/flex_grid.h"
#include "platform/hourglass.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "platform/tree_view.h"
#include "platform/twips.h"
#include "report_layout.h"
#include "report_pickers.h"
#include "report_trees.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <algorithm>
#include <optional>

namespace reports {

namespace {

using platform::twipsRect;
using platform::twipsToPixels;

// The page order of buildTabs and the index into its three-element arrays and m_pages; kindOf maps
// it to the party kind.
enum Tab { kOwnerTab = 0, kEmployeeTab = 1, kOtherTab = 2 };

// Designed sizes in twips, shared by building, resizeEvent and minimumSizeHint so the layout and
// the minimum size agree.
constexpr int kStatusHeight = 375;
constexpr int kFrame3Height = 1005;
constexpr int kTabLeft = 45;
constexpr int kTabTop = 90;
constexpr int kTabWidth = 4080;
constexpr int kGridLeft = 75;
constexpr int kGridTop = 645;
constexpr int kBarLeft = 5430;

SummaryKind kindOf(int tab) {
    return tab == kOwnerTab ? SummaryKind::Owner : tab == kEmployeeTab ? SummaryKind::Employee : SummaryKind::Other;
}

template <typename T> T* named(T* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text, const QRect& r) {
    auto* b = named(new QPushButton(text, parent), name);
    b->setGeometry(r);
    return b;
}

} // namespace

// Every widget exists before the signals are connected, and Form_Load runs last because it calls
// SSTab1_Click, sets the date boxes and fills trees that buildTabs made.
SummaryStatisticsForm::SummaryStatisticsForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frm汇总统计"));
    setWindowTitle(QStringLiteral("汇总统计"));
    setFont(workingWindowFont());
    resize(twipsToPixels(16395), twipsToPixels(9135));
    buildTabs();
    buildFrames();
    StatusBar1 = named(new QStatusBar(this), QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    common::buildStatusPanels(StatusBar1, QStringLiteral("汇总统计"));

    // Each switch reinitialises the grid for the new tab, so a previous run's rows are dropped.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) { SSTab1_Click(tab); });
    for (const Page& p : m_pages) {
        // clicked fires only on a user's click, and the lambda holds the unit tree itself, so each
        // box ticks or unticks its own tab's unit tree.
        connect(p.selectAll, &QCheckBox::clicked, this,
                [tree = p.units](bool checked) { setEveryNodeChecked(tree, checked); });
    }
    // The office lists are flat; the department tree and the item trees pass a tick down.
    for (platform::TreeView* tree : {TreeView1, TreeView3, TreeView4, TreeView5})
        enableTickCascade(tree);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { closeForm(this); });

    Form_Load();
}

SummaryStatisticsForm::~SummaryStatisticsForm() = default;

void SummaryStatisticsForm::buildTabs() {
    SSTab1 = named(new QTabWidget(this), QStringLiteral("SSTab1"));
    SSTab1->setGeometry(twipsRect(kTabLeft, kTabTop, kTabWidth, 7000));
    // Each array is indexed by tab: caption, object names of the unit and item trees, the unit
    // tree's accessible name, and the Check1 slot its select-all box fills.
    const QString tabs[3] = {QStringLiteral("按业主"), QStringLiteral("按员工"), QStringLiteral("按其他")};
    const QString units[3] = {QStringLiteral("TreeView2"), QStringLiteral("TreeView3"), QStringLiteral("TreeView6")};
    const QString items[3] = {QStringLiteral("TreeView4"), QStringLiteral("TreeView5"), QStringLiteral("TreeView1")};
    const QString unitNames[3] = {QStringLiteral("小区"), QStringLiteral("部门"), QStringLiteral("小区")};
    const int boxes[3] = {0, 2, 5};
    for (int i = 0; i < 3; ++i) {
        Page& p = m_pages[i];
        // Made without a parent; addTab hands the page to the tab widget, which then owns it.
        p.page = named(new QWidget, QStringLiteral("page%1").arg(i));
        SSTab1->addTab(p.page, tabs[i]);
        p.selectAll =
            named(new QCheckBox(i == kEmployeeTab ? QStringLiteral("全部部门") : QStringLiteral("全部小区"), p.page),
                  QStringLiteral("Check1(%1)").arg(boxes[i]));
        Check1[boxes[i]] = p.selectAll;
        p.units = named(new platform::TreeView(p.page), units[i]);
        p.items = named(new platform::TreeView(p.page), items[i]);
        // The trees have no caption of their own; a screen reader names them by what they offer.
        p.units->setAccessibleName(unitNames[i]);
        p.items->setAccessibleName(QStringLiteral("收支项目"));
        for (platform::TreeView* t : {p.units, p.items}) {
            t->setHeaderHidden(true);
            prepareReportTree(t);
        }
        // The form sees each page's resize and lays its box and trees out in layoutPage.
        p.page->installEventFilter(this);
    }
    // The numbered names do not follow tab order: TreeView1 is the other parties' item tree, for
    // one.
    TreeView2 = m_pages[kOwnerTab].units;
    TreeView4 = m_pages[kOwnerTab].items;
    TreeView3 = m_pages[kEmployeeTab].units;
    TreeView5 = m_pages[kEmployeeTab].items;
    TreeView6 = m_pages[kOtherTab].units;
    TreeView1 = m_pages[kOtherTab].items;
}

void SummaryStatisticsForm::buildFrames() {
    Frame2 = named(new QGroupBox(this), QStringLiteral("Frame2"));
    Label1 = named(new QLabel(Frame2), QStringLiteral("Label1"));
    QFont title = font();
    title.setPointSize(12);
    title.setBold(true);
    Label1->setFont(title);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(twipsRect(4290, 255, 1680, 330));
    // Every tab's title is as long as this one; the font here may draw it wider than designed.
    Label1->setText(QStringLiteral("按业主汇总统计"));
    Label1->resize(std::max(Label1->width(), Label1->sizeHint().width()), Label1->height());
    MSFlexGrid1 = named(new platform::FlexGrid(Frame2), QStringLiteral("MSFlexGrid1"));

    Frame3 = named(new QGroupBox(this), QStringLiteral("Frame3"));
    auto* label2 = named(new QLabel(QStringLiteral("开始日期"), Frame3), QStringLiteral("Label2"));
    label2->setGeometry(twipsRect(285, 450, 720, 255));
    DTPicker1 = named(new QDateEdit(Frame3), QStringLiteral("DTPicker1"));
    DTPicker1->setGeometry(twipsRect(1065, 405, 1575, 375));
    auto* label3 = named(new QLabel(QStringLiteral("结束日期"), Frame3), QStringLiteral("Label3"));
    label3->setGeometry(twipsRect(2940, 435, 720, 255));
    DTPicker2 = named(new QDateEdit(Frame3), QStringLiteral("DTPicker2"));
    DTPicker2->setGeometry(twipsRect(3720, 390, 1575, 375));
    common::nameByLabel(label2, DTPicker1);
    common::nameByLabel(label3, DTPicker2);
    for (QDateEdit* d : {DTPicker1, DTPicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    ProgressBar1 = named(new QProgressBar(Frame3), QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(twipsRect(kBarLeft, 465, 5000, 255));
    // Hidden until a run; setBusy shows it in place of the three buttons.
    ProgressBar1->hide();
    Command1 = button(Frame3, QStringLiteral("Command1"), QStringLiteral("统计"), twipsRect(7725, 450, 825, 345));
    Command2 =
        button(Frame3, QStringLiteral("Command2"), QStringLiteral("输出到Excel"), twipsRect(8760, 435, 1320, 345));
    Command3 = button(Frame3, QStringLiteral("Command3"), QStringLiteral("退出"), twipsRect(10245, 435, 825, 345));
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
}

void SummaryStatisticsForm::Form_Load() {
    const QDate today = db::today();
    // From the first of the current month to today: on the 17th the range is the 1st to the 17th.
    DTPicker1->setDate(QDate(today.year(), today.month(), 1));
    DTPicker2->setDate(today);
    // resizeEvent only resizes the grid, so this offset inside Frame2 holds for the window's life.
    MSFlexGrid1->move(twipsToPixels(kGridLeft), twipsToPixels(kGridTop));
    SSTab1->setCurrentIndex(kOwnerTab);
    // The first tab became current when it was added, before currentChanged was connected, so
    // setting index 0 again emits nothing and the grid header must be set by this call.
    SSTab1_Click(kOwnerTab);
    loadOfficeTrees(TreeView2, TreeView6);
    // TreeView1, the other parties' item tree, is the first tree here, so every item row reaches
    // it before the owners' and employees' trees.
    loadItemTrees(TreeView1, TreeView4, TreeView5);
    loadDeptTree(TreeView3);
}

QSize SummaryStatisticsForm::minimumSizeHint() const {
    // The report area starts 15 twips right of the tab control, as Frame2 does in resizeEvent.
    const QPoint reportAt(SSTab1->x() + SSTab1->width() + twipsToPixels(15), SSTab1->y());
    return reportWindowMinimum(reportAt, MSFlexGrid1, Command3, kFrame3Height, kStatusHeight);
}

void SummaryStatisticsForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // As designed in twips; a step whose size would go negative is skipped and the next one still runs.
    const int status = twipsToPixels(kStatusHeight);
    StatusBar1->setGeometry(0, height() - status, width(), status);
    const int tabHeight = height() - twipsToPixels(kTabTop) - status - twipsToPixels(45);
    if (tabHeight >= 0)
        SSTab1->setGeometry(twipsToPixels(kTabLeft), twipsToPixels(kTabTop), twipsToPixels(kTabWidth), tabHeight);
    const int frameLeft = SSTab1->x() + SSTab1->width() + twipsToPixels(15);
    const int frameWidth = width() - frameLeft - twipsToPixels(30);
    const int frameHeight = height() - SSTab1->y() - twipsToPixels(kFrame3Height) - status;
    if (frameWidth >= 0 && frameHeight >= 0)
        Frame2->setGeometry(frameLeft, SSTab1->y(), frameWidth, frameHeight);
    // Frame3 is always placed directly under Frame2 at its width, even when Frame2 kept its old
    // geometry.
    Frame3->setGeometry(Frame2->x(), Frame2->y() + Frame2->height(), Frame2->width(), twipsToPixels(kFrame3Height));
    Label1->move((Frame2->width() - Label1->width()) / 2, Label1->y());
    const int gridHeight = Frame2->height() - MSFlexGrid1->y() - twipsToPixels(90);
    const int gridWidth = Frame2->width() - MSFlexGrid1->x() - twipsToPixels(90);
    if (gridHeight >= 0 && gridWidth >= 0)
        MSFlexGrid1->resize(gridWidth, gridHeight);
    const int barWidth = Frame3->width() - ProgressBar1->x() - twipsToPixels(90);
    if (barWidth >= 0)
        ProgressBar1->resize(barWidth, ProgressBar1->height());
}

bool SummaryStatisticsForm::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the three pages are acted on; every event still passes to the base filter,
    // so nothing is consumed.
    if (event->type() == QEvent::Resize) {
        for (const Page& p : m_pages) {
            if (watched == p.page)
                layoutPage(p);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The trees split the tab's height below the select-all box; places are designed in the tab control's
// coordinates, so the page's own offset inside it is taken off.
void SummaryStatisticsForm::layoutPage(const Page& p) {
    // The page sits inside the tab control below its tab bar; this offset turns designed positions
    // into the page's own.
    const QPoint origin = p.page->mapTo(SSTab1, QPoint(0, 0));
    p.selectAll->setGeometry(twipsRect(165, 480, 1095, 240).translated(-origin));
    const int top = twipsToPixels(765);
    // In twips, a tab control 8625 high leaves 8625 − 765 = 7860, so the unit tree gets 3930 and
    // the item tree starts 30 below it, 3840 high.
    const int half = (SSTab1->height() - top) / 2;
    if (half < 0)
        return;
    p.units->setGeometry(QRect(twipsToPixels(75), top, twipsToPixels(3900), half).translated(-origin));
    const int itemHeight = half - twipsToPixels(90);
    if (itemHeight >= 0)
        p.items->setGeometry(QRect(twipsToPixels(75), top + half + twipsToPixels(30), twipsToPixels(3900), itemHeight)
                                 .translated(-origin));
}

void SummaryStatisticsForm::closeEvent(QCloseEvent* event) {
    // A run lets the message loop turn; the window stays until it ends.
    if (m_busy) {
        event->ignore();
        return;
    }
    event->accept();
}

// Sets the title and the grid header for the tab; initSummaryGrid cuts the grid back to its header
// row, so any shown result is cleared.
void SummaryStatisticsForm::SSTab1_Click(int tab) {
    switch (tab) {
    case kOwnerTab:
        Label1->setText(QStringLiteral("按业主汇总统计"));
        initOwnerSummaryGrid();
        break;
    case kEmployeeTab:
        Label1->setText(QStringLiteral("按员工汇总统计"));
        initEmployeeSummaryGrid();
        break;
    default:
        Label1->setText(QStringLiteral("按其他汇总统计"));
        initOtherSummaryGrid();
        break;
    }
    MSFlexGrid1->setAccessibleName(Label1->text());
}

void SummaryStatisticsForm::initOwnerSummaryGrid() {
    initSummaryGrid(QStringLiteral("小区名称"));
}

void SummaryStatisticsForm::initEmployeeSummaryGrid() {
    initSummaryGrid(QStringLiteral("部门名称"));
}

void SummaryStatisticsForm::initOtherSummaryGrid() {
    initSummaryGrid(QStringLiteral("小区名称"));
}

void SummaryStatisticsForm::initSummaryGrid(const QString& unitHeader) {
    platform::FlexGrid* g = MSFlexGrid1;
    g->setCols(SummaryGrid::kCols);
    const int alignments[SummaryGrid::kCols] = {platform::AlignCenterCenter, platform::AlignLeftCenter,
                                                platform::AlignLeftCenter,   platform::AlignRightCenter,
                                                platform::AlignRightCenter,  platform::AlignRightCenter};
    for (int c = 0; c < SummaryGrid::kCols; ++c)
        g->setColAlignment(c, alignments[c]);
    // Removes merges left by mergeEqualRows in an earlier run before the rows are cut back to the
    // header.
    g->clearSpans();
    g->setRows(1);
    g->setRow(0);
    const QString headers[SummaryGrid::kCols] = {QStringLiteral("序"),       unitHeader,
                                                 QStringLiteral("项目名称"), QStringLiteral("收入"),
                                                 QStringLiteral("支出"),     QStringLiteral("预收")};
    const int widths[SummaryGrid::kCols] = {600, 4500, 3500, 2000, 2000, 2000};
    for (int c = 0; c < SummaryGrid::kCols; ++c) {
        g->setFixedAlignment(c, platform::AlignCenterCenter);
        g->setTextMatrix(0, c, headers[c]);
        g->setColWidth(c, widths[c]);
    }
}

// True when at least one ticked item code exists, otherwise by the tab rule below; the caller's
// message on false also depends on the tab.
bool SummaryStatisticsForm::itemsChosen(int tab, const QStringList& itemCodes) const {
    if (!itemCodes.isEmpty())
        return true;
    if (tab == kOtherTab)
        return false;
    // On the owners' and employees' tabs a ticked category without items passes too; it finds no item.
    for (QTreeWidgetItem* node : m_pages[tab].items->nodesInOrder()) {
        if (platform::TreeView::isChecked(node) && node->childCount() == 0)
            return true;
    }
    return false;
}

void SummaryStatisticsForm::Command1_Click() {
    const int tab = SSTab1->currentIndex();
    const Page& p = m_pages[tab];
    // The grid is cut to its header before the checks, so a refused run also clears the previous
    // result.
    MSFlexGrid1->clearSpans();
    MSFlexGrid1->setRows(1);
    SummaryRequest request;
    request.kind = kindOf(tab);
    // No check compares the two days: a start after the end finds nothing.
    request.first = DTPicker1->date();
    request.last = DTPicker2->date();
    // Any ticked node passes, even an employee department whose sub-departments are all unticked;
    // then no unit is sent and the run writes only the 合计 row.
    if (!anyNodeChecked(p.units)) {
        platform::info(tab == kEmployeeTab ? QStringLiteral("请勾选部门!") : QStringLiteral("请勾选小区!"));
        return;
    }
    // Every ticked item counts, a parent item's own records too. The ticks are read once, here: the trees are
    // locked while the run lets the message loop turn.
    request.itemCodes = checkedItemCodes(p.items);
    if (!itemsChosen(tab, request.itemCodes)) {
        platform::info(tab == kOtherTab ? QStringLiteral("请勾选项目类别!") : QStringLiteral("请选择勾选收支项目!"));
        return;
    }
    QList<int> positions;
    const QList<QTreeWidgetItem*>& nodes = p.units->nodesInOrder();
    for (int i = 0; i < nodes.size(); ++i) {
        QTreeWidgetItem* n = nodes[i];
        // A department with sub-departments reaches the report through them.
        if (!platform::TreeView::isChecked(n) || (tab == kEmployeeTab && n->childCount() > 0))
            continue;
        // The unit code is the node key without its first character; the node text is what the
        // grid shows.
        request.units.append({platform::TreeView::keyOf(n).mid(1), n->text(0)});
        // Positions count from 1 in node order, matching runSummary's steps: ticked nodes at
        // indexes 0 and 3 give positions 1 and 4, so their units are written at steps 1 and 4.
        positions.append(i + 1);
    }
    runSummary(tab, request, positions);
}

void SummaryStatisticsForm::runSummary(int tab, const SummaryRequest& request, const QList<int>& unitPositions) {
    std::optional<platform::Hourglass> wait;
    if (tab != kOtherTab)
        wait.emplace();
    // One step per node of the unit tree, ticked or not.
    const int nodeCount = m_pages[tab].units->nodeCount();
    ProgressBar1->setRange(0, nodeCount);
    ProgressBar1->setValue(0);
    setBusy(tab, true);
    // Lets the disabled tabs, the hidden buttons and the empty progress bar paint before the read
    // begins.
    QCoreApplication::processEvents();
    // The other parties' tab freezes the grid's painting and the others hide it; setBusy undoes
    // either at the end.
    if (tab == kOtherTab)
        MSFlexGrid1->setUpdatesEnabled(false);
    else
        MSFlexGrid1->hide();
    // Set only when every step succeeds; a failure leaves the grid with the header row left by
    // Command1_Click.
    std::optional<platform::CellTable> rows;
    // A failed statement shows its error and leaves the grid without a "合计" row.
    platform::trapErrors([&] {
        const SummarySums sums = readSummarySums(request);
        SummaryGrid grid(sums);
        qsizetype next = 0;
        for (int position = 1; position <= nodeCount; ++position) {
            ProgressBar1->setValue(position);
            // unitPositions is ascending, so one index walks it alongside the node steps.
            if (next < unitPositions.size() && unitPositions[next] == position)
                grid.addUnit(request.units[next++]);
            if (tab != kEmployeeTab)
                QCoreApplication::processEvents();
        }
        grid.addTotals();
        rows = grid.takeRows();
    });
    if (rows) {
        MSFlexGrid1->setBody(std::move(*rows));
        // Each unit's name shows once beside its rows.
        MSFlexGrid1->mergeEqualRows(SummaryGrid::Unit);
    }
    // Runs after a failed run too, because trapErrors has already handled the error.
    setBusy(tab, false);
}

void SummaryStatisticsForm::setBusy(int tab, bool busy) {
    m_busy = busy;
    if (busy)
        m_focus.emplace(this);
    // The tab bar, the trees and the select-all boxes: a tab switch would empty the grid under the run.
    SSTab1->setEnabled(!busy);
    // While busy the bar stands in for the three buttons, so none can start, export or close
    // during the run.
    ProgressBar1->setVisible(busy);
    for (QPushButton* b : {Command1, Command2, Command3})
        b->setVisible(!busy);
    if (!busy) {
        if (tab == kOtherTab)
            MSFlexGrid1->setUpdatesEnabled(true);
        // Shown in every case, because runSummary hid it on the owners' and employees' tabs.
        MSFlexGrid1->show();
        m_focus.reset();
    }
}

void SummaryStatisticsForm::Command2_Click() {
    // Only the header row: nothing to export, and no message is shown.
    if (MSFlexGrid1->rows() <= 1)
        return;
    common::frmToExcel dialog(this);
    dialog.Config(MSFlexGrid1, QString(), QString());
    dialog.exec();
}

} // namespace reports
