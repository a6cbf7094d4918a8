#include "app/about_window.h"
#include "app/login_window.h"
#include "app/window_registry.h"
#include "app/working_windows.h"
#include "common/export_dialog.h"
#include "db/login_identity.h"
#include "employee/employee_dialogs.h"
#include "ledger/ledger_context.h"
#include "owner/owner_dialogs.h"
#include "test_database.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <memory>

using Maker = std::function<QWidget*()>;
Q_DECLARE_METATYPE(Maker)

namespace {

// The owner's dialogs want a ledger to report to; nothing here is saved.
class QuietLedger : public ledger::LedgerContext {
public:
    std::optional<ledger::Party> currentParty() const override { return std::nullopt; }
    QString period() const override { return QStringLiteral("202612"); }
    void setAdvanceBalanceText(const QString&) override {}
    void reloadPayments() override {}
    QWidget* ledgerWindow() override { return nullptr; }
};

// An input is a box, date box, list or combo box the user fills; the parts of a combo box, a date box or a
// calendar are theirs, not inputs of their own.
bool isInput(const QWidget* w) {
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<const QComboBox*>(up) || qobject_cast<const QAbstractSpinBox*>(up) ||
            qobject_cast<const QCalendarWidget*>(up))
            return false;
    }
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QComboBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QTextEdit*>(w))
        return true;
    const auto* list = qobject_cast<const QListView*>(w);
    return list && list->viewMode() == QListView::ListMode && !list->inherits("QComboBoxListView");
}

// Named for a screen reader: a name of its own, or a label that says what it is (a label's buddy).
bool isNamed(QWidget* w) {
    if (!w->accessibleName().trimmed().isEmpty())
        return true;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a && !a->relations(QAccessible::Label).isEmpty();
}

// The inputs of a window that nothing names; a box the window keeps hidden for good is no input to a reader.
QStringList unnamedInputs(QWidget* window) {
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (isInput(w) && !w->isHidden() && !isNamed(w))
            out << QStringLiteral("%1 (%2)").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()));
    }
    return out;
}

} // namespace

class TestInputNames : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;

private slots:
    void init() {
        m_db = std::make_unique<TestDatabase>(QStringList{}, true);
        VELMORA_REQUIRE_DB(*m_db);
        db::LoginIdentity::fromFields(
            QStringLiteral("1001,王芳,D01,财务部,P01,财务主管,LB01,职能管理,GL01,管理岗").split(u','),
            db::loginIdentity());
    }
    void cleanup() {
        db::loginIdentity() = {};
        m_db.reset();
    }

    // The walk itself: a box without a label is found, a labelled one, a hidden one and a list's own box are not.
    void theWalkFindsAnUnnamedBox() {
        QWidget window;
        auto* bare = new QLineEdit(&window);
        bare->setObjectName(QStringLiteral("bare"));
        auto* label = new QLabel(QStringLiteral("金额"), &window);
        label->setBuddy(new QLineEdit(&window));
        (new QLineEdit(&window))->hide();
        auto* list = new QComboBox(&window);
        list->setEditable(true);
        list->setAccessibleName(QStringLiteral("收款人"));
        QCOMPARE(unnamedInputs(&window), QStringList{QStringLiteral("bare (QLineEdit)")});
    }

    // Every window the menus open, those still to come included: they are walked as they register.
    void workingWindows() {
        app::registerWorkingWindows();
        const QStringList forms = app::registeredForms();
        QVERIFY(!forms.isEmpty());
        for (const QString& form : forms) {
            std::unique_ptr<QWidget> window(app::windowFactory(form)());
            QVERIFY2(window, qPrintable(form));
            const QStringList unnamed = unnamedInputs(window.get());
            QVERIFY2(unnamed.isEmpty(), qPrintable(form + QStringLiteral(": ") + unnamed.join(QStringLiteral(", "))));
        }
        for (const QString& form : forms)
            app::unregisterWindowFactory(form);
    }

    void otherWindowsAndDialogs_data() {
        QTest::addColumn<Maker>("make");
        addDialogRows();
    }
    void otherWindowsAndDialogs() {
        QFETCH(Maker, make);
        std::unique_ptr<QWidget> window(make());
        const QStringList unnamed = unnamedInputs(window.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // Every box with a limit, in every window: a text typed or pasted up to the limit with an emoji across it
    // leaves the emoji out whole, so no box ever holds half a character.
    void limitedBoxesKeepCharactersWhole_data() {
        QTest::addColumn<Maker>("make");
        app::registerWorkingWindows();
        for (const QString& form : app::registeredForms())
            QTest::newRow(qPrintable(form)) << Maker(app::windowFactory(form));
        addDialogRows();
    }
    void limitedBoxesKeepCharactersWhole() {
        QFETCH(Maker, make);
        std::unique_ptr<QWidget> window(make());
        QVERIFY(window);
        const QString emoji = QStringLiteral("\U0001F600");
        for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
            const int limit = box->maxLength();
            if (limit >= 32767 || box->isReadOnly() || !isInput(box))
                continue;
            box->clear();
            box->insert(QString(limit - 1, u'a') + emoji);
            QVERIFY2(box->text() == QString(limit - 1, u'a'), qPrintable(box->objectName()));
        }
        for (QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>()) {
            if (box->isReadOnly())
                continue;
            // The limit shows in how much of a long text the box keeps.
            box->clear();
            box->insertPlainText(QString(5000, u'a'));
            const qsizetype limit = box->toPlainText().size();
            if (limit == 5000)
                continue;
            box->clear();
            box->insertPlainText(QString(limit - 1, u'a') + emoji);
            QVERIFY2(box->toPlainText() == QString(limit - 1, u'a'), qPrintable(box->objectName()));
        }
    }

private:
    static void addDialogRows() {
        QTest::newRow("login") << Maker([] { return new frmLogin; });
        QTest::newRow("about") << Maker([] { return new frmAbout; });
        QTest::newRow("export") << Maker([] { return new common::frmToExcel; });
        static QuietLedger ledger;
        static const auto owner = ::ledger::Party::owner(1, QString(), QString());
        static const auto employee = ::ledger::Party::employee(QStringLiteral("E001"), QString());
        QTest::newRow("owner advance payment") << Maker([] { return new owner::FrmZhYSZF(ledger, owner); });
        QTest::newRow("owner write-off") << Maker([] { return new owner::FrmZhDSDF(ledger, owner); });
        QTest::newRow("owner payment edit") << Maker([] { return new owner::FrmZhFKXG(ledger, owner); });
        QTest::newRow("employee advance payment") << Maker([] { return new employee::FrmEmYSZF(ledger, employee); });
        QTest::newRow("employee write-off") << Maker([] { return new employee::FrmEmDSDF(ledger, employee); });
        QTest::newRow("employee payment edit") << Maker([] { return new employee::FrmEmFKXG(ledger, employee); });
    }
};

QTEST_MAIN(TestInputNames)
#include "test_input_names.moc"
