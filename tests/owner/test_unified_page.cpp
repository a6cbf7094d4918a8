/*
 * Tests owner::UnifiedPage and the unified store functions (unifiedPayments, itemBalance,
 * add/update/deleteUnifiedPayment, collectAndPayItems) against owner_payments.sql, with a fresh
 * database for every slot. The Fixture pins the clock to 2024-03-15 09:30 and the login to E01. It
 * fills the payer list Combo8 and the method list Combo9 as the window would, and then has the
 * page load its item list Combo10. Most page tests call TyfkRecord to list, then drive the panel
 * through its buttons. Command18_0 toggles between 新增 and 取消, _1 saves, _4 deletes and _2 exports;
 * each message is read from a MessageRecorder, with answers queued before the press.
 */
#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "ledger_test_context.h"
#include "owner/unified_page.h"
#include "owner/unified_store.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "test_database.h"
#include "widget_test_support.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>

using db::Money;
using platform::Answer;

namespace {

// The message both a change and a delete show when the loaded payment has gone from the table.
const QString kGone = QStringLiteral("该付款记录已不存在，可能已被其他用户删除。");

// Counts every row, live or not, so a refused or failed save must leave it unchanged.
int countPayments() {
    return db::scalar(QStringLiteral("SELECT COUNT(*) FROM DSDF付款记录New")).toInt();
}

// The column name is put into the SQL text; only the tests' own literals are passed. When no row
// has the key, the result is a null QVariant, which the delete tests use to check that a row is
// gone.
QVariant valueOf(const char* column, qint64 key) {
    return db::scalar(QStringLiteral("SELECT %1 FROM DSDF付款记录New WHERE FK_ID = ?").arg(QString::fromUtf8(column)),
                      {key});
}

// The page in a stand-in window, with the panel's lists filled as the window's loaders fill them.
struct Fixture {
    TestLedgerContext ctx;
    owner::UnifiedPage* page;
    platform::FlexGrid* grid;
    Fixture() {
        // With the clock fixed, default dates and updatedate are always 2024-03-15.
        db::setFixedNow(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
        db::loginIdentity().employeeNo = QStringLiteral("E01");
        page = new owner::UnifiedPage(ctx, &ctx.window);
        ctx.showPage(page, QSize(1200, 700));
        grid = page->findChild<platform::FlexGrid*>(QStringLiteral("Grid1"));
        combo("Combo8")->addItems({QStringLiteral("无"), QStringLiteral("E01 张三")});
        combo("Combo9")->addItems({QStringLiteral("无"), QStringLiteral("S1 现金"), QStringLiteral("S2 转账")});
        combo("Combo8")->setCurrentIndex(0);
        combo("Combo9")->setCurrentIndex(0);
        page->loadItems();
    }
    // The fixed clock is removed again so it cannot reach later slots.
    ~Fixture() { db::setFixedNow(std::nullopt); }
    QComboBox* combo(const char* name) const { return page->findChild<QComboBox*>(QString::fromLatin1(name)); }
    // box and memo use the same name pattern; findChild by widget type picks the line edit or the
    // plain text edit.
    QLineEdit* box(int i) const { return page->findChild<QLineEdit*>(QStringLiteral("Text16_%1").arg(i)); }
    QPlainTextEdit* memo(int i) const { return page->findChild<QPlainTextEdit*>(QStringLiteral("Text16_%1").arg(i)); }
    QPushButton* button(int i) const { return page->findChild<QPushButton*>(QStringLiteral("Command18_%1").arg(i)); }
    QString label() const { return page->findChild<QLabel*>(QStringLiteral("Label29"))->text(); }
    void press(int i) { QTest::mouseClick(button(i), Qt::LeftButton); }
    void clickRow(int r) {
        // The click lands in the middle of column 2 of the given row, which loads that row as a
        // user click does.
        const QRect cell = grid->visualRect(grid->model()->index(r, 2));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void chooseItem(const QString& text) {
        QComboBox* c = combo("Combo10");
        // setCurrentIndex does not emit activated, so the signal is sent by hand for the page to
        // react as it would to a user's choice.
        c->setCurrentIndex(c->findText(text));
        emit c->activated(c->currentIndex());
    }
    // Chooses an entry as the user does: a click opens the list, a click on the entry takes it.
    void clickEntry(const char* name, const QString& text) {
        QComboBox* c = combo(name);
        QTest::mouseClick(c, Qt::LeftButton);
        QAbstractItemView* list = c->view();
        // The popup opens asynchronously, hence the wait.
        QTRY_VERIFY(list->isVisible());
        const QModelIndex entry = c->model()->index(c->findText(text), 0);
        QVERIFY(entry.isValid());
        list->scrollTo(entry);
        // The pointer travels from the list's far corner to the entry: a list takes no click at the spot that
        // opened it until the pointer has moved.
        const QPoint at = list->visualRect(entry).center();
        QTest::mouseMove(list->viewport(), list->viewport()->rect().bottomRight() - QPoint(2, 2));
        QTest::mouseMove(list->viewport(), at);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(!list->isVisible());
    }
    // The key comes from the row's stored UnifiedPaymentRow, not from any visible cell.
    qint64 key(int r) const { return grid->rowData(r).value<owner::UnifiedPaymentRow>().key; }
    // 新增 on the listed month: the panel turns to a new record.
    void startAdd() {
        // Lists the month first, so that 新增 is pressed over a loaded record.
        page->TyfkRecord();
        press(0);
    }
    // Types a record into the panel; no item is chosen when none is given.
    void fill(const QString& date, const QString& item, const QString& amount) {
        box(1)->setText(date);
        // Without an item, Combo10 stays as 新增 left it, with no entry chosen.
        if (!item.isEmpty())
            chooseItem(item);
        box(4)->setText(amount);
    }
};

} // namespace

class TestUnifiedPage : public QObject {
    Q_OBJECT
    FreshDatabase m_db{QStringLiteral("owner_payments.sql")};

private slots:
    // Every case starts on a fresh copy of the payments fixture.
    void init() { m_db.open(); }
    void cleanup() { m_db.close(); }

    void listsTheOfficeSideAndMonthByDate() {
        // Office "01", the "业主" side and month 202403 give keys 21 and 20 in that order.
        const auto rows =
            owner::unifiedPayments(QStringLiteral("01"), QStringLiteral("业主"), QStringLiteral("202403"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].key, 21);
        QCOMPARE(rows[1].key, 20);
        QCOMPARE(rows[1].itemName, QStringLiteral("水费"));
        QCOMPARE(rows[1].amount.toString(), QStringLiteral("30.00"));
        QCOMPARE(rows[1].payer, QStringLiteral("E01"));
        QCOMPARE(rows[1].method, QStringLiteral("S1"));
        const auto staff =
            owner::unifiedPayments(QStringLiteral("01"), QStringLiteral("员工"), QStringLiteral("202403"));
        // The "员工" side of the same office and month holds only key 22.
        QCOMPARE(staff.size(), 1);
        QCOMPARE(staff[0].key, 22);
    }

    void itemBalance_data() {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("balance");
        // Office 01, owners: 200.00 received less the write-off 50.00 and the unified 30.00 and 6.00.
        QTest::newRow("owners, every date") << "01"
                                            << "业主"
                                            << "114.00";
        // Employee receipts carry no office: only their unified payments count.
        QTest::newRow("employees") << "01"
                                   << "员工"
                                   << "-4.00";
        // Office 02 owners: the fixture gives 6.00.
        QTest::newRow("other office") << "02"
                                      << "业主"
                                      << "6.00";
        // An office with nothing still formats its balance with two decimals.
        QTest::newRow("nothing") << "03"
                                 << "业主"
                                 << "0.00";
    }
    void itemBalance() {
        QFETCH(QString, office);
        QFETCH(QString, side);
        QFETCH(QString, balance);
        // Every case reads the balance of item D01.
        QCOMPARE(owner::itemBalance(office, QStringLiteral("D01"), side).toString(), balance);
    }

    void addChangeAndDeleteRoundTrip() {
        owner::UnifiedPaymentEntry e;
        e.side = QStringLiteral("员工");
        e.itemCode = QStringLiteral("D02");
        e.date = QDate(2024, 3, 9);
        // Money::parse returns an optional, which is taken as present for this literal. 12.5 is
        // stored and read back as 12.50.
        e.amount = *Money::parse(u"12.5");
        // Blanks around the summary are stored as typed.
        e.summary = QStringLiteral(" 用途 ");
        // The office, the operator number and the date passed here become 管理处, CzyDH and
        // updatedate.
        const qint64 key = owner::addUnifiedPayment(e, QStringLiteral("01"), QStringLiteral("E01"), QDate(2024, 3, 10));
        QSqlQuery q =
            db::exec(QStringLiteral("SELECT 名称, 对象类型, 金额, 付款日期, 摘要, 付款人, 付款方式, 开票类型, "
                                    "预收支付, sc, updatedate, 管理处, CzyDH FROM DSDF付款记录New WHERE FK_ID = ?"),
                     {key});
        QVERIFY(q.next());
        // 名称 is always "统一付款" for a unified payment, whatever the entry holds.
        QCOMPARE(q.value(0).toString(), QStringLiteral("统一付款"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("员工"));
        QCOMPARE(db::dialect().money(q.value(2)).toString(), QStringLiteral("12.50"));
        QCOMPARE(db::dialect().date(q.value(3)), QDate(2024, 3, 9));
        QCOMPARE(q.value(4).toString(), QStringLiteral(" 用途 "));
        // Payer, method and invoice type are left unset in the entry, and each is stored as NULL.
        QVERIFY(q.value(5).isNull());
        QVERIFY(q.value(6).isNull());
        QVERIFY(q.value(7).isNull());
        // Both the advance flag and sc start at 0.
        QCOMPARE(q.value(8).toInt(), 0);
        QCOMPARE(q.value(9).toInt(), 0);
        // updatedate may carry a time, so only its date part is compared.
        QCOMPARE(q.value(10).toString().left(10), QStringLiteral("2024-03-10"));
        QCOMPARE(q.value(11).toString(), QStringLiteral("01"));
        QCOMPARE(q.value(12).toString(), QStringLiteral("E01"));

        e.side = QStringLiteral("业主");
        e.payer = QStringLiteral("E02");
        QVERIFY(owner::updateUnifiedPayment(key, e, QStringLiteral("01"), QStringLiteral("E01"), QDate(2024, 3, 11)));
        QCOMPARE(db::scalar(QStringLiteral("SELECT 对象类型 FROM DSDF付款记录New WHERE FK_ID = ?"), {key}).toString(),
                 QStringLiteral("业主"));
        QVERIFY(owner::deleteUnifiedPayment(key));
        // Unlike the payments page, this delete removes the row itself.
        QVERIFY(db::scalar(QStringLiteral("SELECT COUNT(*) FROM DSDF付款记录New WHERE FK_ID = ?"), {key}).toInt() == 0);
        // Gone meanwhile: neither a change nor a delete finds it.
        QVERIFY(!owner::updateUnifiedPayment(key, e, QStringLiteral("01"), QStringLiteral("E01"), QDate(2024, 3, 11)));
        QVERIFY(!owner::deleteUnifiedPayment(key));
    }

    void collectAndPayItemsByLevelThenCode() {
        QStringList codes;
        for (const auto& i : owner::collectAndPayItems())
            codes.append(i.first);
        // Items are ordered by level before code, so D0101 comes after both first-level codes.
        QCOMPARE(codes, (QStringList{QStringLiteral("D01"), QStringLiteral("D02"), QStringLiteral("D0101")}));
    }

    void listingLoadsTheFirstRowAndItsItemBalance() {
        Fixture f;
        f.page->TyfkRecord();
        // The header plus the two owner payments of March 2024.
        QCOMPARE(f.grid->rows(), 3);
        QStringList first;
        for (int c = 0; c < 10; ++c)
            first.append(f.grid->textMatrix(1, c));
        // The first row is key 21: item "D02 电费", no payer, no method, side "业主".
        QCOMPARE(first, (QStringList{"1", "D02 电费", "2024-03-05", "", "12.50", "", "", "", "业主", ""}));
        QCOMPARE(f.key(1), 21);
        // Listing loads the first row into the panel. Its empty payer and method are shown as "无",
        // and the label shows the D02 balance.
        QCOMPARE(f.combo("Combo10")->currentText(), QStringLiteral("D02 电费"));
        QCOMPARE(f.combo("Combo8")->currentText(), QStringLiteral("无"));
        QCOMPARE(f.combo("Combo9")->currentText(), QStringLiteral("无"));
        QCOMPARE(f.box(1)->text(), QStringLiteral("2024-03-05"));
        QCOMPARE(f.box(4)->text(), QStringLiteral("12.50"));
        QCOMPARE(f.label(), QStringLiteral("本项目余额：-12.50"));

        // Clicking row 2 loads key 20. Its stored payer E01 and method S1 select the matching
        // entries, and the label switches to the D01 balance of 114.00, the same figure
        // itemBalance gives.
        f.clickRow(2);
        QCOMPARE(f.combo("Combo10")->currentText(), QStringLiteral("D01 水费"));
        QCOMPARE(f.combo("Combo8")->currentText(), QStringLiteral("E01 张三"));
        QCOMPARE(f.combo("Combo9")->currentText(), QStringLiteral("S1 现金"));
        QCOMPARE(f.memo(2)->toPlainText(), QStringLiteral("公共水费"));
        QCOMPARE(f.memo(3)->toPlainText(), QStringLiteral("备注20"));
        QCOMPARE(f.box(0)->text(), QStringLiteral("V20"));
        QCOMPARE(f.label(), QStringLiteral("本项目余额：114.00"));

        // A click in the owner tree empties the five boxes only.
        f.page->clearInputs();
        for (int i : {0, 1, 4})
            QVERIFY(f.box(i)->text().isEmpty());
        QVERIFY(f.memo(2)->toPlainText().isEmpty() && f.memo(3)->toPlainText().isEmpty());
        QCOMPARE(f.combo("Combo10")->currentText(), QStringLiteral("D01 水费"));
    }

    // 新增 empties 付款项目 and the balance with it; choosing an item shows that item's balance, and 取消 brings back
    // the listed payment with its item's.
    void addClearsTheItemBalance() {
        Fixture f;
        f.page->TyfkRecord();
        QCOMPARE(f.label(), QStringLiteral("本项目余额：-12.50"));
        // 新增 turns the button into 取消, clears the item list and leaves only the label's prefix.
        f.press(0);
        QCOMPARE(f.button(0)->text(), QStringLiteral("取消"));
        QCOMPARE(f.combo("Combo10")->currentIndex(), -1);
        QCOMPARE(f.label(), QStringLiteral("本项目余额："));
        // Screenshots are saved only when this variable is set; they play no part in the checks.
        const QString dir = qEnvironmentVariable("VELMORA_RENDER_DIR");
        if (!dir.isEmpty())
            f.page->grab().save(dir + QStringLiteral("/unified_after_add.png"));
        f.clickEntry("Combo10", QStringLiteral("D01 水费"));
        QCOMPARE(f.combo("Combo10")->currentText(), QStringLiteral("D01 水费"));
        QCOMPARE(f.label(), QStringLiteral("本项目余额：114.00"));
        if (!dir.isEmpty())
            f.page->grab().save(dir + QStringLiteral("/unified_item_chosen.png"));
        // 取消 reloads the listed payment, key 21, along with its D02 balance.
        f.press(0);
        QCOMPARE(f.combo("Combo10")->currentText(), QStringLiteral("D02 电费"));
        QCOMPARE(f.label(), QStringLiteral("本项目余额：-12.50"));
    }

    void emptyListClearsThePanel() {
        Fixture f;
        // No payments fall in 202405.
        f.ctx.jzny = QStringLiteral("202405");
        f.page->TyfkRecord();
        QCOMPARE(f.grid->rows(), 1);
        // The empty panel's date is the fixed today, no item is chosen, and the label is empty,
        // not just its prefix.
        QCOMPARE(f.box(1)->text(), QStringLiteral("2024-03-15"));
        QCOMPARE(f.combo("Combo10")->currentIndex(), -1);
        QVERIFY(f.label().isEmpty());
        // Before an office is chosen nothing is read.
        f.ctx.office.clear();
        f.page->TyfkRecord();
        QCOMPARE(f.grid->rows(), 1);
    }

    void refusedSaves_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("withItem");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty date") << "" << true << "1"
                                    << "请输入正确的日期!";
        // A day that does not exist is refused the same way as an empty date.
        QTest::newRow("no such day") << "2024-02-30" << true << "1"
                                     << "请输入正确的日期!";
        QTest::newRow("no item") << "2024-03-09" << false << "1"
                                 << "必须选择付款项目!";
        QTest::newRow("text after the number") << "2024-03-09" << true << "12abc"
                                               << "请输入金额，不能输入其他类型数据";
        QTest::newRow("letters") << "2024-03-09" << true << "abc"
                                 << "请输入金额，不能输入其他类型数据";
        // More than two decimals is refused as not being an amount.
        QTest::newRow("three decimals") << "2024-03-09" << true << "1.005"
                                        << "请输入金额，不能输入其他类型数据";
    }
    void refusedSaves() {
        QFETCH(QString, date);
        QFETCH(bool, withItem);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        Fixture f;
        f.startAdd();
        QCOMPARE(f.button(0)->text(), QStringLiteral("取消"));
        f.fill(date, withItem ? QStringLiteral("D01 水费") : QString(), amount);
        const int before = countPayments();
        platform::MessageRecorder rec;
        f.press(1);
        QCOMPARE(rec.texts(), QStringList{message});
        QCOMPARE(rec.messages()[0].title, QStringLiteral("警告"));
        // A refused save writes nothing, stays in add mode and keeps the typed amount.
        QCOMPARE(countPayments(), before);
        QCOMPARE(f.button(0)->text(), QStringLiteral("取消"));
        QCOMPARE(f.box(4)->text(), amount);
    }

    void addStoresWhatTheGridShows_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shown");
        // An empty amount is saved as 0.00.
        QTest::newRow("empty amount is 0") << "2024-03-09"
                                           << ""
                                           << "0.00";
        QTest::newRow("one decimal") << "2024-03-09"
                                     << "12.5"
                                     << "12.50";
        // A date with slashes and no leading zeros is accepted and stored as 2024-03-09. Blanks
        // around the amount are dropped, and the sign is kept.
        QTest::newRow("blanks and sign") << "2024/3/9"
                                         << " -3 "
                                         << "-3.00";
    }
    void addStoresWhatTheGridShows() {
        QFETCH(QString, date);
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        Fixture f;
        f.startAdd();
        f.fill(date, QStringLiteral("D02 电费"), amount);
        // Entry 1 is "E01 张三", so the payer is stored as E01.
        f.combo("Combo8")->setCurrentIndex(1);
        // The purpose keeps its trailing blank when stored.
        f.memo(2)->setPlainText(QStringLiteral("用途 "));
        platform::MessageRecorder rec;
        f.press(1);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("数据新增成功!")});
        QCOMPARE(f.button(0)->text(), QStringLiteral("新增"));
        // The new payment falls in the listed month, so the relisting has three payments plus the
        // header.
        QCOMPARE(f.grid->rows(), 4);
        // The new row is the panel's record: the listing chose it.
        const qint64 added = db::scalar(QStringLiteral("SELECT MAX(FK_ID) FROM DSDF付款记录New")).toLongLong();
        QCOMPARE(f.key(f.grid->row()), added);
        QCOMPARE(f.grid->textMatrix(f.grid->row(), int(owner::UnifiedColumn::Date)), QStringLiteral("2024-03-09"));
        QCOMPARE(f.grid->textMatrix(f.grid->row(), int(owner::UnifiedColumn::Amount)), shown);
        QCOMPARE(f.grid->textMatrix(f.grid->row(), int(owner::UnifiedColumn::Payer)), QStringLiteral("E01"));
        QCOMPARE(db::dialect().money(valueOf("金额", added)).toString(), shown);
        QCOMPARE(valueOf("摘要", added).toString(), QStringLiteral("用途 "));
        // updatedate is the fixed today, not the payment date.
        QCOMPARE(valueOf("updatedate", added).toString().left(10), QStringLiteral("2024-03-15"));
        QCOMPARE(valueOf("管理处", added).toString(), QStringLiteral("01"));
        // The method list is left on "无", which is stored as NULL.
        QVERIFY(valueOf("付款方式", added).isNull());

        // The next save changes exactly that row.
        rec.clear();
        f.box(4)->setText(QStringLiteral("7"));
        f.press(1);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("数据修改成功!")});
        QCOMPARE(db::dialect().money(valueOf("金额", added)).toString(), QStringLiteral("7.00"));
        // Key 21, the payment loaded before 新增, is left as it was.
        QCOMPARE(db::dialect().money(valueOf("金额", 21)).toString(), QStringLiteral("12.50"));
    }

    void changeWritesTheLoadedRecordOnly() {
        Fixture f;
        f.page->TyfkRecord();
        f.clickRow(2);
        // The arrow keys move the current row without loading it.
        f.grid->setRow(1);
        f.box(4)->setText(QStringLiteral("31"));
        platform::MessageRecorder rec;
        f.press(1);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("数据修改成功!")});
        QCOMPARE(db::dialect().money(valueOf("金额", 20)).toString(), QStringLiteral("31.00"));
        QCOMPARE(db::dialect().money(valueOf("金额", 21)).toString(), QStringLiteral("12.50"));
        // Unchanged values go back as they were.
        QCOMPARE(valueOf("付款人", 20).toString(), QStringLiteral("E01"));
        QCOMPARE(valueOf("付款方式", 20).toString(), QStringLiteral("S1"));
        QCOMPARE(valueOf("票据号", 20).toString(), QStringLiteral("V20"));

        // Another side moves the payment there, and the relisting shows that side.
        f.clickRow(1);
        // Option1_1 is the "员工" side.
        f.page->findChild<QRadioButton*>(QStringLiteral("Option1_1"))->setChecked(true);
        f.press(1);
        QCOMPARE(valueOf("对象类型", 21).toString(), QStringLiteral("员工"));
        // After the move, the employee listing holds 21 and 22.
        QCOMPARE(f.grid->rows(), 3);
        QList<qint64> keys{f.key(1), f.key(2)};
        QCOMPARE(keys, (QList<qint64>{21, 22}));
    }

    void missingPayerAndMethodAreKept() {
        Fixture f;
        // Checking the employee side before listing makes TyfkRecord list employees, so key 22 is
        // loaded first.
        f.page->findChild<QRadioButton*>(QStringLiteral("Option1_1"))->setChecked(true);
        f.page->TyfkRecord();
        QCOMPARE(f.key(1), 22);
        // E02 is not among the fixture's payer entries, yet the box shows "E02 王五". The method box
        // shows "S9 " with nothing after the blank.
        QCOMPARE(f.combo("Combo8")->currentText(), QStringLiteral("E02 王五"));
        QCOMPARE(f.combo("Combo9")->currentText(), QStringLiteral("S9 "));
        platform::MessageRecorder rec;
        // Saving without changes writes the same payer and method codes back.
        f.press(1);
        QCOMPARE(valueOf("付款人", 22).toString(), QStringLiteral("E02"));
        QCOMPARE(valueOf("付款方式", 22).toString(), QStringLiteral("S9"));
        // A payer typed into the box is stored as its text before the first blank; a word alone as none.
        f.combo("Combo8")->setEditText(QStringLiteral("E77 某人"));
        f.press(1);
        QCOMPARE(valueOf("付款人", 22).toString(), QStringLiteral("E77"));
        f.combo("Combo8")->setEditText(QStringLiteral("某人"));
        f.press(1);
        QVERIFY(valueOf("付款人", 22).isNull());
    }

    void changeOfAPaymentGoneMeanwhileIsAFailure() {
        Fixture f;
        f.page->TyfkRecord();
        // Key 21, the loaded payment, is deleted behind the page's back.
        db::exec(QStringLiteral("DELETE FROM DSDF付款记录New WHERE FK_ID = 21"));
        const int before = countPayments();
        platform::MessageRecorder rec;
        f.press(1);
        QCOMPARE(rec.texts(), QStringList{kGone});
        QCOMPARE(countPayments(), before);
        // After the failed change the page relists, leaving only key 20.
        QCOMPARE(f.grid->rows(), 2);
        QCOMPARE(f.key(1), 20);

        // The same for a delete.
        db::exec(QStringLiteral("DELETE FROM DSDF付款记录New WHERE FK_ID = 20"));
        rec.clear();
        // The Yes answers the delete question.
        rec.queue(Answer::Yes);
        f.press(4);
        QCOMPARE(rec.lastText(), kGone);
        // A delete that finds nothing shows no completion message; the relisting then leaves only
        // the header.
        QVERIFY(!rec.texts().contains(QStringLiteral("删除结束!")));
        QCOMPARE(f.grid->rows(), 1);
    }

    void deleteRemovesTheRow() {
        Fixture f;
        f.page->TyfkRecord();
        f.clickRow(2);
        platform::MessageRecorder rec;
        rec.queue(Answer::No);
        f.press(4);
        // The question names the row number of the loaded payment.
        QCOMPARE(rec.messages()[0].text, QStringLiteral("确定要删除第【2】条记录吗?"));
        QCOMPARE(rec.messages()[0].title, QStringLiteral("警告"));
        QCOMPARE(rec.messages()[0].buttons, platform::Buttons::YesNo);
        // Answering No leaves the row in place.
        QVERIFY(!valueOf("FK_ID", 20).isNull());

        rec.clear();
        rec.queue(Answer::Yes);
        f.press(4);
        QCOMPARE(rec.lastText(), QStringLiteral("删除结束!"));
        QVERIFY(valueOf("FK_ID", 20).isNull());
        QCOMPARE(f.grid->rows(), 2);
        // Deleting 20 loads the remaining key 21 and its D02 balance.
        QCOMPARE(f.label(), QStringLiteral("本项目余额：-12.50"));

        // The only row: header alone, panel cleared, the balance label as it was.
        rec.queue(Answer::Yes);
        f.press(4);
        QCOMPARE(f.grid->rows(), 1);
        QVERIFY(valueOf("FK_ID", 21).isNull());
        // With nothing left, the amount box is emptied, the date goes back to the fixed today, and
        // the label keeps its last text.
        QCOMPARE(f.box(4)->text(), QString());
        QCOMPARE(f.box(1)->text(), QStringLiteral("2024-03-15"));
        QCOMPARE(f.label(), QStringLiteral("本项目余额：-12.50"));
        QVERIFY(rec.settled());

        // Nothing listed: delete does nothing, a save in change mode shows no record to change.
        rec.clear();
        f.press(4);
        // With nothing listed, neither delete nor save shows any message.
        f.press(1);
        QVERIFY(rec.messages().isEmpty());
    }

    void failedAddStaysInAddMode() {
        Fixture f;
        f.startAdd();
        f.fill(QStringLiteral("2024-03-09"), QStringLiteral("D01 水费"), QStringLiteral("5"));
        // The table is dropped after the panel is filled, so the save itself fails.
        db::exec(QStringLiteral("DROP TABLE DSDF付款记录New"));
        platform::MessageRecorder rec;
        f.press(1);
        QCOMPARE(rec.messages().size(), 1);
        QVERIFY2(rec.lastText().startsWith(QStringLiteral("错误号：")) &&
                     rec.lastText().contains(QStringLiteral("描述：")),
                 qPrintable(rec.lastText()));
        // A failed add stays in add mode and keeps the typed amount.
        QCOMPARE(f.button(0)->text(), QStringLiteral("取消"));
        QCOMPARE(f.box(4)->text(), QStringLiteral("5"));
    }

    void calendarFillsTheDateBox() {
        Fixture f;
        auto* calendar = f.page->findChild<QCalendarWidget*>(QStringLiteral("MonthView1"));
        QVERIFY(!calendar->isVisible());
        // Command19 opens the MonthView1 calendar.
        QTest::mouseClick(f.page->findChild<QPushButton*>(QStringLiteral("Command19")), Qt::LeftButton);
        QVERIFY(calendar->isVisible());
        // The calendar sits right above the date box: its bottom edge ends one pixel above the
        // box's top, in page coordinates.
        QCOMPARE(calendar->geometry().bottom() + 1, f.box(1)->mapTo(f.page, QPoint(0, 0)).y());
        // A chosen day is written as yyyy-MM-dd, and the calendar hides.
        emit calendar->clicked(QDate(2024, 3, 7));
        QCOMPARE(f.box(1)->text(), QStringLiteral("2024-03-07"));
        QVERIFY(!calendar->isVisible());
    }

    // Tab walks the panel in its reading order, row by row and left to right, as on the other pages: from the
    // grid over the item, the date and its calendar button, the amount, the voucher number, the payer, the method,
    // the side, the purpose and the remark, to the buttons; Shift+Tab walks it back.
    void tabFollowsTheReadingOrder() {
        Fixture f;
        // The window has to be active for focus and key clicks to move between widgets.
        QApplication::setActiveWindow(&f.ctx.window);
        QVERIFY(QTest::qWaitForWindowActive(&f.ctx.window));
        const QStringList order{"Grid1",       "Combo10",     "Text16_1",    "Command19",  "Text16_4", "Text16_0",
                                "Combo8",      "Combo9",      "Option1_0",   "Text16_2",   "Text16_3", "Command18_0",
                                "Command18_1", "Command18_4", "Command18_2", "Command18_3"};
        const auto walk = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            // The walk starts at the widget with focus and presses the key one time fewer than the
            // order has names, so both lists have the same length.
            QStringList walked{QApplication::focusWidget()->objectName()};
            for (int i = 1; i < order.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), key, modifiers);
                walked << QApplication::focusWidget()->objectName();
            }
            return walked;
        };
        f.grid->setFocus(Qt::TabFocusReason);
        QCOMPARE(walk(Qt::Key_Tab, Qt::NoModifier), order);
        QStringList backwards = order;
        std::reverse(backwards.begin(), backwards.end());
        // Shift+Tab must visit the same widgets in exactly the reverse order.
        QCOMPARE(walk(Qt::Key_Backtab, Qt::ShiftModifier), backwards);
    }

    void exportHandsTheGridToTheExportDialog() {
        Fixture f;
        // An empty list still opens the dialog.
        const ExportSeen seen = pressExport(f.button(2));
        QVERIFY(seen.opened);
        QVERIFY(seen.isExportDialog);
        QCOMPARE(seen.grid, f.grid);
    }
};

QTEST_MAIN(TestUnifiedPage)
#include "test_unified_page.moc"
