/*
 * Builds the shared payment form and, on it, the advance payout dialog. The base constructor lays
 * every field out in a fixed-size grid and wires 确定 to the virtual save(), so each subclass
 * decides what a save stores. fields() collects the form into PaymentFields, and finishSave()
 * refreshes the ledger and closes once something is stored. AdvancePaymentDialog adds an item tree
 * opened by the picker button, fills the name, balance, date and lists in load(), and in save()
 * checks the item and the amount before it inserts one payout drawn from the advance balance.
 */
#include "payment_form_dialog.h"

#include "common/code_name_list.h"
#include "db/clock.h"
#include "db/column_lengths.h"
#include "db/login_identity.h"
#include "item_picker.h"
#include "ledger_context.h"
#include "ledger_widgets.h"
#include "platform/message_box.h"
#include "platform/tree_view.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <functional>

namespace ledger {

namespace {

QPlainTextEdit* multiLine(QWidget* parent, const char* name, int length) {
    QPlainTextEdit* edit = makeMemoBox(parent, name, length);
    edit->setFixedHeight(60);
    return edit;
}

// The system's short date, with the year in four digits: a two-digit year typed into the box would be taken
// for one of the 1900s.
QString shortDateFormat() {
    // For example, a short format of "d/M/yy" becomes "d/M/yyyy". A format that already has
    // "yyyy", or has no "yy" at all, is returned unchanged.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

} // namespace

PaymentFormDialog::PaymentFormDialog(LedgerContext& context, const Party& party, const QString& caption,
                                     bool withPicker, QWidget* parent)
    : FirstShowDialog(parent), m_context(context), m_party(party) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dialog is not deleted when it closes, so whoever opened it still holds a valid object
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // The name, balance and item boxes are read-only. The item changes through setItem, which also
    // writes the code into the Tag that itemCode() reads.
    Text6 = named(new QLineEdit(this), "Text6");
    Text6->setReadOnly(true);
    Text1 = named(new QLineEdit(this), "Text1");
    Text1->setReadOnly(true);
    Text2 = named(new QLineEdit(this), "Text2");
    Text2->setReadOnly(true);
    // Made right after the item box, so that Tab reaches it next, as the receipt pages' picker button.
    if (withPicker) {
        m_pickerButton = named(new QToolButton(this), "Command1");
        m_pickerButton->setText(QStringLiteral("…"));
        m_pickerButton->setAccessibleName(QStringLiteral("选择项目"));
    }
    // The remaining fields are created in reading order, left column then right, row by row, which
    // is the order Tab follows by default.
    Text3 = named(new QLineEdit(this), "Text3");
    DTPicker1 = makeDateEdit(this, "DTPicker1");
    Combo1 = makeList(this, "Combo1", false);
    Combo2 = makeList(this, "Combo2", false);
    Text4 = makeTextBox(this, "Text4", db::kInvoiceNoLength);
    Combo3 = makeList(this, "Combo3", false);
    Text5 = makeTextBox(this, "Text5", db::kBillNoLength);
    Text7 = multiLine(this, "Text7", db::kSummaryLength);
    Text8 = multiLine(this, "Text8", db::kRemarkLength);
    Command2 = dialogButton(this, "Command2", QStringLiteral("确定"));
    Command6 = dialogButton(this, "Command6", QStringLiteral("取消"));

    auto* item = new QHBoxLayout;
    item->setSpacing(2);
    item->addWidget(Text2);
    if (m_pickerButton)
        item->addWidget(m_pickerButton);

    // Seven rows of label-field pairs in four columns. Both field columns keep at least 190
    // pixels, and summary and remark span columns 1 to 3 with their labels aligned to the top
    // right.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnMinimumWidth(1, 190);
    grid->setColumnMinimumWidth(3, 190);
    grid->addWidget(fieldLabelFor(this, QStringLiteral("姓名"), Text6), 0, 0);
    grid->addWidget(Text6, 0, 1);
    grid->addWidget(fieldLabelFor(this, QStringLiteral("预收余额"), Text1), 0, 2);
    grid->addWidget(Text1, 0, 3);
    grid->addWidget(fieldLabelFor(this, QStringLiteral("项目"), Text2), 1, 0);
    grid->addLayout(item, 1, 1);
    grid->addWidget(fieldLabelFor(this, QStringLiteral("金额"), Text3), 1, 2);
    grid->addWidget(Text3, 1, 3);
    grid->addWidget(fieldLabelFor(this, QStringLiteral("付款日期"), DTPicker1), 2, 0);
    grid->addWidget(DTPicker1, 2, 1);
    grid->addWidget(fieldLabelFor(this, QStringLiteral("付款人"), Combo1), 2, 2);
    grid->addWidget(Combo1, 2, 3);
    grid->addWidget(fieldLabelFor(this, QStringLiteral("开票类型"), Combo2), 3, 0);
    grid->addWidget(Combo2, 3, 1);
    grid->addWidget(fieldLabelFor(this, QStringLiteral("开票号"), Text4), 3, 2);
    grid->addWidget(Text4, 3, 3);
    grid->addWidget(fieldLabelFor(this, QStringLiteral("付款方式"), Combo3), 4, 0);
    grid->addWidget(Combo3, 4, 1);
    grid->addWidget(fieldLabelFor(this, QStringLiteral("票据号"), Text5), 4, 2);
    grid->addWidget(Text5, 4, 3);
    grid->addWidget(fieldLabelFor(this, QStringLiteral("摘要"), Text7), 5, 0, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(Text7, 5, 1, 1, 3);
    grid->addWidget(fieldLabelFor(this, QStringLiteral("备注"), Text8), 6, 0, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(Text8, 6, 1, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command6);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 12);
    outer->addLayout(grid);
    outer->addSpacing(6);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // 确定 only calls the virtual save(), so checking, storing and closing all happen there. 取消
    // rejects without storing anything.
    connect(Command2, &QPushButton::clicked, this, [this] { save(); });
    connect(Command6, &QPushButton::clicked, this, &QDialog::reject);
}

QString PaymentFormDialog::period() const {
    return m_context.period();
}

QString PaymentFormDialog::itemCode() const {
    return ItemPicker::itemCode(Text2);
}

void PaymentFormDialog::setItem(const QString& name, const QString& code) {
    Text2->setText(name);
    setTag(Text2, code);
}

// The amount comes in already parsed, because the caller reads and checks Text3 itself. The other
// values are read straight from the boxes.
PaymentFields PaymentFormDialog::fields(db::Money amount) const {
    using common::CodeNameList;
    PaymentFields f;
    f.date = DTPicker1->date();
    f.amount = amount;
    f.summary = memoText(Text7);
    f.invoiceType = CodeNameList::storedCode(Combo2->currentText());
    f.invoiceNo = Text4->text();
    f.method = CodeNameList::storedCode(Combo3->currentText());
    f.billNo = Text5->text();
    f.payer = CodeNameList::storedCode(Combo1->currentText());
    f.remark = memoText(Text8);
    return f;
}

void PaymentFormDialog::finishSave(const QString& message) {
    Command2->setEnabled(false);
    // The balance box is recomputed for this dialog's party and period, and then the ledger's
    // payments list reloads. Each refresh goes through refreshAfterStore on its own.
    refreshAfterStore([&] { m_context.setAdvanceBalanceText(shownAdvanceBalance(party(), period())); });
    refreshAfterStore([&] { m_context.reloadPayments(); });
    platform::info(message);
    accept();
}

AdvancePaymentDialog::AdvancePaymentDialog(LedgerContext& context, const Party& party, const AdvancePaymentTexts& texts,
                                           QWidget* parent)
    : PaymentFormDialog(context, party, texts.caption, true, parent), m_texts(texts) {
    // withPicker is true here, so the base has already made the picker button, and Command1 is
    // another name for it.
    Command1 = m_pickerButton;
    TreeView1 = named(new platform::TreeView(this), "TreeView1");
    TreeView1->setAccessibleName(QStringLiteral("项目"));
    m_picker = new ItemPicker(TreeView1, Text2, Text3, ItemPicker::Opens::Downwards);
    connect(Command1, &QToolButton::clicked, this,
            [this] { platform::trapErrors([&] { m_picker->toggle(Command1); }, m_texts.loadWording); });
    // An empty dateFormat in the texts selects the system's short date with a four-digit year.
    // Otherwise the given format is used, yyyy-MM-dd by default.
    DTPicker1->setDisplayFormat(m_texts.dateFormat.isEmpty() ? shortDateFormat() : m_texts.dateFormat);
}

void AdvancePaymentDialog::load() {
    const Party& who = party();
    // Five loaders run in this order: party name, balance and today's date; the expense items
    // sorted by code; then the payer, invoice type and method lists.
    const auto steps = {
        std::function<void()>([&] {
            Text6->setText(who.displayName);
            Text1->setText(shownAdvanceBalance(who, period()));
            DTPicker1->setDate(db::today());
        }),
        std::function<void()>(
            [&] { m_picker->load(common::ItemCategories::Expense, common::ItemCategories::Order::ByCode); }),
        std::function<void()>([&] { fillPayerList(Combo1); }),
        std::function<void()>([&] { fillInvoiceTypeList(Combo2); }),
        std::function<void()>([&] { fillMethodList(Combo3); }),
    };
    // In the stopping mode, a failure in, say, the payer list leaves the invoice type and method
    // lists empty and is reported once. In the other mode, each failing loader is reported on its
    // own and the loaders after it still run.
    if (m_texts.loadStopsAtFirstFailure) {
        platform::trapErrors(
            [&] {
                for (const auto& step : steps)
                    step();
            },
            m_texts.loadWording);
    } else {
        for (const auto& step : steps)
            platform::trapErrors(step, m_texts.loadWording);
    }
    // The dialog is sized to its loaded content, then moved so its centre meets the centre of the
    // primary screen's available area. With no primary screen, its position is left as it is.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void AdvancePaymentDialog::save() {
    // The item is checked before the amount, so a missing item is reported even when the amount
    // box is also wrong.
    if (itemCode().isEmpty()) {
        platform::info(QStringLiteral("请选择收费项目"));
        return;
    }
    // EmptyRefused makes an empty amount box a refusal too. On any refusal no value comes back and
    // the save stops without storing.
    const auto amount = readAmount(Text3, AmountRule::EmptyRefused);
    if (!amount)
        return;
    platform::trapErrors(
        [&] {
            // The payout records the logged-in employee number and the current time. finishSave
            // sits inside the same trap, so if the insert throws, no refresh runs and the dialog
            // stays open.
            insertAdvancePayout(party(), itemCode(), fields(*amount), db::loginIdentity().employeeNo, db::now());
            finishSave(m_texts.succeeded);
        },
        m_texts.saveWording);
}

} // namespace ledger
