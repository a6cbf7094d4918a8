#pragma once

#include "common/office_visibility_rule.h"
#include "ledger/entry_page.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace platform {
class TreeView;
}

namespace ledger {
class ItemPicker;
}

namespace other {

// What the receipts page and the payments page differ in: the record kind, the item tree's root, captions and
// the given names of their controls.
struct OtherPageSetup {
    ledger::RecordKind kind;
    int itemRoot; // common::ItemCategories::Root
    QString periodCaption;
    QString nameCaption;
    QString dateCaption;
    QString methodCaption;
    QString personCaption;
    // Given names: the bar, the grid and the item tree, then the panel in reading order, then the buttons.
    const char *year, *month, *refresh, *office, *periodBox, *grid, *tree;
    const char *name, *item, *treeButton, *amount, *date, *invoiceType, *invoiceNo, *summary, *method, *billNo, *person,
        *remark;
    const char *add, *save, *remove, *exportGrid, *exit;
};
const OtherPageSetup& receiptPageSetup();
const OtherPageSetup& paymentPageSetup();

// One page of the other-party ledger: its own period, office list and 刷新 over the month grid of the office's
// records, the entry panel under it.
class OtherPage : public ledger::EntryPage {
    Q_OBJECT
public:
    OtherPage(ledger::LedgerContext& context, const OtherPageSetup& setup, QWidget* parent);

    platform::FlexGrid* grid() const override { return m_grid; }
    QWidget* panel() const override { return m_panel; }
    int panelHeightTwips() const override { return 3300; }

    // The period lists preset to today, and the listed period taken from them.
    void loadPeriod();
    // The period of the page's last listing ("YYYYMM").
    QString listedPeriod() const;
    // Adds the offices to the office list and chooses the first.
    void addOffices(const QList<common::Office>& offices);
    // Builds the item tree of the page's root; throws on a failure.
    void loadItemTree();
    // Lists the chosen office's records of the period, which becomes the listed one (nothing when no office is
    // chosen), widening the columns to the texts listed.
    void listMonth(const QString& period);
    // 刷新: takes the chosen period, empties the panel and lists.
    void refresh();
    // 新增, 保存, 删除 and 输出到Excel stay disabled.
    void lockWrites();

    QComboBox* yearList() const { return m_year; }
    QComboBox* monthList() const { return m_month; }
    QComboBox* officeList() const { return m_office; }
    QPushButton* refreshButton() const { return m_refresh; }
    platform::TreeView* itemTree() const { return m_tree; }

protected:
    // The page lays itself out; the window does not resize.
    void resizeEvent(QResizeEvent* event) override;
    QSize minimumSizeHint() const override { return QWidget::minimumSizeHint(); }
    // The party is the typed name, written into the office chosen on the page.
    std::optional<ledger::Party> partyForSave() const override;
    // The chosen office's records of the listed period; none without an office.
    std::optional<QList<ledger::RecordRow>> recordsToList() const override;
    // A row brings its name and its office into the panel; a saved row shows the chosen office.
    void showRowExtras(const ledger::RecordRow& row) override;
    void addShownExtras(ledger::RecordRow& shown) const override;
    void clearExtras() override;

private:
    const OtherPageSetup& m_setup;
    QComboBox* m_year = nullptr;
    QComboBox* m_month = nullptr;
    QPushButton* m_refresh = nullptr;
    QComboBox* m_office = nullptr;
    QLineEdit* m_periodBox = nullptr;
    QLineEdit* m_name = nullptr;
    platform::FlexGrid* m_grid = nullptr;
    QWidget* m_panel = nullptr;
    platform::TreeView* m_tree = nullptr;
    ledger::ItemPicker* m_picker = nullptr;
    QList<QPushButton*> m_writeButtons;
};

} // namespace other
