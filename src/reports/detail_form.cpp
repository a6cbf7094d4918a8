/*
 * A detail report window shaped entirely by DetailTexts. Frame1 is the left column holding the
 * picker and the item tree. Frame2 holds the title and grid, and Frame3 holds the dates, the kind
 * boxes, the buttons and an optional progress bar. Form_Load sets the dates, builds the grid,
 * picker and tree, then lays out and orders tabs. Command1 validates the choices, collects
 * RunSettings, and runs a DetailRun inside a Busy guard that disables the inputs. It shows
 * whatever rows were produced even after a failure. The m_busy counter kept by Busy blocks the
 * commands and closing while a run is in progress.
 */
#include "detail_form.h"

#include "common/export_dialog.h"
#include "common/input_names.h"
#include "common/mdi_util.h"
#include "common/status_panels.h"
#include "core/error.h"
#include "db/clock.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "platform/tree_view.h"
#include "report_layout.h"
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
#include <optional>

namespace reports {

namespace {

using platform::twipsToPixels;

// The design's status bar and button frame heights, in twips.
constexpr int kStatusHeight = 375;
// Used both by layoutWindow and by minimumSizeHint, so the two agree on where Frame3 and the
// status bar sit.
constexpr int kFrame3Height = 1080;

// Subtotal rows are painted light cyan with blue text in the name and amount columns.
const QColor kSubtotalBack(0xC0, 0xFF, 0xFF);
const QColor kSubtotalFore(0x00, 0x00, 0xFF);

QGroupBox* frame(QWidget* parent) {
    auto* f = new QGroupBox(parent);
    f->setFlat(false);
    return f;
}

} // namespace

// Index order matters: the boxes appear in this order, and Command1 maps box i back to kinds[i].
QList<KindBox> personKinds() {
    return {{"Check2", QStringLiteral("纯收入"), Kind::NetIncome},
            {"Check3", QStringLiteral("代收"), Kind::Collections},
            {"Check4", QStringLiteral("预收"), Kind::AdvanceReceipts},
            {"Check5", QStringLiteral("代付"), Kind::Payouts},
            {"Check6", QStringLiteral("预收支付"), Kind::AdvancePayouts}};
}

// Each control is created and named through placed. Title is sized to its text so layoutWindow can
// centre it.
DetailForm::DetailForm(const DetailTexts& texts, QWidget* parent) : QWidget(parent), m_texts(texts) {
    setObjectName(m_texts.formName);
    setWindowTitle(m_texts.caption);
    setFont(workingWindowFont());
    resize(twipsToPixels(m_texts.client.width()), twipsToPixels(m_texts.client.height()));

    Frame1 = placed(frame(this), "Frame1");
    if (m_texts.frame1Serif)
        Frame1->setFont(QFont(QStringList{QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                                          QStringLiteral("Noto Sans CJK SC")},
                              9));
    TreeView2 = placed(new platform::TreeView(Frame1), "TreeView2");
    TreeView2->setAccessibleName(QStringLiteral("项目"));

    Frame2 = placed(frame(this), "Frame2");
    Title = placed(new QLabel(m_texts.caption, Frame2), m_texts.titleName);
    QFont titleFont = font();
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    Title->setFont(titleFont);
    Title->adjustSize();
    MSFlexGrid1 = placed(new platform::FlexGrid(Frame2), "MSFlexGrid1");
    MSFlexGrid1->setAccessibleName(m_texts.caption);

    Frame3 = placed(frame(this), "Frame3");
    Label2 = placed(new QLabel(QStringLiteral("开始日期"), Frame3), "Label2");
    Label3 = placed(new QLabel(QStringLiteral("结束日期"), Frame3), "Label3");
    DTPicker1 = placed(new QDateEdit(Frame3), "DTPicker1");
    DTPicker2 = placed(new QDateEdit(Frame3), "DTPicker2");
    for (QDateEdit* d : {DTPicker1, DTPicker2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    common::nameByLabel(Label2, DTPicker1);
    common::nameByLabel(Label3, DTPicker2);
    // kindBoxes[i] is built from m_texts.kinds[i], and Command1 relies on this index match.
    for (const KindBox& k : std::as_const(m_texts.kinds))
        kindBoxes.append(placed(new QCheckBox(k.caption, Frame3), k.name));
    // ProgressBar1 exists only when showsProgress is set, so every later use tests the pointer or
    // that flag.
    if (m_texts.showsProgress) {
        ProgressBar1 = placed(new QProgressBar(Frame3), "ProgressBar1");
        ProgressBar1->setTextVisible(false);
        ProgressBar1->hide();
    }
    Command1 = placed(new QPushButton(QStringLiteral("统计"), Frame3), "Command1");
    Command2 = placed(new QPushButton(QStringLiteral("输出到Excel"), Frame3), "Command2");
    Command3 = placed(new QPushButton(QStringLiteral("退出"), Frame3), "Command3");

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    common::buildStatusPanels(StatusBar1, m_texts.caption);

    enableTickCascade(TreeView2);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

DetailForm::~DetailForm() = default;

// The order matters: layoutWindow sizes the picker, so the picker must exist first, and orderTabs
// needs every control built.
void DetailForm::Form_Load() {
    const QDate today = db::today();
    DTPicker1->setDate(QDate(today.year(), today.month(), 1));
    DTPicker2->setDate(today);
    initDetailGrid();
    loadPicker();
    loadItemTree(TreeView2);
    layoutWindow();
    orderTabs();
}

void DetailForm::orderTabs() {
    // Each window makes its picker after the rest; Tab goes as the window reads: the left column from the top, the
    // report, then the dates, the kinds and the buttons under it.
    QList<QWidget*> order;
    // The picker's focusable direct children lead the order, in creation order.
    for (QWidget* w : Frame1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w != TreeView2 && (w->focusPolicy() & Qt::TabFocus))
            order << w;
    }
    order << TreeView2 << MSFlexGrid1 << DTPicker1 << DTPicker2;
    for (QCheckBox* box : std::as_const(kindBoxes))
        order << box;
    order << Command1 << Command2 << Command3;
    // The chain is the window's ring of controls, and the window opens on the one after the window itself: the left
    // column, which takes no focus, stands before the order while it is laid.
    Frame1->setFocusPolicy(Qt::TabFocus);
    order.prepend(Frame1);
    // Links each consecutive pair, so n widgets give n - 1 links.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    Frame1->setFocusPolicy(Qt::NoFocus);
}

void DetailForm::initDetailGrid() {
    // Column 0 centred, the amount right, every other column left; every header cell centred.
    MSFlexGrid1->setCols(kDetailColumns);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setFixedRows(1);
    MSFlexGrid1->setFixedCols(1);
    const QStringList headers{
        QStringLiteral("序"),           QStringLiteral("类型"),     m_texts.nameHeader,
        QStringLiteral("代收代付项目"), QStringLiteral("金额"),     QStringLiteral("收(付)款日期"),
        QStringLiteral("摘要"),         QStringLiteral("开票类型"), QStringLiteral("开票号"),
        QStringLiteral("收(付)款方式"), QStringLiteral("票据号"),   QStringLiteral("收(付)款人"),
        QStringLiteral("备注")};
    const int widths[kDetailColumns] = {
        500, 800, m_texts.nameWidth, m_texts.itemWidth, 1600, 1600, 3500, 1600, 1600, 1300, 1600, 1400, 3500};
    for (int c = 0; c < kDetailColumns; ++c) {
        MSFlexGrid1->setTextMatrix(0, c, headers[c]);
        MSFlexGrid1->setFixedAlignment(c, platform::AlignCenterCenter);
        MSFlexGrid1->setColAlignment(c, c == detailColumn(DetailColumn::Number)   ? platform::AlignCenterCenter
                                        : c == detailColumn(DetailColumn::Amount) ? platform::AlignRightCenter
                                                                                  : platform::AlignLeftCenter);
        MSFlexGrid1->setColWidth(c, widths[c]);
    }
}

// The counter rises before anything else, so isBusy is true for the whole run. Only inputs that
// are enabled now are disabled and remembered, so an input disabled beforehand stays disabled
// afterwards.
DetailForm::Busy::Busy(DetailForm& form, bool run)
    : m_focus(&form), m_form(form), m_run(run && form.m_texts.showsProgress) {
    ++m_form.m_busy;
    QList<QWidget*> inputs{m_form.Frame1, m_form.DTPicker1, m_form.DTPicker2};
    for (QCheckBox* box : std::as_const(m_form.kindBoxes))
        inputs << box;
    for (QWidget* w : inputs) {
        if (w->isEnabled()) {
            w->setEnabled(false);
            m_disabled << w;
        }
    }
    if (m_run) {
        for (QPushButton* b : {m_form.Command1, m_form.Command2, m_form.Command3})
            b->hide();
        // The maximum is at least 1. A range of 0 to 0 would make QProgressBar show its busy
        // animation instead of a bar.
        m_form.ProgressBar1->setRange(0, std::max(1, m_form.progressSteps()));
        m_form.ProgressBar1->setValue(0);
        m_form.ProgressBar1->show();
        m_wait.emplace();
    }
}

// Undoes the constructor in reverse: the bar goes away and the buttons return, then the remembered
// inputs are enabled and the counter drops.
DetailForm::Busy::~Busy() {
    if (m_run) {
        m_wait.reset();
        m_form.ProgressBar1->hide();
        for (QPushButton* b : {m_form.Command1, m_form.Command2, m_form.Command3})
            b->show();
    }
    for (QWidget* w : std::as_const(m_disabled))
        w->setEnabled(true);
    --m_form.m_busy;
}

// Does nothing when the bar is absent or hidden. With a maximum of 1000, the value moves only once
// done is at least 5 past the shown value, and the last step is always shown.
void DetailForm::showProgress(int done) {
    if (!ProgressBar1 || !ProgressBar1->isVisible())
        return;
    const int end = ProgressBar1->maximum();
    const int value = std::min(end, done);
    // The bar repaints at once on every change; steps finer than a two-hundredth of it would not show.
    if (value == end || qint64(value - ProgressBar1->value()) * 200 >= end)
        ProgressBar1->setValue(value);
}

// The base window adds a zero sum for unified payments.
db::Money DetailForm::unifiedSum(const RunSettings&) const {
    return {};
}

// Checks run as parties, then dates, then kinds, then items. The first failure shows its message
// and stops the run.
bool DetailForm::checkChoices() {
    if (!checkParties())
        return false;
    if (DTPicker1->date() > DTPicker2->date()) {
        platform::info(QStringLiteral("开始日期不能大于截止日期"));
        DTPicker1->setFocus();
        return false;
    }
    if (std::none_of(kindBoxes.cbegin(), kindBoxes.cend(), [](const QCheckBox* b) { return b->isChecked(); })) {
        platform::info(QStringLiteral("请选择需要统计的类别"));
        // This relies on the window's texts listing at least one kind.
        kindBoxes.first()->setFocus();
        return false;
    }
    if (!anyNodeChecked(TreeView2)) {
        platform::info(QStringLiteral("请选择项目类别项目类别"));
        return false;
    }
    return true;
}

// The total and grid are reset before validation, so a refused choice leaves an empty report.
void DetailForm::Command1_Click() {
    if (isBusy())
        return;
    m_grandTotal = db::Money();
    MSFlexGrid1->clearSpans();
    MSFlexGrid1->setRows(1);
    if (!checkChoices())
        return;

    RunSettings settings;
    settings.first = DTPicker1->date();
    settings.last = DTPicker2->date();
    for (int i = 0; i < kindBoxes.size(); ++i) {
        if (kindBoxes[i]->isChecked())
            settings.kinds << m_texts.kinds[i].kind;
    }
    settings.items = checkedItemCodes(TreeView2);
    const QList<ChosenParty> chosen = chosenParties();
    for (const ChosenParty& p : chosen)
        settings.parties << p.id;
    fillSettings(settings);

    std::optional<core::Error> failure;
    {
        Busy busy(*this, true);
        // Lets the hidden buttons and the shown bar paint before the run blocks the event loop.
        if (m_texts.showsProgress)
            QCoreApplication::processEvents();
        MSFlexGrid1->hide();
        DetailRun run(settings);
        // A failed statement stops the run at once: the rows so far, no "总计", one message.
        try {
            if (settings.party == PartyKind::Other) {
                run.listOffices();
            } else {
                // The bar counts every picker node, ticked or not.
                for (const ChosenParty& p : chosen) {
                    showProgress(p.node);
                    run.listParty(p.id, p.displayName);
                }
                showProgress(progressSteps());
            }
            if (settings.kinds.contains(Kind::Payouts))
                run.addUnifiedPayments(unifiedSum(settings));
            run.addTotal();
        } catch (const core::Error& e) {
            failure = e;
        } catch (const std::exception& e) {
            // Failures that are not core::Error are wrapped with code -1 so a single showError
            // path reports them.
            failure = core::Error(-1, QString::fromUtf8(e.what()));
        }
        // The total and rows are taken even after a failure, and the grid is shown again.
        m_grandTotal = run.grandTotal();
        showReport(run);
        MSFlexGrid1->show();
    }
    // The message comes once the window is back, so it does not show the hourglass.
    if (failure)
        platform::showError(*failure);
}

// The rows are moved out of the run. Adjacent equal cells in the kind column are merged into one.
void DetailForm::showReport(DetailRun& run) {
    MSFlexGrid1->setBody(run.takeRows());
    MSFlexGrid1->setCellColors(run.subtotalRows(),
                               {detailColumn(DetailColumn::Name), detailColumn(DetailColumn::Amount)}, kSubtotalBack,
                               kSubtotalFore);
    MSFlexGrid1->mergeEqualRows(detailColumn(DetailColumn::Kind));
}

// Exports the grid as it stands through the export dialog, and does nothing while a run is in
// progress.
void DetailForm::Command2_Click() {
    if (isBusy())
        return;
    common::frmToExcel dialog(this);
    dialog.Config(MSFlexGrid1, QString(), QString());
    dialog.exec();
}

void DetailForm::Command3_Click() {
    closeForm(this);
}

void DetailForm::closeEvent(QCloseEvent* event) {
    // A run or a picker build in progress still has the window's controls in hand.
    if (isBusy())
        event->ignore();
    else
        event->accept();
}

// The report area starts 15 twips right of the left column, at its top.
QSize DetailForm::minimumSizeHint() const {
    const QPoint reportAt(Frame1->x() + Frame1->width() + twipsToPixels(15), Frame1->y());
    return reportWindowMinimum(reportAt, MSFlexGrid1, Command3, kFrame3Height, kStatusHeight);
}

void DetailForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutWindow();
}

void DetailForm::layoutWindow() {
    // The design's rule in twips: the left column and the report area grow with the window, the picker and the
    // item tree share the column. A step whose size would go negative is skipped.
    auto px = [](int twips) { return twipsToPixels(twips); };
    const int status = px(kStatusHeight);
    StatusBar1->setGeometry(0, height() - status, width(), status);

    const int frame1Height = height() - status;
    if (frame1Height >= 0)
        Frame1->setGeometry(Frame1->x(), 0, Frame1->width(), frame1Height);
    if (QWidget* p = picker()) {
        // The picker takes half the column height below its top, plus pickerExtra. For example, a
        // 600-pixel column with the picker at y 20 gives 290 pixels plus the extra.
        const int pickerHeight = (Frame1->height() - p->y()) / 2 + px(m_texts.pickerExtra);
        if (pickerHeight >= 0)
            p->resize(p->width(), pickerHeight);
        // The item tree below it is 90 shorter, and never runs past the column's lower edge.
        const int itemTop = p->y() + p->height() + px(30);
        const int itemHeight = std::min(p->height() - px(90), Frame1->height() - itemTop - px(60));
        if (itemHeight >= 0)
            TreeView2->setGeometry(TreeView2->x(), itemTop, TreeView2->width(), itemHeight);
    }
    const int left = Frame1->x() + Frame1->width() + px(15);
    const int frame2Width = width() - left - px(30);
    // Leaves exactly Frame3's height and the status bar below Frame2, so Frame3 sits directly
    // under it.
    const int frame2Height = height() - Frame1->y() - px(kFrame3Height) - status;
    if (frame2Width >= 0 && frame2Height >= 0)
        Frame2->setGeometry(left, Frame1->y(), frame2Width, frame2Height);
    // Frame3 is always placed under Frame2's current geometry, even when Frame2 was not resized.
    Frame3->setGeometry(Frame2->x(), Frame2->y() + Frame2->height(), Frame2->width(), px(kFrame3Height));
    // Centres the title in Frame2, but never places it left of 0.
    Title->move(std::max(0, (Frame2->width() - Title->width()) / 2), Title->y());
    const int gridWidth = Frame2->width() - MSFlexGrid1->x() - px(90);
    const int gridHeight = Frame2->height() - MSFlexGrid1->y() - px(90);
    if (gridWidth >= 0 && gridHeight >= 0)
        MSFlexGrid1->resize(gridWidth, gridHeight);
    if (ProgressBar1) {
        const int barWidth = Frame3->width() - ProgressBar1->x() - px(90);
        if (barWidth >= 0)
            ProgressBar1->resize(barWidth, ProgressBar1->height());
    }
}

} // namespace reports
