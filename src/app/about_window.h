#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The about box: title, version and a way to the system's information program.
class frmAbout : public QWidget {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* Picture1 = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* lblTitle = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

    // Starts the system information program, or says that none is available.
    static void StartSysInfo();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cmdOK_Click();
};
