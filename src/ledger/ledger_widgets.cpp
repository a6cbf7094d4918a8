#include "ledger_widgets.h"

#include "code_lists.h"
#include "common/code_name_list.h"
#include "common/input_names.h"
#include "db/login_identity.h"
#include "ledger_context.h"
#include "platform/date_picker.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/twips.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ledger {

void setTag(QWidget* w, const QString& tag) {
    w->setProperty("Tag", tag);
}

QString tag(const QWidget* w) {
    return w->property("Tag").toString();
}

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
    if (typed)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumWidth(platform::twipsToPixels(1095));
    return b;
}

QPushButton* dialogButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = named(new QPushButton(caption, parent), name);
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
    QList<CodeName> rows;
    if (auto me = operatorEntry(db::loginIdentity().employeeNo))
        rows.append(*me);
    common::CodeNameList::fill(box, rows, true);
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

void showCode(QComboBox* box, const QString& code, const QString& name) {
    if (code.isEmpty()) {
        chooseFirst(box);
        return;
    }
    int index = common::CodeNameList::indexOfCode(box, code);
    if (index < 0) {
        box->addItem(common::CodeNameList::entry(code, name));
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

std::optional<db::Money> readAmount(QLineEdit* box, AmountRule rule) {
    const QString text = box->text();
    const bool zeroRefused = rule == AmountRule::ZeroOrBlankRefused;
    QString message;
    std::optional<db::Money> amount;
    // Where zero is refused, blanks are worth zero and count as empty; elsewhere only an empty box is empty.
    if (zeroRefused ? text.trimmed().isEmpty() : text.isEmpty()) {
        message = QStringLiteral("金额不能为空,请输入金额");
    } else if (!(amount = db::Money::parse(text))) {
        message = QStringLiteral("请输入金额，不能输入其他类型数据");
    } else if (zeroRefused && amount->isZero()) {
        message = QStringLiteral("金额不能为空,请输入金额");
        amount.reset();
    }
    if (!message.isEmpty()) {
        platform::info(message);
        box->setFocus();
    }
    return amount;
}

void selectWholeRow(platform::FlexGrid* grid) {
    if (grid->rows() <= 1 || grid->row() < 1)
        return;
    grid->selectRow(grid->row());
    grid->setCol(0);
}

int rowOfKey(const platform::FlexGrid* grid, int keyColumn, qint64 key) {
    const QString text = QString::number(key);
    for (int r = 1; r < grid->rows(); ++r) {
        if (grid->textMatrix(r, keyColumn) == text)
            return r;
    }
    return 0;
}

} // namespace ledger
