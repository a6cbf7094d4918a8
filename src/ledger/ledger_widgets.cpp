/*
 * Builds and fills the controls the ledger pages and dialogs share, and converts their contents to
 * and from what is stored. Pick lists are filled from the code lists with "无" first, and showCode
 * can add marked extra entries that dropExtraEntries removes again. The amount, memo and period
 * readers turn box contents into stored values, and refreshAfterStore and readAmount report their
 * own failures, so callers only test the result.
 */
#include "ledger_widgets.h"

#include "code_lists.h"
#include "common/code_name_list.h"
#include "common/input_names.h"
#include "db/clock.h"
#include "db/money_record.h"
#include "ledger_context.h"
#include "platform/date_picker.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "platform/twips.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ledger {

namespace {
// Marks the entries showCode added for a stored code the list lacks.
constexpr int kExtraEntryRole = Qt::UserRole + 7;
} // namespace

void setTag(QWidget* w, const QString& tag) {
    w->setProperty("Tag", tag);
}

QString tag(const QWidget* w) {
    return w->property("Tag").toString();
}

// The label is created first and then tied to the box, so a screen reader announces the box by
// this caption.
QLabel* labelFor(QWidget* parent, const QString& text, QWidget* box) {
    auto* l = new QLabel(text, parent);
    common::nameByLabel(l, box);
    return l;
}

QLabel* fieldLabelFor(QWidget* parent, const QString& text, QWidget* box) {
    QLabel* l = labelFor(parent, text, box);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Clipping to `length` in the box keeps typed text within its column before any save.
QLineEdit* makeTextBox(QWidget* parent, const char* name, int length) {
    auto* t = named(new QLineEdit(parent), name);
    common::limitLength(t, length);
    return t;
}

QPlainTextEdit* makeMemoBox(QWidget* parent, const char* name, int length) {
    auto* t = named(new QPlainTextEdit(parent), name);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    common::limitLength(t, length);
    return t;
}

QDateEdit* makeDateEdit(QWidget* parent, const char* name) {
    auto* d = named(new platform::DatePicker(parent), name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

QComboBox* makeList(QWidget* parent, const char* name, bool typed) {
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(typed);
    // NoInsert keeps a typed text out of the entries, so the list offers only what it was filled
    // with.
    if (typed)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // 1095 twips are converted to pixels for this screen, so buttons keep the designed width
    // whatever the DPI.
    b->setMinimumWidth(platform::twipsToPixels(1095));
    return b;
}

QPushButton* dialogButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = named(new QPushButton(caption, parent), name);
    // Both flags are cleared: autoDefault alone would still let a focused button become the
    // default for Enter.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

std::optional<Party> partyToPay(const LedgerContext& context, const LedgerTexts& texts) {
    std::optional<Party> party = context.currentParty();
    if (!party)
        platform::info(texts.noPartyToPay);
    return party;
}

void fillPayerList(QComboBox* box) {
    common::CodeNameList::fill(box, operatorRows(), true);
    box->setCurrentIndex(0);
}

void fillInvoiceTypeList(QComboBox* box) {
    common::CodeNameList::fill(box, invoiceTypes(), true);
    box->setCurrentIndex(0);
}

void fillMethodList(QComboBox* box) {
    common::CodeNameList::fill(box, paymentMethods(), true);
    box->setCurrentIndex(0);
}

void chooseFirst(QComboBox* box) {
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

// The years are the fixed range 2000 to 2030; the month index is today.month() - 1 because the
// list starts at "01".
void fillPeriodLists(QComboBox* year, QComboBox* month) {
    const QDate today = db::today();
    year->clear();
    for (int y = 2000; y <= 2030; ++y)
        year->addItem(QString::number(y));
    year->setCurrentIndex(year->findText(QString::number(today.year())));
    month->clear();
    for (int m = 1; m <= 12; ++m)
        month->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    month->setCurrentIndex(today.month() - 1);
}

// No separator is added: "2024" and "03" give "202403"; an unchosen year gives only the month.
QString periodOf(const QComboBox* year, const QComboBox* month) {
    return year->currentText() + month->currentText();
}

// With code "05" found at index 3, entry 3 is chosen; a missing "05" is appended as the entry of
// "05" and `name`, flagged with kExtraEntryRole, and chosen, so the next save writes "05" back.
void showCode(QComboBox* box, const QString& code, const QString& name) {
    if (code.isEmpty()) {
        chooseFirst(box);
        return;
    }
    int index = common::CodeNameList::indexOfCode(box, code);
    if (index < 0) {
        box->addItem(common::CodeNameList::entry(code, name));
        index = box->count() - 1;
        box->setItemData(index, true, kExtraEntryRole);
    }
    box->setCurrentIndex(index);
}

void dropExtraEntries(QComboBox* box) {
    // Walking from the end keeps the indices still to visit valid while entries are removed.
    for (int i = box->count() - 1; i >= 0; --i) {
        if (box->itemData(i, kExtraEntryRole).toBool())
            box->removeItem(i);
    }
}

QString memoText(const QPlainTextEdit* box) {
    // The order matters: every break is first reduced to LF, and only then is each LF widened to
    // CR LF. For "a\r\nb\rc" this gives "a\nb\nc" and then "a\r\nb\r\nc"; widening first would
    // turn the CR LF into CR CR LF.
    QString text = box->toPlainText();
    text.replace(QChar::LineSeparator, u'\n'); // Shift+Enter
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

void setMemoText(QPlainTextEdit* box, const QString& text) {
    // CR LF is narrowed before lone CR, so one stored break becomes one shown line break, not two.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    box->setPlainText(shown);
}

void refreshAfterStore(const std::function<void()>& step) {
    // The rethrown error keeps its number and gains the refresh prefix; it is raised inside
    // trapErrors, which handles it, so nothing reaches the caller.
    platform::trapErrors([&] {
        try {
            step();
        } catch (const core::Error& e) {
            throw core::Error(e.number(), QStringLiteral("数据已保存，但刷新显示失败：") + e.description());
        }
    });
}

// Number 13 is the one a failed conversion carries, so callers can report bad text the same way as
// a failed conversion.
db::DbError typeMismatch(const QString& text) {
    return db::DbError(13, QStringLiteral("类型不匹配：%1").arg(text));
}

std::optional<db::Money> readAmount(QLineEdit* box, AmountRule rule) {
    const QString text = box->text();
    const bool zeroRefused = rule == AmountRule::ZeroOrBlankRefused;
    QString message;
    std::optional<db::Money> amount;
    // Where zero is refused, blanks are worth zero and count as empty; elsewhere only an empty box is empty.
    if (zeroRefused ? db::trimBlanks(text).isEmpty() : text.isEmpty()) {
        message = QStringLiteral("金额不能为空,请输入金额");
    } else if (!(amount = db::Money::parse(text))) {
        message = QStringLiteral("请输入金额，不能输入其他类型数据");
    } else if (zeroRefused && amount->isZero()) {
        message = QStringLiteral("金额不能为空,请输入金额");
        // The parsed zero is dropped, so a refusal always returns nothing, whichever branch gave
        // the message.
        amount.reset();
    }
    if (!message.isEmpty()) {
        platform::info(message);
        box->setFocus();
    }
    return amount;
}

void selectWholeRow(platform::FlexGrid* grid) {
    // Row 0 is taken as the header: a grid with only that row, or with the header as the current
    // row, is left as it is.
    if (grid->rows() <= 1 || grid->row() < 1)
        return;
    grid->selectRow(grid->row());
    grid->setCol(0);
}

namespace {
bool takesEntry(const QWidget* w) {
    if (const auto* line = qobject_cast<const QLineEdit*>(w))
        return !line->isReadOnly();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(w))
        return !memo->isReadOnly();
    // Combo boxes and spin boxes (which include the date boxes) always count; text boxes count
    // only while they are not read-only.
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}
} // namespace

void focusFirstBox(QWidget* panel) {
    // The focus chain runs through the whole window, so the walk starts after the panel, stops
    // when it comes back round to it, and the ancestor test skips widgets outside the panel.
    for (QWidget* w = panel->nextInFocusChain(); w && w != panel; w = w->nextInFocusChain()) {
        if (panel->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(panel) && (w->focusPolicy() & Qt::TabFocus) &&
            takesEntry(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

} // namespace ledger
