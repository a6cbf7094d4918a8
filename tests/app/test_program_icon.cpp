/*
 * Checks that app::programIcon() holds the drawn picture at each listed size and that, once set as
 * the application's icon, it appears on the main window, an MDI child, the login window and export
 * dialogs with and without a parent. Both sides are converted to ARGB32 before comparing, so equal
 * pictures stored in different pixel formats still compare equal.
 */
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/program_end.h"
#include "app/program_icon.h"
#include "common/export_dialog.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTest>

namespace {

// Renders the icon at size by size and converts it to ARGB32, so QImage equality compares pixels
// rather than formats.
QImage iconImage(const QIcon& icon, int size) {
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Loads the reference PNG for one size from the asset folder fixed at build time; 32 picks the
// file whose name ends in -32.png.
QImage drawnImage(int size) {
    return QImage(QStringLiteral(VELMORA_ASSET_DIR "/icons/velmora-%1.png").arg(size))
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Every window carries the program's own icon once main() has made it the application's icon.
class TestProgramIcon : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Installs a handler that ignores the exit code it is given.
        app::setProgramEndHandler([](int) {});
        // Done once for the whole run, as main() does; every window built in the tests takes its
        // icon from this setting.
        QApplication::setWindowIcon(app::programIcon());
    }

    void iconHoldsOurDrawingAtEachSize() {
        const QIcon icon = app::programIcon();
        QVERIFY(!icon.isNull());
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            // availableSizes must list each size, so the icon holds a picture of its own for that
            // size.
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
            QCOMPARE(iconImage(icon, size), drawnImage(size));
        }
        // Not the logo the style draws for a window without an icon of its own.
        const QIcon styles = QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton);
        QVERIFY(iconImage(styles, 32) != drawnImage(32));
    }

    void everyKindOfWindowShowsIt() {
        MDIForm1 main;
        main.show();
        // showAbout returns the MDI sub-window it opened; a null pointer ends the test here.
        QMdiSubWindow* child = main.showAbout();
        QVERIFY(child);
        frmLogin login;
        common::frmToExcel dialog(&main);
        common::frmToExcel ownDialog;
        const QList<std::pair<const char*, QWidget*>> windows{{"main window", &main},
                                                              {"child window", child},
                                                              {"login window", &login},
                                                              {"dialog", &dialog},
                                                              {"dialog without a parent", &ownDialog}};
        for (const auto& [what, window] : windows) {
            QVERIFY2(!window->windowIcon().isNull(), what);
            QVERIFY2(iconImage(window->windowIcon(), 32) == drawnImage(32), what);
        }
    }
};

QTEST_MAIN(TestProgramIcon)
#include "test_program_icon.moc"
