/*
 * Builds the frameless login window and settles the operator's identity before the main window
 * opens. startUp first tries the identity on the launcher's command line: it checks it against the
 * database and either hands over at once or shows this window with a notice. cmdOK_Click checks
 * the typed user id and password, first against the super user in the settings and then against
 * employee rows, and fills List1 with the user's live posts. Choosing a post by double-click or
 * Enter, or automatically when there is only one, fills the shared login identity and calls
 * showMainWindow. m_handedOver tells closeEvent whether a close is a hand-over or the end of the
 * program.
 */
#include "login_window.h"

#include "common/connect.h"
#include "db/connection.h"
#include "db/money_record.h"
#include "db/settings.h"
#include "main_window.h"
#include "platform/message_box.h"
#include "platform/twips.h"
#include "program_end.h"
#include "version.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

using platform::twipsRect;

namespace {

using db::trimBlanks;

// Every message box here has only an Ok button, with the information icon unless the caller passes
// another.
void message(const QString& text, platform::Icon icon = platform::Icon::Information) {
    platform::msgBox(text, platform::Buttons::Ok, icon);
}

// The button shows only its picture, at the picture's own size, so its caption reaches the user
// only as the accessible name and tooltip.
QPushButton* pictureButton(QWidget* parent, const QString& name, const QString& caption, const QString& picture) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    const QPixmap pm(picture);
    b->setIcon(QIcon(pm));
    b->setIconSize(pm.size());
    b->setFlat(true);
    b->setAccessibleName(caption);
    b->setToolTip(caption);
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
    return b;
}

// Assistive technology names each box after its label.
void nameByLabel(QLabel* label, QWidget* box) {
    label->setBuddy(box);
    box->setAccessibleName(label->text());
}

} // namespace

frmLogin::frmLogin(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Velmora"));
    // The size and every child's geometry are given in twips and converted to pixels, so the whole
    // layout scales together.
    setFixedSize(platform::twipsToPixels(5115), platform::twipsToPixels(3420));

    auto* background = new QLabel(this);
    background->setObjectName(QStringLiteral("Picture1"));
    background->setPixmap(QPixmap(QStringLiteral(":/assets/login_background.png")));
    // Created first and covering the whole window, so every later child is drawn above it.
    background->setGeometry(rect());

    auto* lblUser = new QLabel(QStringLiteral("用户名称"), this);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    lblUser->setGeometry(twipsRect(600, 1170, 1140, 360));
    auto* lblPassword = new QLabel(QStringLiteral("用户密码"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    lblPassword->setGeometry(twipsRect(600, 1710, 1140, 360));

    TxtUser = new QLineEdit(this);
    TxtUser->setObjectName(QStringLiteral("TxtUser"));
    TxtUser->setGeometry(twipsRect(1800, 1170, 2580, 360));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    // Each typed character shows as "*", whatever the style's own mask.
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    txtPassword->setGeometry(twipsRect(1800, 1710, 2580, 360));
    nameByLabel(lblUser, TxtUser);
    nameByLabel(lblPassword, txtPassword);

    cmdOK =
        pictureButton(this, QStringLiteral("cmdOK"), QStringLiteral("登录"), QStringLiteral(":/assets/login_ok.png"));
    cmdOK->setGeometry(twipsRect(1380, 2430, 1200, 420));
    cmdCancel = pictureButton(this, QStringLiteral("cmdCancel"), QStringLiteral("取消"),
                              QStringLiteral(":/assets/login_cancel.png"));
    cmdCancel->setGeometry(twipsRect(2940, 2430, 1200, 420));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(twipsRect(3420, 3030, 1380, 300));

    Label2 = new QLabel(QStringLiteral("请您选择要登录的岗位"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(twipsRect(300, 2130, 4500, 300));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(twipsRect(300, 2430, 4515, 900));
    nameByLabel(Label2, List1);
    Label2->hide();
    // The post list sits over the 登录 and 取消 buttons, so it stays hidden until a user with several
    // posts has signed in.
    List1->hide();

    lblNotice = new QLabel(this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->setGeometry(twipsRect(600, 2130, 4200, 300));
    lblNotice->hide();
    QPalette notice = lblNotice->palette();
    notice.setColor(QPalette::WindowText, QColor(0xa0, 0x28, 0x1e));
    lblNotice->setPalette(notice);

    // The labels sit on the background picture.
    for (QLabel* l : {lblUser, lblPassword, Label1, Label2}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(0x0b, 0x3d, 0x5c));
        l->setPalette(p);
    }

    setTabOrder(TxtUser, txtPassword);
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    TxtUser->installEventFilter(this);
    txtPassword->installEventFilter(this);
    List1->installEventFilter(this);
    // Double-clicks land on the list's viewport and keys on the list itself, so both are filtered.
    List1->viewport()->installEventFilter(this);

    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
}

void frmLogin::startUp(const QString& commandLine) {
    app::setLaunchCommandLine(commandLine);
    db::LoginIdentity fromLauncher;
    // The command line is stored even when empty; it is used only when the comma-separated fields
    // form an identity.
    if (!commandLine.isEmpty() && db::LoginIdentity::fromFields(commandLine.split(u','), fromLauncher)) {
        db::loginIdentity() = fromLauncher;
        // If the connection does not open, no notice is set and the window shows as for a normal
        // login.
        if (ConnectFromRegistry()) {
            bool holds = false;
            try {
                holds = app::launchIdentityHolds(fromLauncher);
            } catch (const db::DbError& e) {
                message(QString::number(e.number()) + u' ' + e.description());
            }
            if (holds) {
                showMainWindow();
                return;
            }
            // An identity the suite does not know is not taken over.
            db::loginIdentity() = {};
            showNotice(QStringLiteral("启动参数中的操作员身份未通过核对,请登录"));
        }
    }
    // For example, major 2 and minor 5 give "V2.5版".
    Label1->setText(QStringLiteral("V%1.%2版").arg(app::kVersionMajor).arg(app::kVersionMinor));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centres the window in the primary screen's available area, excluding taskbars.
    move(screen.center() - rect().center());
    show();
    raise();
    activateWindow();
    TxtUser->setFocus();
}

void frmLogin::showNotice(const QString& text) {
    lblNotice->setText(text);
    // Empty text hides the notice line.
    lblNotice->setVisible(!text.isEmpty());
    // Read out with the box that has the focus, since nothing else draws a screen reader to the line.
    TxtUser->setAccessibleDescription(text);
}

void frmLogin::cmdOK_Click() {
    showNotice({});
    // The user id is used as typed; only the password has spaces trimmed when it is checked.
    const QString user = TxtUser->text();
    if (user.isEmpty()) {
        message(QStringLiteral("用户名不能为空!"));
        return;
    }
    if (txtPassword->text().isEmpty()) {
        message(QStringLiteral("密码不能为空!"));
        return;
    }
    // Cleared before connecting, so nothing from an earlier attempt carries into this one.
    db::loginIdentity() = {};
    if (!ConnectFromRegistry()) {
        // With no connection, the program ends with exit code 1.
        app::endProgram(1);
        return;
    }

    const db::SuperUserSettings superUser = db::readSuperUser();
    // Both settings must be non-empty, so a missing super-user entry never matches. A match skips
    // the employee check and the post list, and sets only the employee number.
    if (!superUser.name.isEmpty() && !superUser.passwordHash.isEmpty() && user == superUser.name &&
        db::verifyPassword(txtPassword->text(), superUser.passwordHash)) {
        db::loginIdentity().employeeNo = QStringLiteral("超级用户");
        showMainWindow();
        return;
    }

    QList<app::PostChoice> posts;
    try {
        if (!app::credentialsMatch(user, txtPassword->text())) {
            message(QStringLiteral("用户名或密码不正确,请重新输入!"));
            return;
        }
        posts = app::currentPosts(user);
    } catch (const db::DbError& e) {
        message(QString::number(e.number()) + u' ' + e.description());
        return;
    }
    if (posts.isEmpty()) {
        // No icon here, unlike the other messages.
        message(QStringLiteral("对不起，您没有岗位，请选择系统管理员"), platform::Icon::None);
        return;
    }

    List1->clear();
    // m_posts keeps the list's row order, so List1_DblClick maps a row to its identity by index.
    m_posts = posts;
    for (const app::PostChoice& p : std::as_const(m_posts))
        List1->addItem(p.entryText());
    // A single post is taken at once, without showing the list.
    if (m_posts.size() == 1) {
        List1->setCurrentRow(0);
        List1_DblClick();
        return;
    }
    Label2->show();
    List1->show();
    List1->raise();
    // Raised so the list and its label draw over the buttons they cover.
    Label2->raise();
    // The list covers 登录: Enter now goes to the highlighted post, not to the button under it.
    List1->setCurrentRow(0);
    List1->setFocus(Qt::OtherFocusReason);
}

void frmLogin::List1_DblClick() {
    const QList<QListWidgetItem*> selected = List1->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = List1->row(selected.first());
    // Guards against a row with no matching post.
    if (row < 0 || row >= m_posts.size())
        return;
    const db::LoginIdentity& p = m_posts.at(row).identity;
    // Each value is trimmed of blanks before it is stored in the shared identity the main window
    // reads.
    db::loginIdentity() = {trimBlanks(p.employeeNo),       trimBlanks(p.employeeName),
                           trimBlanks(p.deptCode),         trimBlanks(p.deptName),
                           trimBlanks(p.postCode),         trimBlanks(p.postName),
                           trimBlanks(p.deptCategoryCode), trimBlanks(p.deptCategoryName),
                           trimBlanks(p.postCategoryCode), trimBlanks(p.postCategoryName)};
    showMainWindow();
}

void frmLogin::cmdCancel_Click() {
    app::endProgram(0);
}

void frmLogin::showMainWindow() {
    // The password is not kept once the attempt has succeeded.
    txtPassword->clear();
    app::showMainWindow();
    // Set before close, so closeEvent does not end the program; main gives this window
    // WA_DeleteOnClose, so close also deletes it.
    m_handedOver = true;
    close();
}

bool frmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TxtUser || watched == txtPassword) {
        auto* box = static_cast<QLineEdit*>(watched);
        if (event->type() == QEvent::FocusIn) {
            // Deferred, so that the click which brought the focus does not undo the selection.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
            // Going back to the user box hides the post list, uncovering the buttons for a new
            // attempt.
            if (box == TxtUser) {
                Label2->hide();
                List1->hide();
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                (box == TxtUser ? static_cast<QWidget*>(txtPassword) : cmdOK)->setFocus(Qt::TabFocusReason);
                // Consumed, so the line edit never sees this Enter.
                return true;
            }
        }
    } else if (watched == List1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        List1_DblClick();
        return true;
    } else if (watched == List1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keypad Enter carries the keypad modifier, so it counts as unmodified.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Only a fresh press: Enter still held from 登录 must not log in with the first post.
            if (!key->isAutoRepeat())
                List1_DblClick();
            // An auto-repeated Enter is still consumed, so it reaches nothing else.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmLogin::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape acts as a click on 取消, ending the program with code 0.
        cmdCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmLogin::closeEvent(QCloseEvent* event) {
    event->accept();
    // Any close other than a hand-over, including the window manager's, ends the program.
    if (!m_handedOver)
        app::endProgram(0);
}
