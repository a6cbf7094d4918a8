/*
 * Dialogs for paying money out of an owner's advance receipts. PaymentFormDialog lays out the
 * shared payment form; checkedAmount validates the amount, and fields turns the entry into
 * PaymentFields. FrmZhYSZF adds the expense item picker, loads the owner's name, balance and
 * lookup lists, and saves through insertAdvancePayout. After a save it updates its LedgerContext's
 * balance text and relists that context's payments. openAdvancePayment is the entry point: it asks
 * ownerToPay for the owner, fills the dialog's public fields GYD_DH, ZH_ID, ZH_Name and JZNY from
 * the context, and runs it modally. load and save read those fields, so they are set before exec.
 */
#include "advance_payment_dialog.h"

#include "common/balances.h"
#include "common/code_name_list.h"
#include "common/item_category_tree.h"
#include "db/clock.h"
#include "db/login_identity.h"
#include "ledger_context.h"
#include "ledger_store.h"
#include "ledger_widgets.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "platform/tree_view.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace owner {

namespace {

using platform::ErrorWording;

// A fixed list: the user can only pick an entry, so the stored code always comes from a loaded
// item.
QComboBox* dropDownList(const char* name, QWidget* parent) {
    auto* box = named(new QComboBox(parent), name);
    box->setEditable(false);
    return box;
}

// Tab moves focus instead of inserting a tab character; the height is fixed at 60 pixels.
QPlainTextEdit* multiLine(const char* name, QWidget* parent) {
    auto* edit = named(new QPlainTextEdit(parent), name);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(60);
    return edit;
}

} // namespace

// withPicker decides whether the item box gets a picker button; without it, m_pickerButton stays
// unset.
PaymentFormDialog::PaymentFormDialog(const QString& caption, bool withPicker, QWidget* parent)
    : FirstShowDialog(parent) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dialog lives on the stack in openAdvancePayment, so closing it must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    Text6 = named(new QLineEdit(this), "Text6");
    // Name, balance and item are filled by the program only; Text2 changes only through setItem.
    Text6->setReadOnly(true);
    Text1 = named(new QLineEdit(this), "Text1");
    Text1->setReadOnly(true);
    Text2 = named(new QLineEdit(this), "Text2");
    Text2->setReadOnly(true);
    Text3 = named(new QLineEdit(this), "Text3");
    DTPicker1 = makeDateEdit(this, "DTPicker1");
    Combo1 = dropDownList("Combo1", this);
    Combo2 = dropDownList("Combo2", this);
    Text4 = named(new QLineEdit(this), "Text4");
    Combo3 = dropDownList("Combo3", this);
    Text5 = named(new QLineEdit(this), "Text5");
    Text7 = multiLine("Text7", this);
    Text8 = multiLine("Text8", this);
    Command2 = dialogButton(this, "Command2", QStringLiteral("确定"));
    Command6 = dialogButton(this, "Command6", QStringLiteral("取消"));

    auto* item = new QHBoxLayout;
    item->setSpacing(2);
    item->addWidget(Text2);
    if (withPicker) {
        m_pickerButton = named(new QToolButton(this), "Command1");
        m_pickerButton->setText(QStringLiteral("…"));
        // NoFocus keeps the picker button out of the tab order between the item and the amount.
        m_pickerButton->setFocusPolicy(Qt::NoFocus);
        item->addWidget(m_pickerButton);
    }

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Gives the two field columns (1 and 3) a minimum width; columns 0 and 2 hold the labels.
    grid->setColumnMinimumWidth(1, 190);
    grid->setColumnMinimumWidth(3, 190);
    grid->addWidget(makeFieldLabel(this, QStringLiteral("姓名")), 0, 0);
    grid->addWidget(Text6, 0, 1);
    grid->addWidget(makeFieldLabel(this, QStringLiteral("预收余额")), 0, 2);
    grid->addWidget(Text1, 0, 3);
    grid->addWidget(makeFieldLabel(this, QStringLiteral("项目")), 1, 0);
    grid->addLayout(item, 1, 1);
    grid->addWidget(makeFieldLabel(this, QStringLiteral("金额")), 1, 2);
    grid->addWidget(Text3, 1, 3);
    grid->addWidget(makeFieldLabel(this, QStringLiteral("付款日期")), 2, 0);
    grid->addWidget(DTPicker1, 2, 1);
    grid->addWidget(makeFieldLabel(this, QStringLiteral("付款人")), 2, 2);
    grid->addWidget(Combo1, 2, 3);
    grid->addWidget(makeFieldLabel(this, QStringLiteral("开票类型")), 3, 0);
    grid->addWidget(Combo2, 3, 1);
    grid->addWidget(makeFieldLabel(this, QStringLiteral("开票号")), 3, 2);
    grid->addWidget(Text4, 3, 3);
    grid->addWidget(makeFieldLabel(this, QStringLiteral("付款方式")), 4, 0);
    grid->addWidget(Combo3, 4, 1);
    grid->addWidget(makeFieldLabel(this, QStringLiteral("票据号")), 4, 2);
    grid->addWidget(Text5, 4, 3);
    grid->addWidget(makeFieldLabel(this, QStringLiteral("摘要")), 5, 0, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(Text7, 5, 1, 1, 3);
    grid->addWidget(makeFieldLabel(this, QStringLiteral("备注")), 6, 0, Qt::AlignTop | Qt::AlignRight);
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
    // The dialog takes the layout's size and cannot be resized.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // save() accepts only after a successful payout; on any failed check the dialog stays open.
    connect(Command2, &QPushButton::clicked, this, [this] { save(); });
    connect(Command6, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty code means no item is chosen; save refuses in that case.
void PaymentFormDialog::setItem(const QString& name, const QString& code) {
    Text2->setText(name);
    m_itemCode = code;
}

std::optional<db::Money> PaymentFormDialog::checkedAmount() {
    // An empty box and an unparsable one get different messages; both put focus back on the
    // amount.
    if (Text3->text().isEmpty()) {
        platform::info(QStringLiteral("金额不能为空,请输入金额"));
        Text3->setFocus();
        return std::nullopt;
    }
    const auto amount = db::Money::parse(Text3->text());
    if (!amount) {
        platform::info(QStringLiteral("请输入金额，不能输入其他类型数据"));
        Text3->setFocus();
        return std::nullopt;
    }
    return amount;
}

// Called only with an amount checkedAmount has accepted. Each list's shown text is reduced to its
// stored code; summary and remark keep their line breaks.
PaymentFields PaymentFormDialog::fields(db::Money amount) const {
    using common::CodeNameList;
    PaymentFields f;
    f.date = DTPicker1->date();
    f.amount = amount;
    f.summary = Text7->toPlainText();
    f.invoiceType = CodeNameList::storedCode(Combo2->currentText());
    f.invoiceNo = Text4->text();
    f.method = CodeNameList::storedCode(Combo3->currentText());
    f.billNo = Text5->text();
    f.payer = CodeNameList::storedCode(Combo1->currentText());
    f.remark = Text8->toPlainText();
    return f;
}

FrmZhYSZF::FrmZhYSZF(LedgerContext& context, QWidget* parent)
    : PaymentFormDialog(QStringLiteral("业主预收支付"), true, parent), m_context(context) {
    setObjectName(QStringLiteral("FrmZhYSZF"));
    // Aliases the base's picker button, which exists because the base is built with withPicker
    // true.
    Command1 = m_pickerButton;
    TreeView1 = named(new platform::TreeView(this), "TreeView1");
    TreeView1->hide();
    connect(Command1, &QToolButton::clicked, this, [this] { togglePicker(); });
    connect(TreeView1, &platform::TreeView::nodeClicked, this, [this](QTreeWidgetItem* node) { pickNode(node); });
}

// Each step runs in its own trapErrors, so a failed lookup list still lets the others load.
void FrmZhYSZF::load() {
    platform::trapErrors(
        [&] {
            Text6->setText(ZH_Name);
            // The balance is computed for owner ZH_ID at period JZNY, so both must be set before
            // load runs.
            Text1->setText(common::OwnerAdvanceBalance(ZH_ID, JZNY).toString());
            DTPicker1->setDate(db::today());
        },
        ErrorWording::SpacedBlank);
    platform::trapErrors([&] { loadXMLB(); }, ErrorWording::SpacedBlank);
    platform::trapErrors([&] { fillPayerList(Combo1); }, ErrorWording::SpacedBlank);
    platform::trapErrors([&] { fillInvoiceTypeList(Combo2); }, ErrorWording::SpacedBlank);
    platform::trapErrors([&] { fillMethodList(Combo3); }, ErrorWording::SpacedBlank);
    // The dialog is sized to its layout first, so centring uses the final size; without a primary
    // screen it stays where Qt places it.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void FrmZhYSZF::loadXMLB() {
    common::ItemCategoryTree::Options options;
    options.roots = common::ItemCategoryTree::Expense;
    options.order = common::ItemCategoryTree::Order::ByCode;
    common::ItemCategoryTree::load(TreeView1, options);
}

void FrmZhYSZF::togglePicker() {
    platform::trapErrors(
        [&] {
            if (TreeView1->isVisible()) {
                TreeView1->hide();
                return;
            }
            // Just below the item box, over the fields under it.
            const QPoint at = Text2->mapTo(this, QPoint(0, Text2->height()));
            // Width spans the item box, the button and the layout's 2-pixel spacing; for example
            // 190 + 24 + 2 gives 216, with a fixed 200-pixel height.
            TreeView1->setGeometry(at.x(), at.y(), Text2->width() + Command1->width() + 2, 200);
            TreeView1->show();
            TreeView1->raise();
        },
        ErrorWording::SpacedBlank);
}

void FrmZhYSZF::pickNode(QTreeWidgetItem* node) {
    platform::trapErrors(
        [&] {
            // The item is cleared first, so clicking a node that is not an item leaves none chosen
            // and the tree open.
            setItem(QString(), QString());
            const QString key = platform::TreeView::keyOf(node);
            if (!key.contains(u'$'))
                return;
            // Only keys containing '$' are items; the stored code is the key without its first
            // character.
            setItem(node->text(0), key.mid(1));
            TreeView1->hide();
            Text3->setFocus();
        },
        ErrorWording::SpacedBlank);
}

void FrmZhYSZF::save() {
    // Item and amount are checked before the write, so a refused entry never reaches the database.
    if (itemCode().isEmpty()) {
        platform::info(QStringLiteral("请选择收费项目"));
        return;
    }
    const auto amount = checkedAmount();
    if (!amount)
        return;
    platform::trapErrors(
        [&] {
            // The payout is stamped with the logged-in employee and the current time, under the
            // office code GYD_DH.
            insertAdvancePayout(PayoutParty::owner(ZH_ID, GYD_DH), itemCode(), fields(*amount),
                                db::loginIdentity().employeeNo, db::now());
            // The balance is read again after the insert, so the shown figure includes this
            // payout.
            m_context.setAdvanceBalanceText(common::OwnerAdvanceBalance(ZH_ID, JZNY).toString());
            m_context.ZH_FkRecord();
            platform::info(QStringLiteral("付款成功！"));
            // Reached only when every step above succeeded; a thrown error leaves the dialog open
            // with its entry intact.
            accept();
        },
        ErrorWording::Spaced);
}

void openAdvancePayment(LedgerContext& context) {
    platform::trapErrors(
        [&] {
            const auto ownerId = ownerToPay(context);
            // Without an owner to pay, no dialog opens.
            if (!ownerId)
                return;
            FrmZhYSZF dialog(context, context.ledgerWindow());
            // Payouts go to the office the owner was picked under, not whatever the office list shows now.
            dialog.GYD_DH = context.ownerOfficeCode();
            dialog.ZH_ID = *ownerId;
            dialog.ZH_Name = context.ownerDisplayName();
            dialog.JZNY = context.period();
            // Modal; the dialog is destroyed when this block ends.
            dialog.exec();
        },
        ErrorWording::SpacedBlank);
}

} // namespace owner
