/*
 * Builds the two pages of the other-party ledger from per-page setups and plugs their
 * page-specific parts into EntryPage. The constructor lays out the period and office bar, the
 * grid, the entry panel and a floating item tree, then hands the panel's controls to EntryPage
 * through setFields. The hidden period box m_periodBox records the listed period: loadPeriod and
 * listMonth write it, while listedPeriod and recordsToList read it. The overrides partyForSave,
 * recordsToList, showRowExtras, addShownExtras and clearExtras supply the name and office, which
 * EntryPage leaves to the page.
 */
#include "other_page.h"

#include "common/code_name_list.h"
#include "common/grid_routines.h"
#include "common/input_names.h"
#include "common/item_categories.h"
#include "db/column_lengths.h"
#include "ledger/item_picker.h"
#include "ledger/ledger_widgets.h"
#include "other_texts.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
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
#include <QVBoxLayout>

namespace other {

namespace {

using ledger::labelFor;
using ledger::named;
using platform::twipsToPixels;

// The setup holds control names as Latin-1 C strings; makeButton takes them as QString.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    return ledger::makeButton(parent, QString::fromLatin1(name), caption);
}

} // namespace

const OtherPageSetup& receiptPageSetup() {
    // A function-local static, so the reference each OtherPage keeps in m_setup stays valid for
    // the page's life. Values follow OtherPageSetup's member order: kind, item root, the five
    // captions, then the control names.
    static const OtherPageSetup setup{ledger::RecordKind::Receipt,
                                      common::ItemCategories::Income,
                                      QStringLiteral("收款年月"),
                                      QStringLiteral("名称"),
                                      QStringLiteral("收款日期"),
                                      QStringLiteral("收款方式"),
                                      QStringLiteral("收款人"),
                                      "Combo9",
                                      "Combo10",
                                      "Command13",
                                      "Combo7",
                                      "Text15",
                                      "MSFlexGrid1",
                                      "TreeView2",
                                      "Text1",
                                      "Text2",
                                      "Command1",
                                      "Text3",
                                      "DTPicker2",
                                      "Combo2",
                                      "Text4",
                                      "Text7",
                                      "Combo3",
                                      "Text5",
                                      "Combo1",
                                      "Text8",
                                      "Command5",
                                      "Command2",
                                      "Command3",
                                      "Command4",
                                      "Command6"};
    return setup;
}

const OtherPageSetup& paymentPageSetup() {
    // Same layout as the receipts setup, with the Payment kind, the Expense item root and payment
    // captions and names.
    static const OtherPageSetup setup{ledger::RecordKind::Payment,
                                      common::ItemCategories::Expense,
                                      QStringLiteral("付款年月"),
                                      QStringLiteral("名称 "),
                                      QStringLiteral("付款日期"),
                                      QStringLiteral("付款方式"),
                                      QStringLiteral("付款人"),
                                      "Combo11",
                                      "Combo12",
                                      "Command14",
                                      "Combo8",
                                      "Text16",
                                      "MSFlexGrid2",
                                      "TreeView1",
                                      "Text6",
                                      "Text9",
                                      "Command7",
                                      "Text10",
                                      "DTPicker1",
                                      "Combo5",
                                      "Text11",
                                      "Text13",
                                      "Combo6",
                                      "Text12",
                                      "Combo4",
                                      "Text14",
                                      "Command11",
                                      "Command10",
                                      "Command9",
                                      "Command8",
                                      "Command12"};
    return setup;
}

// EntryPage receives the shared other-ledger texts and this page's record kind; m_setup keeps the
// setup for loadItemTree and recordsToList.
OtherPage::OtherPage(ledger::LedgerContext& context, const OtherPageSetup& setup, QWidget* parent)
    : EntryPage(context, otherLedgerTexts(), setup.kind, parent), m_setup(setup) {
    // The bar: period, 刷新 and office.
    m_year = ledger::makeList(this, setup.year, false);
    // Widths are given in twips and converted, like every size on the page.
    m_year->setFixedWidth(twipsToPixels(975));
    m_month = ledger::makeList(this, setup.month, false);
    m_month->setFixedWidth(twipsToPixels(735));
    m_refresh = button(this, setup.refresh, QStringLiteral("刷新"));
    m_office = ledger::makeList(this, setup.office, false);
    m_office->setMinimumWidth(twipsToPixels(2790));
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(setup.periodCaption, this));
    bar->addWidget(m_year);
    bar->addWidget(labelFor(this, QStringLiteral("年"), m_year));
    bar->addWidget(m_month);
    bar->addWidget(labelFor(this, QStringLiteral("月"), m_month));
    bar->addWidget(m_refresh);
    bar->addSpacing(twipsToPixels(300));
    bar->addWidget(labelFor(this, QStringLiteral("管理处"), m_office));
    bar->addWidget(m_office);
    bar->addStretch();

    m_grid = named(new platform::FlexGrid(this), setup.grid);
    m_panel = new QWidget(this);
    // The panel's height is fixed at panelHeightTwips() (3300 twips), so only the grid takes up
    // the page's spare height.
    m_panel->setFixedHeight(twipsToPixels(panelHeightTwips()));

    // Created in reading order, which is also the tab order.
    QWidget* p = m_panel;
    // The name box holds the party for partyForSave and is limited to db::kNameLength.
    QLineEdit* name = m_name = ledger::makeTextBox(p, setup.name, db::kNameLength);
    auto* item = named(new QLineEdit(p), setup.item);
    // Read-only: the item is filled only through the picker, never typed.
    item->setReadOnly(true);
    auto* treeButton = named(new QToolButton(p), setup.treeButton);
    treeButton->setText(QStringLiteral("…"));
    treeButton->setAccessibleName(QStringLiteral("选择项目"));
    auto* amount = named(new QLineEdit(p), setup.amount);
    QDateEdit* date = ledger::makeDateEdit(p, setup.date);
    QComboBox* invoiceType = ledger::makeList(p, setup.invoiceType, false);
    QLineEdit* invoiceNo = ledger::makeTextBox(p, setup.invoiceNo, db::kInvoiceNoLength);
    QLineEdit* summary = ledger::makeTextBox(p, setup.summary, db::kSummaryLength);
    QComboBox* method = ledger::makeList(p, setup.method, false);
    QLineEdit* billNo = ledger::makeTextBox(p, setup.billNo, db::kBillNoLength);
    // The third makeList argument comes from texts().collectorTyped, which the other-ledger texts
    // set for receipts; payments keep the EntryTexts default.
    QComboBox* person = ledger::makeList(p, setup.person, texts().collectorTyped);
    QPlainTextEdit* remark = ledger::makeMemoBox(p, setup.remark, db::kRemarkLength);
    QPushButton* add = button(p, setup.add, QStringLiteral("新增"));
    QPushButton* save = button(p, setup.save, QStringLiteral("保存"));
    QPushButton* remove = button(p, setup.remove, QStringLiteral("删除"));
    QPushButton* exportGrid = button(p, setup.exportGrid, QStringLiteral("输出到Excel"));
    QPushButton* exit = button(p, setup.exit, QStringLiteral("退出"));
    // 退出 is left out, so a page locked by lockWrites can still be closed.
    m_writeButtons = {add, save, remove, exportGrid};
    // The listed period is kept out of sight at the start of the buttons' row.
    m_periodBox = named(new QLineEdit(p), setup.periodBox);
    m_periodBox->setAccessibleName(QStringLiteral("期间"));
    m_periodBox->hide();

    QGridLayout* form = makePanelForm(p);
    auto* itemBox = new QHBoxLayout;
    itemBox->setSpacing(0);
    itemBox->addWidget(item);
    itemBox->addWidget(treeButton);
    // Fields sit at even columns with their label before them; 摘要 spans 3 columns and 备注 spans 7,
    // so each fills the rest of its row.
    addField(form, 0, 0, setup.nameCaption, name);
    addField(form, 0, 2, QStringLiteral("项目"), item, itemBox);
    addField(form, 0, 4, QStringLiteral("金额"), amount);
    addField(form, 0, 6, setup.dateCaption, date);
    addField(form, 1, 0, QStringLiteral("开票类型"), invoiceType);
    addField(form, 1, 2, QStringLiteral("开票号"), invoiceNo);
    addField(form, 1, 4, QStringLiteral("摘要"), summary, 3);
    addField(form, 2, 0, setup.methodCaption, method);
    addField(form, 2, 2, QStringLiteral("票据号"), billNo);
    addField(form, 2, 4, setup.personCaption, person);
    addField(form, 3, 0, QStringLiteral("备注"), remark, 7);
    finishPanelForm(form, {add, save, remove, exportGrid, exit});

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(twipsToPixels(60), twipsToPixels(60), twipsToPixels(60), twipsToPixels(60));
    page->addLayout(bar);
    // Stretch 1 gives all spare height to the grid; the bar and the fixed-height panel keep their
    // size.
    page->addWidget(m_grid, 1);
    page->addWidget(m_panel);

    // The item tree drops over the grid from the item box.
    m_tree = named(new platform::TreeView(this), setup.tree);
    m_tree->setAccessibleName(QStringLiteral("项目"));
    m_tree->resize(twipsToPixels(2475), twipsToPixels(2505));
    // The picker ties the tree to the item box and the amount box.
    m_picker = new ledger::ItemPicker(m_tree, item, amount, ledger::ItemPicker::Opens::Upwards);
    connect(treeButton, &QToolButton::clicked, this, [this] { m_picker->toggle(); });
    connect(m_refresh, &QPushButton::clicked, this, [this] { refresh(); });

    // Hands the panel's controls to EntryPage. Designated initializers must follow the declaration
    // order of the struct's members.
    setFields({.name = name,
               .item = item,
               .amount = amount,
               .date = date,
               .invoiceType = invoiceType,
               .invoiceNo = invoiceNo,
               .summary = summary,
               .method = method,
               .billNo = billNo,
               .collector = person,
               .remark = remark,
               .add = add,
               .save = save,
               .remove = remove,
               .exportGrid = exportGrid,
               .exit = exit});
}

void OtherPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
}

// Records the preset period as the listed one, so listedPeriod() has a value before the first
// listing.
void OtherPage::loadPeriod() {
    ledger::fillPeriodLists(m_year, m_month);
    m_periodBox->setText(ledger::periodOf(m_year, m_month));
}

QString OtherPage::listedPeriod() const {
    return m_periodBox->text();
}

// Appends to the list; a second call would add every office again.
void OtherPage::addOffices(const QList<common::Office>& offices) {
    for (const common::Office& o : offices)
        m_office->addItem(common::officeEntry(o));
    ledger::chooseFirst(m_office);
}

void OtherPage::loadItemTree() {
    // m_setup.itemRoot is Income for receipts and Expense for payments, so each page picks only
    // its own items.
    m_picker->load(m_setup.itemRoot, common::ItemCategories::Order::ByName);
}

void OtherPage::listMonth(const QString& period) {
    // The period box is written before listRecords, because recordsToList reads it through
    // listedPeriod().
    m_periodBox->setText(period);
    listRecords();
    common::WidenGridColumns(m_grid, m_grid);
}

std::optional<QList<ledger::RecordRow>> OtherPage::recordsToList() const {
    // Without a chosen office the listing gets an empty list, not std::nullopt.
    if (m_office->currentIndex() < 0)
        return QList<ledger::RecordRow>();
    return ledger::listOfficeRecords(m_setup.kind, ledger::PartyKind::Other,
                                     common::CodeNameList::code(m_office->currentText()),
                                     ledger::periodOrThrow(listedPeriod()));
}

std::optional<ledger::Party> OtherPage::partyForSave() const {
    // Only an empty box is no name: blanks are one.
    if (m_name->text().isEmpty()) {
        platform::info(QStringLiteral("请输入名称"));
        return std::nullopt;
    }
    // With the name present, an office must still be chosen; focus goes to the office list so the
    // user can pick one.
    if (m_office->currentIndex() < 0) {
        platform::info(QStringLiteral("请选择管理处"));
        m_office->setFocus();
        return std::nullopt;
    }
    // The office is taken from the list at save time. The name is passed as typed, and the text
    // rules in other_texts apply any trimming.
    return ledger::Party::other(m_name->text(), common::CodeNameList::code(m_office->currentText()));
}

void OtherPage::showRowExtras(const ledger::RecordRow& row) {
    m_name->setText(row.partyName);
    // showCode selects the row's office in the list by code; the office name is passed with it.
    ledger::showCode(m_office, row.officeCode, row.officeName);
}

void OtherPage::addShownExtras(ledger::RecordRow& shown) const {
    // The shown row takes the office chosen now, matching the office partyForSave wrote into.
    shown.officeCode = common::CodeNameList::code(m_office->currentText());
    shown.officeName = common::CodeNameList::name(m_office->currentText());
}

void OtherPage::clearExtras() {
    // Only the name is cleared; the office choice stays for the next record.
    m_name->clear();
}

// Unlike reloadPayments, this takes the period from the year and month lists, so a new choice
// there becomes the listed period.
void OtherPage::refresh() {
    platform::trapErrors([&] {
        // The panel is emptied first, so no row from the old listing stays loaded in it.
        clearInput();
        listMonth(ledger::periodOf(m_year, m_month));
    });
}

// Nothing in this file enables these buttons again.
void OtherPage::lockWrites() {
    for (QPushButton* b : m_writeButtons)
        b->setEnabled(false);
}

} // namespace other
