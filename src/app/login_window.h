#pragma once

#include "login_store.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The first window: settles who the operator is, from the launcher's command line or by user id, password
// and post, then shows the main window and closes.
class frmLogin : public QWidget {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);

    // Runs once at start-up. A launcher's command line that names a live post of a live employee and whose
    // connection opens shows the main window without this window; otherwise this window shows.
    void startUp(const QString& commandLine);

    QLineEdit* TxtUser = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* Label2 = nullptr;
    // Says why the window shows when the launcher's identity was not taken over; empty otherwise.
    QLabel* lblNotice = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void cmdOK_Click();
    void cmdCancel_Click();
    void List1_DblClick();
    void showMainWindow();
    void showNotice(const QString& text);

    QList<app::PostChoice> m_posts;
    bool m_handedOver = false;
};
