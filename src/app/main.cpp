#include "login_window.h"
#include "working_windows.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    app::registerWorkingWindows();

    auto* login = new frmLogin;
    login->setAttribute(Qt::WA_DeleteOnClose);
    // The launcher hands the operator's identity over as the text after the program's name.
    login->startUp(QApplication::arguments().mid(1).join(u' '));
    return QApplication::exec();
}
