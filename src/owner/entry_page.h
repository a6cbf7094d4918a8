#pragma once

#include "ledger_context.h"
#include "ledger_store.h"

#include <QStringList>
#include <QVector>
#include <functional>
#include <initializer_list>
#include <optional>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace db {
class Period;
}

namespace owner {

// The receipts and advances pages: a grid of the owner's records over an entry panel with the same fields.
// Each page keeps its own controls, columns, messages and rules; the handling they share lives here.
class EntryPage : public LedgerPage {
    Q_OBJECT
public:
    using LedgerPage::LedgerPage;

    int panelHeightTwips() const override { return 2895; }

    // Back to change mode ("新增").
    void setEditMode();
    // The shared cells of a record, in grid order, without the page's own.
    static QStringList entryCells(int number, const EntryRow& r);

protected:
    // The panel's shared fields. In the grid they follow the owner name, the codes follow the names and the key
    // is last; `itemColumns` more columns (the item's name and code) shift the fields right by that much.
    struct Fields {
        QLineEdit* owner = nullptr;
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
        QPushButton* exportGrid = nullptr;
        QPushButton* exit = nullptr;
        int itemColumns = 0;
    };
    // Takes the page's controls once they exist and connects the add, export and exit buttons.
    void setFields(const Fields& fields);

    static QPlainTextEdit* makeRemarkBox(QWidget* panel, const char* name);
    static QGridLayout* makePanelForm(QWidget* panel);
    // The buttons row under the fields, and the stretch of the eight-column form.
    static void finishPanelForm(QGridLayout* form, std::initializer_list<QPushButton*> buttons);

    // An empty grid of `cols` columns: the shown ones get their header and width (twips), the amount aligned
    // right, the others hidden.
    void initGrid(int cols, std::initializer_list<const char*> headers, std::initializer_list<int> widths);

    bool addMode() const;
    // Whether the add button may switch to add mode.
    virtual bool ownerChosen() const = 0;
    // Empties the whole panel, page fields included.
    virtual void clearInput() = 0;
    // Shows the page's own fields of grid row r, before the shared ones.
    virtual void showPageFields(int /*r*/) {}
    // Puts the page's own cells into a saved row's shared cells.
    virtual void addPageCells(QStringList& /*cells*/, const RecordInput& /*in*/) const {}

    // Empties the shared fields and forgets the loaded record.
    void clearFields();
    // Lists the current owner's records of the period; `showGrid` shows the grid again afterwards.
    void listRecords(const std::function<QVector<QStringList>(int owner, const db::Period& period)>& body,
                     bool showGrid);
    // Grid body of listed rows, numbered from 1.
    template <typename Row, typename Cells> static QVector<QStringList> bodyOf(const QList<Row>& rows, Cells cells) {
        QVector<QStringList> body;
        body.reserve(rows.size());
        for (const Row& r : rows)
            body.append(cells(int(body.size()) + 1, r));
        return body;
    }
    void loadCurrentRow();

    // "请选择需要修改的记录" when a change has no loaded record to write.
    bool canSave(bool adding) const;
    RecordInput fieldsInput(const db::Money& amount) const;
    // After a store wrote the panel: the balance, the grid row (appended when adding) and the loaded key.
    void showSaved(bool adding, qint64 key, int row, const RecordInput& in);

    bool hasCurrentRow() const;
    qint64 currentKey() const;
    // Takes the deleted current row out of the grid and shows the next one (or an empty panel) and the balance.
    void dropCurrentRow();

    // The record the panel shows (loaded or last added); a save in change mode writes this one only.
    std::optional<qint64> m_panelKey;

private:
    void toggleAddMode();
    int col(int sharedCol) const { return sharedCol + m_fields.itemColumns; }

    Fields m_fields;
};

} // namespace owner
