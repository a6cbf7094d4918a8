#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QToolBar;
class QToolButton;

namespace platform {
class FlexGrid;
}
namespace spreadsheet {
class Workbook;
}

namespace common {

// "输出到Excel表": writes the columns the user ticks of any grid into a worksheet of a spreadsheet file.
// Callers hand their grid over with Config and then exec() the dialog.
class frmToExcel : public QDialog {
    Q_OBJECT
public:
    explicit frmToExcel(QWidget* parent = nullptr);

    platform::FlexGrid* Grid = nullptr;

    void Config(platform::FlexGrid* grid, const QString& sheetName, const QString& title);
    // Writes the ticked columns into the file named in Text1(0); false on failure, with lastError() telling why.
    bool To_Execl(platform::FlexGrid* grid, const QString& title, const QString& sheetName);
    QString lastError() const { return m_lastError; }

    QLineEdit* Text1[3] = {};
    QToolButton* Command1 = nullptr;
    QCheckBox* Check1 = nullptr;
    platform::FlexGrid* Grid1 = nullptr;
    QToolBar* Toolbar1 = nullptr;

private:
    void Command1_Click();
    void Grid1_Click(int row, int col);
    void Grid1_DblClick(int row, int col);
    void Toolbar1_ButtonClick(const QString& key);
    void writeSheet(platform::FlexGrid* grid, const QString& title, const QString& sheetName);
    void fillSheet(spreadsheet::Workbook& book, platform::FlexGrid* grid, const QList<int>& columns,
                   const QString& title, const QString& sheetName);

    QString m_lastError;
};

} // namespace common
