#pragma once

#include "db/money.h"
#include "detail_run.h"
#include "platform/focus_parking.h"
#include "platform/hourglass.h"
#include "platform/twips.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace platform {
class FlexGrid;
class TreeView;
} // namespace platform

namespace reports {

// One kind box of a detail window and the kind it lists.
struct KindBox {
    const char* name; // "Check2"...
    QString caption;
    Kind kind;
};

// The five kind boxes of the owner and employee windows, "纯收入" to "预收支付".
QList<KindBox> personKinds();

// What tells the three detail windows apart beside their party picker: names, texts, kinds and the design
// rectangles (twips) of their controls.
struct DetailTexts {
    QString formName; // objectName and registry key, e.g. "frm业主收支统计表"
    QString caption;
    const char* titleName; // the title label's name
    QString nameHeader;    // column 2
    int nameWidth;         // twips
    int itemWidth;
    QList<KindBox> kinds;
    bool showsProgress; // the run hides the buttons and shows its progress bar
    int pickerExtra;    // the picker takes half the column below its top, plus this
    bool frame1Serif;   // the left column's own 宋体
    QSize client;
    QHash<QString, QRect> rects; // by control name
};

// A ticked owner or employee of the picker: its id (owner id or 工号), the name an owner's rows show, and the
// position of its node, which the progress bar has reached when the party's records are listed.
struct ChosenParty {
    QString id;
    QString displayName;
    int node = 0;
};

// The frame of the owner, employee and other-party statistics windows: the left column with the party picker
// and the item tree, the 13-column report grid, the dates, the kind boxes, the progress bar and the buttons.
// "统计" checks the choices, reads every ticked party's records in a handful of statements, writes the blocks,
// the unified-payment row and "总计", and fills the grid in one go. While a run or a picker build is busy the
// window refuses to close and its inputs are disabled.
class DetailForm : public QWidget {
    Q_OBJECT
public:
    ~DetailForm() override;

    const DetailTexts& texts() const { return m_texts; }
    db::Money grandTotal() const { return m_grandTotal; }
    bool isBusy() const { return m_busy > 0; }

    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    platform::TreeView* TreeView2 = nullptr; // items
    QLabel* Title = nullptr;
    platform::FlexGrid* MSFlexGrid1 = nullptr;
    QLabel* Label2 = nullptr;
    QDateEdit* DTPicker1 = nullptr;
    QLabel* Label3 = nullptr;
    QDateEdit* DTPicker2 = nullptr;
    QList<QCheckBox*> kindBoxes; // Check2 on, in report order
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // The smallest window in which the resize rule still places every control whole.
    QSize minimumSizeHint() const override;

protected:
    explicit DetailForm(const DetailTexts& texts, QWidget* parent = nullptr);

    // The opening steps once the picker exists: dates, grid, the picker's loader, the item tree.
    void Form_Load();
    // Places a control at its design rectangle.
    template <typename W> W* placed(W* w, const char* name);

    // Holds the window busy: close refused, the left column, dates and kind boxes disabled; a run also hides the
    // buttons and shows the progress bar and the hourglass when the window shows progress. The focus stays in the
    // window meanwhile and comes back to its control when the window is given back.
    class Busy {
    public:
        Busy(DetailForm& form, bool run);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        // First in, last out: it parks the focus before anything is disabled and brings it back once all is enabled.
        platform::FocusParking m_focus;
        DetailForm& m_form;
        bool m_run;
        QList<QWidget*> m_disabled;
        std::optional<platform::Hourglass> m_wait;
    };

    virtual QWidget* picker() const = 0;
    virtual void loadPicker() = 0;
    // The first check of a run; shows its message and returns false when nothing is chosen.
    virtual bool checkParties() = 0;
    // The party kind, the employment state and, for other parties, the chosen offices.
    virtual void fillSettings(RunSettings& settings) const = 0;
    // The ticked owners or employees in node order; the run lists them one by one. Other parties have none:
    // their run lists the chosen offices.
    virtual QList<ChosenParty> chosenParties() const { return {}; }
    virtual int progressSteps() const { return 0; }
    // The unified payments the run adds when "代付" is ticked.
    virtual db::Money unifiedSum(const RunSettings& settings) const;

    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void initDetailGrid();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    bool checkChoices();
    void showReport(DetailRun& run);
    // Moves the progress bar to the steps done.
    void showProgress(int done);
    void layoutWindow();
    void orderTabs();

    DetailTexts m_texts;
    db::Money m_grandTotal;
    int m_busy = 0;
};

template <typename W> W* DetailForm::placed(W* w, const char* name) {
    const QString key = QString::fromLatin1(name);
    w->setObjectName(key);
    const QRect r = m_texts.rects.value(key);
    w->setGeometry(platform::twipsRect(r.x(), r.y(), r.width(), r.height()));
    return w;
}

} // namespace reports
