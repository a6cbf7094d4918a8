/*
 * Lists an office's unified payments for the period and the chosen side in Grid1, and edits them
 * in a panel of boxes in Picture5. listPayments fills the grid, with each row carrying its
 * UnifiedPaymentRow, and then picks a row. loadRow copies that row's payment into the panel and
 * keeps its key in m_panelKey, which save uses in change mode. Command18_0's caption is also the
 * add-mode flag: while it reads "取消", a save inserts a new row instead of rewriting m_panelKey's
 * row. Store calls run inside platform::trapErrors. A change or deletion that finds no row is
 * reported through rowWasThere, which then lists the payments again.
 */
#include "unified_page.h"

#include "common/code_name_list.h"
#include "db/clock.h"
#include "db/column_lengths.h"
#include "db/login_identity.h"
#include "db/money_record.h"
#include "ledger/ledger_widgets.h"
#include "ledger_window.h"
#include "owner_texts.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "platform/twips.h"
#include "unified_store.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace owner {

namespace {

using ledger::labelFor;
using ledger::makeButton;
using ledger::named;

// Ten columns, because Count follows the last of them. The headers and widths arrays in
// initTyfkGrid are sized by it and must keep one entry per column.
constexpr int kCols = int(UnifiedColumn::Count);

constexpr int col(UnifiedColumn c) {
    return int(c);
}
// addMode compares Command18_0's text with kCancelCaption, so these two captions are the page's
// add-mode state and must stay distinct.
const QString kAddCaption = QStringLiteral("新增");
const QString kCancelCaption = QStringLiteral("取消");
// Shown alone in Label29 when no item is chosen yet; showItemBalance appends the amount to it.
const QString kBalanceCaption = QStringLiteral("本项目余额：");
const QString kNotANumber = QStringLiteral("请输入金额，不能输入其他类型数据");
const QString kGoneMeanwhile = QStringLiteral("该付款记录已不存在，可能已被其他用户删除。");

// The item as the list and its pick list show it, "code name".
QString itemEntry(const UnifiedPaymentRow& r) {
    return common::CodeNameList::entry(r.itemCode, r.itemName);
}

QString dateText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

void warn(const QString& text) {
    platform::msgBox(text, platform::Buttons::Ok, platform::Icon::None, QStringLiteral("警告"));
}

// A date as typed: "2024-03-05", "2024-3-5", "2024/3/5", "2024.3.5" or "2024年3月5日".
QDate typedDate(const QString& text) {
    // Single M and d accept one or two digits, so "2024-03-05" already matches the first format.
    // "2024/3/5" fails the first format and matches the second. The first valid parse wins, and
    // text matching no format gives an invalid QDate, which save refuses.
    const QString t = db::trimBlanks(text);
    for (const char* format : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyy年M月d日"}) {
        const QDate d = QDate::fromString(t, QString::fromUtf8(format));
        if (d.isValid())
            return d;
    }
    return {};
}

// Chooses the entry whose code is code; a code the list lacks is added as an entry of its own, so that a save
// writes it back unchanged. An empty code chooses the first entry ("无").
void chooseCode(QComboBox* box, const QString& code, QString (*nameOf)(const QString&)) {
    // Goes back to entry 0 first, so an empty code leaves the first entry chosen even when the
    // previous row had chosen another.
    if (box->count() > 0)
        box->setCurrentIndex(0);
    if (code.isEmpty())
        return;
    int i = common::CodeNameList::indexOfCode(box, code);
    // The added entry is named by nameOf, which may be empty when no row holds the code. A later
    // call with the same code finds this entry, so the list does not grow again.
    if (i < 0) {
        box->addItem(common::CodeNameList::entry(code, nameOf(code)));
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

} // namespace

UnifiedPage::UnifiedPage(OwnerLedgerContext& context, QWidget* parent)
    : LedgerPage(context, ownerLedgerTexts(), parent), m_owners(context) {
    using platform::twipsToPixels;
    Grid1 = named(new platform::FlexGrid(this), "Grid1");
    Picture5 = named(new QWidget(this), "Picture5");
    // Both sizes are converted from twips; the height is panelHeightTwips, which returns 2895.
    Picture5->resize(twipsToPixels(11415), twipsToPixels(panelHeightTwips()));

    // Created in reading order, which is also the tab order.
    Combo10 = named(new QComboBox(Picture5), "Combo10");
    Text16_1 = named(new QLineEdit(Picture5), "Text16_1");
    Command19 = named(new QPushButton(QStringLiteral("▾"), Picture5), "Command19");
    Command19->setAccessibleName(QStringLiteral("日历"));
    Command19->setFixedWidth(twipsToPixels(300));
    Text16_4 = named(new QLineEdit(Picture5), "Text16_4");
    Text16_0 = ledger::makeTextBox(Picture5, "Text16_0", db::kBillNoLength);
    Combo8 = named(new QComboBox(Picture5), "Combo8");
    Combo8->setEditable(true);
    Combo8->setInsertPolicy(QComboBox::NoInsert);
    Combo9 = named(new QComboBox(Picture5), "Combo9");
    Option1_0 = named(new QRadioButton(QStringLiteral("业主"), Picture5), "Option1_0");
    Option1_1 = named(new QRadioButton(QStringLiteral("员工"), Picture5), "Option1_1");
    // side() reads this button, so a new page lists and balances the owner side until 员工 is
    // chosen.
    Option1_0->setChecked(true);
    Label29 = named(new QLabel(kBalanceCaption, Picture5), "Label29");
    Label29->setStyleSheet(QStringLiteral("color: #C00000;"));
    Text16_2 = ledger::makeMemoBox(Picture5, "Text16_2", db::kSummaryLength);
    Text16_3 = ledger::makeMemoBox(Picture5, "Text16_3", db::kRemarkLength);

    Command18_0 = makeButton(Picture5, QStringLiteral("Command18_0"), kAddCaption);
    Command18_1 = makeButton(Picture5, QStringLiteral("Command18_1"), QStringLiteral("保存"));
    Command18_4 = makeButton(Picture5, QStringLiteral("Command18_4"), QStringLiteral("删除"));
    Command18_2 = makeButton(Picture5, QStringLiteral("Command18_2"), QStringLiteral("输出至Excel"));
    Command18_3 = makeButton(Picture5, QStringLiteral("Command18_3"), QStringLiteral("退出"));

    // Six columns: labels in columns 0, 2 and 4, fields in 1, 3 and 5. Only the field columns and
    // the memo row stretch.
    auto* form = new QGridLayout(Picture5);
    form->setContentsMargins(twipsToPixels(120), twipsToPixels(60), twipsToPixels(120), twipsToPixels(60));
    form->setHorizontalSpacing(twipsToPixels(90));
    form->setVerticalSpacing(twipsToPixels(45));
    auto* dateBox = new QHBoxLayout;
    dateBox->setSpacing(0);
    dateBox->addWidget(Text16_1);
    dateBox->addWidget(Command19);
    form->addWidget(labelFor(Picture5, QStringLiteral("付款项目"), Combo10), 0, 0);
    form->addWidget(Combo10, 0, 1);
    form->addWidget(labelFor(Picture5, QStringLiteral("付款日期"), Text16_1), 0, 2);
    form->addLayout(dateBox, 0, 3);
    form->addWidget(labelFor(Picture5, QStringLiteral("付款金额"), Text16_4), 0, 4);
    form->addWidget(Text16_4, 0, 5);
    form->addWidget(labelFor(Picture5, QStringLiteral("凭证号码"), Text16_0), 1, 0);
    form->addWidget(Text16_0, 1, 1);
    form->addWidget(labelFor(Picture5, QStringLiteral("付款人"), Combo8), 1, 2);
    form->addWidget(Combo8, 1, 3);
    form->addWidget(labelFor(Picture5, QStringLiteral("付款方式"), Combo9), 1, 4);
    form->addWidget(Combo9, 1, 5);
    auto* sideRow = new QHBoxLayout;
    sideRow->addWidget(Option1_0);
    sideRow->addWidget(Option1_1);
    sideRow->addSpacing(twipsToPixels(600));
    sideRow->addWidget(Label29, 1);
    form->addLayout(sideRow, 2, 1, 1, 5);
    form->addWidget(labelFor(Picture5, QStringLiteral("用途"), Text16_2), 3, 0, Qt::AlignTop);
    form->addWidget(Text16_2, 3, 1, 1, 2);
    form->addWidget(labelFor(Picture5, QStringLiteral("备注"), Text16_3), 3, 3, Qt::AlignTop | Qt::AlignRight);
    form->addWidget(Text16_3, 3, 4, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {Command18_0, Command18_1, Command18_4, Command18_2, Command18_3})
        buttons->addWidget(b);
    form->addLayout(buttons, 4, 0, 1, 6);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    form->setColumnStretch(5, 1);
    form->setRowStretch(3, 1);

    // A child of the page rather than of Picture5, so toggleCalendar can place it above the date
    // box and outside the panel. It stays hidden until Command19 is clicked.
    MonthView1 = new QCalendarWidget(this);
    MonthView1->setObjectName(QStringLiteral("MonthView1"));
    MonthView1->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    MonthView1->setSelectedDate(db::today());
    MonthView1->adjustSize();
    MonthView1->hide();

    connect(Grid1, &platform::FlexGrid::cellClicked, this, [this] { loadRow(); });
    // activated fires only on a user's choice, not on setCurrentIndex, so loadRow calls
    // showItemBalance itself.
    connect(Combo10, &QComboBox::activated, this, [this] { showItemBalance(); });
    connect(Command18_0, &QPushButton::clicked, this, [this] { toggleAddMode(); });
    connect(Command18_1, &QPushButton::clicked, this, [this] { save(); });
    connect(Command18_4, &QPushButton::clicked, this, [this] { deletePayment(); });
    connect(Command18_2, &QPushButton::clicked, this, [this] { exportGrid(); });
    closeLedgerOn(Command18_3);
    connect(Command19, &QPushButton::clicked, this, [this] { toggleCalendar(); });
    // Writes the picked date in the same format dateText uses and closes the calendar.
    connect(MonthView1, &QCalendarWidget::clicked, this, [this](QDate d) {
        Text16_1->setText(d.toString(QStringLiteral("yyyy-MM-dd")));
        MonthView1->hide();
    });

    initTyfkGrid();
}

QString UnifiedPage::side() const {
    // Any state other than 业主 checked is the employee side. The side filters both the list and the
    // item balance.
    return Option1_0->isChecked() ? db::kOwner : db::kEmployee;
}

bool UnifiedPage::addMode() const {
    return Command18_0->text() == kCancelCaption;
}

// One fixed header row and one fixed first column. setRow(0) leaves no payment row current until
// listPayments chooses one.
void UnifiedPage::initTyfkGrid() {
    platform::FlexGrid* g = Grid1;
    g->setRows(1);
    g->setCols(kCols);
    g->setFixedRows(1);
    g->setFixedCols(1);
    static const char16_t* const headers[kCols] = {u"序",       u"付款项目", u"付款日期", u"用途",     u"金额",
                                                   u"付款方式", u"凭证号码", u"付款人",   u"对象类型", u"备注"};
    static const int widths[kCols] = {500, 2500, 1600, 4000, 1600, 1600, 1600, 1600, 1600, 4000};
    for (int c = 0; c < kCols; ++c) {
        // Only the amount column is right-aligned; every header cell is centred.
        g->setColAlignment(c, c == col(UnifiedColumn::Amount) ? platform::AlignRightCenter : platform::AlignLeftCenter);
        g->setFixedAlignment(c, platform::AlignCenterCenter);
        g->setTextMatrix(0, c, QString::fromUtf16(headers[c]));
        g->setColWidth(c, widths[c]);
    }
    g->setRow(0);
}

void UnifiedPage::loadItems() {
    platform::trapErrors(
        [&] {
            Combo10->clear();
            for (const auto& [code, name] : collectAndPayItems())
                Combo10->addItem(common::CodeNameList::entry(code, name));
            // No item is chosen after a refill, so showItemBalance does nothing until the user
            // picks one.
            Combo10->setCurrentIndex(-1);
        },
        platform::ErrorWording::SpacedBlank);
}

// Unlike clearTyfkInput, this keeps the three pick lists, the date default and m_panelKey as they
// are.
void UnifiedPage::clearInputs() {
    for (QLineEdit* box : {Text16_0, Text16_1, Text16_4})
        box->clear();
    Text16_2->clear();
    Text16_3->clear();
}

void UnifiedPage::clearTyfkInput() {
    // The payer and method lists are reset only when both have entries; otherwise both keep their
    // choice.
    if (Combo8->count() > 0 && Combo9->count() > 0) {
        Combo8->setCurrentIndex(0);
        Combo9->setCurrentIndex(0);
    }
    if (Combo10->count() > 0)
        Combo10->setCurrentIndex(-1);
    Text16_0->clear();
    Text16_1->setText(db::today().toString(QStringLiteral("yyyy-MM-dd")));
    Text16_2->clear();
    Text16_3->clear();
    Text16_4->clear();
    // With no key, a save outside add mode has no row to change and only lists the payments again.
    m_panelKey.reset();
}

void UnifiedPage::TyfkRecord() {
    listPayments(std::nullopt);
}

void UnifiedPage::listPayments(std::optional<qint64> preferredKey) {
    platform::FlexGrid* g = Grid1;
    const QString office = m_owners.currentOfficeCode();
    // With no office, the grid is cut to its header row and the panel is left as it was.
    if (office.isEmpty()) {
        g->setRows(1);
        return;
    }
    // trapErrors reports a failing statement and returns false. The grid is then left untouched,
    // because the failure comes before setBody.
    const bool listed = platform::trapErrors([&] {
        const QList<UnifiedPaymentRow> rows = unifiedPayments(office, side(), context().period());
        QVector<QStringList> body;
        QVector<QVariant> payments;
        body.reserve(rows.size());
        payments.reserve(rows.size());
        for (const UnifiedPaymentRow& r : rows) {
            // The 序 text is taken before the append, so the first row reads "1", the second "2".
            body.append({QString::number(body.size() + 1), itemEntry(r), dateText(r.date), r.summary,
                         r.amount.toString(), r.method, r.billNo, r.payer, r.side, r.remark});
            payments.append(QVariant::fromValue(r));
        }
        // The old body is dropped before the new one is set.
        g->setRows(1);
        g->setBody(std::move(body), std::move(payments));
    });
    if (!listed)
        return;
    // Only the header row is left, so the panel is emptied and the balance label cleared.
    if (g->rows() <= 1) {
        clearTyfkInput();
        Label29->clear();
        return;
    }
    // Falls back to the first row when no key is given or the key is not listed. For example, a
    // payment just added with a date outside the period is not among the rows, so row 1 is loaded.
    int current = 1;
    if (preferredKey) {
        for (int r = 1; r < g->rows(); ++r) {
            const std::optional<UnifiedPaymentRow> payment = paymentAt(r);
            if (payment && payment->key == *preferredKey) {
                current = r;
                break;
            }
        }
    }
    g->setRow(current);
    loadRow();
}

void UnifiedPage::loadRow() {
    platform::FlexGrid* g = Grid1;
    // Row 0 is the header, so a call with only the header row, or the header current, does
    // nothing.
    if (g->rows() <= 1 || g->row() < 1)
        return;
    platform::trapErrors([&] {
        const int r = g->row();
        const std::optional<UnifiedPaymentRow> payment = paymentAt(r);
        if (!payment)
            return;
        const QString item = itemEntry(*payment);
        // Searches for the whole "code name" text, so an item whose name has changed since the
        // list was filled is not found and falls into the branch below.
        int i = Combo10->findText(item, Qt::MatchExactly);
        if (i < 0 && !item.isEmpty()) {
            // An item added after the window filled its list.
            Combo10->addItem(item);
            i = Combo10->count() - 1;
        }
        Combo10->setCurrentIndex(i);
        // With no entry chosen (an empty item text), the balance label keeps its previous text.
        if (i >= 0)
            showItemBalance();
        chooseCode(Combo8, payment->payer, &employeeName);
        chooseCode(Combo9, payment->method, &paymentMethodName);
        Text16_1->setText(dateText(payment->date));
        Text16_4->setText(payment->amount.toString());
        ledger::setMemoText(Text16_2, payment->summary);
        Text16_0->setText(payment->billNo);
        ledger::setMemoText(Text16_3, payment->remark);
        // Only the radio buttons change here; the list is not filtered again by the new side.
        if (payment->side == db::kOwner)
            Option1_0->setChecked(true);
        else
            Option1_1->setChecked(true);
        // Set after every box is filled, so an error thrown by one of the name lookups above
        // leaves the previous key in place.
        m_panelKey = payment->key;
        g->selectRow(r);
    });
}

void UnifiedPage::showItemBalance() {
    if (Combo10->currentIndex() < 0)
        return;
    platform::trapErrors(
        [&] {
            // The item code is taken from the "code name" entry. The balance covers every date,
            // not just the listed period.
            const QString code = common::CodeNameList::code(Combo10->currentText());
            const db::Money balance = itemBalance(m_owners.currentOfficeCode(), code, side());
            Label29->setText(kBalanceCaption + balance.toString());
        },
        platform::ErrorWording::SpacedBlank);
}

// Entering add mode empties the panel and flips the caption. Leaving it restores the current row's
// payment, or an empty panel when nothing is listed.
void UnifiedPage::toggleAddMode() {
    if (!addMode()) {
        clearTyfkInput();
        // The new payment has no item yet, so no balance either; choosing one shows its balance.
        Label29->setText(kBalanceCaption);
        Command18_0->setText(kCancelCaption);
        ledger::focusFirstBox(Picture5);
        return;
    }
    Command18_0->setText(kAddCaption);
    if (Grid1->rows() <= 1)
        clearTyfkInput();
    else
        loadRow();
}

void UnifiedPage::save() {
    const bool adding = addMode();
    // Outside add mode with no payment loaded, there is nothing to change, so the list is only
    // refreshed.
    if (!adding && !m_panelKey) {
        TyfkRecord();
        return;
    }
    const QDate date = typedDate(Text16_1->text());
    if (!date.isValid()) {
        warn(QStringLiteral("请输入正确的日期!"));
        return;
    }
    if (Combo10->currentIndex() < 0) {
        warn(QStringLiteral("必须选择付款项目!"));
        return;
    }
    // An empty amount is 0; anything else must be wholly an amount.
    db::Money amount;
    // Blank text, spaces included, leaves the default amount; otherwise the untrimmed text is
    // handed to Money::parse.
    if (!db::trimBlanks(Text16_4->text()).isEmpty()) {
        const std::optional<db::Money> parsed = db::Money::parse(Text16_4->text());
        if (!parsed) {
            warn(kNotANumber);
            Text16_4->setFocus();
            return;
        }
        amount = *parsed;
    }

    UnifiedPaymentEntry e;
    e.side = side();
    e.itemCode = common::CodeNameList::code(Combo10->currentText());
    // Combo8 takes typing, so the payer code is read from whatever text the box holds, typed or
    // chosen.
    e.payer = common::CodeNameList::code(Combo8->currentText());
    e.method = common::CodeNameList::code(Combo9->currentText());
    e.date = date;
    e.amount = amount;
    e.summary = ledger::memoText(Text16_2);
    e.billNo = Text16_0->text();
    e.remark = ledger::memoText(Text16_3);
    const QString office = m_owners.currentOfficeCode();
    const QString operatorCode = db::loginIdentity().employeeNo;

    if (adding) {
        const auto key = platform::trapErrors([&] { return addUnifiedPayment(e, office, operatorCode, db::today()); });
        // An empty result means the insert failed and was reported; the page stays in add mode
        // with the typed values kept.
        if (!key)
            return;
        Command18_0->setText(kAddCaption);
        platform::info(QStringLiteral("数据新增成功!"));
        // The new row becomes the panel's record, so the next save changes exactly that row.
        listPayments(*key);
        return;
    }
    // A trapped failure gives nullopt and stops here without a further message. A missing row is
    // reported and the list is shown again.
    if (!rowWasThere(platform::trapErrors(
            [&] { return updateUnifiedPayment(*m_panelKey, e, office, operatorCode, db::today()); })))
        return;
    platform::info(QStringLiteral("数据修改成功!"));
    // Lists again from the first row rather than the edited one, so the panel then shows row 1.
    TyfkRecord();
}

void UnifiedPage::deletePayment() {
    platform::FlexGrid* g = Grid1;
    if (g->rows() <= 1 || g->row() < 1)
        return;
    const int r = g->row();
    // The row is named by its 序 cell, so the number asked about is its position in the list.
    const QString question =
        QStringLiteral("确定要删除第【") + g->textMatrix(r, col(UnifiedColumn::Number)) + QStringLiteral("】条记录吗?");
    if (platform::msgBox(question, platform::Buttons::YesNo, platform::Icon::None, QStringLiteral("警告")) !=
        platform::Answer::Yes)
        return;
    // The payment is read from the row only after the answer, by the row number taken before the
    // dialog.
    const std::optional<UnifiedPaymentRow> payment = paymentAt(r);
    if (!payment || !rowWasThere(platform::trapErrors([&] { return deleteUnifiedPayment(payment->key); })))
        return;
    // Two rows mean the header plus the one just deleted, so the grid is emptied without running
    // the query again.
    if (g->rows() == 2) {
        g->setRows(1);
        clearTyfkInput();
    } else {
        TyfkRecord();
    }
    warn(QStringLiteral("删除结束!"));
}

std::optional<UnifiedPaymentRow> UnifiedPage::paymentAt(int row) const {
    // The payment stored with the row by setBody in listPayments.
    return Grid1->rowValue<UnifiedPaymentRow>(row);
}

bool UnifiedPage::rowWasThere(std::optional<bool> found) {
    // nullopt means the trapped call failed and was already reported, so it returns false with no
    // message. false means the row was gone: that is said and the list is shown again. true passes
    // straight through.
    if (found && !*found) {
        platform::info(kGoneMeanwhile);
        TyfkRecord();
    }
    return found.value_or(false);
}

void UnifiedPage::toggleCalendar() {
    if (MonthView1->isVisible()) {
        MonthView1->hide();
        return;
    }
    // Opens upwards: left edge on the date box's left edge, bottom edge on its top edge.
    const QPoint boxTopLeft = Text16_1->mapTo(this, QPoint(0, 0));
    MonthView1->move(boxTopLeft.x(), boxTopLeft.y() - MonthView1->height());
    MonthView1->show();
    MonthView1->raise();
}

} // namespace owner
