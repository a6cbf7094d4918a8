#include "login_window.h"
#include "program_icon.h"
#include "working_windows.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The windows are laid out for 9-point 微软雅黑; where it is missing the Noto CJK face takes its place.
    QFont font = QApplication::font();
    font.setFamilies(
        {QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(9);
    QApplication::setFont(font);
    QApplication::setWindowIcon(app::programIcon());
    // Lets the desktop match the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
    app::registerWorkingWindows();

    auto* login = new frmLogin;
    login->setAttribute(Qt::WA_DeleteOnClose);
    // The launcher hands the operator's identity over as the text after the program's name.
    login->startUp(QApplication::arguments().mid(1).join(u' '));
    return QApplication::exec();
}
