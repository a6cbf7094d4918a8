#include "export_dialog.h"

#include "db/clock.h"
#include "mdi_util.h"
#include "platform/file_service.h"
#include "platform/flex_grid.h"
#include "platform/hourglass.h"
#include "platform/message_box.h"
#include "platform/twips.h"
#include "spreadsheet/workbook.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace common {

namespace {
const QString kTick = QStringLiteral("√");

// Messages of the dialog's own handlers carry the program file's name as their title.
QString programTitle() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void showTrapped(int number, const QString& description) {
    platform::msgBox(QString::number(number) + u' ' + description, platform::Buttons::Ok, platform::Icon::Information,
                     programTitle());
}

// While LibreOffice converts an .xls file (many seconds), a progress window says so and the windows repaint;
// input stays blocked, as the export is still running.
class ConversionProgress {
public:
    explicit ConversionProgress(QWidget* owner) {
        spreadsheet::setProgressHandler([this, owner](const QString& stage) {
            if (!m_dialog) {
                m_dialog = new QProgressDialog(owner);
                m_dialog->setObjectName(QStringLiteral("conversionProgress"));
                m_dialog->setWindowTitle(QStringLiteral("输出到Excel表"));
                m_dialog->setCancelButton(nullptr);
                m_dialog->setRange(0, 0);
                m_dialog->setMinimumDuration(0);
                m_dialog->setWindowModality(Qt::WindowModal);
            }
            m_dialog->setLabelText(stage);
            m_dialog->show();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }
    ~ConversionProgress() {
        spreadsheet::setProgressHandler({});
        if (m_dialog)
            m_dialog->hide();
    }
    ConversionProgress(const ConversionProgress&) = delete;
    ConversionProgress& operator=(const ConversionProgress&) = delete;

private:
    QPointer<QProgressDialog> m_dialog;
};

template <typename Fn> void trapped(Fn&& fn) {
    try {
        fn();
    } catch (const spreadsheet::Error& e) {
        showTrapped(-1, e.description());
    } catch (const std::exception& e) {
        showTrapped(-1, QString::fromUtf8(e.what()));
    }
}

} // namespace

frmToExcel::frmToExcel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmToExcel"));
    setWindowTitle(QStringLiteral("输出到Excel表"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);

    auto* fields = new QGridLayout;
    const QString labels[3] = {QStringLiteral("Excel文件路径和名称"), QStringLiteral("文档标题"),
                               QStringLiteral("工作表名称")};
    for (int i = 0; i < 3; ++i) {
        Text1[i] = new QLineEdit(this);
        Text1[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        auto* label = new QLabel(labels[i], this);
        label->setBuddy(Text1[i]);
        fields->addWidget(label, i, 0);
        fields->addWidget(Text1[i], i, 1, 1, i == 0 ? 1 : 2);
    }
    Command1 = new QToolButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    Command1->setToolTip(QStringLiteral("Excel文件路径和名称"));
    fields->addWidget(Command1, 0, 2);
    setTabOrder(Text1[0], Command1); // the file box's own button, right of it
    connect(Command1, &QToolButton::clicked, this, [this] { Command1_Click(); });

    Check1 = new QCheckBox(QStringLiteral("输出时启动Microsoft Excel程序"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setChecked(true);
    fields->addWidget(Check1, 3, 1, 1, 2);

    Grid1 = new platform::FlexGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setRows(2);
    Grid1->setFixedRows(1);
    Grid1->setFixedCols(0);
    Grid1->setCols(1);
    connect(Grid1, &platform::FlexGrid::cellClicked, this, [this](int r, int c) { Grid1_Click(r, c); });
    connect(Grid1, &platform::FlexGrid::cellDoubleClicked, this, [this](int r, int c) { Grid1_DblClick(r, c); });

    // Made last, so that Tab reaches its buttons after the fields and the tick grid. A tool bar's buttons take no
    // focus of their own: these do, so that the whole export can be done from the keyboard (Enter or Space
    // presses them).
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const auto& [key, caption] : {std::pair{QStringLiteral("输出"), QStringLiteral(" 输  出 ")},
                                       std::pair{QStringLiteral("退出"), QStringLiteral(" 退  出 ")}}) {
        QAction* action = Toolbar1->addAction(caption);
        action->setObjectName(key);
        action->setData(key);
        connect(action, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        QWidget* button = Toolbar1->widgetForAction(action);
        button->setObjectName(QStringLiteral("Toolbar1_") + key);
        button->setFocusPolicy(Qt::TabFocus);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addWidget(Toolbar1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    layout->addLayout(fields);
    layout->addWidget(Grid1);
    setFixedSize(platform::twipsToPixels(8400), platform::twipsToPixels(4800));
    CenterInMdiClientOnFirstShow(this);
}

void frmToExcel::Config(platform::FlexGrid* grid, const QString& sheetName, const QString& title) {
    trapped([&] {
        Grid = grid;
        Grid1->setCols(grid->cols());
        for (int i = 0; i < grid->cols(); ++i) {
            Grid1->setTextMatrix(0, i, grid->textMatrix(0, i));
            Grid1->setColAlignment(i, grid->fixedAlignment(i));
            Grid1->setColWidth(i, grid->colWidth(i));
            Grid1->setTextMatrix(1, i, kTick);
        }
        if (grid->fixedRows() == 2) {
            for (int i = 0; i < grid->cols(); ++i) {
                const QString sub = grid->textMatrix(1, i);
                if (sub.trimmed() != grid->textMatrix(0, i).trimmed())
                    Grid1->setTextMatrix(0, i, grid->textMatrix(0, i) + u'(' + sub + u')');
            }
        }
        // A column without a header is one the caller keeps for itself (codes, keys): never shown or exported.
        for (int i = 0; i < grid->cols(); ++i) {
            if (Grid1->textMatrix(0, i).isEmpty()) {
                Grid1->setColWidth(i, 0);
                Grid1->setTextMatrix(1, i, QString());
            }
        }
        Text1[1]->setText(title);
        Text1[2]->setText(sheetName);
    });
}

void frmToExcel::Grid1_Click(int /*row*/, int col) {
    if (col < 0 || col >= Grid1->cols())
        return;
    Grid1->setTextMatrix(1, col, kTick);
    Grid1->setColAlignment(col, platform::AlignCenterCenter);
}

void frmToExcel::Grid1_DblClick(int /*row*/, int col) {
    if (col < 0 || col >= Grid1->cols())
        return;
    Grid1->setTextMatrix(1, col, QString());
}

void frmToExcel::Command1_Click() {
    trapped([&] {
        const QString name =
            platform::getSaveFileName(this, QString(), QCoreApplication::applicationDirPath(),
                                      QStringLiteral("Excel表(.xlsx) (*.xlsx);;Excel表(.xls) (*.xls)"));
        if (!name.isEmpty())
            Text1[0]->setText(name);
    });
}

void frmToExcel::Toolbar1_ButtonClick(const QString& key) {
    trapped([&] {
        if (key == u"退出") {
            reject();
            return;
        }
        if (Text1[2]->text().isEmpty() || Text1[1]->text().isEmpty()) {
            platform::msgBox(QStringLiteral("请输入标题内容"), platform::Buttons::Ok);
            return;
        }
        bool done;
        {
            platform::Hourglass wait;
            ConversionProgress progress(this);
            done = To_Execl(Grid, Text1[1]->text(), Text1[2]->text());
        }
        if (done)
            accept();
        else
            platform::msgBox(QStringLiteral("输出到Execl失败: ") + m_lastError, platform::Buttons::Ok,
                             platform::Icon::Information);
    });
}

bool frmToExcel::To_Execl(platform::FlexGrid* grid, const QString& title, const QString& sheetName) {
    m_lastError.clear();
    if (Text1[0]->text().isEmpty()) {
        platform::msgBox(QStringLiteral("请确定输出的文件名"), platform::Buttons::Ok, platform::Icon::None,
                         programTitle());
        return false;
    }
    try {
        writeSheet(grid, title, sheetName);
        return true;
    } catch (const spreadsheet::Error& e) {
        m_lastError = e.description();
    } catch (const std::exception& e) {
        m_lastError = QString::fromUtf8(e.what());
    }
    return false;
}

void frmToExcel::writeSheet(platform::FlexGrid* grid, const QString& title, const QString& sheetName) {
    if (!grid)
        throw spreadsheet::Error(QStringLiteral("没有要输出的表格"));
    const QString path = Text1[0]->text();
    QList<int> columns;
    for (int i = 0; i < Grid1->cols(); ++i)
        if (!Grid1->textMatrix(1, i).isEmpty())
            columns.append(i);

    // A new file starts as an empty workbook, as the spreadsheet program would save one; the edits below reach
    // the file only in the final save, which replaces it in one step. A new .xls is converted only then, so
    // when the export fails the empty workbook is written after all.
    const bool isNew = !QFileInfo::exists(path);
    std::unique_ptr<spreadsheet::Workbook> book =
        isNew ? spreadsheet::Workbook::create(path) : spreadsheet::Workbook::open(path);
    try {
        fillSheet(*book, grid, columns, title, sheetName);
        book->save();
    } catch (...) {
        if (isNew && !QFileInfo::exists(path)) {
            try {
                spreadsheet::Workbook::createEmpty(path);
            } catch (const spreadsheet::Error&) {
                // The export's own error is the one to show.
            }
        }
        throw;
    }
    if (Check1->isChecked())
        platform::openFileInDesktop(path);
}

void frmToExcel::fillSheet(spreadsheet::Workbook& book, platform::FlexGrid* grid, const QList<int>& columns,
                           const QString& title, const QString& sheetName) {
    using spreadsheet::CellRange;
    using spreadsheet::HAlign;
    using spreadsheet::VAlign;
    const int n = int(columns.size());
    spreadsheet::Worksheet* sheet = book.sheet(sheetName);
    if (!sheet)
        sheet = book.addSheet(sheetName);
    book.showWindow();
    sheet->show();
    sheet->activate();
    if (n == 0)
        throw spreadsheet::Error(QStringLiteral("没有选择要输出的列"));

    // The old output goes first: everything from A1 to the end of what the sheet holds.
    if (const auto [usedRows, usedCols] = sheet->usedExtent(); usedRows > 0)
        sheet->clear({1, 1, usedRows, usedCols});

    sheet->setText(1, 1, title);
    sheet->setText(3, 1, QStringLiteral("打印日期：") + db::today().toString(QStringLiteral("yyyy年MM月dd日")));

    for (int k = 0; k < n; ++k)
        sheet->setColumnWidth(k + 1, grid->colWidth(columns[k]) / 100.0);

    const int rows = grid->rows();
    QStringList header4, header5;
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < n; ++k) {
            const QString text = grid->textMatrix(r, columns[k]);
            // The spreadsheet would turn a number typed into a cell into a number; a text is stored as a number
            // where that number shows exactly the same text, everything else (codes with leading zeros, dates,
            // long digit strings, a zero with a minus, more digits than the spreadsheet shows) as text.
            if (spreadsheet::isPlainNumber(text))
                sheet->setNumber(r + 4, k + 1, text);
            else
                sheet->setText(r + 4, k + 1, text);
            if (r == 0)
                header4.append(text);
            else if (r == 1)
                header5.append(text);
        }
    }
    const int lastRow = std::max(rows, 1) + 3;

    for (int r = 1; r <= 3; ++r)
        sheet->merge({r, 1, r, n});
    for (int r : {1, 2, 4})
        sheet->applyFormat(CellRange::row(r), {HAlign::Center, {}, {}, {}});
    sheet->applyFormat(CellRange::row(3), {HAlign::Right, {}, {}, {}});
    for (int r = 1; r <= 4; ++r)
        sheet->applyFormat(CellRange::row(r), {{}, VAlign::Distributed, {}, {}});
    sheet->applyFormat({4, 1, lastRow, n}, {{}, {}, {}, true});
    sheet->applyFormat(CellRange::row(1), {{}, {}, 18.0, {}});
    sheet->applyFormat(CellRange::row(2), {{}, {}, 12.0, {}});
    sheet->applyFormat(CellRange::row(3), {{}, {}, 10.0, {}});
    sheet->applyFormat({4, 1, lastRow, n}, {{}, {}, 10.5, {}});

    if (grid->fixedRows() == 2 && rows >= 2) {
        // Equal neighbouring headers become one merged header; a header equal to the text below it covers both rows.
        int groupStart = 0; // first column of the group merged in this pass, when k closes one
        auto mergeGroup = [&](int k, int e) {
            for (int c = e; c >= k + 1; --c) {
                header4[c - 1].clear();
                sheet->clearValue(4, c);
            }
            sheet->merge({4, k, 4, e});
            groupStart = k;
            return e;
        };
        for (int k = 1; k <= n; ++k) {
            groupStart = 0;
            int pending = 0;
            for (int m = k + 1; m <= n; ++m) {
                if (header4[k - 1] == header4[m - 1]) {
                    pending = m;
                    if (m == n) {
                        k = mergeGroup(k, pending);
                        break;
                    }
                } else {
                    if (pending)
                        k = mergeGroup(k, pending);
                    break;
                }
            }
            // The last column of a merged group already belongs to that merge; merging it downwards as well
            // would overlap the two merges.
            if (groupStart == 0 && header4[k - 1] == header5[k - 1]) {
                header5[k - 1].clear();
                sheet->clearValue(5, k);
                sheet->merge({4, k, 5, k});
            }
        }
    }
}

} // namespace common
