#include "advances_page.h"

#include "advances_store.h"
#include "common/balances.h"
#include "common/code_name_list.h"
#include "db/clock.h"
#include "db/period.h"
#include "ledger_widgets.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "platform/twips.h"

#if __has_include("common/export_dialog.h")
#include "common/export_dialog.h"
#define VELMORA_HAS_EXPORT 1
#endif

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace owner {

namespace {

constexpr int kCols = 15;
constexpr int kKeyCol = kCols - 1;
const QString kAdd = QStringLiteral("新增");
const QString kCancel = QStringLiteral("取消");

QStringList cellsOf(int number, const AdvanceRow& r)
{
    return {QString::number(number),
            r.ownerName,
            r.amount ? r.amount->toString() : QStringLiteral("0"),
            r.date.isValid() ? r.date.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
            r.summary,
            r.invoiceTypeName,
            r.invoiceNo,
            r.methodName,
            r.billNo,
            r.collectorName,
            r.remark,
            r.collectorCode,
            r.methodCode,
            r.invoiceTypeCode,
            QString::number(r.key)};
}

template <typename W> W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

void showBalance(LedgerContext& context)
{
    if (const std::optional<int> owner = context.currentOwnerId())
        context.setAdvanceBalanceText(common::OwnerAdvanceBalance(*owner, context.period()).toString());
}

} // namespace

AdvancesPage::AdvancesPage(LedgerContext& context, QWidget* parent) : LedgerPage(context, parent)
{
    MSFlexGrid2 = named(new platform::FlexGrid(this), "MSFlexGrid2");
    Picture3 = named(new QWidget(this), "Picture3");
    Picture3->resize(platform::twipsToPixels(11415), platform::twipsToPixels(panelHeightTwips()));

    // Created in reading order, which is also the tab order.
    Text11 = named(new QLineEdit(Picture3), "Text11");
    Text11->setReadOnly(true);
    Text10 = named(new QLineEdit(Picture3), "Text10");
    DTPicker1 = named(new QDateEdit(Picture3), "DTPicker1");
    DTPicker1->setCalendarPopup(true);
    DTPicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Combo7 = named(new QComboBox(Picture3), "Combo7");
    Combo7->setEditable(true);
    Combo5 = named(new QComboBox(Picture3), "Combo5");
    Text13 = named(new QLineEdit(Picture3), "Text13");
    Text15 = named(new QLineEdit(Picture3), "Text15");
    Combo4 = named(new QComboBox(Picture3), "Combo4");
    Combo4->setEditable(true);
    Text12 = named(new QLineEdit(Picture3), "Text12");
    Text14 = named(new QPlainTextEdit(Picture3), "Text14");
    Text14->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Command8 = makeButton(Picture3, QStringLiteral("Command8"), kAdd);
    Command9 = makeButton(Picture3, QStringLiteral("Command9"), QStringLiteral("保存"));
    Command10 = makeButton(Picture3, QStringLiteral("Command10"), QStringLiteral("删除"));
    Command11 = makeButton(Picture3, QStringLiteral("Command11"), QStringLiteral("输出到Excel"));
    Command7 = makeButton(Picture3, QStringLiteral("Command7"), QStringLiteral("退出"));

    auto* form = new QGridLayout(Picture3);
    form->setContentsMargins(0, platform::twipsToPixels(60), 0, 0);
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(4);
    form->addWidget(makeLabel(Picture3, QStringLiteral("姓名")), 0, 0);
    form->addWidget(Text11, 0, 1);
    form->addWidget(makeLabel(Picture3, QStringLiteral("金额")), 0, 2);
    form->addWidget(Text10, 0, 3);
    form->addWidget(makeLabel(Picture3, QStringLiteral("收款日期")), 0, 4);
    form->addWidget(DTPicker1, 0, 5);
    form->addWidget(makeLabel(Picture3, QStringLiteral("收款人")), 0, 6);
    form->addWidget(Combo7, 0, 7);
    form->addWidget(makeLabel(Picture3, QStringLiteral("开票类型")), 1, 0);
    form->addWidget(Combo5, 1, 1);
    form->addWidget(makeLabel(Picture3, QStringLiteral("开票号")), 1, 2);
    form->addWidget(Text13, 1, 3);
    form->addWidget(makeLabel(Picture3, QStringLiteral("摘要")), 1, 4);
    form->addWidget(Text15, 1, 5, 1, 3);
    form->addWidget(makeLabel(Picture3, QStringLiteral("收款方式")), 2, 0);
    form->addWidget(Combo4, 2, 1);
    form->addWidget(makeLabel(Picture3, QStringLiteral("票据号")), 2, 2);
    form->addWidget(Text12, 2, 3);
    form->addWidget(makeLabel(Picture3, QStringLiteral("备注")), 3, 0, Qt::AlignTop);
    form->addWidget(Text14, 3, 1, 1, 7);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {Command8, Command9, Command10, Command11, Command7})
        buttons->addWidget(b);
    form->addLayout(buttons, 4, 0, 1, 8);
    for (int c : {1, 3, 5, 7})
        form->setColumnStretch(c, 1);
    form->setRowStretch(3, 1);

    connect(MSFlexGrid2, &platform::FlexGrid::cellClicked, this, [this] {
        platform::trapErrors([&] { loadCurrentRow(); }, platform::ErrorWording::Spaced);
    });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] {
        if (QWidget* w = this->context().ledgerWindow())
            w->close();
    });
}

void AdvancesPage::resizeEvent(QResizeEvent* event)
{
    LedgerPage::resizeEvent(event);
    const int panelHeight = platform::twipsToPixels(panelHeightTwips());
    const int gridHeight = std::max(0, height() - panelHeight - platform::twipsToPixels(100));
    MSFlexGrid2->setGeometry(platform::twipsToPixels(45), 0, std::max(0, width() - platform::twipsToPixels(145)),
                             gridHeight);
    Picture3->setGeometry(platform::twipsToPixels(195), gridHeight, platform::twipsToPixels(11415), panelHeight);
}

bool AdvancesPage::addMode() const { return Command8->text() == kCancel; }

void AdvancesPage::setEditMode() { Command8->setText(kAdd); }

void AdvancesPage::initYsGrid()
{
    platform::FlexGrid* g = MSFlexGrid2;
    g->setRows(1);
    g->setCols(kCols);
    g->setFixedRows(1);
    g->setFixedCols(1);
    // "^序|<业主姓名|>金额|<收款日期|<摘要|<开票类型|<开票号|<收款方式|<票据号|<收款人|<备注||||"
    static const char* const headers[11] = {"序",     "业主姓名", "金额",     "收款日期", "摘要",  "开票类型",
                                            "开票号", "收款方式", "票据号", "收款人",   "备注"};
    static const int widths[11] = {500, 1600, 1600, 1600, 4000, 1600, 1600, 1600, 1600, 1600, 4000};
    for (int c = 0; c < kCols; ++c) {
        const bool shown = c < 11;
        g->setColAlignment(c, c == 0   ? platform::AlignCenterCenter
                              : c == 2 ? platform::AlignRightCenter
                              : shown  ? platform::AlignLeftCenter
                                       : platform::AlignGeneral);
        g->setFixedAlignment(c, platform::AlignCenterCenter);
        g->setTextMatrix(0, c, shown ? QString::fromUtf8(headers[c]) : QString());
        g->setColWidth(c, shown ? widths[c] : 0);
    }
    g->setRow(0);
}

void AdvancesPage::clearYsInput()
{
    for (QLineEdit* t : {Text10, Text12, Text13, Text15})
        t->clear();
    Text14->clear();
    DTPicker1->setDate(db::today());
    for (QComboBox* c : {Combo4, Combo5, Combo7})
        chooseFirst(c);
    m_panelKey.reset();
}

void AdvancesPage::ZH_YsRecord()
{
    platform::trapErrors(
        [&] {
            platform::FlexGrid* g = MSFlexGrid2;
            const std::optional<int> owner = context().currentOwnerId();
            const std::optional<db::Period> period = db::Period::parse(context().period());
            g->setRows(1);
            if (!owner || !period)
                return;
            g->hide();
            const QList<AdvanceRow> rows = listAdvances(*owner, *period);
            QVector<QStringList> body;
            body.reserve(rows.size());
            for (const AdvanceRow& r : rows)
                body.append(cellsOf(int(body.size()) + 1, r));
            g->setBody(std::move(body));
            if (g->rows() > 1)
                g->setRow(1);
            // The owner click shows the current page's grid right after.
            loadCurrentRow();
        },
        platform::ErrorWording::Spaced);
}

void AdvancesPage::loadCurrentRow()
{
    platform::FlexGrid* g = MSFlexGrid2;
    if (g->rows() <= 1)
        return;
    const int r = std::max(1, g->row());
    Text10->setText(g->textMatrix(r, 2));
    const QDate day = QDate::fromString(g->textMatrix(r, 3), QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        DTPicker1->setDate(day);
    Text15->setText(g->textMatrix(r, 4));
    showCode(Combo5, g->textMatrix(r, 13), g->textMatrix(r, 5));
    Text13->setText(g->textMatrix(r, 6));
    showCode(Combo4, g->textMatrix(r, 12), g->textMatrix(r, 7));
    Text12->setText(g->textMatrix(r, 8));
    showCode(Combo7, g->textMatrix(r, 11), g->textMatrix(r, 9));
    Text14->setPlainText(g->textMatrix(r, 10));
    m_panelKey = g->textMatrix(r, kKeyCol).toLongLong();
    selectWholeRow(g);
}

void AdvancesPage::Command8_Click()
{
    platform::trapErrors([&] {
        if (tag(Text11).isEmpty()) {
            platform::info(QStringLiteral("请选择业主"));
            return;
        }
        if (!addMode()) {
            clearYsInput();
            Command8->setText(kCancel);
            return;
        }
        Command8->setText(kAdd);
        if (MSFlexGrid2->rows() > 1)
            loadCurrentRow();
    });
}

void AdvancesPage::Command9_Click()
{
    platform::trapErrors([&] {
        const bool adding = addMode();
        if (!adding && !m_panelKey) {
            platform::info(QStringLiteral("请选择需要修改的记录"));
            return;
        }
        bool idOk = false;
        const int owner = tag(Text11).toInt(&idOk);
        if (!idOk) {
            platform::info(QStringLiteral("请选择业主"));
            return;
        }
        const std::optional<db::Money> amount = readAmount(Text10, false);
        if (!amount)
            return;

        using common::CodeNameList;
        RecordInput in;
        in.date = DTPicker1->date();
        in.amount = *amount;
        in.summary = Text15->text();
        in.invoiceType = CodeNameList::code(Combo5->currentText());
        in.invoiceNo = Text13->text();
        in.method = CodeNameList::code(Combo4->currentText());
        in.billNo = Text12->text();
        in.collector = CodeNameList::code(Combo7->currentText());
        in.remark = Text14->toPlainText();
        in.office = context().ownerOfficeCode();

        platform::FlexGrid* g = MSFlexGrid2;
        qint64 key = 0;
        int row = 0;
        if (!adding) {
            key = *m_panelKey;
            if (changeAdvance(key, in) == WriteResult::Gone) {
                platform::info(QStringLiteral("该预收记录已被删除，修改未保存"));
                return;
            }
            row = rowOfKey(g, key);
            platform::info(QStringLiteral("数据修改成功!"));
        } else {
            key = addAdvance(owner, in);
            Command8->setText(kAdd);
            platform::info(QStringLiteral("数据新增成功!"));
        }
        showBalance(context());
        if (adding) {
            g->addItem(QStringList());
            row = g->rows() - 1;
        }
        m_panelKey = key;
        if (row < 1)
            return;
        g->setRow(row);
        const QStringList cells = {QString::number(row),
                                   Text11->text(),
                                   amount->toString(),
                                   in.date.toString(QStringLiteral("yyyy-MM-dd")),
                                   in.summary,
                                   CodeNameList::name(Combo5->currentText()),
                                   in.invoiceNo,
                                   CodeNameList::name(Combo4->currentText()),
                                   in.billNo,
                                   CodeNameList::name(Combo7->currentText()),
                                   in.remark,
                                   in.collector,
                                   in.method,
                                   in.invoiceType,
                                   QString::number(key)};
        for (int c = 0; c < kCols; ++c)
            g->setTextMatrix(row, c, cells[c]);
        selectWholeRow(g);
    });
}

void AdvancesPage::Command10_Click()
{
    platform::trapErrors(
        [&] {
            platform::FlexGrid* g = MSFlexGrid2;
            if (g->row() == 0 || g->rows() <= 1) {
                platform::info(QStringLiteral("请选择需要删除的业主预收记录"));
                return;
            }
            if (!platform::askYesNo(QStringLiteral("是否要删除您所选择的记录")))
                return;
            if (deleteAdvance(g->textMatrix(g->row(), kKeyCol).toLongLong()) == WriteResult::Gone) {
                platform::info(QStringLiteral("该预收记录已不存在"));
                return;
            }
            if (g->rows() == 2) {
                g->setRows(1);
                clearYsInput();
            } else {
                g->removeItem(g->row());
                g->setRow(g->rows() - 1);
                loadCurrentRow();
            }
            showBalance(context());
            platform::info(QStringLiteral("数据删除成功！"));
        },
        platform::ErrorWording::SpacedBlank);
}

void AdvancesPage::Command11_Click()
{
    platform::trapErrors([&] {
#ifdef VELMORA_HAS_EXPORT
        common::frmToExcel dialog(context().ledgerWindow());
        dialog.Config(MSFlexGrid2, QString(), QString());
        dialog.exec();
#endif
    });
}

} // namespace owner
