#pragma once

#include "code_lists.h"
#include "ledger_context.h"
#include "record_grid.h"

#include <QStringList>
#include <array>
#include <initializer_list>
#include <optional>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ledger {

// The receipts and advance receipts pages (and the other parties' payments): a grid of the month's records over
// an entry panel. The ledger's texts and rules (LedgerTexts) say what differs between the ledgers; the pages only
// place their controls.
class EntryPage : public LedgerPage {
    Q_OBJECT
public:
    EntryPage(LedgerContext& context, const LedgerTexts& texts, RecordKind kind, QWidget* parent);

    int panelHeightTwips() const override { return 2895; }
    const RecordGridLayout& layout() const { return m_layout; }

    // What the ledger window tells the page.
    // Gives the empty grid its columns.
    void initGrid();
    // Another party (or none) is chosen: the name box shows it, the panel is emptied and in change mode.
    void partyChosen();
    // Lists the current party's records of the period and loads the first into the panel.
    void listRecords();
    // The pick lists, "无" first; nothing is chosen until the panel is cleared or loaded.
    void setInvoiceTypes(const QList<CodeName>& rows);
    void setMethods(const QList<CodeName>& rows);
    void setCollectors(const QList<CodeName>& rows);
    // The page's 退出 button.
    void showExit(bool shown);

    bool addMode() const;
    // Back to change mode ("新增").
    void setEditMode();
    // Empties the panel and forgets the loaded record; the name box stays unless the page types it.
    void clearInput();

protected:
    // The panel's controls. `item` is the receipts' item box, whose Tag holds the item's code.
    struct Fields {
        QLineEdit* name = nullptr;
        QLineEdit* item = nullptr;
        QLineEdit* amount = nullptr;
        QDateEdit* date = nullptr;
        QComboBox* invoiceType = nullptr;
        QLineEdit* invoiceNo = nullptr;
        QLineEdit* summary = nullptr;
        QComboBox* method = nullptr;
        QLineEdit* billNo = nullptr;
        QComboBox* collector = nullptr;
        QPlainTextEdit* remark = nullptr;
        QPushButton* add = nullptr; // 新增 / 取消
        QPushButton* save = nullptr;
        QPushButton* remove = nullptr;
        QPushButton* exportGrid = nullptr;
        QPushButton* exit = nullptr;
    };
    // Takes the page's controls once they exist and connects the grid and the buttons.
    void setFields(const Fields& fields);
    const EntryTexts& texts() const { return m_texts; }

    static QGridLayout* makePanelForm(QWidget* panel);
    // A field of the form: its caption at (row, col), naming the box, and the box (or the row of controls that
    // holds it) beside it across `span` columns.
    static void addField(QGridLayout* form, int row, int col, const QString& caption, QWidget* box, int span = 1);
    static void addField(QGridLayout* form, int row, int col, const QString& caption, QWidget* box, QLayout* holder);
    // The buttons row under the fields, and the stretch of the eight-column form.
    static void finishPanelForm(QGridLayout* form, std::initializer_list<QPushButton*> buttons);

    // Where a ledger's page differs beyond its texts (the other parties' pages keep their own month and office,
    // and a typed name): the party a save writes for, the current one or the ledger's "请选择…" and nothing;
    virtual std::optional<Party> partyForSave() const;
    // the records a listing shows, the current party's of the ledger's period by default (nothing without one);
    virtual std::optional<QList<RecordRow>> recordsToList() const;
    // and what a row shows beyond the shared fields, loaded into the panel and written after a save.
    virtual void showRowExtras(const RecordRow& /*row*/) {}
    virtual void addShownExtras(RecordRow& /*shown*/) const {}
    // What clearing the panel empties beyond the shared fields (a typed name).
    virtual void clearExtras() {}

private:
    void rowClicked();
    void toggleAddMode();
    void save();
    void remove();
    void loadCurrentRow();
    RecordInput fieldsInput(const db::Money& amount) const;
    // After a save: the balance, the grid row (appended when adding) and the panel's record.
    void showSaved(bool adding, qint64 key, const RecordInput& in);
    bool hasCurrentRow() const;
    // The invoice-type, payment-method and collector lists.
    std::array<QComboBox*, 3> lists() const { return {m_fields.invoiceType, m_fields.method, m_fields.collector}; }
    // The key of the current row's record; a row that carries none is refused as a type mismatch.
    qint64 currentKey() const;
    // Takes the current row out of the grid and shows the last one (or an empty panel) and the balance.
    void dropCurrentRow();

    const EntryTexts& m_texts;
    RecordKind m_kind;
    RecordGridLayout m_layout;
    Fields m_fields;
    // The record the panel shows (loaded or last added); a save in change mode writes this one only.
    std::optional<qint64> m_panelKey;
};

} // namespace ledger
