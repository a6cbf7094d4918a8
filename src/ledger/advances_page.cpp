/*
 * Builds the advance-receipts page: its grid MSFlexGrid2 and the entry panel Picture3. The panel's
 * widgets are created, placed in a four-row labelled form with a button row, and then handed to
 * the shared EntryPage through setFields. The page's behaviour comes from those roles rather than
 * from this file.
 */
#include "advances_page.h"

#include "db/column_lengths.h"
#include "ledger_widgets.h"
#include "platform/flex_grid.h"
#include "platform/twips.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ledger {

AdvancesPage::AdvancesPage(LedgerContext& context, const LedgerTexts& texts, QWidget* parent)
    : EntryPage(context, texts, RecordKind::Advance, parent) {
    MSFlexGrid2 = named(new platform::FlexGrid(this), "MSFlexGrid2");
    Picture3 = named(new QWidget(this), "Picture3");
    // The panel width is fixed in twips and converted to pixels; the height comes from
    // panelHeightTwips.
    Picture3->resize(platform::twipsToPixels(11415), platform::twipsToPixels(panelHeightTwips()));

    // Created in reading order, which is also the tab order.
    Text11 = named(new QLineEdit(Picture3), "Text11");
    // The name is read-only because it shows the current party rather than typed input.
    Text11->setReadOnly(true);
    Text10 = named(new QLineEdit(Picture3), "Text10");
    DTPicker1 = makeDateEdit(Picture3, "DTPicker1");
    Combo7 = makeList(Picture3, "Combo7", true);
    Combo5 = makeList(Picture3, "Combo5", false);
    // Each text box is capped at its column's declared length from db, so typed text fits the
    // column it is written to.
    Text13 = makeTextBox(Picture3, "Text13", db::kInvoiceNoLength);
    Text15 = makeTextBox(Picture3, "Text15", db::kSummaryLength);
    Combo4 = makeList(Picture3, "Combo4", this->texts().methodTyped);
    Text12 = makeTextBox(Picture3, "Text12", db::kBillNoLength);
    Text14 = makeMemoBox(Picture3, "Text14", db::kRemarkLength);
    Command8 = makeButton(Picture3, QStringLiteral("Command8"), QStringLiteral("新增"));
    Command9 = makeButton(Picture3, QStringLiteral("Command9"), QStringLiteral("保存"));
    Command10 = makeButton(Picture3, QStringLiteral("Command10"), QStringLiteral("删除"));
    Command11 = makeButton(Picture3, QStringLiteral("Command11"), QStringLiteral("输出到Excel"));
    Command7 = makeButton(Picture3, QStringLiteral("Command7"), QStringLiteral("退出"));

    QGridLayout* form = makePanelForm(Picture3);
    // The second and third arguments are the row and start column. Fields start at columns 0, 2, 4
    // and 6. 摘要 spans 3 and 备注 spans 7, so both run to the last column.
    addField(form, 0, 0, QStringLiteral("姓名"), Text11);
    addField(form, 0, 2, QStringLiteral("金额"), Text10);
    addField(form, 0, 4, QStringLiteral("收款日期"), DTPicker1);
    addField(form, 0, 6, QStringLiteral("收款人"), Combo7);
    addField(form, 1, 0, QStringLiteral("开票类型"), Combo5);
    addField(form, 1, 2, QStringLiteral("开票号"), Text13);
    addField(form, 1, 4, QStringLiteral("摘要"), Text15, 3);
    addField(form, 2, 0, QStringLiteral("收款方式"), Combo4);
    addField(form, 2, 2, QStringLiteral("票据号"), Text12);
    addField(form, 3, 0, QStringLiteral("备注"), Text14, 7);
    finishPanelForm(form, {Command8, Command9, Command10, Command11, Command7});

    // These designated initialisers must follow the field struct's declaration order, which C++
    // requires.
    setFields({.name = Text11,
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
               .save = Command9,
               .remove = Command10,
               .exportGrid = Command11,
               .exit = Command7});
}

} // namespace ledger
