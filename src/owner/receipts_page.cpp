#include "receipts_page.h"

#include "common/balances.h"
#include "common/code_name_list.h"
#include "common/item_category_tree.h"
#include "db/clock.h"
#include "db/period.h"
#include "ledger_widgets.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "platform/tree_view.h"
#include "platform/twips.h"
#include "receipts_store.h"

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
#include <QToolButton>

namespace owner {

namespace {

constexpr int kCols = 17;
constexpr int kKeyCol = kCols - 1;
const QString kAdd = QStringLiteral("新增");
const QString kCancel = QStringLiteral("取消");

QStringList cellsOf(int number, const ReceiptRow& r)
{
    return {QString::number(number),
            r.ownerName,
            r.itemName,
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
            r.itemCode,
            QString::number(r.key)};
}

template <typename W> W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

ReceiptsPage::ReceiptsPage(LedgerContext& context, QWidget* parent) : LedgerPage(context, parent)
{
    MSFlexGrid1 = named(new platform::FlexGrid(this), "MSFlexGrid1");
    Picture2 = named(new QWidget(this), "Picture2");
    Picture2->resize(platform::twipsToPixels(11415), platform::twipsToPixels(panelHeightTwips()));

    // Created in reading order, which is also the tab order.
    Text1 = named(new QLineEdit(Picture2), "Text1");
    Text2 = named(new QLineEdit(Picture2), "Text2");
    Text2->setReadOnly(true);
    Command1 = named(new QToolButton(Picture2), "Command1");
    Command1->setText(QStringLiteral("…"));
    Text3 = named(new QLineEdit(Picture2), "Text3");
    DTPicker2 = named(new QDateEdit(Picture2), "DTPicker2");
    DTPicker2->setCalendarPopup(true);
    DTPicker2->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Combo2 = named(new QComboBox(Picture2), "Combo2");
    Text4 = named(new QLineEdit(Picture2), "Text4");
    Text7 = named(new QLineEdit(Picture2), "Text7");
    Combo3 = named(new QComboBox(Picture2), "Combo3");
    Text5 = named(new QLineEdit(Picture2), "Text5");
    Combo6 = named(new QComboBox(Picture2), "Combo6");
    Combo6->setEditable(true);
    Text8 = named(new QPlainTextEdit(Picture2), "Text8");
    Text8->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Command5 = makeButton(Picture2, QStringLiteral("Command5"), kAdd);
    Command2 = makeButton(Picture2, QStringLiteral("Command2"), QStringLiteral("保存"));
    Command3 = makeButton(Picture2, QStringLiteral("Command3"), QStringLiteral("删除"));
    Command4 = makeButton(Picture2, QStringLiteral("Command4"), QStringLiteral("输出到Excel"));
    Command6 = makeButton(Picture2, QStringLiteral("Command6"), QStringLiteral("退出"));

    auto* form = new QGridLayout(Picture2);
    form->setContentsMargins(0, platform::twipsToPixels(60), 0, 0);
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(4);
    auto* item = new QHBoxLayout;
    item->setSpacing(0);
    item->addWidget(Text2);
    item->addWidget(Command1);
    auto* amount = new QHBoxLayout;
    amount->addWidget(Text3);
    amount->addWidget(makeLabel(Picture2, QStringLiteral("元")));
    form->addWidget(makeLabel(Picture2, QStringLiteral("姓名")), 0, 0);
    form->addWidget(Text1, 0, 1);
    form->addWidget(makeLabel(Picture2, QStringLiteral("项目")), 0, 2);
    form->addLayout(item, 0, 3);
    form->addWidget(makeLabel(Picture2, QStringLiteral("金额")), 0, 4);
    form->addLayout(amount, 0, 5);
    form->addWidget(makeLabel(Picture2, QStringLiteral("收款日期")), 0, 6);
    form->addWidget(DTPicker2, 0, 7);
    form->addWidget(makeLabel(Picture2, QStringLiteral("开票类型")), 1, 0);
    form->addWidget(Combo2, 1, 1);
    form->addWidget(makeLabel(Picture2, QStringLiteral("开票号")), 1, 2);
    form->addWidget(Text4, 1, 3);
    form->addWidget(makeLabel(Picture2, QStringLiteral("摘要")), 1, 4);
    form->addWidget(Text7, 1, 5, 1, 3);
    form->addWidget(makeLabel(Picture2, QStringLiteral("收款方式")), 2, 0);
    form->addWidget(Combo3, 2, 1);
    form->addWidget(makeLabel(Picture2, QStringLiteral("票据号")), 2, 2);
    form->addWidget(Text5, 2, 3);
    form->addWidget(makeLabel(Picture2, QStringLiteral("收款人")), 2, 4);
    form->addWidget(Combo6, 2, 5);
    form->addWidget(makeLabel(Picture2, QStringLiteral("备注")), 3, 0, Qt::AlignTop);
    form->addWidget(Text8, 3, 1, 1, 7);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {Command5, Command2, Command3, Command4, Command6})
        buttons->addWidget(b);
    form->addLayout(buttons, 4, 0, 1, 8);
    for (int c : {1, 3, 5, 7})
        form->setColumnStretch(c, 1);
    form->setRowStretch(3, 1);

    TreeView2 = named(new platform::TreeView(this), "TreeView2");
    TreeView2->setHeaderHidden(true);
    TreeView2->resize(platform::twipsToPixels(2475), platform::twipsToPixels(2505));
    TreeView2->hide();

    connect(MSFlexGrid1, &platform::FlexGrid::cellClicked, this, [this] { MSFlexGrid1_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command1, &QToolButton::clicked, this, [this] { Command1_Click(); });
    connect(TreeView2, &platform::TreeView::nodeClicked, this, [this](QTreeWidgetItem* n) { TreeView2_NodeClick(n); });
    connect(Command6, &QPushButton::clicked, this, [this] {
        if (QWidget* w = this->context().ledgerWindow())
            w->close();
    });
}

void ReceiptsPage::resizeEvent(QResizeEvent* event)
{
    LedgerPage::resizeEvent(event);
    const int panelHeight = platform::twipsToPixels(panelHeightTwips());
    const int gridHeight = std::max(0, height() - panelHeight - platform::twipsToPixels(100));
    MSFlexGrid1->setGeometry(platform::twipsToPixels(45), 0, std::max(0, width() - platform::twipsToPixels(145)),
                             gridHeight);
    Picture2->setGeometry(platform::twipsToPixels(195), gridHeight, platform::twipsToPixels(11415), panelHeight);
}

bool ReceiptsPage::addMode() const { return Command5->text() == kCancel; }

void ReceiptsPage::setEditMode() { Command5->setText(kAdd); }

void ReceiptsPage::initSkGrid()
{
    platform::FlexGrid* g = MSFlexGrid1;
    g->setRows(1);
    g->setCols(kCols);
    g->setFixedRows(1);
    g->setFixedCols(1);
    // "^序|<业主姓名|<代收代付项目|>金额|<收款日期|<摘要|<开票类型|<开票号|<收款方式|<票据号|<收款人|<备注|||||"
    static const char* const headers[12] = {"序",     "业主姓名", "代收代付项目", "金额",   "收款日期", "摘要",
                                            "开票类型", "开票号",   "收款方式",     "票据号", "收款人",   "备注"};
    static const int widths[12] = {500, 1600, 2500, 1600, 1600, 4000, 1600, 1600, 1600, 1600, 1600, 4000};
    for (int c = 0; c < kCols; ++c) {
        const bool shown = c < 12;
        g->setColAlignment(c, c == 0   ? platform::AlignCenterCenter
                              : c == 3 ? platform::AlignRightCenter
                              : shown  ? platform::AlignLeftCenter
                                       : platform::AlignGeneral);
        g->setFixedAlignment(c, platform::AlignCenterCenter);
        g->setTextMatrix(0, c, shown ? QString::fromUtf8(headers[c]) : QString());
        g->setColWidth(c, shown ? widths[c] : 0);
    }
    g->setRow(0);
}

void ReceiptsPage::clearSkInput()
{
    Text2->clear();
    setTag(Text2, QString());
    for (QLineEdit* t : {Text3, Text4, Text5, Text7})
        t->clear();
    Text8->clear();
    DTPicker2->setDate(db::today());
    for (QComboBox* c : {Combo2, Combo3, Combo6})
        chooseFirst(c);
    m_panelKey.reset();
}

void ReceiptsPage::ZH_SkRecord()
{
    platform::trapErrors(
        [&] {
            platform::FlexGrid* g = MSFlexGrid1;
            const std::optional<int> owner = context().currentOwnerId();
            const std::optional<db::Period> period = db::Period::parse(context().period());
            g->setRows(1);
            if (!owner || !period)
                return;
            g->hide();
            const QList<ReceiptRow> rows = listReceipts(*owner, *period);
            QVector<QStringList> body;
            body.reserve(rows.size());
            for (const ReceiptRow& r : rows)
                body.append(cellsOf(int(body.size()) + 1, r));
            g->setBody(std::move(body));
            if (g->rows() > 1)
                g->setRow(1);
            g->show();
            loadCurrentRow();
        },
        platform::ErrorWording::Spaced);
}

void ReceiptsPage::MSFlexGrid1_Click()
{
    platform::trapErrors([&] { loadCurrentRow(); });
}

void ReceiptsPage::loadCurrentRow()
{
    platform::FlexGrid* g = MSFlexGrid1;
    if (g->rows() <= 1)
        return;
    const int r = std::max(1, g->row());
    Text2->setText(g->textMatrix(r, 2));
    setTag(Text2, g->textMatrix(r, 15));
    Text3->setText(g->textMatrix(r, 3));
    const QDate day = QDate::fromString(g->textMatrix(r, 4), QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        DTPicker2->setDate(day);
    showCode(Combo2, g->textMatrix(r, 14), g->textMatrix(r, 6));
    Text4->setText(g->textMatrix(r, 7));
    Text7->setText(g->textMatrix(r, 5));
    showCode(Combo3, g->textMatrix(r, 13), g->textMatrix(r, 8));
    Text5->setText(g->textMatrix(r, 9));
    showCode(Combo6, g->textMatrix(r, 12), g->textMatrix(r, 10));
    Text8->setPlainText(g->textMatrix(r, 11));
    m_panelKey = g->textMatrix(r, kKeyCol).toLongLong();
    selectWholeRow(g);
}

void ReceiptsPage::Command5_Click()
{
    platform::trapErrors([&] {
        if (!context().currentOwnerId()) {
            platform::info(QStringLiteral("请选择业主"));
            return;
        }
        if (!addMode()) {
            clearSkInput();
            Command5->setText(kCancel);
            return;
        }
        Command5->setText(kAdd);
        if (MSFlexGrid1->rows() > 1)
            loadCurrentRow();
    });
}

void ReceiptsPage::Command2_Click()
{
    platform::trapErrors([&] {
        const bool adding = addMode();
        if (!adding && !m_panelKey) {
            platform::info(QStringLiteral("请选择需要修改的记录"));
            return;
        }
        const std::optional<int> owner = context().currentOwnerId();
        if (!owner) {
            platform::info(QStringLiteral("请选择业主"));
            return;
        }
        if (tag(Text2).isEmpty()) {
            platform::info(QStringLiteral("请选择收费项目"));
            return;
        }
        const std::optional<db::Money> amount = readAmount(Text3, true);
        if (!amount)
            return;

        using common::CodeNameList;
        RecordInput in;
        in.item = tag(Text2);
        in.date = DTPicker2->date();
        in.amount = *amount;
        in.summary = Text7->text();
        in.invoiceType = CodeNameList::code(Combo2->currentText());
        in.invoiceNo = Text4->text();
        in.method = CodeNameList::code(Combo3->currentText());
        in.billNo = Text5->text();
        in.collector = CodeNameList::code(Combo6->currentText());
        in.remark = Text8->toPlainText();
        in.office = context().ownerOfficeCode();

        platform::FlexGrid* g = MSFlexGrid1;
        qint64 key = 0;
        int row = 0;
        if (!adding) {
            key = *m_panelKey;
            switch (changeReceipt(key, in)) {
            case WriteResult::Locked:
                platform::info(QStringLiteral("你所选择的业主收款记录在付款中已经使用了，不能进行修改"));
                return;
            case WriteResult::Gone:
                platform::info(QStringLiteral("该收款记录已被删除，修改未保存"));
                return;
            case WriteResult::Done: break;
            }
            platform::info(QStringLiteral("数据修改成功！"));
            row = rowOfKey(g, key);
        } else {
            key = addReceipt(*owner, in);
            Command5->setText(kAdd);
            platform::info(QStringLiteral("数据新增成功！"));
        }
        context().setAdvanceBalanceText(common::OwnerAdvanceBalance(*owner, context().period()).toString());
        if (adding) {
            g->addItem(QStringList());
            row = g->rows() - 1;
        }
        m_panelKey = key;
        if (row < 1)
            return;
        g->setRow(row);
        const QStringList cells = {QString::number(row),
                                   Text1->text(),
                                   Text2->text(),
                                   amount->toString(),
                                   in.date.toString(QStringLiteral("yyyy-MM-dd")),
                                   in.summary,
                                   CodeNameList::name(Combo2->currentText()),
                                   in.invoiceNo,
                                   CodeNameList::name(Combo3->currentText()),
                                   in.billNo,
                                   CodeNameList::name(Combo6->currentText()),
                                   in.remark,
                                   in.collector,
                                   in.method,
                                   in.invoiceType,
                                   in.item,
                                   QString::number(key)};
        for (int c = 0; c < kCols; ++c)
            g->setTextMatrix(row, c, cells[c]);
        selectWholeRow(g);
    });
}

void ReceiptsPage::Command3_Click()
{
    platform::trapErrors(
        [&] {
            platform::FlexGrid* g = MSFlexGrid1;
            if (g->row() == 0 || g->rows() <= 1) {
                platform::info(QStringLiteral("请选择需要删除的业主收款记录"));
                return;
            }
            if (platform::msgBox(QStringLiteral("是否要删除您所选择的记录"), platform::Buttons::YesNo,
                                 platform::Icon::Information, QStringLiteral("系统提示")) != platform::Answer::Yes)
                return;
            const qint64 key = g->textMatrix(g->row(), kKeyCol).toLongLong();
            switch (deleteReceipt(key)) {
            case WriteResult::Locked:
                platform::info(QStringLiteral("你所选择的业主收款记录在付款中已经使用了，不能进行删除 "));
                return;
            case WriteResult::Gone:
                platform::info(QStringLiteral("该收款记录已不存在"));
                return;
            case WriteResult::Done: break;
            }
            if (g->rows() == 2) {
                g->setRows(1);
                clearSkInput();
            } else {
                g->removeItem(g->row());
                g->setRow(g->rows() - 1);
                loadCurrentRow();
            }
            if (const std::optional<int> owner = context().currentOwnerId())
                context().setAdvanceBalanceText(common::OwnerAdvanceBalance(*owner, context().period()).toString());
            platform::info(QStringLiteral("删除成功"));
        },
        platform::ErrorWording::SpacedBlank);
}

void ReceiptsPage::Command4_Click()
{
    platform::trapErrors([&] {
#ifdef VELMORA_HAS_EXPORT
        common::frmToExcel dialog(context().ledgerWindow());
        dialog.Config(MSFlexGrid1, QString(), QString());
        dialog.exec();
#endif
    });
}

void ReceiptsPage::loadItemPicker()
{
    common::ItemCategoryTree::Options options;
    options.roots = common::ItemCategoryTree::Income | common::ItemCategoryTree::CollectAndPay;
    options.order = common::ItemCategoryTree::Order::ByName;
    TreeView2->clearNodes();
    common::ItemCategoryTree::load(TreeView2, options);
}

void ReceiptsPage::Command1_Click()
{
    // The picker opens upwards from the item box, over the grid.
    const QPoint at = Text2->mapTo(this, QPoint(0, 0));
    TreeView2->move(at.x(), at.y() - TreeView2->height());
    TreeView2->setVisible(!TreeView2->isVisible());
    TreeView2->raise();
}

void ReceiptsPage::TreeView2_NodeClick(QTreeWidgetItem* node)
{
    Text2->clear();
    setTag(Text2, QString());
    const QString key = platform::TreeView::keyOf(node);
    if (!key.contains(u'$'))
        return;
    Text2->setText(node->text(0));
    setTag(Text2, key.mid(1));
    TreeView2->hide();
    Text3->setFocus();
}

} // namespace owner
