#pragma once

#include "platform/focus_parking.h"
#include "summary_store.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;

namespace platform {
class FlexGrid;
class TreeView;
} // namespace platform

namespace reports {

// "汇总统计" (frm汇总统计): per tab a unit tree and an item tree on the left, the summary grid on the right, the
// days and the buttons below it.
class SummaryStatisticsForm : public QWidget {
    Q_OBJECT
public:
    explicit SummaryStatisticsForm(QWidget* parent = nullptr);
    ~SummaryStatisticsForm() override;

    QTabWidget* SSTab1 = nullptr;
    platform::TreeView* TreeView2 = nullptr; // offices, "按业主"
    platform::TreeView* TreeView4 = nullptr; // items, "按业主"
    platform::TreeView* TreeView3 = nullptr; // departments, "按员工"
    platform::TreeView* TreeView5 = nullptr; // items, "按员工"
    platform::TreeView* TreeView6 = nullptr; // offices, "按其他"
    platform::TreeView* TreeView1 = nullptr; // items, "按其他"
    QCheckBox* Check1[6] = {};               // select-all boxes at 0, 2 and 5
    QGroupBox* Frame2 = nullptr;
    QLabel* Label1 = nullptr;
    platform::FlexGrid* MSFlexGrid1 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QDateEdit* DTPicker1 = nullptr;
    QDateEdit* DTPicker2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Command1 = nullptr; // 统计
    QPushButton* Command2 = nullptr; // 输出到Excel
    QPushButton* Command3 = nullptr; // 退出
    QStatusBar* StatusBar1 = nullptr;

    // The smallest window in which the resize rule still places every control whole.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Page {
        QWidget* page;
        platform::TreeView* units;
        QCheckBox* selectAll;
        platform::TreeView* items;
    };

    void buildTabs();
    void buildFrames();
    void Form_Load();
    void layoutPage(const Page& p);
    void SSTab1_Click(int tab);
    void initOwnerSummaryGrid();
    void initEmployeeSummaryGrid();
    void initOtherSummaryGrid();
    void initSummaryGrid(const QString& unitHeader);
    void Command1_Click();
    // Whether the tab's item ticks allow a run; itemCodes are the ticked items' codes.
    bool itemsChosen(int tab, const QStringList& itemCodes) const;
    void runSummary(int tab, const SummaryRequest& request, const QList<int>& unitPositions);
    void setBusy(int tab, bool busy);
    void Command2_Click();

    Page m_pages[3] = {};
    bool m_busy = false;
    // While a run has the tabs disabled and the buttons hidden, the focus rests on the window.
    std::optional<platform::FocusParking> m_focus;
};

} // namespace reports
