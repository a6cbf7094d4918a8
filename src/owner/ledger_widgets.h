#pragma once

#include "db/money.h"

#include <QString>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace platform {
class FlexGrid;
}

// Small pieces the owner ledger's panels share.
namespace owner {

class LedgerContext;

// A control's Tag: a text it carries beside what it shows.
void setTag(QWidget* w, const QString& tag);
QString tag(const QWidget* w);

// Gives a control its given name, which tests and the window registry find it by.
template <typename W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel* makeLabel(QWidget* parent, const QString& text);
// A date box with the drop-down calendar, showing "yyyy-MM-dd".
QDateEdit* makeDateEdit(QWidget* parent, const char* name);
// A dialog's caption beside its field, aligned to the field.
QLabel* makeFieldLabel(QWidget* parent, const QString& text);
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
// is added as an extra entry, so that a save writes it back unchanged.
void showCode(QComboBox* box, const QString& code, const QString& name);
// Chooses the first entry when the list has any.
void chooseFirst(QComboBox* box);

// Reads an amount box with the one strict parser. An empty box gives "金额不能为空,请输入金额"; text that is not
// wholly an amount "请输入金额，不能输入其他类型数据"; with zeroRefused a zero amount (blanks too) is refused as empty.
// The message is shown, the focus goes to the box, and nothing is returned.
std::optional<db::Money> readAmount(QLineEdit* box, bool zeroRefused);

// The current owner for a payment dialog; "请选择需要付款的业主" and nothing when none is chosen.
std::optional<int> ownerToPay(const LedgerContext& context);

// Selects the grid's current row across all columns (current column 0).
void selectWholeRow(platform::FlexGrid* grid);
// The row of the grid whose last column holds the key; 0 when none does.
int rowOfKey(const platform::FlexGrid* grid, qint64 key);

} // namespace owner
