#pragma once

#include "code_table_store.h"
#include "platform/trap_errors.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class FlexGrid;
}

namespace reference {

// Everything in which the invoice-type and the payment-method windows differ.
struct CodeTableTexts {
    QString objectName; // the window's given name
    QString caption;
    const CodeTable* table = nullptr;
    QString codeLabel; // label of the code box and header of grid column 1
    QString nameLabel; // label of the name box and header of grid column 2
    QString note;      // Label7
    QString emptyCode;
    QString codeTooLong;
    QString codeWithBlank;
    QString duplicateCode;
    QString emptyName;
    QString added;
    platform::ErrorWording loadAndDeleteWording = platform::ErrorWording::Standard;
};

const CodeTableTexts& invoiceTypeTexts();
const CodeTableTexts& paymentMethodTexts();

// One code-table window: a grid of the table's rows and a panel that adds, changes and deletes them.
class CodeTableForm : public QWidget {
    Q_OBJECT
public:
    explicit CodeTableForm(const CodeTableTexts& texts, QWidget* parent = nullptr);

private:
    void buildControls();
    void formLoad();
    void gridClick();
    void command1Click();
    void command2Click();
    void command3Click();
    void command4Click();
    void ClearFields();

    bool addMode() const;
    bool hasDataRows() const;
    void showCurrentRow();
    void highlightCurrentRow();
    void appendRow(const CodeRow& row);
    // Names the first place that still uses the code, with the given ending; empty when none does.
    QString inUseMessage(const QString& storedCode, const QString& ending) const;

    const CodeTableTexts& m_texts;

    platform::FlexGrid* MSFlexGrid1 = nullptr;
    QLineEdit* Text1[3] = {};
    QLabel* Label7 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
};

} // namespace reference
