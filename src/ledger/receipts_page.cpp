/*
 * Builds the receipts page: a record grid, a panel sized in twips that holds the entry controls,
 * and an item tree that the picker opens from the item field. The controls are created first and
 * then placed on a grid form, with the item and amount fields wrapped in small row layouts.
 * setFields then hands each control to the base page by its role. The picker's items are loaded
 * separately through loadItemPicker, not by the constructor.
 */
#include "receipts_page.h"

#include "db/column_lengths.h"
#include "item_picker.h"
#include "ledger_widgets.h"
#include "platform/flex_grid.h"
#include "platform/tree_view.h"
#include "platform/twips.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace ledger {

ReceiptsPage::ReceiptsPage(LedgerContext& context, const LedgerTexts& texts, QWidget* parent)
    : EntryPage(context, texts, RecordKind::Receipt, parent) {
    MSFlexGrid1 = named(new platform::FlexGrid(this), "MSFlexGrid1");
    Picture2 = named(new QWidget(this), "Picture2");
    // The width is a fixed twip count; the height comes from panelHeightTwips(), and both are
    // converted to pixels.
    Picture2->resize(platform::twipsToPixels(11415), platform::twipsToPixels(panelHeightTwips()));

    // Created in reading order, which is also the tab order.
    Text1 = makeTextBox(Picture2, "Text1", db::kNameLength);
    Text2 = named(new QLineEdit(Picture2), "Text2");
    // The item name is never typed: the picker is given Text2 and writes the chosen item into it.
    Text2->setReadOnly(true);
    Command1 = named(new QToolButton(Picture2), "Command1");
    Command1->setText(QStringLiteral("…"));
    Command1->setAccessibleName(QStringLiteral("选择项目"));
    Text3 = named(new QLineEdit(Picture2), "Text3");
    DTPicker2 = makeDateEdit(Picture2, "DTPicker2");
    Combo2 = makeList(Picture2, "Combo2", false);
    Text4 = makeTextBox(Picture2, "Text4", db::kInvoiceNoLength);
    Text7 = makeTextBox(Picture2, "Text7", db::kSummaryLength);
    Combo3 = makeList(Picture2, "Combo3", false);
    Text5 = makeTextBox(Picture2, "Text5", db::kBillNoLength);
    // Only the collector list takes its flag from the texts; the invoice-type and method lists
    // pass false.
    Combo6 = makeList(Picture2, "Combo6", this->texts().collectorTyped);
    Text8 = makeMemoBox(Picture2, "Text8", db::kRemarkLength);
    Command5 = makeButton(Picture2, QStringLiteral("Command5"), QStringLiteral("新增"));
    Command2 = makeButton(Picture2, QStringLiteral("Command2"), QStringLiteral("保存"));
    Command3 = makeButton(Picture2, QStringLiteral("Command3"), QStringLiteral("删除"));
    Command4 = makeButton(Picture2, QStringLiteral("Command4"), QStringLiteral("输出到Excel"));
    Command6 = makeButton(Picture2, QStringLiteral("Command6"), QStringLiteral("退出"));

    QGridLayout* form = makePanelForm(Picture2);
    // Zero spacing keeps the "…" button flush against the read-only item field.
    auto* item = new QHBoxLayout;
    item->setSpacing(0);
    item->addWidget(Text2);
    item->addWidget(Command1);
    // The amount field is followed by a "元" unit label in the same cell.
    auto* amount = new QHBoxLayout;
    amount->addWidget(Text3);
    amount->addWidget(new QLabel(QStringLiteral("元"), Picture2));
    // Each label and field pair starts at an even column (0, 2, 4, 6), with at most four pairs on
    // a row.
    addField(form, 0, 0, QStringLiteral("姓名"), Text1);
    addField(form, 0, 2, QStringLiteral("项目"), Text2, item);
    addField(form, 0, 4, QStringLiteral("金额"), Text3, amount);
    addField(form, 0, 6, QStringLiteral("收款日期"), DTPicker2);
    addField(form, 1, 0, QStringLiteral("开票类型"), Combo2);
    addField(form, 1, 2, QStringLiteral("开票号"), Text4);
    addField(form, 1, 4, QStringLiteral("摘要"), Text7, 3);
    addField(form, 2, 0, QStringLiteral("收款方式"), Combo3);
    addField(form, 2, 2, QStringLiteral("票据号"), Text5);
    addField(form, 2, 4, QStringLiteral("收款人"), Combo6);
    addField(form, 3, 0, QStringLiteral("备注"), Text8, 7);
    // The buttons are given in the order 新增, 保存, 删除, 输出到Excel, 退出.
    finishPanelForm(form, {Command5, Command2, Command3, Command4, Command6});

    TreeView2 = named(new platform::TreeView(this), "TreeView2");
    TreeView2->setAccessibleName(QStringLiteral("项目"));
    TreeView2->resize(platform::twipsToPixels(2475), platform::twipsToPixels(2505));
    // The picker works on the tree, the item field and the amount field, and opens above the field
    // instead of below it.
    m_picker = new ItemPicker(TreeView2, Text2, Text3, ItemPicker::Opens::Upwards);
    // The "…" button only toggles the picker; it opens on the first click and closes on the next.
    connect(Command1, &QToolButton::clicked, this, [this] { m_picker->toggle(); });

    // Designated initializers bind each widget to its role, so the base page never depends on
    // these widget names.
    setFields({.name = Text1,
               .item = Text2,
               .amount = Text3,
               .date = DTPicker2,
               .invoiceType = Combo2,
               .invoiceNo = Text4,
               .summary = Text7,
               .method = Combo3,
               .billNo = Text5,
               .collector = Combo6,
               .remark = Text8,
               .add = Command5,
               .save = Command2,
               .remove = Command3,
               .exportGrid = Command4,
               .exit = Command6});
}

void ReceiptsPage::loadItemPicker() {
    // The two category flags are combined, so the tree holds both income and collect-and-pay
    // items, sorted by name.
    m_picker->load(common::ItemCategories::Income | common::ItemCategories::CollectAndPay,
                   common::ItemCategories::Order::ByName);
}

} // namespace ledger
