/*
 * Builds the owner advance receipts page: a grid over a four-row form of fields with a row of
 * buttons below it. The shared fields go to EntryPage through setFields, which connects the add,
 * export and exit buttons and drives how grid rows are loaded into the panel and written back.
 * Clicking a cell loads that row into the panel. 保存 adds or changes a receipt through the store,
 * depending on add mode, and then updates the grid row. 删除 soft-deletes the current row after a
 * yes/no question. ZH_YsRecord fills the grid for the current owner and period.
 */
#include "advances_page.h"

#include "advances_store.h"
#include "ledger_widgets.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "platform/twips.h"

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

// Fifteen columns, matching the cells entryCells produces: eleven shown columns, then the
// collector, method and invoice type codes, and the key last.
constexpr int kCols = 15;

} // namespace

AdvancesPage::AdvancesPage(LedgerContext& context, QWidget* parent) : EntryPage(context, parent) {
    MSFlexGrid2 = named(new platform::FlexGrid(this), "MSFlexGrid2");
    Picture3 = named(new QWidget(this), "Picture3");
    // The panel is sized in twips converted to pixels; its height comes from panelHeightTwips,
    // which EntryPage fixes at 2895.
    Picture3->resize(platform::twipsToPixels(11415), platform::twipsToPixels(panelHeightTwips()));

    // Created in reading order, which is also the tab order.
    Text11 = named(new QLineEdit(Picture3), "Text11");
    // Read-only because the owner is chosen elsewhere; the tag on this box holds the owner id that
    // ownerChosen and Command9_Click read.
    Text11->setReadOnly(true);
    Text10 = named(new QLineEdit(Picture3), "Text10");
    DTPicker1 = makeDateEdit(Picture3, "DTPicker1");
    Combo7 = named(new QComboBox(Picture3), "Combo7");
    // Editable, but with NoInsert any typed text is never added to the list; fieldsInput reads
    // currentText and takes the code from it.
    Combo7->setEditable(true);
    Combo7->setInsertPolicy(QComboBox::NoInsert);
    Combo5 = named(new QComboBox(Picture3), "Combo5");
    Text13 = named(new QLineEdit(Picture3), "Text13");
    Text15 = named(new QLineEdit(Picture3), "Text15");
    Combo4 = named(new QComboBox(Picture3), "Combo4");
    Combo4->setEditable(true);
    Combo4->setInsertPolicy(QComboBox::NoInsert);
    Text12 = named(new QLineEdit(Picture3), "Text12");
    Text14 = makeRemarkBox(Picture3, "Text14");
    Command8 = makeButton(Picture3, QStringLiteral("Command8"), QStringLiteral("新增"));
    Command9 = makeButton(Picture3, QStringLiteral("Command9"), QStringLiteral("保存"));
    Command10 = makeButton(Picture3, QStringLiteral("Command10"), QStringLiteral("删除"));
    Command11 = makeButton(Picture3, QStringLiteral("Command11"), QStringLiteral("输出到Excel"));
    Command7 = makeButton(Picture3, QStringLiteral("Command7"), QStringLiteral("退出"));

    // Labels sit in columns 0, 2, 4 and 6 and fields in 1, 3, 5 and 7. The summary spans columns 5
    // to 7 and the remark spans 1 to 7 on row 3. finishPanelForm adds the button row as row 4.
    QGridLayout* form = makePanelForm(Picture3);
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
    finishPanelForm(form, {Command8, Command9, Command10, Command11, Command7});

    // itemColumns stays 0, so the shared fields sit in the grid columns of initYsGrid without any
    // shift.
    setFields({.owner = Text11,
               .amount = Text10,
               .date = DTPicker1,
               .invoiceType = Combo5,
               .invoiceNo = Text13,
               .summary = Text15,
               .method = Combo4,
               .billNo = Text12,
               .collector = Combo7,
               .remark = Text14,
               .add = Command8,
               .exportGrid = Command11,
               .exit = Command7});
    // A cell click loads that row into the panel, and any error is reported with the Spaced
    // wording.
    connect(MSFlexGrid2, &platform::FlexGrid::cellClicked, this,
            [this] { platform::trapErrors([&] { loadCurrentRow(); }, platform::ErrorWording::Spaced); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
}

// EntryPage asks this before switching to add mode; an empty tag means no owner has been clicked
// yet.
bool AdvancesPage::ownerChosen() const {
    return !tag(Text11).isEmpty();
}

// Eleven headers and widths in twips. initGrid hides the four trailing code and key columns by
// giving them width 0.
void AdvancesPage::initYsGrid() {
    // "^序|<业主姓名|>金额|<收款日期|<摘要|<开票类型|<开票号|<收款方式|<票据号|<收款人|<备注||||"
    initGrid(
        kCols,
        {"序", "业主姓名", "金额", "收款日期", "摘要", "开票类型", "开票号", "收款方式", "票据号", "收款人", "备注"},
        {500, 1600, 1600, 1600, 4000, 1600, 1600, 1600, 1600, 1600, 4000});
}

void AdvancesPage::clearYsInput() {
    clearFields();
}

// With showGrid false, the grid stays hidden after it is filled and the first row is loaded into
// the panel.
void AdvancesPage::ZH_YsRecord() {
    // The owner click shows the current page's grid right after.
    listRecords([](int owner, const db::Period& period) { return bodyOf(listAdvances(owner, period), entryCells); },
                false);
}

// Add mode is read from the add button's text. In change mode, canSave refuses when no record is
// loaded. readAmount shows its own message and returns nothing when the amount is rejected.
void AdvancesPage::Command9_Click() {
    platform::trapErrors([&] {
        const bool adding = addMode();
        if (!canSave(adding))
            return;
        bool idOk = false;
        // The owner id comes from the tag rather than the context, so it is the owner whose name
        // the panel shows.
        const int owner = tag(Text11).toInt(&idOk);
        if (!idOk) {
            platform::info(QStringLiteral("请选择业主"));
            return;
        }
        const std::optional<db::Money> amount = readAmount(Text10, false);
        if (!amount)
            return;
        const RecordInput in = fieldsInput(*amount);

        qint64 key = 0;
        int row = 0;
        if (!adding) {
            key = *m_panelKey;
            // Gone means no live row with that key was updated, because it was deleted meanwhile;
            // the grid is then left as it is.
            if (changeAdvance(key, in) == WriteResult::Gone) {
                platform::info(QStringLiteral("该预收记录已被删除，修改未保存"));
                return;
            }
            // The row is looked up by key instead of taken from the current selection, so the grid
            // row that holds this record is the one rewritten. showSaved skips the grid when the
            // row is below 1.
            row = rowOfKey(MSFlexGrid2, key);
            platform::info(QStringLiteral("数据修改成功!"));
        } else {
            key = addAdvance(owner, in);
            // Switching back to change mode before showSaved sets m_panelKey to the new key, so
            // the next 保存 changes the receipt just added instead of adding another.
            setEditMode();
            platform::info(QStringLiteral("数据新增成功!"));
        }
        showSaved(adding, key, row, in);
    });
}

void AdvancesPage::Command10_Click() {
    platform::trapErrors(
        [&] {
            // hasCurrentRow is false when the header row is current or the grid has no data rows.
            if (!hasCurrentRow()) {
                platform::info(QStringLiteral("请选择需要删除的业主预收记录"));
                return;
            }
            if (!platform::askYesNo(QStringLiteral("是否要删除您所选择的记录")))
                return;
            // deleteAdvance only sets sc = 1; Gone is reported when no row matched the key.
            if (deleteAdvance(currentKey()) == WriteResult::Gone) {
                platform::info(QStringLiteral("该预收记录已不存在"));
                return;
            }
            // Removes the row, loads another row or clears the panel, and refreshes the balance.
            dropCurrentRow();
            platform::info(QStringLiteral("数据删除成功！"));
        },
        platform::ErrorWording::SpacedBlank);
}

} // namespace owner
