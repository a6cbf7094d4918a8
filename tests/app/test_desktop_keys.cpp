// The keyboard of the desktop the clerks come from, in the program's own windows and dialogs, opened on their
// fixtures as a clerk finds them: Enter presses the focused button, Tab leaves a multi-line box and every grid, the
// navigation keys move a record grid's row after a row click, and an advance payment and a write-off can be made
// from the keyboard alone.
#include "app/about_window.h"
#include "app/login_window.h"
#include "app/program_end.h"
#include "common/export_dialog.h"
#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "db/sql_dialect.h"
#include "employee/employee_dialogs.h"
#include "employee/ledger_window.h"
#include "ledger_test_context.h"
#include "other/other_windows.h"
#include "owner/ledger_window.h"
#include "owner/owner_dialogs.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/tree_view.h"
#include "reference/reference_windows.h"
#include "reports/report_windows.h"
#include "widget_test_support.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <functional>
#include <memory>
#include <tuple>

namespace {

void logIn(const QString& employeeNo, const QString& dept, const QDateTime& now) {
    db::LoginIdentity& who = db::loginIdentity();
    who = {};
    who.employeeNo = employeeNo;
    who.employeeName = QStringLiteral("张会计");
    who.deptCode = dept;
    who.deptName = QStringLiteral("财务部");
    who.postCode = QStringLiteral("P1");
    who.postName = QStringLiteral("会计");
    db::setFixedNow(now);
}

const QDateTime kMarch(QDate(2024, 3, 20), QTime(10, 0));
const QDateTime kApril(QDate(2024, 4, 2), QTime(10, 30));

void chooseEntry(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}

template <typename Ledger> void clickNode(Ledger* form, const QString& key) {
    QTreeWidgetItem* node = form->TreeView1->node(key);
    QVERIFY2(node, qPrintable(key));
    emit form->TreeView1->nodeClicked(node);
}

QWidget* ownerLedger(TestLedgerContext&) {
    logIn(QStringLiteral("E001"), QStringLiteral("D1"), kMarch);
    auto* form = new owner::OwnerLedgerForm;
    form->resize(1400, 860);
    form->show();
    for (int i = 0; i < form->Combo1->count(); ++i) {
        if (form->Combo1->itemText(i).startsWith(QStringLiteral("2 ")))
            chooseEntry(form->Combo1, i);
    }
    clickNode(form, QStringLiteral("L13S102Z1")); // 王业主, with receipts, advances and payments in March
    return form;
}

QWidget* employeeLedger(TestLedgerContext&) {
    logIn(QStringLiteral("E001"), QStringLiteral("D21"), kMarch);
    auto* form = new employee::EmployeeLedgerForm;
    form->resize(1400, 860);
    form->show();
    clickNode(form, QStringLiteral("$D21"));
    chooseEntry(form->Combo1, 1); // 王员工
    return form;
}

QWidget* loggedIn(QWidget* (*create)(), const QString& employeeNo = QStringLiteral("E001")) {
    logIn(employeeNo, QStringLiteral("D1"), kMarch);
    QWidget* w = create();
    w->show();
    return w;
}

QWidget* shown(QWidget* w) {
    w->show();
    return w;
}

ledger::PaymentToEdit payment(qint64 key) {
    ledger::PaymentToEdit p;
    p.key = key;
    p.itemCode = QStringLiteral("D01");
    p.amount = db::Money::fromCents(1000);
    p.date = QDate(2024, 3, 10);
    p.payer = p.invoiceType = p.method = QStringLiteral("无");
    return p;
}

// A window of the program on its fixture, opened and brought to where its grids hold rows.
struct Scene {
    QStringList fixtures;
    std::function<QWidget*(TestLedgerContext&)> open;
};

const QStringList kDialogFixtures{QStringLiteral("dialogs_base.sql"), QStringLiteral("employee_dialogs.sql")};

// A dialog of the payments page, for owner 7 of office 01 or employee E02 (dialogs_base.sql and
// employee_dialogs.sql), as the page makes it, prepared (an edit dialog is given its payment) and shown.
template <typename Dialog> Scene dialogScene(bool employee, void (*prepare)(Dialog*) = nullptr) {
    return {kDialogFixtures, [employee, prepare](TestLedgerContext& ledger) {
                logIn(QStringLiteral("E01"), QStringLiteral("D1"), kApril);
                ledger.party = employee ? ledger::Party::employee(QStringLiteral("E02"), QStringLiteral("王五"))
                                        : ledger::Party::owner(7, QStringLiteral("李四"), QStringLiteral("01"));
                auto* d = new Dialog(ledger, *ledger.party);
                if (prepare)
                    prepare(d);
                return shown(d);
            }};
}

const QStringList kReports{QStringLiteral("reports.sql")};

const std::map<QString, Scene>& scenes() {
    static const std::map<QString, Scene> all{
        {"登录",
         {{},
          [](TestLedgerContext&) {
              auto* login = new frmLogin;
              login->startUp({});
              return static_cast<QWidget*>(login);
          }}},
        {"关于", {{}, [](TestLedgerContext&) { return shown(new frmAbout); }}},
        {"业主收支管理", {{QStringLiteral("owner_ledger.sql")}, ownerLedger}},
        {"员工收支管理", {{QStringLiteral("employee_ledger.sql")}, employeeLedger}},
        {"其他收支管理",
         {{QStringLiteral("other_ledger.sql")}, [](TestLedgerContext&) { return loggedIn(createOtherLedgerForm); }}},
        {"项目设置",
         {{QStringLiteral("reference_items.sql")},
          [](TestLedgerContext&) { return loggedIn(createItemCategoryForm, QStringLiteral("E99")); }}},
        {"开票类型设置",
         {{QStringLiteral("reference_codes.sql")},
          [](TestLedgerContext&) { return loggedIn(createInvoiceTypeForm, QStringLiteral("E99")); }}},
        {"收款方式设置",
         {{QStringLiteral("reference_codes.sql")},
          [](TestLedgerContext&) { return loggedIn(createPaymentMethodForm, QStringLiteral("E99")); }}},
        {"业主收支统计表",
         {kReports, [](TestLedgerContext&) { return loggedIn(createOwnerStatisticsForm, QStringLiteral("E01")); }}},
        {"员工收支统计表",
         {kReports, [](TestLedgerContext&) { return loggedIn(createEmployeeStatisticsForm, QStringLiteral("E01")); }}},
        {"其他收支统计表",
         {kReports, [](TestLedgerContext&) { return loggedIn(createOtherStatisticsForm, QStringLiteral("E01")); }}},
        {"汇总统计",
         {{QStringLiteral("summary.sql")}, [](TestLedgerContext&) { return loggedIn(createSummaryStatisticsForm); }}},
        {"输出到Excel", {{}, [](TestLedgerContext&) { return shown(new common::frmToExcel); }}},
        {"业主核销", dialogScene<owner::FrmZhDSDF>(false)},
        {"业主预收支付", dialogScene<owner::FrmZhYSZF>(false)},
        {"业主付款修改", dialogScene<owner::FrmZhFKXG>(false, [](auto* d) { d->setPayment(payment(1)); })},
        {"员工核销", dialogScene<employee::FrmEmDSDF>(true)},
        {"员工预收支付", dialogScene<employee::FrmEmYSZF>(true)},
        {"员工付款修改", dialogScene<employee::FrmEmFKXG>(true, [](auto* d) { d->setPayment(payment(21)); })},
    };
    return all;
}

void allScenes() {
    QTest::addColumn<QString>("scene");
    for (const auto& [name, scene] : scenes())
        QTest::newRow(qPrintable(name)) << name;
}

// Runs fn on every page of the window's tab pages in turn (once when it has none), where the page's controls are
// the visible ones.
void onEveryPage(QWidget* window, const std::function<void()>& fn) {
    const QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
    fn();
    for (QTabWidget* tab : tabs) {
        for (int i = 0; i < tab->count(); ++i) {
            if (tab->isEnabled() && tab->isTabEnabled(i)) {
                tab->setCurrentIndex(i);
                fn();
            }
        }
    }
}

// Turns every tab control above w to the page that holds it.
void showPageOf(QWidget* w, const QWidget* window) {
    for (QWidget* up = w; up && up != window; up = up->parentWidget()) {
        if (auto* tab = qobject_cast<QTabWidget*>(up->parentWidget() ? up->parentWidget()->parentWidget() : nullptr))
            tab->setCurrentWidget(up);
    }
}

template <typename W> W* found(const QWidget* window, const QString& name) {
    auto* w = window->findChild<W*>(name);
    if (!w)
        qWarning("no %s named %s", W::staticMetaObject.className(), qPrintable(name));
    return w;
}

bool reachable(const QWidget* w) {
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

QString nameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Keys as a clerk types them: each goes to whatever holds the focus when it is pressed.
QWidget* focused() {
    return QApplication::focusWidget();
}

QString focusName() {
    return focused() ? nameOf(focused()) : QStringLiteral("(nothing)");
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QVERIFY2(focused(), "nothing has the focus");
    QTest::keyClick(focused(), key, modifiers);
}

void type(const QString& text) {
    for (const QChar c : text) {
        QVERIFY2(focused(), "nothing has the focus");
        QTest::keyClicks(focused(), QString(c));
    }
}

// Tab, and the control it lands on.
QString tab() {
    QTest::keyClick(focused(), Qt::Key_Tab);
    return focusName();
}

// What a code list stores for its chosen entry: the code before the blank, nothing for "无".
QVariant storedCode(const QComboBox* list) {
    const QString text = list->currentText();
    return text.contains(u' ') ? QVariant(text.section(u' ', 0, 0)) : QVariant();
}

// The first shown body cell of a grid's row.
QModelIndex firstBodyCell(const platform::FlexGrid* g, int row) {
    int col = g->fixedCols();
    while (col < g->cols() && g->isColumnHidden(col))
        ++col;
    return g->gridModel()->index(row, col);
}

} // namespace

class TestDesktopKeys : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<platform::MessageRecorder> m_messages;
    std::unique_ptr<TestLedgerContext> m_ledger;
    std::unique_ptr<QWidget> m_window;

    // Opens the scene's window, on its fixtures and what more is given, and waits until it has the focus, as the
    // clerk's window has.
    QWidget* open(const QString& name, const QString& more = {}) {
        const Scene& scene = scenes().at(name);
        m_db = std::make_unique<TestDatabase>(scene.fixtures);
        if (!m_db->ok())
            return nullptr;
        if (!more.isEmpty())
            TestDatabase::run(more);
        m_messages = std::make_unique<platform::MessageRecorder>();
        m_ledger = std::make_unique<TestLedgerContext>();
        m_window.reset(scene.open(*m_ledger));
        QApplication::setActiveWindow(m_window.get());
        if (!QTest::qWaitForWindowActive(m_window.get()))
            return nullptr;
        return m_window.get();
    }

    // The scene's write-off dialog, open, with its grid and its amount editor.
    std::tuple<QDialog*, platform::FlexGrid*, QLineEdit*> openWriteOff(const QString& scene) {
        auto* dialog = qobject_cast<QDialog*>(open(scene));
        if (!dialog)
            return {};
        return {dialog, found<platform::FlexGrid>(dialog, QStringLiteral("MSFlexGrid1")),
                found<QLineEdit>(dialog, QStringLiteral("Text1"))};
    }

private slots:
    void initTestCase() {
        app::setProgramEndHandler([](int) {});
    }
    void cleanup() {
        m_window.reset();
        m_ledger.reset();
        m_messages.reset();
        m_db.reset();
        db::loginIdentity() = {};
        db::setFixedNow(std::nullopt);
    }

    // Every push or tool button a clerk can reach with Tab is pressed by Enter and by the keypad's Enter, once
    // each, and no other button is. The buttons' own handlers are taken off first, so that a press shows itself
    // and changes nothing.
    void enterPressesTheFocusedButton_data() { allScenes(); }
    void enterPressesTheFocusedButton() {
        QFETCH(QString, scene);
        QWidget* window = open(scene);
        QVERIFY2(window, "the window did not open");
        QVERIFY2(m_messages->messages().isEmpty(), qPrintable(m_messages->texts().join(u'|')));
        QHash<QAbstractButton*, int> presses;
        QList<QAbstractButton*> buttons;
        QObject counting;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b))
                continue;
            buttons << b;
            QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
            // A tool bar's button triggers its action.
            if (auto* tool = qobject_cast<QToolButton*>(b); tool && tool->defaultAction())
                QObject::disconnect(tool->defaultAction(), &QAction::triggered, nullptr, nullptr);
            connect(b, &QAbstractButton::clicked, &counting, [&presses, b] { ++presses[b]; });
            presses.insert(b, 0);
        }
        QSet<QWidget*> pressed;
        QStringList wrong;
        onEveryPage(window, [&] {
            for (QAbstractButton* b : std::as_const(buttons)) {
                if (!reachable(b) || pressed.contains(b))
                    continue;
                b->setFocus(Qt::TabFocusReason);
                QCOMPARE(QApplication::focusWidget(), b);
                const QHash<QAbstractButton*, int> before = presses;
                QTest::keyClick(b, Qt::Key_Return);
                QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
                for (auto other = presses.cbegin(); other != presses.cend(); ++other) {
                    const int expected = before.value(other.key()) + (other.key() == b ? 2 : 0);
                    if (other.value() != expected)
                        wrong << QStringLiteral("%1 on %2: %3 pressed %4 times")
                                     .arg(b->text(), nameOf(b), other.key()->text())
                                     .arg(other.value() - before.value(other.key()));
                }
                pressed << b;
            }
        });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QVERIFY2(!pressed.isEmpty(), "no button to press");
    }

    // Tab and Shift+Tab leave each multi-line box for the next and the previous control, and come back to it the
    // other way; no Tab, with any modifier, types a tab into it.
    void tabLeavesMultiLineBoxes_data() {
        QTest::addColumn<QString>("scene");
        for (const char* name : {"业主收支管理", "员工收支管理", "其他收支管理", "项目设置", "业主核销", "业主预收支付",
                                 "业主付款修改", "员工核销", "员工预收支付", "员工付款修改"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }
    void tabLeavesMultiLineBoxes() {
        QFETCH(QString, scene);
        QWidget* window = open(scene);
        QVERIFY2(window, "the window did not open");
        QSet<QWidget*> left;
        QStringList wrong;
        onEveryPage(window, [&] {
            QList<QWidget*> boxes;
            for (QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>())
                boxes << box;
            for (QTextEdit* box : window->findChildren<QTextEdit*>())
                boxes << box;
            for (QWidget* box : boxes) {
                if (!reachable(box) || left.contains(box))
                    continue;
                auto text = [box] {
                    auto* plain = qobject_cast<QPlainTextEdit*>(box);
                    return plain ? plain->toPlainText() : static_cast<QTextEdit*>(box)->toPlainText();
                };
                box->setFocus(Qt::TabFocusReason);
                const QString before = text();
                QTest::keyClick(box, Qt::Key_Tab);
                QWidget* next = QApplication::focusWidget();
                QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
                const bool backAgain = QApplication::focusWidget() == box;
                QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
                QWidget* previous = QApplication::focusWidget();
                QTest::keyClick(previous, Qt::Key_Tab);
                const bool forwardAgain = QApplication::focusWidget() == box;
                // Ctrl+Tab is the tab pages': the page it turns to is turned back.
                QHash<QTabWidget*, int> pages;
                for (QTabWidget* tab : window->findChildren<QTabWidget*>())
                    pages.insert(tab, tab->currentIndex());
                const Qt::KeyboardModifiers modified[] = {Qt::AltModifier, Qt::MetaModifier, Qt::ControlModifier};
                for (Qt::KeyboardModifiers modifiers : modified) {
                    box->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(box, Qt::Key_Tab, modifiers);
                }
                for (auto page = pages.cbegin(); page != pages.cend(); ++page)
                    page.key()->setCurrentIndex(page.value());
                if (next == box || previous == box || !backAgain || !forwardAgain || text() != before)
                    wrong << QStringLiteral("%1: next %2, previous %3, text \"%4\"")
                                 .arg(nameOf(box), nameOf(next), nameOf(previous), text());
                left << box;
            }
        });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QVERIFY2(!left.isEmpty(), "no multi-line box");
    }

    // The item picker from the keyboard: its button opens it with the focus in it; the keys move through it and
    // pick nothing; Enter or Space on a root opens it, on an item picks it as a click does (the item box takes its
    // name and code, the tree closes, the focus goes to the amount box); Esc closes it without picking. The window
    // or dialog stays open all along, and a click of the mouse still picks.
    void itemPickerKeys_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("next");
        const char* const rows[][5] = {{"业主收支管理", "Command1", "TreeView2", "Text2", "Text3"},
                                       {"员工收支管理", "Command1", "TreeView2", "Text2", "Text3"},
                                       {"其他收支管理", "Command1", "TreeView2", "Text2", "Text3"},
                                       {"其他收支管理", "Command7", "TreeView1", "Text9", "Text10"},
                                       {"业主预收支付", "Command1", "TreeView1", "Text2", "Text3"},
                                       {"员工预收支付", "Command1", "TreeView1", "Text2", "Text3"}};
        for (const auto& r : rows)
            QTest::addRow("%s %s", r[0], r[2]) << QString::fromUtf8(r[0]) << r[1] << r[2] << r[3] << r[4];
    }
    void itemPickerKeys() {
        QFETCH(QString, scene);
        QFETCH(QString, button);
        QFETCH(QString, tree);
        QFETCH(QString, box);
        QFETCH(QString, next);
        QWidget* window = open(scene);
        QVERIFY2(window, "the window did not open");
        auto* opener = found<QAbstractButton>(window, button);
        auto* picker = found<platform::TreeView>(window, tree);
        auto* itemBox = found<QLineEdit>(window, box);
        auto* amount = found<QWidget>(window, next);
        QVERIFY(opener && picker && itemBox && amount);
        showPageOf(opener, window);
        auto open = [&] {
            opener->setFocus(Qt::TabFocusReason);
            QTest::keyClick(opener, Qt::Key_Return);
            QVERIFY(picker->isVisible());
            QCOMPARE(QApplication::focusWidget(), picker);
        };
        auto key = [&](Qt::Key k) { QTest::keyClick(picker, k); };
        auto isItem = [](const QTreeWidgetItem* node) { return platform::TreeView::keyOf(node).contains(u'$'); };
        auto picked = [&] { return QStringList{itemBox->text(), itemBox->property("Tag").toString()}; };
        auto pickOf = [](const QTreeWidgetItem* node) {
            return QStringList{node->text(0), platform::TreeView::keyOf(node).mid(1)};
        };
        const QStringList before = picked();

        // Moving picks nothing; Esc closes, and the focus goes back to the button. Enter still held from the
        // button does nothing in the tree.
        open();
        QVERIFY(picker->currentItem());
        QCOMPARE(picker->currentItem(), picker->topLevelItem(0));
        const bool rootOpen = picker->topLevelItem(0)->isExpanded();
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(picker, &held);
        QCOMPARE(picker->topLevelItem(0)->isExpanded(), rootOpen);
        QVERIFY(picker->isVisible());
        key(Qt::Key_Right);
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Down);
        QVERIFY(picker->currentItem() != picker->topLevelItem(0));
        QCOMPARE(picked(), before);
        key(Qt::Key_Escape);
        QVERIFY(!picker->isVisible());
        QCOMPARE(picked(), before);
        QCOMPARE(QApplication::focusWidget(), opener);
        QVERIFY(window->isVisible());

        // Enter on a root opens or closes it; on an item it picks.
        open();
        key(Qt::Key_Home);
        QTreeWidgetItem* root = picker->currentItem();
        QVERIFY(!isItem(root));
        const bool wasOpen = root->isExpanded();
        key(Qt::Key_Return);
        QCOMPARE(root->isExpanded(), !wasOpen);
        QVERIFY(picker->isVisible());
        QCOMPARE(picked(), before);
        if (!root->isExpanded())
            key(Qt::Key_Return);
        key(Qt::Key_Down);
        QTreeWidgetItem* first = picker->currentItem();
        QVERIFY(isItem(first));
        key(Qt::Key_Return);
        QCOMPARE(picked(), pickOf(first));
        QVERIFY(!picker->isVisible());
        QCOMPARE(QApplication::focusWidget(), amount);
        QVERIFY(window->isVisible());

        // Space does what Enter does: the last node, opened when it is a root, then its last item.
        itemBox->clear();
        itemBox->setProperty("Tag", QString());
        open();
        key(Qt::Key_End);
        if (!isItem(picker->currentItem())) {
            key(Qt::Key_Space);
            QVERIFY(picker->currentItem()->isExpanded());
            QVERIFY(picker->isVisible());
            QVERIFY(itemBox->text().isEmpty());
            key(Qt::Key_End);
        }
        QTreeWidgetItem* last = picker->currentItem();
        QVERIFY(isItem(last));
        key(Qt::Key_Space);
        QCOMPARE(picked(), pickOf(last));
        QVERIFY(!picker->isVisible());
        QCOMPARE(QApplication::focusWidget(), amount);

        // The mouse picks as before.
        open();
        picker->scrollToItem(first);
        QTest::mouseClick(picker->viewport(), Qt::LeftButton, {}, picker->visualItemRect(first).center());
        QCOMPARE(picked(), pickOf(first));
        QVERIFY(!picker->isVisible());
        QVERIFY(window->isVisible());
        QVERIFY2(m_messages->messages().isEmpty(), qPrintable(m_messages->texts().join(u'|')));
    }

    // 新增 puts the focus on the panel's first box that takes an entry (a locked name box is passed over),
    // pressed by the mouse or by Enter.
    void addFocusesThePanelsFirstBox_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("first");
        const char* const rows[][3] = {
            {"业主收支管理", "Command5", "Text1"},      {"业主收支管理", "Command8", "Text10"},
            {"业主收支管理", "Command18_0", "Combo10"}, {"员工收支管理", "Command5", "Text1"},
            {"员工收支管理", "Command8", "Text10"},     {"其他收支管理", "Command5", "Text1"},
            {"其他收支管理", "Command11", "Text6"}};
        for (const auto& r : rows)
            QTest::addRow("%s %s", r[0], r[1]) << QString::fromUtf8(r[0]) << r[1] << r[2];
    }
    void addFocusesThePanelsFirstBox() {
        QFETCH(QString, scene);
        QFETCH(QString, add);
        QFETCH(QString, first);
        QWidget* window = open(scene);
        QVERIFY2(window, "the window did not open");
        auto* button = found<QPushButton>(window, add);
        auto* box = found<QWidget>(window, first);
        QVERIFY(button && box);
        showPageOf(button, window);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(button->text(), QStringLiteral("取消"));
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(button->text(), QStringLiteral("新增"));
        QCOMPARE(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(button->text(), QStringLiteral("取消"));
        QCOMPARE(QApplication::focusWidget(), box);
        QVERIFY2(m_messages->messages().isEmpty(), qPrintable(m_messages->texts().join(u'|')));
    }

    // In the write-off dialog Esc in the amount editor ends that edit only: the cell keeps what it showed and the
    // dialog stays open. Esc with no cell being edited closes the dialog, as before.
    void escInTheWriteOff_data() {
        QTest::addColumn<QString>("scene");
        QTest::newRow("owner") << QStringLiteral("业主核销");
        QTest::newRow("employee") << QStringLiteral("员工核销");
    }
    void escInTheWriteOff() {
        QFETCH(QString, scene);
        const auto [dialog, g, editor] = openWriteOff(scene);
        QVERIFY2(dialog, "the dialog did not open");
        QVERIFY(g && editor);
        constexpr int payout = 6;
        QVERIFY(g->rows() > 1);
        const QString shown = g->textMatrix(1, payout);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->gridModel()->index(1, payout)).center());
        QVERIFY(editor->isVisible());
        QCOMPARE(QApplication::focusWidget(), editor);
        QTest::keyClicks(editor, QStringLiteral("1"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(!editor->isVisible());
        QVERIFY(dialog->isVisible());
        QCOMPARE(g->textMatrix(1, payout), shown);
        QCOMPARE(QApplication::focusWidget(), g);

        QTest::keyClick(g, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY2(m_messages->messages().isEmpty(), qPrintable(m_messages->texts().join(u'|')));
    }

    // After a click on a row, Down, Up, Ctrl+End, Ctrl+Home, Page Down and Page Up move the current row and its
    // highlight in every record grid, and Home and End move along the row to its first and last shown cell, as in the
    // desktop's grids; they load no row into the panel (only a click does).
    void navigationKeysMoveTheRow_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("more"); // records added to the fixture, so that the grid lists two or more
        const QString advances =
            QStringLiteral("INSERT INTO DSDF预收记录 (名称, 对象类型, 收款日期, 金额, 摘要, 开票类型, 开票号, "
                           "收款方式, 票据号, 收款人, "
                           "备注, CzyDH, updatedate, sc, 管理处) SELECT 名称, 对象类型, 收款日期, 金额, 摘要, "
                           "开票类型, 开票号, 收款方式, "
                           "票据号, 收款人, 备注, CzyDH, updatedate, sc, 管理处 FROM DSDF预收记录;");
        const QString payments = QStringLiteral(
            "INSERT INTO DSDF付款记录New (名称, 对象类型, 项目, 付款日期, 金额, 摘要, 开票类型, 开票号, 付款方式, "
            "票据号, "
            "付款人, 备注, 预收支付, CzyDH, updatedate, sc, 管理处) SELECT 名称, 对象类型, 项目, 付款日期, 金额, 摘要, "
            "开票类型, 开票号, 付款方式, 票据号, 付款人, 备注, 预收支付, CzyDH, updatedate, sc, 管理处 FROM "
            "DSDF付款记录New;");
        const QString unified =
            QStringLiteral("INSERT INTO DSDF付款记录New (名称, 对象类型, 项目, 付款日期, 金额, 预收支付, CzyDH, "
                           "updatedate, sc, 管理处) "
                           "VALUES ('统一付款', '业主', 'D01', '2024-03-05', 100000, 0, 'E001', '2024-03-05', 0, '2'), "
                           "('统一付款', '业主', 'D01', '2024-03-06', 200000, 0, 'E001', '2024-03-06', 0, '2');");
        const std::tuple<const char*, const char*, QString> grids[] = {{"业主收支管理", "MSFlexGrid1", {}},
                                                                       {"业主收支管理", "MSFlexGrid2", advances},
                                                                       {"业主收支管理", "MSFlexGrid3", payments},
                                                                       {"业主收支管理", "Grid1", unified},
                                                                       {"员工收支管理", "MSFlexGrid1", {}},
                                                                       {"员工收支管理", "MSFlexGrid2", advances},
                                                                       {"员工收支管理", "MSFlexGrid3", payments},
                                                                       {"其他收支管理", "MSFlexGrid1", {}},
                                                                       {"其他收支管理", "MSFlexGrid2", payments},
                                                                       {"开票类型设置", "MSFlexGrid1", {}},
                                                                       {"收款方式设置", "MSFlexGrid1", {}},
                                                                       {"业主核销", "MSFlexGrid1", {}},
                                                                       {"员工核销", "MSFlexGrid1", {}}};
        for (const auto& [scene, grid, more] : grids)
            QTest::addRow("%s %s", scene, grid) << QString::fromUtf8(scene) << QString::fromLatin1(grid) << more;
    }
    void navigationKeysMoveTheRow() {
        QFETCH(QString, scene);
        QFETCH(QString, grid);
        QFETCH(QString, more);
        QWidget* window = open(scene, more);
        QVERIFY2(window, "the window did not open");
        auto* g = window->findChild<platform::FlexGrid*>(grid);
        QVERIFY(g);
        showPageOf(g, window);
        QVERIFY(g->isVisible());
        const int last = g->rows() - 1;
        QVERIFY2(last >= 2, qPrintable(QString::number(last)));
        // The first shown body cell of row 1; the write-off grid's amount column would open its editor instead.
        int col = g->fixedCols();
        while (g->isColumnHidden(col))
            ++col;
        const QRect cell = g->visualRect(g->gridModel()->index(1, col));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(g->row(), 1);
        int lastCol = g->cols() - 1;
        while (g->isColumnHidden(lastCol))
            --lastCol;
        QSignalSpy clicked(g, &platform::FlexGrid::cellClicked);
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int row;
            int col;
        } steps[] = {{Qt::Key_Down, {}, 2, col},
                     {Qt::Key_Up, {}, 1, col},
                     {Qt::Key_End, {}, 1, lastCol},
                     {Qt::Key_Home, {}, 1, col},
                     {Qt::Key_End, Qt::ControlModifier, last, lastCol},
                     {Qt::Key_Home, Qt::ControlModifier, 1, col},
                     {Qt::Key_PageDown, {}, last, col},
                     {Qt::Key_PageUp, {}, 1, col},
                     {Qt::Key_End, {}, 1, lastCol},
                     {Qt::Key_Home, Qt::ControlModifier, 1, col}};
        for (const auto& step : steps) {
            QTest::keyClick(g, step.key, step.modifiers);
            QCOMPARE(g->row(), step.row);
            QCOMPARE(g->col(), step.col);
            const QModelIndexList highlighted = g->selectionModel()->selectedRows();
            QCOMPARE(highlighted.size(), 1);
            QCOMPARE(highlighted.first().row(), step.row);
        }
        QCOMPARE(clicked.count(), 0);
    }

    // In every grid of every window, Tab and Shift+Tab go on to the next and the previous control, and the other
    // way back; the grid keeps its current cell and its sideways scroll, and the arrows still move within it. A
    // grid that its window fills only on request (a report before 统计) is given two rows of texts first.
    void tabLeavesEveryGrid_data() {
        QTest::addColumn<QString>("scene");
        for (const char* name :
             {"业主收支管理", "员工收支管理", "其他收支管理", "开票类型设置", "收款方式设置", "业主收支统计表",
              "员工收支统计表", "其他收支统计表", "汇总统计", "输出到Excel", "业主核销", "员工核销"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }
    void tabLeavesEveryGrid() {
        QFETCH(QString, scene);
        QWidget* window = open(scene);
        QVERIFY2(window, "the window did not open");
        QSet<platform::FlexGrid*> left;
        QStringList wrong;
        onEveryPage(window, [&] {
            for (platform::FlexGrid* g : window->findChildren<platform::FlexGrid*>()) {
                if (!reachable(g) || left.contains(g))
                    continue;
                left << g;
                const int first = g->fixedRows();
                if (g->rows() < first + 2) {
                    g->setRows(first + 2);
                    for (int r = first; r < g->rows(); ++r)
                        for (int c = 0; c < g->cols(); ++c)
                            g->setTextMatrix(r, c, QStringLiteral("甲%1").arg(r));
                }
                const QModelIndex start = firstBodyCell(g, first);
                QVERIFY2(start.isValid(), qPrintable(nameOf(g)));
                g->setCurrentIndex(start);
                g->setFocus(Qt::TabFocusReason);
                const int scrolled = g->horizontalScrollBar()->value();

                QTest::keyClick(g, Qt::Key_Tab);
                QWidget* next = focused();
                QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
                const bool backAgain = focused() == g;
                QTest::keyClick(g, Qt::Key_Backtab, Qt::ShiftModifier);
                QWidget* previous = focused();
                QTest::keyClick(previous, Qt::Key_Tab);
                const bool forwardAgain = focused() == g;
                const bool kept = g->currentIndex() == start && g->horizontalScrollBar()->value() == scrolled;

                // The arrows move the current cell, down and back up, and right and back where there is room.
                QTest::keyClick(g, Qt::Key_Down);
                const bool down = g->currentIndex() == start.siblingAtRow(first + 1);
                QTest::keyClick(g, Qt::Key_Up);
                bool across = g->currentIndex() == start;
                int right = start.column() + 1;
                while (right < g->cols() && g->isColumnHidden(right))
                    ++right;
                if (right < g->cols()) {
                    QTest::keyClick(g, Qt::Key_Right);
                    across = across && g->currentIndex() == start.siblingAtColumn(right);
                    QTest::keyClick(g, Qt::Key_Left);
                    across = across && g->currentIndex() == start;
                }
                if (next == g || previous == g || !window->isAncestorOf(next) || !window->isAncestorOf(previous) ||
                    !backAgain || !forwardAgain || !kept || !down || !across || focused() != g)
                    wrong << QStringLiteral(
                                 "%1: next %2, previous %3, current %4,%5, back %6, forward %7, arrows %8 %9")
                                 .arg(nameOf(g), nameOf(next), nameOf(previous))
                                 .arg(g->currentIndex().row())
                                 .arg(g->currentIndex().column())
                                 .arg(backAgain)
                                 .arg(forwardAgain)
                                 .arg(down)
                                 .arg(across);
            }
        });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QVERIFY2(!left.isEmpty(), "no grid");
    }

    // Tab and Shift+Tab leave every date box for the next and the previous control from whichever part of the date
    // is being typed, as on the desktop, where the left and right arrows go from part to part.
    void tabLeavesEveryDateBox_data() { allScenes(); }
    void tabLeavesEveryDateBox() {
        QFETCH(QString, scene);
        QWidget* window = open(scene);
        QVERIFY2(window, "the window did not open");
        QSet<QDateEdit*> left;
        QStringList wrong;
        const auto landsFrom = [](QDateEdit* box, int part, bool forward) {
            box->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            box->setCurrentSectionIndex(part);
            if (forward)
                QTest::keyClick(box, Qt::Key_Tab);
            else
                QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
            return focused();
        };
        onEveryPage(window, [&] {
            for (QDateEdit* box : window->findChildren<QDateEdit*>()) {
                if (!reachable(box) || left.contains(box))
                    continue;
                left << box;
                const QWidget* next = landsFrom(box, box->sectionCount() - 1, true);
                const QWidget* previous = landsFrom(box, 0, false);
                for (int part = 0; part < box->sectionCount(); ++part) {
                    for (const bool forward : {true, false}) {
                        const QWidget* lands = landsFrom(box, part, forward);
                        if (lands == box || lands != (forward ? next : previous) || !window->isAncestorOf(lands))
                            wrong << QStringLiteral("%1, part %2, %3: %4")
                                         .arg(nameOf(box))
                                         .arg(part)
                                         .arg(forward ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab"))
                                         .arg(lands ? nameOf(lands) : QStringLiteral("(nothing)"));
                    }
                }
                // The arrows take the next and the previous part whole, and stop at the ends.
                box->setFocus(Qt::TabFocusReason);
                QStringList parts;
                for (const Qt::Key arrow :
                     {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}) {
                    QTest::keyClick(box, arrow);
                    parts << QStringLiteral("%1 %2")
                                 .arg(box->currentSectionIndex())
                                 .arg(box->findChild<QLineEdit*>()->selectedText());
                }
                const auto part = [box](int i) {
                    return QStringLiteral("%1 %2").arg(i).arg(box->sectionText(box->sectionAt(i)));
                };
                const QStringList expected{part(1), part(2), part(2), part(1), part(0), part(0)};
                if (focused() != box || parts != expected)
                    wrong << QStringLiteral("%1: arrows %2").arg(nameOf(box), parts.join(u','));
            }
        });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // An advance payment recorded from the keyboard alone. Tab walks the fields in their reading order, the item
    // button "…" right after 项目; Enter or Space on it opens the picker, whose keys pick an item; the lists are
    // chosen with the arrows, and Enter on 确定 saves. The stored row is read back.
    void advancePaymentByKeyboard_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("party");
        QTest::addColumn<int>("pick");  // the key that opens the picker and picks in it
        QTest::addColumn<int>("downs"); // from the opened root to the item
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("succeeded");
        QTest::newRow("owner, Enter") << QStringLiteral("业主预收支付") << QStringLiteral("7") << int(Qt::Key_Return)
                                      << 1 << QStringLiteral("Z01") << QStringLiteral("付款成功！");
        QTest::newRow("employee, Space") << QStringLiteral("员工预收支付") << QStringLiteral("E02")
                                         << int(Qt::Key_Space) << 2 << QStringLiteral("Z02")
                                         << QStringLiteral("付款成功");
    }
    void advancePaymentByKeyboard() {
        QFETCH(QString, scene);
        QFETCH(QString, party);
        QFETCH(int, pick);
        QFETCH(int, downs);
        QFETCH(QString, item);
        QFETCH(QString, succeeded);
        auto* dialog = qobject_cast<QDialog*>(open(scene));
        QVERIFY2(dialog, "the dialog did not open");
        const int payments = TestDatabase::rowCount(QStringLiteral("DSDF付款记录New"));

        // Round the dialog once from its first field.
        const QStringList order{"Text6", "Text1",  "Text2", "Command1", "Text3", "DTPicker1", "Combo1",  "Combo2",
                                "Text4", "Combo3", "Text5", "Text7",    "Text8", "Command2",  "Command6"};
        QStringList walked{focusName()};
        for (int i = 0; i < order.size(); ++i)
            walked << tab();
        QCOMPARE(walked, order + QStringList{order.first()});
        QCOMPARE(tab(), QStringLiteral("Text1"));
        QCOMPARE(tab(), QStringLiteral("Text2"));
        QCOMPARE(tab(), QStringLiteral("Command1"));

        // Esc closes the picker and gives the focus back to the button, the dialog staying open.
        auto* tree = found<platform::TreeView>(dialog, QStringLiteral("TreeView1"));
        QVERIFY(tree);
        press(Qt::Key(pick));
        QVERIFY(tree->isVisible());
        QCOMPARE(focused(), tree);
        press(Qt::Key_Escape);
        QVERIFY(!tree->isVisible());
        QVERIFY(dialog->isVisible());
        QCOMPARE(focusName(), QStringLiteral("Command1"));
        press(Qt::Key(pick));
        QCOMPARE(focused(), tree);
        press(Qt::Key_Right); // opens the root "支出"
        for (int i = 0; i < downs; ++i)
            press(Qt::Key_Down);
        press(Qt::Key(pick));
        QVERIFY(!tree->isVisible());
        QCOMPARE(focusName(), QStringLiteral("Text3"));
        type(QStringLiteral("12.5"));
        QCOMPARE(tab(), QStringLiteral("DTPicker1"));
        QCOMPARE(tab(), QStringLiteral("Combo1"));
        press(Qt::Key_Down);
        QCOMPARE(tab(), QStringLiteral("Combo2"));
        press(Qt::Key_Down);
        QCOMPARE(tab(), QStringLiteral("Text4"));
        type(QStringLiteral("FP-9"));
        QCOMPARE(tab(), QStringLiteral("Combo3"));
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(tab(), QStringLiteral("Text5"));
        type(QStringLiteral("PJ-9"));
        QCOMPARE(tab(), QStringLiteral("Text7"));
        type(QStringLiteral("key"));
        QCOMPARE(tab(), QStringLiteral("Text8"));
        type(QStringLiteral("by hand"));
        QCOMPARE(tab(), QStringLiteral("Command2"));
        QVariant codes[3];
        for (int i = 0; i < 3; ++i) {
            codes[i] = storedCode(found<QComboBox>(dialog, QStringLiteral("Combo%1").arg(i + 1)));
            QVERIFY2(!codes[i].isNull(), "the arrows chose no entry");
        }
        press(Qt::Key_Return);
        QCOMPARE(m_messages->texts(), QStringList{succeeded});
        QCOMPARE(dialog->result(), int(QDialog::Accepted));

        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF付款记录New")), payments + 1);
        QSqlQuery q = db::exec(
            QStringLiteral("SELECT 名称, 项目, 付款日期, 金额, 付款人, 开票类型, 开票号, 付款方式, 票据号, 摘要, 备注, "
                           "预收支付 FROM DSDF付款记录New WHERE FK_ID = (SELECT MAX(FK_ID) FROM DSDF付款记录New)"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), party);
        QCOMPARE(q.value(1).toString(), item);
        QCOMPARE(db::dialect().date(q.value(2)), kApril.date());
        QCOMPARE(db::dialect().money(q.value(3)).toString(), QStringLiteral("12.50"));
        QCOMPARE(q.value(4), codes[0]);
        QCOMPARE(q.value(5), codes[1]);
        QCOMPARE(q.value(6).toString(), QStringLiteral("FP-9"));
        QCOMPARE(q.value(7), codes[2]);
        QCOMPARE(q.value(8).toString(), QStringLiteral("PJ-9"));
        QCOMPARE(q.value(9).toString(), QStringLiteral("key"));
        QCOMPARE(q.value(10).toString(), QStringLiteral("by hand"));
        QCOMPARE(q.value(11).toInt(), 1);
    }

    // A write-off from the keyboard alone. In the focused grid the arrows move the current cell; F2 or typing on a
    // 本次结算金额 cell opens its editor as a click does, what is typed starting it ("5", "0" and Enter give 50.00,
    // and the editor walks on down); typing on any other column changes nothing. Tab reaches 核销, whose Enter
    // writes the payouts and their links, read back.
    void writeOffByKeyboard_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("party");
        QTest::addColumn<qint64>("firstReceipt"); // the receipt of the grid's first row; the second is 2 higher
        QTest::newRow("owner") << QStringLiteral("业主核销") << QStringLiteral("7") << qint64(1);
        QTest::newRow("employee") << QStringLiteral("员工核销") << QStringLiteral("E02") << qint64(21);
    }
    void writeOffByKeyboard() {
        QFETCH(QString, scene);
        QFETCH(QString, party);
        QFETCH(qint64, firstReceipt);
        const auto [dialog, g, editor] = openWriteOff(scene);
        QVERIFY2(dialog, "the dialog did not open");
        QVERIFY(g && editor);
        constexpr int payout = 6;
        QVERIFY(g->rows() > 3);
        QCOMPARE(g->textMatrix(1, 7).toLongLong(), firstReceipt);
        QCOMPARE(g->textMatrix(2, 7).toLongLong(), firstReceipt + 2);
        const int payments = TestDatabase::rowCount(QStringLiteral("DSDF付款记录New"));
        const auto current = [g] { return std::pair{g->currentIndex().row(), g->currentIndex().column()}; };

        // The grid has the focus as the dialog opens, with its last receipt the current row, from which the keys
        // move, and its amount to pay out the current cell.
        QCOMPARE(focused(), g);
        QCOMPARE(g->row(), g->rows() - 1);
        QVERIFY(g->selectionModel()->isRowSelected(g->rows() - 1, {}));
        press(Qt::Key_Up);
        QCOMPARE(current(), std::pair(g->rows() - 2, payout));
        press(Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(current(), std::pair(1, 1));
        for (int col = 2; col <= payout; ++col) {
            // Typing on a column that takes no amount opens nothing and changes nothing.
            type(QStringLiteral("7"));
            QVERIFY(!editor->isVisible());
            QCOMPARE(focused(), g);
            press(Qt::Key_Right);
            QCOMPARE(current(), std::pair(1, col));
        }
        for (int r = 1; r < g->rows(); ++r)
            QCOMPARE(g->textMatrix(r, payout), QString());

        type(QStringLiteral("5"));
        QVERIFY(editor->isVisible());
        QCOMPARE(focused(), editor);
        type(QStringLiteral("0"));
        press(Qt::Key_Return);
        QCOMPARE(g->textMatrix(1, payout), QStringLiteral("50.00"));
        QVERIFY(editor->isVisible()); // on row 2 now
        // Esc ends that edit; the amount cell stays the current one.
        press(Qt::Key_Escape);
        QVERIFY(!editor->isVisible());
        QCOMPARE(focused(), g);
        QCOMPARE(current(), std::pair(2, payout));
        QVERIFY(dialog->isVisible());
        press(Qt::Key_Up);
        QCOMPARE(current(), std::pair(1, payout));
        // F2 opens the editor on what the cell holds, all of it chosen: the typing replaces it.
        press(Qt::Key_F2);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("50.00"));
        QCOMPARE(editor->selectedText(), QStringLiteral("50.00"));
        type(QStringLiteral("60"));
        press(Qt::Key_Return);
        QCOMPARE(g->textMatrix(1, payout), QStringLiteral("60.00"));
        type(QStringLiteral("0.01"));
        press(Qt::Key_Return);
        QCOMPARE(g->textMatrix(2, payout), QStringLiteral("0.01"));
        press(Qt::Key_Escape);
        QCOMPARE(focused(), g);
        for (int r = 3; r < g->rows(); ++r)
            QCOMPARE(g->textMatrix(r, payout), QString());

        QCOMPARE(tab(), QStringLiteral("DTPicker1"));
        const QStringList rest{"Combo1", "Combo2", "Text4", "Text3", "Combo3", "Text5", "Command1"};
        for (const QString& name : rest)
            QCOMPARE(tab(), name);
        QVERIFY2(m_messages->messages().isEmpty(), qPrintable(m_messages->texts().join(u'|')));
        press(Qt::Key_Return);
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("核销代收代付成功")});
        QCOMPARE(dialog->result(), int(QDialog::Accepted));

        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF付款记录New")), payments + 2);
        QSqlQuery q =
            db::exec(QStringLiteral("SELECT p.名称, p.金额, l.SK_ID FROM DSDF付款记录New p INNER JOIN "
                                    "DSDF代收代付New l ON l.FK_ID = p.FK_ID WHERE p.FK_ID > ? ORDER BY p.FK_ID"),
                     {db::scalar(QStringLiteral("SELECT MAX(FK_ID) FROM DSDF付款记录New")).toLongLong() - 2});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), party);
        QCOMPARE(db::dialect().money(q.value(1)).toString(), QStringLiteral("60.00"));
        QCOMPARE(q.value(2).toLongLong(), firstReceipt);
        QVERIFY(q.next());
        QCOMPARE(db::dialect().money(q.value(1)).toString(), QStringLiteral("0.01"));
        QCOMPARE(q.value(2).toLongLong(), firstReceipt + 2);
        QVERIFY(!q.next());
    }

    // The write-off dialog opens on the amount to pay out of its highlighted receipt, the last one: the clerk's first
    // key types that amount. After Up and End the highlighted row's amount is the current cell, and F2 edits that
    // one, not the last. Each amount is read back from the database, against the receipt it was typed on.
    void writeOffTypedOnTheHighlightedRow_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("upEndF2"); // else typed at once
        for (const char* scene : {"业主核销", "员工核销"}) {
            QTest::addRow("%s, typed at once", scene) << QString::fromUtf8(scene) << false;
            QTest::addRow("%s, Up, End, F2", scene) << QString::fromUtf8(scene) << true;
        }
    }
    void writeOffTypedOnTheHighlightedRow() {
        QFETCH(QString, scene);
        QFETCH(bool, upEndF2);
        const auto [dialog, g, editor] = openWriteOff(scene);
        QVERIFY2(dialog, "the dialog did not open");
        QVERIFY(g && editor);
        constexpr int payout = 6;
        constexpr int receiptKey = 7;
        const int last = g->rows() - 1;
        QVERIFY(last >= 2);
        const int payments = TestDatabase::rowCount(QStringLiteral("DSDF付款记录New"));
        int row = last;
        if (upEndF2) {
            press(Qt::Key_Up);
            press(Qt::Key_End);
            row = last - 1;
            QVERIFY(g->selectionModel()->isRowSelected(row, {}));
            QCOMPARE(g->currentIndex(), g->gridModel()->index(row, payout));
            press(Qt::Key_F2);
        }
        type(QStringLiteral("1"));
        QVERIFY(editor->isVisible());
        type(QStringLiteral("5"));
        press(Qt::Key_Return);
        QCOMPARE(g->textMatrix(row, payout), QStringLiteral("15.00"));
        for (int r = 1; r <= last; ++r) {
            if (r != row)
                QCOMPARE(g->textMatrix(r, payout), QString());
        }
        if (upEndF2) {
            press(Qt::Key_Escape); // the editor had walked on to the last row
            QCOMPARE(g->textMatrix(last, payout), QString());
            for (int i = 0; i < 8; ++i)
                press(Qt::Key_Tab);
        }
        QCOMPARE(focusName(), QStringLiteral("Command1"));
        press(Qt::Key_Return);
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("核销代收代付成功")});

        QCOMPARE(TestDatabase::rowCount(QStringLiteral("DSDF付款记录New")), payments + 1);
        QSqlQuery q =
            db::exec(QStringLiteral("SELECT p.金额, l.SK_ID FROM DSDF付款记录New p INNER JOIN DSDF代收代付New "
                                    "l ON l.FK_ID = p.FK_ID WHERE p.FK_ID = (SELECT MAX(FK_ID) FROM "
                                    "DSDF付款记录New)"));
        QVERIFY(q.next());
        QCOMPARE(db::dialect().money(q.value(0)).toString(), QStringLiteral("15.00"));
        QCOMPARE(q.value(1).toLongLong(), g->textMatrix(row, receiptKey).toLongLong());
        QVERIFY(!q.next());
    }

    // A text pasted with Ctrl+V into any one-line box a clerk can reach, an editable combo box's included, comes in
    // as one line: each line break and tab a space. The multi-line boxes keep theirs.
    void pastedTextStaysOnOneLine_data() {
        QTest::addColumn<QString>("scene");
        const QSet<QString> noBoxes{"关于", "业主收支统计表", "员工收支统计表", "其他收支统计表", "汇总统计"};
        for (const auto& [name, scene] : scenes()) {
            if (!noBoxes.contains(name))
                QTest::newRow(qPrintable(name)) << name;
        }
    }
    void pastedTextStaysOnOneLine() {
        QFETCH(QString, scene);
        QWidget* window = open(scene);
        QVERIFY2(window, "the window did not open");
        QApplication::clipboard()->setText(QStringLiteral("甲\r\n乙\t丙"));
        QSet<QWidget*> pasted;
        QStringList wrong;
        const auto paste = [&](QWidget* target, QLineEdit* box, auto text, const QString& expected) {
            if (!reachable(target) || pasted.contains(target))
                return;
            target->setFocus(Qt::TabFocusReason);
            if (box)
                box->selectAll();
            else
                QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
            if (text() != expected)
                wrong << QStringLiteral("%1: \"%2\"").arg(nameOf(target), text());
            pasted << target;
        };
        onEveryPage(window, [&] {
            for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
                auto* list = qobject_cast<QComboBox*>(box->parentWidget());
                if (box->isReadOnly() || (box->parentWidget() && box->parentWidget()->inherits("QAbstractSpinBox")))
                    continue;
                QWidget* target = list ? static_cast<QWidget*>(list) : box;
                paste(
                    target, box, [box] { return box->text(); }, QStringLiteral("甲 乙 丙").left(box->maxLength()));
            }
            for (QPlainTextEdit* memo : window->findChildren<QPlainTextEdit*>()) {
                if (!memo->isReadOnly())
                    paste(
                        memo, nullptr, [memo] { return memo->toPlainText(); }, QStringLiteral("甲\n乙\t丙"));
            }
        });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QVERIFY2(!pasted.isEmpty(), "no box to paste into");
    }
};

QTEST_MAIN(TestDesktopKeys)
#include "test_desktop_keys.moc"
