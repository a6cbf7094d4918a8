/*
 * Drives the invoice-type and payment-method code-table windows through Qt Test on a fresh test
 * database, checking the grid, the edit boxes, the message texts and the stored rows. Window ties
 * a window name to its text set, factory, table and the names of the fixture's three rows. Fixture
 * opens one form and finds its grid, three boxes and command buttons by object name, then offers
 * click, type and read helpers. Each slot reads a data table that has one row per window (plus
 * extra columns where needed), builds a Fixture and passes its database to the requirement macro
 * before touching the form. Queued answers let MessageRecorder settle the delete confirmation, and
 * it records every message shown.
 */
#include "common/export_dialog.h"
#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "reference/code_table_form.h"
#include "reference/reference_windows.h"
#include "test_database.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

using platform::Answer;
using platform::FlexGrid;
using platform::MessageRecorder;
using reference::CodeTableTexts;

namespace {

// Everything a test needs to tell the two windows apart; both share one fixture layout, so only
// these values differ.
struct Window {
    const CodeTableTexts* texts;
    // Factory for a new top-level form; Fixture takes ownership through a unique_ptr.
    QWidget* (*create)();
    QString table;
    QStringList names; // names of the fixture's rows 01, 02, Ab
};

// Any name other than "invoice" yields the payment-method window. The static locals are built
// once, so the returned reference stays valid for the whole run, which Fixture::w relies on.
const Window& windowNamed(const QString& which) {
    static const Window invoice{&reference::invoiceTypeTexts(),
                                createInvoiceTypeForm,
                                QStringLiteral("DSDF开票类型New"),
                                {QStringLiteral("普通发票"), QStringLiteral("收据"), QStringLiteral("专用发票")}};
    static const Window method{&reference::paymentMethodTexts(),
                               createPaymentMethodForm,
                               QStringLiteral("DSDF收款方式New"),
                               {QStringLiteral("现金"), QStringLiteral("转账"), QStringLiteral("支票")}};
    return which == QStringLiteral("invoice") ? invoice : method;
}

// Feeds every per-window data table, so each test runs once per window.
const QStringList kWindows = {QStringLiteral("invoice"), QStringLiteral("method")};

// One open window on a fresh database, its controls found by their given names.
struct Fixture {
    // The default loads reference_codes.sql; an empty list leaves the table empty, so the grid
    // shows only its header row.
    explicit Fixture(const QString& which, const QStringList& fixtures = {QStringLiteral("reference_codes.sql")})
        : w(windowNamed(which)), database(fixtures) {
        // The operator number and clock are pinned before the form exists, so addThenChange can
        // compare the stored czydh with E99 and updatedate with the fixed day.
        db::loginIdentity().employeeNo = QStringLiteral("E99");
        db::setFixedNow(QDateTime(QDate(2025, 3, 9), QTime(14, 30, 5)));
        // On a failed database the form, grid, boxes and buttons stay null, which is why each test
        // checks the database first.
        if (!database.ok())
            return;
        form.reset(w.create());
        form->show();
        // Making the form active lets QApplication::focusWidget report its boxes, which
        // refusedSaves compares.
        QApplication::setActiveWindow(form.get());
        grid = form->findChild<FlexGrid*>(QStringLiteral("MSFlexGrid1"));
        // Box 0 holds the code, 1 the name and 2 the remark, matching the accessible names checked
        // in opensOnTheFirstRow.
        for (int i = 0; i < 3; ++i)
            box[i] = form->findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(i));
        // Indices 1 to 5 follow the button names, so slot 0 stays null; 1 toggles add and cancel,
        // 2 saves, 3 deletes, 4 exports.
        for (int i = 1; i <= 5; ++i)
            command[i] = form->findChild<QPushButton*>(QStringLiteral("Command%1").arg(i));
    }
    // Clears the fixed clock so later tests see the real time again.
    ~Fixture() { db::setFixedNow(std::nullopt); }

    void click(int i) { QTest::mouseClick(command[i], Qt::LeftButton); }
    // Clicks the centre of the code cell; row 0 is the header, so row 1 is the first data row.
    void clickRow(int row) {
        const QRect r = grid->visualRect(grid->gridModel()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Sets the text directly instead of sending key events; the form sees only the resulting text.
    void type(int i, const QString& text) { box[i]->setText(text); }
    QStringList boxes() const { return {box[0]->text(), box[1]->text(), box[2]->text()}; }
    // Reads the four columns: row number, code, name and remark.
    QStringList gridRow(int row) const {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << grid->textMatrix(row, c);
        return cells;
    }
    // The code is bound as a parameter and matched exactly; only the table name is spliced into
    // the SQL.
    int storedRows(const QString& code) const {
        return db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 代号 = ?").arg(w.table), {code}).toInt();
    }

    // Refers to a static Window from windowNamed, so it never dangles.
    const Window& w;
    TestDatabase database;
    // Declared after database and before form, so on destruction the form goes first and the
    // database last.
    MessageRecorder messages;
    std::unique_ptr<QWidget> form;
    FlexGrid* grid = nullptr;
    QLineEdit* box[3] = {};
    QPushButton* command[6] = {};
};

} // namespace

class TestCodeTableForm : public QObject {
    Q_OBJECT
private slots:
    // The shared one-column table that the other per-window slots reuse.
    void opensOnTheFirstRow_data() {
        QTest::addColumn<QString>("which");
        for (const QString& which : kWindows)
            QTest::newRow(qPrintable(which)) << which;
    }
    void opensOnTheFirstRow() {
        QFETCH(QString, which);
        Fixture f(which);
        VELMORA_REQUIRE_DB(f.database);
        QCOMPARE(f.form->objectName(), f.w.texts->objectName);
        QCOMPARE(f.form->windowTitle(), f.w.texts->caption);
        // Four rows are the header plus the three fixture rows.
        QCOMPARE(f.grid->rows(), 4);
        QCOMPARE(f.grid->textMatrix(0, 1).trimmed(), f.w.texts->codeLabel);
        QCOMPARE(f.grid->textMatrix(0, 2).trimmed(), f.w.texts->nameLabel);
        // The remark header is compared untrimmed, so its padding of 57 blanks must stay exact.
        QCOMPARE(f.grid->textMatrix(0, 3), QStringLiteral("备注") + QString(57, u' '));
        QCOMPARE(f.gridRow(3), (QStringList{QStringLiteral("3"), QStringLiteral("Ab"), f.w.names[2], QString()}));
        // The first data row is selected on opening and its values fill the boxes.
        QCOMPARE(f.grid->row(), 1);
        QCOMPARE(f.boxes(), (QStringList{QStringLiteral("01"), f.w.names[0], QString()}));
        QCOMPARE(f.command[1]->text(), QStringLiteral("新增"));
        // A screen reader names each box after its label.
        QCOMPARE((QStringList{f.box[0]->accessibleName(), f.box[1]->accessibleName(), f.box[2]->accessibleName()}),
                 (QStringList{f.w.texts->codeLabel, f.w.texts->nameLabel, QStringLiteral("备注")}));
        // Selecting row 2 loads its remark too, showing that the boxes follow the grid.
        f.clickRow(2);
        QCOMPARE(f.boxes(), (QStringList{QStringLiteral("02"), f.w.names[1], QStringLiteral("手写")}));
        QVERIFY(f.messages.messages().isEmpty());
    }

    void emptyTable_data() { opensOnTheFirstRow_data(); }
    void emptyTable() {
        QFETCH(QString, which);
        // An empty fixture list gives an empty table.
        Fixture f(which, {});
        VELMORA_REQUIRE_DB(f.database);
        QCOMPARE(f.grid->rows(), 1);
        QCOMPARE(f.boxes(), (QStringList{QString(), QString(), QString()}));
        // Saving and deleting with no row present must raise no message at all.
        f.click(2);
        f.click(3);
        QVERIFY(f.messages.messages().isEmpty());
        // Entering add mode turns the first button's caption into the cancel text, and a
        // successful save turns it back.
        f.click(1);
        QCOMPARE(f.command[1]->text(), QStringLiteral("取消"));
        f.type(0, QStringLiteral("X1"));
        f.type(1, QStringLiteral("甲"));
        f.click(2);
        QCOMPARE(f.messages.texts(), QStringList{f.w.texts->added});
        // The first added row gets the number 1.
        QCOMPARE(f.gridRow(1),
                 (QStringList{QStringLiteral("1"), QStringLiteral("X1"), QStringLiteral("甲"), QString()}));
        QCOMPARE(f.command[1]->text(), QStringLiteral("新增"));
    }

    // Each case: the mode, the row to change (change mode), the typed code and name, and the refusal.
    void refusedSaves_data() {
        // row 0 means add mode is entered with button 1; any other value clicks that grid row to
        // change it. focusBox is the box expected to hold focus after the refusal.
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("row"); // 0 = add mode
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focusBox");
        for (const QString& which : kWindows) {
            const CodeTableTexts& t = *windowNamed(which).texts;
            // Returns a pointer to the new row's data stream, so each case below dereferences it
            // before chaining values.
            auto row = [&](const char* name) { return &QTest::newRow(qPrintable(which + u' ' + QLatin1String(name))); };
            *row("add empty code") << which << 0 << ""
                                   << "甲" << t.emptyCode << 0;
            *row("add inner blank") << which << 0 << "A B"
                                    << "甲" << t.codeWithBlank << 0;
            *row("add leading blank") << which << 0 << " 03"
                                      << "甲" << t.codeWithBlank << 0;
            *row("add trailing blank") << which << 0 << "03 "
                                       << "甲" << t.codeWithBlank << 0;
            *row("add only blanks") << which << 0 << "  "
                                    << "甲" << t.codeWithBlank << 0;
            *row("add nine characters") << which << 0 << "123456789"
                                        << "甲" << t.codeTooLong << 0;
            *row("add duplicate other case") << which << 0 << "aB"
                                             << "甲" << t.duplicateCode << 0;
            *row("add empty name") << which << 0 << "03"
                                   << "" << t.emptyName << 1;
            *row("change to existing code") << which << 2 << "ab"
                                            << "甲" << t.duplicateCode << 0;
            *row("change only letter case") << which << 3 << "AB"
                                            << "甲" << t.duplicateCode << 0;
            *row("change adding trailing blank") << which << 3 << "Ab "
                                                 << "甲" << t.codeWithBlank << 0;
            *row("change empty name") << which << 2 << "02"
                                      << "" << t.emptyName << 1;
        }
    }
    // Worked limits from the data: nine characters are refused as too long while addThenChange
    // accepts eight; changing row 3's code Ab to AB is refused as a duplicate, while Ab with a
    // trailing blank is refused for the blank.
    void refusedSaves() {
        QFETCH(QString, which);
        QFETCH(int, row);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(int, focusBox);
        Fixture f(which);
        VELMORA_REQUIRE_DB(f.database);
        if (row == 0)
            f.click(1);
        else
            f.clickRow(row);
        f.type(0, code);
        f.type(1, name);
        f.click(2);
        // Exactly one message is expected, so no check may run after the first refusal.
        QCOMPARE(f.messages.texts(), QStringList{message});
        QCOMPARE(f.messages.messages().first().title, QStringLiteral("系统提示"));
        QCOMPARE(QApplication::focusWidget(), f.box[focusBox]);
        // Three rows and no row named 甲 mean neither an insert nor an update reached the table.
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM ") + f.w.table).toInt(), 3);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 名称 = '甲'").arg(f.w.table)).toInt(), 0);
    }

    void addThenChange_data() { opensOnTheFirstRow_data(); }
    // Adds a row with an eight-character code and a name padded with blanks, then edits it and
    // finally renames another row's code.
    void addThenChange() {
        QFETCH(QString, which);
        Fixture f(which);
        VELMORA_REQUIRE_DB(f.database);
        f.click(1);
        f.type(0, QStringLiteral("12345678"));
        f.type(1, QStringLiteral(" 新 "));
        f.click(2);
        QCOMPARE(f.messages.texts(), QStringList{f.w.texts->added});
        // The new row is appended as grid row 4 and numbered 4, and it becomes the current row.
        QCOMPARE(f.gridRow(4),
                 (QStringList{QStringLiteral("4"), QStringLiteral("12345678"), QStringLiteral(" 新 "), QString()}));
        QCOMPARE(f.grid->row(), 4);
        QSqlQuery q = db::exec(
            QStringLiteral("SELECT 名称, 备注, czydh, updatedate FROM %1 WHERE 代号 = '12345678'").arg(f.w.table));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral(" 新 ")); // stored as typed
        // An untouched remark box is stored as an empty string, not NULL.
        QVERIFY(!q.value(1).isNull());
        QCOMPARE(q.value(1).toString(), QString());
        QCOMPARE(q.value(2).toString(), QStringLiteral("E99"));
        // Only the day of the fixed clock is stored, without the time.
        QCOMPARE(q.value(3).toString(), QStringLiteral("2025-03-09"));

        // The boxes still hold the new row, so the next 确定 changes it.
        f.type(1, QStringLiteral("改"));
        f.type(2, QStringLiteral("备"));
        f.click(2);
        QCOMPARE(f.messages.lastText(), QStringLiteral("修改成功"));
        QCOMPARE(f.gridRow(4), (QStringList{QStringLiteral("4"), QStringLiteral("12345678"), QStringLiteral("改"),
                                            QStringLiteral("备")}));
        QCOMPARE(
            db::scalar(QStringLiteral("SELECT 名称 || 备注 FROM %1 WHERE 代号 = '12345678'").arg(f.w.table)).toString(),
            QStringLiteral("改备"));

        // Renaming the code of a row not in use keeps the row.
        f.clickRow(2);
        f.type(0, QStringLiteral("07"));
        f.click(2);
        QCOMPARE(f.messages.lastText(), QStringLiteral("修改成功"));
        // The old code disappears and the new one exists once, so the change rewrites the key in
        // place rather than adding a row.
        QCOMPARE(f.storedRows(QStringLiteral("02")), 0);
        QCOMPARE(f.storedRows(QStringLiteral("07")), 1);
        QCOMPARE(f.gridRow(2).at(1), QStringLiteral("07"));
    }

    // Another user removed the row after the window read it: the change must not be reported as done.
    void changeOfARowDeletedMeanwhileFails_data() { opensOnTheFirstRow_data(); }
    // The row is deleted behind the form's back after it is selected; the save must report that it
    // no longer exists and leave the grid's old name.
    void changeOfARowDeletedMeanwhileFails() {
        QFETCH(QString, which);
        Fixture f(which);
        VELMORA_REQUIRE_DB(f.database);
        f.clickRow(2);
        db::exec(QStringLiteral("DELETE FROM %1 WHERE 代号 = '02'").arg(f.w.table));
        f.type(1, QStringLiteral("改"));
        f.click(2);
        QVERIFY(!f.messages.texts().contains(QStringLiteral("修改成功")));
        QVERIFY(f.messages.lastText().contains(QStringLiteral("已不存在")));
        QCOMPARE(f.gridRow(2).at(2), f.w.names[1]);
        QCOMPARE(f.storedRows(QStringLiteral("02")), 0);
    }

    // A row in use by a live record can be neither changed nor deleted; deleted records do not count.
    void inUse_data() {
        // recordTable gets a referencing row; sc is written into it unchanged.
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("recordTable");
        QTest::addColumn<int>("sc");
        // Otherwise it holds the text placed between the name and the refusal suffix.
        QTest::addColumn<QString>("where"); // empty when the row is free
        for (const QString& which : kWindows) {
            const bool inv = which == QStringLiteral("invoice");
            auto row = [&](const char* name) { return &QTest::newRow(qPrintable(which + u' ' + QLatin1String(name))); };
            *row("live receipt") << which << "DSDF收款记录New" << 0 << "在收款记录中已经使用，";
            *row("live payment") << which << "DSDF付款记录New" << 0 << "在付款记录中已经使用，";
            *row("live advance") << which << "DSDF预收记录" << 0 << "在预收记录中已经使用，";
            *row("deleted receipt") << which << "DSDF收款记录New" << 1 << "";
            *row("deleted payment") << which << "DSDF付款记录New" << 1 << "";
            *row("deleted advance") << which << "DSDF预收记录" << 1 << "";
            Q_UNUSED(inv);
        }
    }
    void inUse() {
        QFETCH(QString, which);
        QFETCH(QString, recordTable);
        QFETCH(int, sc);
        QFETCH(QString, where);
        Fixture f(which);
        VELMORA_REQUIRE_DB(f.database);
        const bool inv = which == QStringLiteral("invoice");
        // The invoice window is checked through the 开票类型 column of every record table; the method
        // window uses 付款方式 in the payment table and 收款方式 in the other two.
        const QString column = inv ? QStringLiteral("开票类型")
                                   : (recordTable == QStringLiteral("DSDF付款记录New") ? QStringLiteral("付款方式")
                                                                                       : QStringLiteral("收款方式"));
        // The record holds the code in other letter case with a trailing blank, as the server may keep it.
        db::exec(QStringLiteral("INSERT INTO %1 (名称, 对象类型, %2, sc) VALUES ('1', '业主', 'aB ', ?)")
                     .arg(recordTable, column),
                 {sc});

        // Row 3 holds code Ab, which must match the stored 'aB ' despite the case and the trailing
        // blank.
        f.clickRow(3);
        f.type(0, QStringLiteral("Z9")); // editing the code does not escape the check
        f.type(1, QStringLiteral("新名"));
        f.click(2);
        // sc 1 cases expect the change to pass; sc 0 cases expect a refusal.
        if (where.isEmpty()) {
            QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("修改成功")});
            QCOMPARE(f.storedRows(QStringLiteral("Z9")), 1);
        } else {
            // The change refusal names the newly typed name, while the delete refusal below names
            // the stored one.
            QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("新名") + where + QStringLiteral("不能修改")});
            QCOMPARE(f.storedRows(QStringLiteral("Ab")), 1);
            QCOMPARE(db::scalar(QStringLiteral("SELECT 名称 FROM %1 WHERE 代号 = 'Ab'").arg(f.w.table)).toString(),
                     f.w.names[2]);
        }

        // Clearing the log and clicking row 3 again start the delete phase from the stored values.
        f.messages.clear();
        f.clickRow(3);
        // Yes is queued for the confirmation; settled() then shows the queued answer was used.
        f.messages.queue(Answer::Yes);
        f.click(3);
        QVERIFY(f.messages.settled());
        if (where.isEmpty()) {
            QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("是否要删除您所选择的记录")});
            // One fixture row gone leaves two stored rows and three grid rows with the header.
            QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM ") + f.w.table).toInt(), 2);
            QCOMPARE(f.grid->rows(), 3);
        } else {
            QCOMPARE(f.messages.texts(), (QStringList{QStringLiteral("是否要删除您所选择的记录"),
                                                      f.w.names[2] + where + QStringLiteral("不能删除")}));
            QCOMPARE(f.storedRows(QStringLiteral("Ab")), 1);
            QCOMPARE(f.grid->rows(), 4);
        }
    }

    void deleteKeepsNumbersUntilReopened_data() { opensOnTheFirstRow_data(); }
    // Worked numbers: deleting row 2 leaves grid rows numbered 1 and 3, and a row added afterwards
    // lands at grid row 3 with number 3, so numbers are not reassigned.
    void deleteKeepsNumbersUntilReopened() {
        QFETCH(QString, which);
        Fixture f(which);
        VELMORA_REQUIRE_DB(f.database);
        f.clickRow(2);
        // No answers the confirmation, so nothing is deleted.
        f.messages.queue(Answer::No);
        f.click(3);
        QCOMPARE(f.storedRows(QStringLiteral("02")), 1);
        QCOMPARE(f.grid->rows(), 4);

        f.messages.queue(Answer::Yes);
        f.click(3);
        QVERIFY(f.messages.settled());
        QCOMPARE(f.storedRows(QStringLiteral("02")), 0);
        QCOMPARE(f.grid->rows(), 3);
        QCOMPARE(f.grid->textMatrix(1, 0), QStringLiteral("1"));
        QCOMPARE(f.grid->textMatrix(2, 0), QStringLiteral("3"));
        QCOMPARE(f.boxes().at(0), f.grid->textMatrix(f.grid->row(), 1)); // the panel shows the current row again

        f.click(1);
        f.type(0, QStringLiteral("05"));
        f.type(1, QStringLiteral("乙"));
        f.click(2);
        QCOMPARE(f.grid->textMatrix(3, 0), QStringLiteral("3"));
    }

    void deletingTheOnlyRowLeavesTheHeader_data() { opensOnTheFirstRow_data(); }
    void deletingTheOnlyRowLeavesTheHeader() {
        QFETCH(QString, which);
        Fixture f(which, {});
        VELMORA_REQUIRE_DB(f.database);
        // The row is inserted after the Fixture's form already read the empty table, so a new form
        // is built and its controls looked up again, since the old pointers belonged to the
        // destroyed form.
        TestDatabase::run(
            QStringLiteral("INSERT INTO %1 (代号, 名称, 备注) VALUES ('1', '唯一', 'r');").arg(f.w.table));
        f.form.reset(f.w.create());
        f.grid = f.form->findChild<FlexGrid*>(QStringLiteral("MSFlexGrid1"));
        for (int i = 0; i < 3; ++i)
            f.box[i] = f.form->findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(i));
        for (int i = 1; i <= 5; ++i)
            f.command[i] = f.form->findChild<QPushButton*>(QStringLiteral("Command%1").arg(i));
        f.form->show();
        QCOMPARE(f.boxes().at(1), QStringLiteral("唯一"));
        f.click(1); // deleting works in add mode too and ends it
        f.messages.queue(Answer::Yes);
        f.click(3);
        // Only the header stays, the boxes are emptied and the first button shows the add caption
        // again.
        QCOMPARE(f.grid->rows(), 1);
        QCOMPARE(f.boxes(), (QStringList{QString(), QString(), QString()}));
        QCOMPARE(f.command[1]->text(), QStringLiteral("新增"));
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM ") + f.w.table).toInt(), 0);
    }

    // The grid goes to the export dialog as it stands, also with its header row alone.
    void exportHandsTheGridOver_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("empty");
        for (const QString& which : kWindows) {
            QTest::newRow(qPrintable(which)) << which << false;
            QTest::newRow(qPrintable(which + QStringLiteral(" empty"))) << which << true;
        }
    }
    void exportHandsTheGridOver() {
        QFETCH(QString, which);
        QFETCH(bool, empty);
        // An empty fixture list leaves the grid with its header row alone.
        Fixture f(which, empty ? QStringList{} : QStringList{QStringLiteral("reference_codes.sql")});
        VELMORA_REQUIRE_DB(f.database);
        bool seen = false;
        // seen is checked right after the click, so the test passes only if this timer fires
        // inside the dialog's own event loop while click(4) is still running; a failed check here
        // returns from the lambda and leaves seen false.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<common::frmToExcel*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            seen = true;
            // The dialog gets the form's grid object itself, not a copy.
            QCOMPARE(dialog->Grid, f.grid);
            QCOMPARE(dialog->Grid1->textMatrix(0, 2).trimmed(), f.w.texts->nameLabel);
            QCOMPARE(dialog->Text1[1]->text(), QString());
            QCOMPARE(dialog->Text1[2]->text(), QString());
            // Rejecting closes the dialog so the click returns.
            dialog->reject();
        });
        f.click(4);
        QVERIFY(seen);
        QVERIFY(f.messages.messages().isEmpty());
    }

    void gridClickAbandonsAdding_data() { opensOnTheFirstRow_data(); }
    // Clicking a grid row while adding leaves add mode and loads that row, discarding the typed
    // code 09.
    void gridClickAbandonsAdding() {
        QFETCH(QString, which);
        Fixture f(which);
        VELMORA_REQUIRE_DB(f.database);
        f.click(1);
        f.type(0, QStringLiteral("09"));
        f.clickRow(3);
        QCOMPARE(f.command[1]->text(), QStringLiteral("新增"));
        QCOMPARE(f.boxes().at(0), QStringLiteral("Ab"));
        f.click(1);
        f.click(1); // 取消 shows the current row again
        QCOMPARE(f.boxes().at(0), QStringLiteral("Ab"));
        QVERIFY(f.messages.messages().isEmpty());
    }
};

// QTEST_MAIN supplies main with a QApplication; the moc include is needed because the Q_OBJECT
// class is defined in this source.
QTEST_MAIN(TestCodeTableForm)
#include "test_code_table_form.moc"
