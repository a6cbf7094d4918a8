/*
 * One window class serves two code tables; CodeTableTexts supplies the table, the labels, every
 * message and the error wording. Grid row 0 is the header; column 0 holds a running number, and
 * columns 1 to 3 hold code, name and remark. Text1[0..2] show the current row. Command1's caption
 * doubles as the add-mode flag. Command2 saves either a new row or the changes to the current one,
 * Command3 deletes, and Command4 exports the grid. Each handler runs inside trapErrors, so a
 * database error shows a message and ends that handler.
 */
#include "code_table_form.h"

#include "common/export_dialog.h"
#include "common/input_names.h"
#include "common/mdi_util.h"
#include "db/column_lengths.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::twipsRect;

namespace reference {

// The form keeps only a reference to these texts, so they are built once as statics that outlive
// every window.
const CodeTableTexts& invoiceTypeTexts() {
    static const CodeTableTexts t{QStringLiteral("frm开票类型设置"),
                                  QStringLiteral("开票类型设置"),
                                  &invoiceTypeTable(),
                                  QStringLiteral("票据代号"),
                                  QStringLiteral("票据名称"),
                                  QStringLiteral("注意：票据代号不能超过8个字符"),
                                  QStringLiteral("请输入票据代号"),
                                  QStringLiteral("票据代号不能大于8个字符"),
                                  QStringLiteral("票据代号不能包含空格"),
                                  QStringLiteral("票据代号重复"),
                                  QStringLiteral("请输入票据名称"),
                                  QStringLiteral("开票类型添加成功"),
                                  platform::ErrorWording::Standard};
    return t;
}

const CodeTableTexts& paymentMethodTexts() {
    static const CodeTableTexts t{QStringLiteral("frm收款方式设置"),
                                  QStringLiteral("收款方式设置"),
                                  &paymentMethodTable(),
                                  QStringLiteral("收款代号"),
                                  QStringLiteral("收款方式"),
                                  QStringLiteral("注意：收款代号不能超过8个字符"),
                                  QStringLiteral("请输入收款代号"),
                                  QStringLiteral("收款代号不能大于8个字符"),
                                  QStringLiteral("收款代号不能包含空格"),
                                  QStringLiteral("收款代号重复"),
                                  QStringLiteral("请输入收款方式"),
                                  QStringLiteral("添加成功"),
                                  platform::ErrorWording::SpacedNoBlank};
    return t;
}

namespace {

// addMode compares the button caption with kCancel, so these captions are state as well as text.
const QString kAdd = QStringLiteral("新增");
const QString kCancel = QStringLiteral("取消");

void say(const QString& text) {
    platform::msgBox(text, platform::Buttons::Ok, platform::Icon::Information, QStringLiteral("系统提示"));
}

} // namespace

// m_texts is a reference: the caller's texts must outlive the form, as the two static sets do.
CodeTableForm::CodeTableForm(const CodeTableTexts& texts, QWidget* parent) : QWidget(parent), m_texts(texts) {
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);
    // The controls must exist before formLoad fills the grid and the boxes.
    buildControls();
    formLoad();
}

void CodeTableForm::buildControls() {
    // 8520 by 5760 twips gives (8520+7)/15 = 568 by (5760+7)/15 = 384 pixels.
    setFixedSize(twipsRect(0, 0, 8520, 5760).size());
    CenterInMdiClientOnFirstShow(this);

    MSFlexGrid1 = new platform::FlexGrid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setGeometry(twipsRect(120, 120, 8280, 3480));
    // Only the header row at first; formLoad appends the data rows.
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setCols(4);
    MSFlexGrid1->setFixedRows(1);
    MSFlexGrid1->setFixedCols(1);
    // The headers are padded with blanks, and the padded text gives each column its width.
    const QString headers[4] = {QStringLiteral("序") + QString(3, u' '), m_texts.codeLabel + QString(11, u' '),
                                m_texts.nameLabel + QString(28, u' '), QStringLiteral("备注") + QString(57, u' ')};
    for (int c = 0; c < 4; ++c) {
        const int align = c == 0 ? platform::AlignCenterCenter : platform::AlignLeftCenter;
        MSFlexGrid1->setTextMatrix(0, c, headers[c]);
        MSFlexGrid1->setColAlignment(c, align);
        MSFlexGrid1->setFixedAlignment(c, align);
        // The pixel width measured from the padded text is converted back to twips for
        // setColWidth.
        MSFlexGrid1->setColWidth(c, platform::pixelsToTwips(MSFlexGrid1->columnWidthForText(headers[c])));
    }
    connect(MSFlexGrid1, &platform::FlexGrid::cellClicked, this, [this] { gridClick(); });

    auto label = [this](const QString& text, const QRect& r) {
        auto* l = new QLabel(text, this);
        l->setGeometry(r);
        return l;
    };
    // Same order as the boxes: 0 code, 1 name, 2 remark, so each box is named after its own label.
    QLabel* const labels[3] = {label(m_texts.codeLabel, twipsRect(120, 3780, 960, 315)),
                               label(m_texts.nameLabel, twipsRect(4320, 3780, 960, 315)),
                               label(QStringLiteral("备注"), twipsRect(120, 4215, 960, 315))};
    const QRect boxes[3] = {twipsRect(1080, 3780, 3000, 315), twipsRect(5280, 3780, 3120, 315),
                            twipsRect(1080, 4215, 7320, 315)};
    for (int i = 0; i < 3; ++i) {
        Text1[i] = new QLineEdit(this);
        Text1[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        Text1[i]->setGeometry(boxes[i]);
        common::nameByLabel(labels[i], Text1[i]);
    }
    // The code keeps its own length check and message; name and remark stop at their columns' lengths.
    common::limitLength(Text1[1], db::kNameLength);
    common::limitLength(Text1[2], db::kRemarkLength);

    Label7 = label(m_texts.note, twipsRect(1080, 4620, 5000, 270));
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setStyleSheet(QStringLiteral("color: blue;"));

    // Every button is 1380 twips wide, and their left edges step by 1620.
    auto button = [this](const char* name, const QString& text, int left) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(twipsRect(left, 5040, 1380, 420));
        return b;
    };
    Command1 = button("Command1", kAdd, 360);
    Command2 = button("Command2", QStringLiteral("确定"), 1980);
    Command3 = button("Command3", QStringLiteral("删除"), 3600);
    Command4 = button("Command4", QStringLiteral("输出到Excel"), 5220);
    Command5 = button("Command5", QStringLiteral("退出"), 6840);
    connect(Command1, &QPushButton::clicked, this, [this] { command1Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { command2Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { command3Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { command4Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { closeForm(this); });
}

// A caption of kCancel means a new row is being typed.
bool CodeTableForm::addMode() const {
    return Command1->text() == kCancel;
}

// Row 0 is the header, so a count above 1 means at least one data row.
bool CodeTableForm::hasDataRows() const {
    return MSFlexGrid1->rows() > 1;
}

void CodeTableForm::ClearFields() {
    for (QLineEdit* box : Text1)
        box->clear();
}

void CodeTableForm::highlightCurrentRow() {
    const int r = MSFlexGrid1->row();
    const auto* model = MSFlexGrid1->gridModel();
    // ClearAndSelect replaces any earlier selection with the whole current row, from column 0 to
    // the last.
    MSFlexGrid1->selectionModel()->select(QItemSelection(model->index(r, 0), model->index(r, MSFlexGrid1->cols() - 1)),
                                          QItemSelectionModel::ClearAndSelect);
}

void CodeTableForm::showCurrentRow() {
    const int r = MSFlexGrid1->row();
    // Boxes 0 to 2 take grid columns 1 to 3; column 0 is the running number.
    for (int i = 0; i < 3; ++i)
        Text1[i]->setText(MSFlexGrid1->textMatrix(r, i + 1));
    highlightCurrentRow();
}

void CodeTableForm::appendRow(const CodeRow& row) {
    // The row count before appending becomes the number: with only the header, rows() is 1, so the
    // first data row is numbered 1.
    MSFlexGrid1->addItem({QString::number(MSFlexGrid1->rows()), row.code, row.name, row.remark});
}

void CodeTableForm::formLoad() {
    platform::trapErrors(
        [this] {
            // Back to the header alone, so that reading the rows again does not duplicate them.
            MSFlexGrid1->setRows(1);
            readCodeRows(*m_texts.table, [this](const CodeRow& row) { appendRow(row); });
            if (hasDataRows()) {
                // The first data row becomes current and fills the boxes.
                MSFlexGrid1->setRow(1);
                showCurrentRow();
            }
        },
        m_texts.loadAndDeleteWording);
}

void CodeTableForm::gridClick() {
    platform::trapErrors([this] {
        // Any grid click leaves add mode, even on an empty grid.
        Command1->setText(kAdd);
        if (!hasDataRows())
            return;
        showCurrentRow();
    });
}

void CodeTableForm::command1Click() {
    platform::trapErrors([this] {
        // The same button enters and cancels add mode; cancelling refills the boxes from the
        // current row through gridClick.
        if (!addMode()) {
            Command1->setText(kCancel);
            ClearFields();
            Text1[0]->setFocus();
        } else {
            Command1->setText(kAdd);
            ClearFields();
            gridClick();
        }
    });
}

QString CodeTableForm::inUseMessage(const QString& storedCode, const QString& ending) const {
    const QString name = Text1[1]->text();
    // Receipts, then payments, then advance records: the first one that uses the code picks the
    // message. The name comes from the box as typed, not from the grid.
    switch (codeUse(*m_texts.table, storedCode)) {
    case CodeUse::Receipts:
        return name + QStringLiteral("在收款记录中已经使用，") + ending;
    case CodeUse::Payments:
        return name + QStringLiteral("在付款记录中已经使用，") + ending;
    case CodeUse::Advances:
        return name + QStringLiteral("在预收记录中已经使用，") + ending;
    case CodeUse::None:
        break;
    }
    return {};
}

void CodeTableForm::command2Click() {
    platform::trapErrors([this] {
        // Read once, since the branches below change Command1's caption.
        const bool adding = addMode();
        // With no rows and no new row being typed, there is nothing to save.
        if (!hasDataRows() && !adding)
            return;
        const CodeRow typed{Text1[0]->text(), Text1[1]->text(), Text1[2]->text()};
        // The code as it is stored, from grid column 1; it finds the database row even when the
        // typed code differs.
        const QString storedCode = adding ? QString() : MSFlexGrid1->textMatrix(MSFlexGrid1->row(), 1);

        if (typed.code.isEmpty()) {
            say(m_texts.emptyCode);
            Text1[0]->setFocus();
            return;
        }
        // Pick lists split their entries at the first blank, so a new code must not hold one.
        if ((adding || typed.code != storedCode) && typed.code.contains(u' ')) {
            say(m_texts.codeWithBlank);
            Text1[0]->setFocus();
            return;
        }
        // At 9 or more characters the code is rejected: "ABCDEFGHI" fails, and selecting it all
        // lets the next keystrokes replace it.
        if (typed.code.size() >= 9) {
            say(m_texts.codeTooLong);
            Text1[0]->setFocus();
            Text1[0]->setSelection(0, int(typed.code.size()));
            return;
        }
        // When changing a row, duplicates are checked later, after the in-use test.
        if (adding && codeExists(*m_texts.table, typed.code)) {
            say(m_texts.duplicateCode);
            Text1[0]->setFocus();
            return;
        }
        if (typed.name.isEmpty()) {
            say(m_texts.emptyName);
            Text1[1]->setFocus();
            return;
        }

        if (adding) {
            // The database insert comes first; if it throws, trapErrors stops the handler before
            // the grid changes.
            insertCodeRow(*m_texts.table, typed);
            appendRow(typed);
            MSFlexGrid1->setRow(MSFlexGrid1->rows() - 1);
            highlightCurrentRow();
            Command1->setText(kAdd);
            say(m_texts.added);
            return;
        }

        // A code still used by a live record blocks every change to the row, including edits to
        // only its name or remark.
        const QString used = inUseMessage(storedCode, QStringLiteral("不能修改"));
        if (!used.isEmpty()) {
            say(used);
            return;
        }
        // The database finds the row itself when only letter case or trailing blanks differ.
        if (typed.code != storedCode && codeExists(*m_texts.table, typed.code)) {
            say(m_texts.duplicateCode);
            Text1[0]->setFocus();
            return;
        }
        // The row is located by the stored code, so the code itself can change.
        updateCodeRow(*m_texts.table, storedCode, typed);
        // The grid is updated only after the database update returns.
        const int r = MSFlexGrid1->row();
        MSFlexGrid1->setTextMatrix(r, 1, typed.code);
        MSFlexGrid1->setTextMatrix(r, 2, typed.name);
        MSFlexGrid1->setTextMatrix(r, 3, typed.remark);
        say(QStringLiteral("修改成功"));
    });
}

void CodeTableForm::command3Click() {
    platform::trapErrors(
        [this] {
            if (!hasDataRows())
                return;
            // Only a Yes answer goes on to the in-use test and the deletion.
            if (platform::msgBox(QStringLiteral("是否要删除您所选择的记录"), platform::Buttons::YesNo,
                                 platform::Icon::Information, QStringLiteral("系统提示")) != platform::Answer::Yes)
                return;
            const QString storedCode = MSFlexGrid1->textMatrix(MSFlexGrid1->row(), 1);
            const QString used = inUseMessage(storedCode, QStringLiteral("不能删除"));
            if (!used.isEmpty()) {
                say(used);
                return;
            }
            deleteCodeRows(*m_texts.table, storedCode);
            // The last data row is dropped by resetting the grid to the header alone; otherwise
            // only the current row is removed.
            if (MSFlexGrid1->rows() == 2)
                MSFlexGrid1->setRows(1);
            else
                MSFlexGrid1->removeItem(MSFlexGrid1->row());
            // gridClick then refills the boxes from the row that is now current, if any is left.
            ClearFields();
            gridClick();
        },
        m_texts.loadAndDeleteWording);
}

void CodeTableForm::command4Click() {
    platform::trapErrors([this] {
        // The export dialog gets the grid itself and runs modally inside the trap.
        common::frmToExcel dialog(this);
        dialog.Config(MSFlexGrid1, QString(), QString());
        dialog.exec();
    });
}

} // namespace reference
