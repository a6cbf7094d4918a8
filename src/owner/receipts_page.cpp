/*
 * Receipt entry page: a grid of the current owner's receipts for the period, above an input panel.
 * Field binding, grid setup, listing and the saved-row display come from EntryPage through
 * setFields, initGrid, listRecords and showSaved. This page adds the item column and a popup tree
 * for picking the item. The picked item's code is kept as the tag of Text2; saving checks that tag
 * and writes it as in.item. Save changes the record through changeReceipt or adds it through
 * addReceipt, depending on addMode. Changes and deletes are refused when the receipt is already
 * used by a write-off.
 */
#include "receipts_page.h"

#include "common/code_name_list.h"
#include "common/item_category_tree.h"
#include "ledger_widgets.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "platform/tree_view.h"
#include "platform/twips.h"
#include "receipts_store.h"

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

// There are 12 visible columns and five hidden ones; showPageFields reads the item code from
// hidden column 15.
constexpr int kCols = 17;

// The item name goes in at index 2, after the owner name, under the "代收代付项目" header. The item code
// goes just before the last cell. In a 17-cell row that is column 15, which showPageFields reads
// back.
QStringList cellsOf(int number, const ReceiptRow& r) {
    QStringList cells = EntryPage::entryCells(number, r);
    cells.insert(2, r.itemName);
    cells.insert(cells.size() - 1, r.itemCode);
    return cells;
}

} // namespace

ReceiptsPage::ReceiptsPage(LedgerContext& context, QWidget* parent) : EntryPage(context, parent) {
    MSFlexGrid1 = named(new platform::FlexGrid(this), "MSFlexGrid1");
    Picture2 = named(new QWidget(this), "Picture2");
    Picture2->resize(platform::twipsToPixels(11415), platform::twipsToPixels(panelHeightTwips()));

    // Created in reading order, which is also the tab order.
    Text1 = named(new QLineEdit(Picture2), "Text1");
    Text2 = named(new QLineEdit(Picture2), "Text2");
    // The item text can only be set by the picker or by loading a row, so the text and its tag
    // stay together.
    Text2->setReadOnly(true);
    Command1 = named(new QToolButton(Picture2), "Command1");
    Command1->setText(QStringLiteral("…"));
    Text3 = named(new QLineEdit(Picture2), "Text3");
    DTPicker2 = makeDateEdit(Picture2, "DTPicker2");
    Combo2 = named(new QComboBox(Picture2), "Combo2");
    Text4 = named(new QLineEdit(Picture2), "Text4");
    Text7 = named(new QLineEdit(Picture2), "Text7");
    Combo3 = named(new QComboBox(Picture2), "Combo3");
    Text5 = named(new QLineEdit(Picture2), "Text5");
    Combo6 = named(new QComboBox(Picture2), "Combo6");
    // Names can be typed to search the list, but NoInsert keeps typed text from being added as a
    // new entry.
    Combo6->setEditable(true);
    Combo6->setInsertPolicy(QComboBox::NoInsert);
    Text8 = makeRemarkBox(Picture2, "Text8");
    Command5 = makeButton(Picture2, QStringLiteral("Command5"), QStringLiteral("新增"));
    Command2 = makeButton(Picture2, QStringLiteral("Command2"), QStringLiteral("保存"));
    Command3 = makeButton(Picture2, QStringLiteral("Command3"), QStringLiteral("删除"));
    Command4 = makeButton(Picture2, QStringLiteral("Command4"), QStringLiteral("输出到Excel"));
    Command6 = makeButton(Picture2, QStringLiteral("Command6"), QStringLiteral("退出"));

    QGridLayout* form = makePanelForm(Picture2);
    auto* item = new QHBoxLayout;
    item->setSpacing(0);
    item->addWidget(Text2);
    item->addWidget(Command1);
    auto* amount = new QHBoxLayout;
    amount->addWidget(Text3);
    amount->addWidget(makeLabel(Picture2, QStringLiteral("元")));
    // The form is four rows of label and field pairs across eight grid columns. The summary spans
    // three columns and the remark spans seven.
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
    finishPanelForm(form, {Command5, Command2, Command3, Command4, Command6});

    TreeView2 = named(new platform::TreeView(this), "TreeView2");
    TreeView2->setHeaderHidden(true);
    TreeView2->resize(platform::twipsToPixels(2475), platform::twipsToPixels(2505));
    // The tree stays hidden until Command1 toggles it.
    TreeView2->hide();

    // Text2 and Command1 are not passed here, so EntryPage never touches the item. showPageFields,
    // addPageCells and clearSkInput handle it.
    setFields({.owner = Text1,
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
               .exportGrid = Command4,
               .exit = Command6,
               .itemColumns = 1});
    connect(MSFlexGrid1, &platform::FlexGrid::cellClicked, this, [this] { MSFlexGrid1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command1, &QToolButton::clicked, this, [this] { Command1_Click(); });
    connect(TreeView2, &platform::TreeView::nodeClicked, this, [this](QTreeWidgetItem* n) { TreeView2_NodeClick(n); });
}

bool ReceiptsPage::ownerChosen() const {
    return context().currentOwnerId().has_value();
}

void ReceiptsPage::initSkGrid() {
    // "^序|<业主姓名|<代收代付项目|>金额|<收款日期|<摘要|<开票类型|<开票号|<收款方式|<票据号|<收款人|<备注|||||"
    initGrid(kCols,
             {"序", "业主姓名", "代收代付项目", "金额", "收款日期", "摘要", "开票类型", "开票号", "收款方式", "票据号",
              "收款人", "备注"},
             {500, 1600, 2500, 1600, 1600, 4000, 1600, 1600, 1600, 1600, 1600, 4000});
}

// clearFields does not know Text2, so its text and tag are cleared here first.
void ReceiptsPage::clearSkInput() {
    Text2->clear();
    setTag(Text2, QString());
    clearFields();
}

void ReceiptsPage::ZH_SkRecord() {
    listRecords([](int owner, const db::Period& period) { return bodyOf(listReceipts(owner, period), cellsOf); }, true);
}

void ReceiptsPage::MSFlexGrid1_Click() {
    // An error while loading the clicked row is trapped instead of escaping the click handler.
    platform::trapErrors([&] { loadCurrentRow(); });
}

// This mirrors cellsOf: the item name comes from column 2 and the code from column 15.
void ReceiptsPage::showPageFields(int r) {
    Text2->setText(MSFlexGrid1->textMatrix(r, 2));
    setTag(Text2, MSFlexGrid1->textMatrix(r, 15));
}

// These cells must be inserted at the same positions as in cellsOf, so that a saved row lines up
// with the listed ones.
void ReceiptsPage::addPageCells(QStringList& cells, const RecordInput& in) const {
    cells.insert(2, Text2->text());
    cells.insert(cells.size() - 1, in.item);
}

void ReceiptsPage::Command2_Click() {
    platform::trapErrors([&] {
        const bool adding = addMode();
        // Checks run in this order: canSave, then owner, then item, then amount. The first failure
        // stops the save with nothing written.
        if (!canSave(adding))
            return;
        const std::optional<int> owner = context().currentOwnerId();
        if (!owner) {
            platform::info(QStringLiteral("请选择业主"));
            return;
        }
        // An empty tag means no item was picked since the last clear, even if some text were
        // shown.
        if (tag(Text2).isEmpty()) {
            platform::info(QStringLiteral("请选择收费项目"));
            return;
        }
        const std::optional<db::Money> amount = readAmount(Text3, true);
        if (!amount)
            return;
        RecordInput in = fieldsInput(*amount);
        in.item = tag(Text2);

        qint64 key = 0;
        int row = 0;
        if (!adding) {
            // In edit mode this relies on m_panelKey holding the key of the receipt loaded into
            // the panel.
            key = *m_panelKey;
            // Both refusals return before any success message or grid update.
            switch (changeReceipt(key, in)) {
            case WriteResult::Locked:
                platform::info(QStringLiteral("你所选择的业主收款记录在付款中已经使用了，不能进行修改"));
                return;
            case WriteResult::Gone:
                platform::info(QStringLiteral("该收款记录已被删除，修改未保存"));
                return;
            case WriteResult::Done:
                break;
            }
            platform::info(QStringLiteral("数据修改成功！"));
            // The grid row is looked up by key, so the update works even if the selection moved
            // after loading.
            row = rowOfKey(MSFlexGrid1, key);
        } else {
            key = addReceipt(*owner, in);
            // The panel leaves add mode right after the insert.
            setEditMode();
            platform::info(QStringLiteral("数据新增成功！"));
        }
        // When adding, row stays 0 and showSaved gets the new key instead.
        showSaved(adding, key, row, in);
    });
}

void ReceiptsPage::Command3_Click() {
    platform::trapErrors([&] {
        if (!hasCurrentRow()) {
            platform::info(QStringLiteral("请选择需要删除的业主收款记录"));
            return;
        }
        if (platform::msgBox(QStringLiteral("是否要删除您所选择的记录"), platform::Buttons::YesNo,
                             platform::Icon::Information, QStringLiteral("系统提示")) != platform::Answer::Yes)
            return;
        // Only Done removes the grid row. Locked and Gone leave the grid as it is.
        switch (deleteReceipt(currentKey())) {
        case WriteResult::Locked:
            platform::info(QStringLiteral("你所选择的业主收款记录在付款中已经使用了，不能进行删除 "));
            return;
        case WriteResult::Gone:
            platform::info(QStringLiteral("该收款记录已不存在"));
            return;
        case WriteResult::Done:
            break;
        }
        dropCurrentRow();
        platform::info(QStringLiteral("删除成功"));
    });
}

// The tree is cleared before loading, so a reload does not duplicate nodes. Only the income and
// collect-and-pay roots are loaded, sorted by name.
void ReceiptsPage::loadItemPicker() {
    common::ItemCategoryTree::Options options;
    options.roots = common::ItemCategoryTree::Income | common::ItemCategoryTree::CollectAndPay;
    options.order = common::ItemCategoryTree::Order::ByName;
    TreeView2->clearNodes();
    common::ItemCategoryTree::load(TreeView2, options);
}

void ReceiptsPage::Command1_Click() {
    // The picker opens upwards from the item box, over the grid.
    const QPoint at = Text2->mapTo(this, QPoint(0, 0));
    // The tree's bottom edge is placed at the top of the item box. For example, a box at y = 400
    // with a 160-pixel-tall tree puts the tree at y = 240.
    TreeView2->move(at.x(), at.y() - TreeView2->height());
    // A second click on the button hides the tree again.
    TreeView2->setVisible(!TreeView2->isVisible());
    // The tree is raised so it draws above the grid it overlaps.
    TreeView2->raise();
}

void ReceiptsPage::TreeView2_NodeClick(QTreeWidgetItem* node) {
    // The item is cleared first, so clicking a node that cannot be picked leaves no item selected.
    Text2->clear();
    setTag(Text2, QString());
    const QString key = platform::TreeView::keyOf(node);
    // Only nodes whose key contains '$' can be picked. Other nodes are left alone and the tree
    // stays open.
    if (!key.contains(u'$'))
        return;
    Text2->setText(node->text(0));
    // The tag is the key without its first character; for example, "$12" becomes "12".
    setTag(Text2, key.mid(1));
    TreeView2->hide();
    // The tree closes and the amount box, the next field, takes focus.
    Text3->setFocus();
}

} // namespace owner
