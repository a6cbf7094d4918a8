/*
 * Builds the fixed-size about window from child widgets placed in twips, fills in the version from
 * the app version constants, and wires its two buttons. OK closes the window through closeForm,
 * and Return, Enter and Escape reach OK through keyPressEvent. The system-information button looks
 * for a platform program: on Windows in two machine-wide registry values, elsewhere as the first
 * of three executables found on the search path. When none is found, or it will not start, a
 * message box is shown instead.
 */
#include "about_window.h"

#include "common/mdi_util.h"
#include "platform/file_service.h"
#include "platform/message_box.h"
#include "platform/twips.h"
#include "version.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

using platform::twipsRect;

namespace {

#ifdef Q_OS_WIN
// A text value of a machine-wide registry key; empty when the key or value is missing.
QString GetKeyValue(const QString& key, const QString& valueName) {
    // With NativeFormat on Windows QSettings reads the registry, so the HKEY_LOCAL_MACHINE prefix
    // makes the key relative to the machine hive.
    QSettings reg(QStringLiteral("HKEY_LOCAL_MACHINE\\") + key, QSettings::NativeFormat);
    const QVariant v = reg.value(valueName);
    // A missing value gives an invalid QVariant and a non-text value another type; both become an
    // empty string, so callers only test isEmpty.
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}
#endif

// The program to start, or empty when this machine has none.
QString systemInfoProgram() {
#ifdef Q_OS_WIN
    // The first value holds a full program path and is used as it stands; the second holds only a
    // folder, which needs a file name appended.
    const QString path =
        GetKeyValue(QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"));
    if (!path.isEmpty())
        return path;
    const QString folder =
        GetKeyValue(QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"), QStringLiteral("MSINFO"));
    const QString file = folder + QStringLiteral("\\MSINFO32.EXE");
    // The joined path is used only when the folder value was found and the file exists there; an
    // empty folder would leave just a backslash and the file name.
    if (!folder.isEmpty() && QFileInfo::exists(file))
        return file;
    return {};
#else
    // Desktop programs that show the machine's hardware and system details.
    for (const QString& name :
         {QStringLiteral("hardinfo"), QStringLiteral("kinfocenter"), QStringLiteral("gnome-system-monitor")}) {
        // findExecutable searches PATH, and the first name found wins, so the list order sets the
        // preference.
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
#endif
}

} // namespace

frmAbout::frmAbout(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于Velmora"));
    // The size is fixed because every child below has absolute geometry; twipsRect converts each
    // twips rectangle with the same factor as this size.
    setFixedSize(platform::twipsToPixels(8640), platform::twipsToPixels(7080));
    CenterInMdiClientOnFirstShow(this);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(QPixmap(QStringLiteral(":/assets/banner.png")));
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // width() is already the fixed width set above, so the banner spans the whole window and is
    // 810 twips tall.
    Picture1->setGeometry(0, 0, width(), platform::twipsToPixels(810));

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setGeometry(twipsRect(1050, 1650, 7000, 600));

    lblVersion = new QLabel(QStringLiteral("版本"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setGeometry(twipsRect(1050, 2550, 900, 360));
    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setGeometry(twipsRect(1950, 2550, 5000, 360));

    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twipsRect(6600, 5700, 1560, 450));
    // As default button OK takes Enter anywhere in the window; both buttons are autoDefault, so a
    // focused one takes Enter instead.
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("系统信息"), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setGeometry(twipsRect(6600, 6300, 1560, 450));
    cmdSysInfo->setAutoDefault(true);

    // Each arg fills the lowest remaining placeholder in turn, so version constants 1, 4 and 0
    // give "Velmora V1.4.0".
    Label7->setText(
        QStringLiteral("Velmora V%1.%2.%3").arg(app::kVersionMajor).arg(app::kVersionMinor).arg(app::kVersionPatch));
    lblTitle->setText(QStringLiteral("Velmora的一部分"));

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    // StartSysInfo is static, so connect takes it as a plain function with this window as context.
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
}

void frmAbout::cmdOK_Click() {
    closeForm(this);
}

void frmAbout::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc both press the OK button (a focused button takes Enter itself).
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // click() emits clicked, so closing from the keyboard runs the same path as a mouse press
        // on OK.
        cmdOK->click();
        return;
    default:
        // All other keys go to the base class, which keeps normal widget handling such as passing
        // the event to the parent.
        QWidget::keyPressEvent(event);
    }
}

void frmAbout::StartSysInfo() {
    const QString program = systemInfoProgram();
    // A program is started only when one was found; a failed start falls through to the same
    // message as finding none.
    if (!program.isEmpty() && platform::startProgram(program))
        return;
    platform::msgBox(QStringLiteral("此时系统信息不可用"));
}
