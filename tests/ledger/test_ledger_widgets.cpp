/*
 * Qt Test suite for the ledger's input widgets and record grids. It covers date boxes from
 * makeDateEdit, length-capped boxes from makeTextBox and makeMemoBox, the two readAmount rules,
 * and RecordGridLayout. The layout tests check column positions, headers and hidden columns, then
 * write listed rows into a platform::FlexGrid and read each record back with recordAt and
 * rowOfKey. Every slot builds its own window or grid, so slots share no state. Each data-driven
 * slot pairs an X_data function, which declares columns and rows, with a body that fetches those
 * columns by the same names and types. GUI slots show the window and wait for it to be exposed
 * before sending input, because focus and key delivery need a shown, active window.
 */
#include "ledger/ledger_widgets.h"
#include "ledger/record_grid.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>
#include <limits>

using namespace ledger;

// QTest runs the private slots in declaration order. A slot with a matching _data function runs
// once for each row that function adds.
class TestLedgerWidgets : public QObject {
    Q_OBJECT
private slots:
    // A date typed with the keyboard into the ledgers' date boxes is the date they hold, reached with Tab or
    // with the whole text selected, typed with or without its separators.
    void datesAreTyped_data() {
        // The column names and types here must match the QFETCH calls in datesAreTyped, or the
        // fetch fails at run time.
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("date");
        // Every date row is added twice, once per way of entering the box: five dates times two
        // modes makes ten rows.
        for (const bool selectAll : {false, true}) {
            const QString how = selectAll ? QStringLiteral("all selected, ") : QStringLiteral("tabbed in, ");
            // The prefix in how keeps row names distinct between the two passes, so a failure
            // report names both the entry mode and the date.
            auto row = [&](const char* what, const char* keys, QDate date) {
                QTest::newRow(qPrintable(how + QString::fromLatin1(what))) << selectAll << keys << date;
            };
            row("as shown", "2024-03-15", QDate(2024, 3, 15));
            row("digits only", "20240315", QDate(2024, 3, 15));
            row("one-digit month and day", "2023-7-4", QDate(2023, 7, 4));
            // A one-digit month of 1 could still become 10 to 12 if another digit followed, so the
            // box has to settle the month when the separator is typed.
            row("month that may grow", "2024-1-2", QDate(2024, 1, 2));
            row("leap day", "2024-02-29", QDate(2024, 2, 29));
        }
    }
    void datesAreTyped() {
        QFETCH(bool, selectAll);
        QFETCH(QString, keys);
        QFETCH(QDate, date);
        QWidget window;
        // The line edit sits before the box in tab order, so the box is entered by Tab as a user
        // would enter it.
        auto* before = new QLineEdit(&window);
        QDateEdit* box = makeDateEdit(&window, "DTPicker1");
        // Moved down so the two widgets don't overlap.
        box->move(0, 40);
        // The start date differs from every expected date, so a row cannot pass by leaving the box
        // untouched.
        box->setDate(QDate(2025, 12, 31));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Key clicks only reach the focused widget of the active window.
        QApplication::setActiveWindow(&window);
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        // This guards the tab order; without it, the keys below could go to the wrong widget.
        QVERIFY(box->hasFocus());
        if (selectAll)
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, keys);
        // Leaving the box commits what was typed.
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->date(), date);
        // The text is shown again in yyyy-MM-dd form, so typing 20240315 must end up showing
        // 2024-03-15.
        QCOMPARE(box->text(), date.toString(QStringLiteral("yyyy-MM-dd")));
    }

    // A click on a part of the date selects it, and what is typed replaces that part alone.
    void aClickedPartIsRetyped() {
        QWidget window;
        QDateEdit* box = makeDateEdit(&window, "DTPicker2");
        box->setDate(QDate(2024, 3, 15));
        box->resize(160, 26);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        auto* edit = box->findChild<QLineEdit*>();
        // The width of the text up to the day's first digit, plus a few pixels, puts the click
        // inside the day section of 2024-03-15.
        const int dayX = edit->fontMetrics().horizontalAdvance(QStringLiteral("2024-03-1")) + 4;
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(dayX, edit->height() / 2));
        QCOMPARE(edit->selectedText(), QStringLiteral("15"));
        QTest::keyClicks(box, QStringLiteral("09"));
        // Typing 09 replaces only the selected day, so 2024-03-15 becomes 2024-03-09 with year and
        // month untouched.
        QCOMPARE(box->date(), QDate(2024, 3, 9));
    }

    // Boxes stop at the length of the column they are stored in, typed or pasted.
    void boxesKeepToTheirColumnsLength() {
        QWidget window;
        QLineEdit* line = makeTextBox(&window, "Text4", 5);
        QPlainTextEdit* memo = makeMemoBox(&window, "Text8", 5);
        window.show();
        QTest::keyClicks(line, QStringLiteral("PJ"));
        // insert stands in for a paste. The box already holds two characters, so only three of the
        // five pasted ones fit under the cap of 5, counted in characters.
        line->insert(QStringLiteral("票据号一二")); // pasted
        QCOMPARE(line->text(), QStringLiteral("PJ票据号"));
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("abc"));
        // The memo already holds three characters, so only the first two pasted ones are kept.
        memo->insertPlainText(QStringLiteral("第二行很长"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("abc第二"));
        // The cursor ends after the kept text rather than past the dropped part.
        QCOMPARE(memo->textCursor().position(), 5);
    }

    void amountRules_data() {
        // The rule is stored as an int and cast back to AmountRule in the body.
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result"); // the amount read, or the message shown
        // EmptyRefused refuses only empty text. ZeroOrBlankRefused also treats blanks and a zero
        // amount as empty.
        const int empty = int(AmountRule::EmptyRefused);
        const int zero = int(AmountRule::ZeroOrBlankRefused);
        const QString isEmpty = QStringLiteral("金额不能为空,请输入金额");
        const QString notANumber = QStringLiteral("请输入金额，不能输入其他类型数据");
        QTest::newRow("empty") << empty << "" << isEmpty;
        // Under EmptyRefused, blanks get the not-a-number message rather than the empty one.
        QTest::newRow("blanks are not an amount") << empty << "   " << notANumber;
        QTest::newRow("zero passes") << empty << "0"
                                     << "0.00";
        // The whole text must be a number; a numeric start followed by letters is refused.
        QTest::newRow("number then letters") << empty << "12abc" << notANumber;
        QTest::newRow("negative") << empty << "-20"
                                  << "-20.00";
        QTest::newRow("blanks count as empty") << zero << "   " << isEmpty;
        QTest::newRow("zero counts as empty") << zero << "0.00" << isEmpty;
        // An amount with more than two decimals is refused rather than rounded.
        QTest::newRow("three decimals") << zero << "1.005" << notANumber;
        // Surrounding blanks are ignored, and 1234.5 reads as 1234.50.
        QTest::newRow("blanks around a number") << zero << " 1234.5 "
                                                << "1234.50";
    }
    void amountRules() {
        QFETCH(int, rule);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        // The recorder lets the test read back the message text that readAmount shows when it
        // refuses an amount.
        platform::MessageRecorder rec;
        QLineEdit box;
        box.setText(typed);
        const std::optional<db::Money> amount = readAmount(&box, AmountRule(rule));
        // An accepted amount is compared by its text; a refusal yields nullopt, and then the
        // recorded message is compared instead.
        QCOMPARE(amount ? amount->toString() : rec.lastText(), result);
    }

    // Each record grid puts its key last and its codes before it; only receipts and payments have an item.
    void recordGridLayouts() {
        using C = RecordColumn;
        const RecordGridLayout receipts(RecordKind::Receipt), advances(RecordKind::Advance);
        // The second argument adds an office column to a receipt layout, which is why office has
        // one column more than receipts.
        const RecordGridLayout payments(RecordKind::Payment), office(RecordKind::Receipt, true);
        QCOMPARE(receipts.count(), 17);
        QCOMPARE(advances.count(), 15);
        QCOMPARE(payments.count(), 17);
        QCOMPARE(office.count(), 18);
        for (const RecordGridLayout* l : {&receipts, &advances, &payments, &office})
            QCOMPARE((*l)[C::Key], l->count() - 1);
        QCOMPARE(receipts[C::ItemCode], 15);
        QCOMPARE(receipts[C::PersonCode], 12);
        QCOMPARE(advances[C::InvoiceTypeCode], 13);
        // Advances have no item column, so Amount sits at 2, one place earlier than in payments,
        // where the item heading fills index 2.
        QVERIFY(!advances.has(C::Item));
        QCOMPARE(advances[C::Amount], 2);
        // In the office listing, the office column comes straight after the remark at 11.
        QCOMPARE(office[C::Office], 12);
        QVERIFY(!receipts.has(C::Office));

        platform::FlexGrid grid;
        // With only the party header given, the five hidden columns, 12 to 16, get blank headers.
        payments.initGrid(&grid, {QStringLiteral("员工姓名")});
        QStringList headers;
        for (int c = 0; c < grid.cols(); ++c)
            headers << grid.textMatrix(0, c);
        QCOMPARE(headers, (QStringList{"序", "员工姓名", "代收代付项目", "金额", "付款日期", "摘要", "开票类型",
                                       "开票号", "付款方式", "票据号", "付款人", "备注", "", "", "", "", ""}));
        // A zero width hides the key column.
        QCOMPARE(grid.colWidth(payments[C::Key]), 0);
        QCOMPARE(grid.colAlignment(payments[C::Amount]), int(platform::AlignRightCenter));
        // Hidden columns keep the general header alignment, so a refit leaves them hidden.
        QCOMPARE(grid.fixedAlignment(payments[C::PersonCode]), int(platform::AlignGeneral));
        QCOMPARE(grid.fixedAlignment(payments[C::Remark]), int(platform::AlignCenterCenter));

        // An office listing's grid: the item headed as asked, the hidden columns named after what they hold.
        office.initGrid(&grid, {QStringLiteral("名称"), QStringLiteral("项目"), true});
        headers.clear();
        for (int c = 0; c < grid.cols(); ++c)
            headers << grid.textMatrix(0, c);
        // After the office column, the hidden columns hold the person, method, invoice type and
        // item codes, then the key.
        QCOMPARE(headers, (QStringList{"序", "名称", "项目", "金额", "收款日期", "摘要", "开票类型", "开票号",
                                       "收款方式", "票据号", "收款人", "备注", "管理处", "工号", "收款方式代号",
                                       "开票类型代号", "项目代号", "SK_ID"}));
        QCOMPARE(grid.colWidth(office[C::Key]), 0);
        // The office column is visible at width 1600 while the key stays hidden.
        QCOMPARE(grid.colWidth(office[C::Office]), 1600);
    }

    // The rows of a listing go into the grid's cells with their numbers and amounts as numbers: every cell shows
    // the text the record's column shows (numbers only where that text is the number's own, texts that merely look
    // like numbers as given), and every row carries its own record.
    void listedRowsShowTheirRecords_data() {
        // The kind is stored as an int and cast back to RecordKind; withOffice adds the office
        // column.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withOffice");
        QTest::newRow("receipts") << int(RecordKind::Receipt) << false;
        QTest::newRow("advances") << int(RecordKind::Advance) << false;
        QTest::newRow("payments") << int(RecordKind::Payment) << false;
        QTest::newRow("an office's receipts") << int(RecordKind::Receipt) << true;
    }
    void listedRowsShowTheirRecords() {
        QFETCH(int, kind);
        QFETCH(bool, withOffice);
        using C = RecordColumn;
        const RecordGridLayout layout(RecordKind(kind), withOffice);
        // Amounts as the money type rounds them, keys beyond what a cell packs, dates the fast writer leaves to
        // QDate, and texts that read like numbers.
        const QList<std::optional<qint64>> amounts{
            12345600, std::nullopt, -49, -50, 12349, 0, std::numeric_limits<qint64>::max(), -10000};
        // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so the key has to
        // survive the grid as an integer.
        const QList<qint64> keys{1, 536870911, 536870912, 9007199254740993LL, 0, 42, 7, 8};
        // An invalid QDate formats as empty text, and the years 999 and 10000 fall outside four
        // digits.
        const QList<QDate> dates{QDate(2024, 3, 1),  QDate(),           QDate(999, 12, 31),  QDate(2024, 12, 31),
                                 QDate(10000, 1, 1), QDate(1000, 1, 1), QDate(9999, 12, 31), QDate(2024, 2, 29)};
        // These texts must come back as given; for example, 007 must not become 7, and -0.00 must
        // not become 0.
        const QStringList texts{"007", "-0.00", "1.5", "-0", "12.05", "", "536870911", "备注"};
        QList<RecordRow> records;
        // Each list is read at a different offset, so every text turns up in several columns.
        // Record 0, for instance, has summary 007, item -0.00, invoice type code 1.5, bill number
        // -0 and remark 12.05.
        for (int i = 0; i < texts.size(); ++i) {
            RecordRow r;
            r.key = keys[i];
            r.partyName = QStringLiteral("业主%1").arg(i % 3);
            r.itemName = texts[(i + 1) % texts.size()];
            r.itemCode = QStringLiteral("I0%1").arg(i);
            if (amounts[i])
                r.amount = db::Money::fromUnits(*amounts[i]);
            r.date = dates[i];
            r.summary = texts[i];
            r.invoiceTypeName = QStringLiteral("普通发票");
            r.invoiceTypeCode = texts[(i + 2) % texts.size()];
            r.invoiceNo = QStringLiteral("FP%1").arg(i);
            r.methodName = QStringLiteral("现金");
            r.methodCode = QStringLiteral("F1");
            r.billNo = texts[(i + 3) % texts.size()];
            r.personName = QStringLiteral("张会计");
            r.personCode = QStringLiteral("E00%1").arg(i % 2);
            r.remark = texts[(i + 4) % texts.size()];
            r.officeCode = QStringLiteral("0%1").arg(i % 2 + 1);
            r.officeName = QStringLiteral("一区管理处");
            records << r;
        }
        platform::FlexGrid grid;
        layout.initGrid(&grid, {QStringLiteral("名称")});
        // The header is saved so the test can check that showRows leaves row 0 alone.
        QStringList header;
        for (int c = 0; c < grid.cols(); ++c)
            header << grid.textMatrix(0, c);
        layout.showRows(&grid, records);
        // One header row plus one row per record; afterwards the current row is the first data
        // row.
        QCOMPARE(grid.rows(), records.size() + 1);
        QCOMPARE(grid.row(), 1);
        for (int c = 0; c < grid.cols(); ++c)
            QCOMPARE(grid.textMatrix(0, c), header[c]);
        for (int i = 0; i < records.size(); ++i) {
            const RecordRow& r = records[i];
            const int row = i + 1;
            QStringList expected(layout.count());
            // put skips columns the layout lacks, such as the item column for advances and the
            // office column without an office.
            auto put = [&](C c, const QString& text) {
                if (layout.has(c))
                    expected[layout[c]] = text;
            };
            // Row numbers start at 1 and match the grid row.
            put(C::Number, QString::number(row));
            put(C::Party, r.partyName);
            put(C::Item, r.itemName);
            put(C::Amount, r.amount ? r.amount->toString() : QStringLiteral("0"));
            put(C::Date, r.date.toString(QStringLiteral("yyyy-MM-dd")));
            put(C::Summary, r.summary);
            put(C::InvoiceType, r.invoiceTypeName);
            put(C::InvoiceNo, r.invoiceNo);
            put(C::Method, r.methodName);
            put(C::BillNo, r.billNo);
            put(C::Person, r.personName);
            put(C::Remark, r.remark);
            // The office cell joins code and name with a space, for example 01 一区管理处.
            put(C::Office, r.officeCode + u' ' + r.officeName);
            put(C::PersonCode, r.personCode);
            put(C::MethodCode, r.methodCode);
            put(C::InvoiceTypeCode, r.invoiceTypeCode);
            put(C::ItemCode, r.itemCode);
            put(C::Key, QString::number(r.key));
            QStringList shown;
            for (int c = 0; c < grid.cols(); ++c)
                shown << grid.textMatrix(row, c);
            QCOMPARE(shown, expected);
            // cells and shownText yield the same texts without a grid, so the grid and those
            // helpers must agree.
            QCOMPARE(layout.cells(row, r), expected);
            QCOMPARE(RecordGridLayout::shownText(C::Amount, r), expected[layout[C::Amount]]);
            QCOMPARE(RecordGridLayout::shownText(C::Date, r), expected[layout[C::Date]]);
            // The row carries the record itself, not text parsed back from cells. A missing amount
            // therefore comes back as nullopt, not as the 0 shown, and the large key comes back
            // exactly.
            const std::optional<RecordRow> carried = RecordGridLayout::recordAt(&grid, row);
            QVERIFY(carried);
            QCOMPARE(carried->key, r.key);
            QCOMPARE(carried->amount, r.amount);
            QCOMPARE(carried->date, r.date);
            QCOMPARE(carried->summary, r.summary);
            QCOMPARE(carried->remark, r.remark);
            QCOMPARE(carried->officeName, r.officeName);
            // rowOfKey finds every row by its key, including the keys beyond a double's exact
            // range.
            QCOMPARE(RecordGridLayout::rowOfKey(&grid, r.key), row);
        }
        // A record written back into its row shows as the listing showed it.
        RecordRow changed = records[2];
        // A number-like summary must stay 1.50 rather than become 1.5.
        changed.summary = QStringLiteral("1.50");
        changed.amount = db::Money::fromUnits(-1234500);
        layout.showRow(&grid, 3, changed);
        QCOMPARE(grid.textMatrix(3, layout[C::Summary]), QStringLiteral("1.50"));
        QCOMPARE(grid.textMatrix(3, layout[C::Amount]), QStringLiteral("-123.45"));
        // Rewriting a row keeps its number.
        QCOMPARE(grid.textMatrix(3, layout[C::Number]), QStringLiteral("3"));
        // The record carried by the row is replaced along with its cells.
        QCOMPARE(RecordGridLayout::recordAt(&grid, 3)->summary, QStringLiteral("1.50"));
    }
};

// QTEST_MAIN creates the QApplication that the widget slots need; the moc include supplies the
// Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(TestLedgerWidgets)
#include "test_ledger_widgets.moc"
