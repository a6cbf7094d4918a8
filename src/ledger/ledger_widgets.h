#pragma once

#include "db/connection.h"
#include "db/money.h"
#include "ledger_texts.h"
#include "party.h"

#include <QString>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace platform {
class FlexGrid;
}

// Small pieces the ledgers' pages and dialogs share.
namespace ledger {

class LedgerContext;

// A control's Tag: a text it carries beside what it shows (the item box carries the item's code).
void setTag(QWidget* w, const QString& tag);
QString tag(const QWidget* w);

// Gives a control its given name, which tests and the window registry find it by.
template <typename W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A field's caption that names its box for screen readers; aligned right for a dialog's two-column form.
QLabel* labelFor(QWidget* parent, const QString& text, QWidget* box);
QLabel* fieldLabelFor(QWidget* parent, const QString& text, QWidget* box);
// A text box stored in a column of `length` characters; a multi-line one for the remark and summary.
QLineEdit* makeTextBox(QWidget* parent, const char* name, int length);
QPlainTextEdit* makeMemoBox(QWidget* parent, const char* name, int length);
// A date box with the drop-down calendar, showing "yyyy-MM-dd"; a date can also be typed.
QDateEdit* makeDateEdit(QWidget* parent, const char* name);
// A pick list; `typed` lets the user type a text of his own, which never becomes an entry of the list.
QComboBox* makeList(QWidget* parent, const char* name, bool typed);
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption);
// A dialog's button that is never the default: Enter in a box (or the write-off's amount editor) must not
// press it.
QPushButton* dialogButton(QWidget* parent, const char* name, const QString& caption);

// The operator's own entry (the only payer offered), the invoice types, the payment methods: each list after
// "无", which is chosen. Throws db::DbError when the list cannot be read.
void fillPayerList(QComboBox* box);
void fillInvoiceTypeList(QComboBox* box);
void fillMethodList(QComboBox* box);

// Shows a listed code in a pick list: the entry with that code, or "无" (the first entry) when the code is
// empty. A code the list lacks (a collector other than the operator, a code added after the window opened)
// is added as an extra entry of the stored code and the shown name, so that a save writes it back unchanged.
void showCode(QComboBox* box, const QString& code, const QString& name);
// Takes the extra entries showCode added out of the list again.
void dropExtraEntries(QComboBox* box);
// Chooses the first entry when the list has any.
void chooseFirst(QComboBox* box);
// The working-period lists: the years 2000 to 2030 and the months "01" to "12", today's chosen; a year outside
// the list leaves none chosen.
void fillPeriodLists(QComboBox* year, QComboBox* month);
// The period "YYYYMM" the two lists show.
QString periodOf(const QComboBox* year, const QComboBox* month);

// A multi-line box's text as it is stored: line breaks as CR LF, as the other programs on the database write
// them. A stored text is shown with its CR LF, CR or LF each as one line break.
QString memoText(const QPlainTextEdit* box);
void setMemoText(QPlainTextEdit* box, const QString& text);

// A step after a write that is stored for good (the balance box, the list): a failure is shown as a failed
// refresh, in the standard wording, and the caller goes on to report the write as done.
void refreshAfterStore(const std::function<void()>& step);

// The error a text that should hold a number or a date raises (DbError 13), as a failed conversion would.
db::DbError typeMismatch(const QString& text);

// Reads an amount box with the one strict parser. An empty box gives "金额不能为空,请输入金额"; text that is not
// wholly an amount "请输入金额，不能输入其他类型数据"; the rule says whether blanks and zero count as empty. The
// message is shown, the focus goes to the box, and nothing is returned.
std::optional<db::Money> readAmount(QLineEdit* box, AmountRule rule);

// The current party for a payment dialog; the ledger's "请选择需要付款的…" and nothing when none is chosen.
std::optional<Party> partyToPay(const LedgerContext& context, const LedgerTexts& texts);

// Selects the grid's current row across all columns (current column 0).
void selectWholeRow(platform::FlexGrid* grid);

// Puts the focus on the panel's first box in tab order that takes an entry (a text, list or date box; a locked
// box is passed over), where a new record's typing starts.
void focusFirstBox(QWidget* panel);

} // namespace ledger
