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

using namespace ledger;

class TestLedgerWidgets : public QObject {
    Q_OBJECT
private slots:
    // A date typed with the keyboard into the ledgers' date boxes is the date they hold, reached with Tab or
    // with the whole text selected, typed with or without its separators.
    void datesAreTyped_data() {
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("date");
        for (const bool selectAll : {false, true}) {
            const QString how = selectAll ? QStringLiteral("all selected, ") : QStringLiteral("tabbed in, ");
            auto row = [&](const char* what, const char* keys, QDate date) {
                QTest::newRow(qPrintable(how + QString::fromLatin1(what))) << selectAll << keys << date;
            };
            row("as shown", "2024-03-15", QDate(2024, 3, 15));
            row("digits only", "20240315", QDate(2024, 3, 15));
            row("one-digit month and day", "2023-7-4", QDate(2023, 7, 4));
            row("month that may grow", "2024-1-2", QDate(2024, 1, 2));
            row("leap day", "2024-02-29", QDate(2024, 2, 29));
        }
    }
    void datesAreTyped() {
        QFETCH(bool, selectAll);
        QFETCH(QString, keys);
        QFETCH(QDate, date);
        QWidget window;
        auto* before = new QLineEdit(&window);
        QDateEdit* box = makeDateEdit(&window, "DTPicker1");
        box->move(0, 40);
        box->setDate(QDate(2025, 12, 31));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(box->hasFocus());
        if (selectAll)
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, keys);
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->date(), date);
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
        const int dayX = edit->fontMetrics().horizontalAdvance(QStringLiteral("2024-03-1")) + 4;
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(dayX, edit->height() / 2));
        QCOMPARE(edit->selectedText(), QStringLiteral("15"));
        QTest::keyClicks(box, QStringLiteral("09"));
        QCOMPARE(box->date(), QDate(2024, 3, 9));
    }

    // Boxes stop at the length of the column they are stored in, typed or pasted.
    void boxesKeepToTheirColumnsLength() {
        QWidget window;
        QLineEdit* line = makeTextBox(&window, "Text4", 5);
        QPlainTextEdit* memo = makeMemoBox(&window, "Text8", 5);
        window.show();
        QTest::keyClicks(line, QStringLiteral("PJ"));
        line->insert(QStringLiteral("票据号一二")); // pasted
        QCOMPARE(line->text(), QStringLiteral("PJ票据号"));
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("abc"));
        memo->insertPlainText(QStringLiteral("第二行很长"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("abc第二"));
        QCOMPARE(memo->textCursor().position(), 5);
    }

    void amountRules_data() {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result"); // the amount read, or the message shown
        const int empty = int(AmountRule::EmptyRefused);
        const int zero = int(AmountRule::ZeroOrBlankRefused);
        const QString isEmpty = QStringLiteral("金额不能为空,请输入金额");
        const QString notANumber = QStringLiteral("请输入金额，不能输入其他类型数据");
        QTest::newRow("empty") << empty << "" << isEmpty;
        QTest::newRow("blanks are not an amount") << empty << "   " << notANumber;
        QTest::newRow("zero passes") << empty << "0"
                                     << "0.00";
        QTest::newRow("number then letters") << empty << "12abc" << notANumber;
        QTest::newRow("negative") << empty << "-20"
                                  << "-20.00";
        QTest::newRow("blanks count as empty") << zero << "   " << isEmpty;
        QTest::newRow("zero counts as empty") << zero << "0.00" << isEmpty;
        QTest::newRow("three decimals") << zero << "1.005" << notANumber;
        QTest::newRow("blanks around a number") << zero << " 1234.5 "
                                                << "1234.50";
    }
    void amountRules() {
        QFETCH(int, rule);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        platform::MessageRecorder rec;
        QLineEdit box;
        box.setText(typed);
        const std::optional<db::Money> amount = readAmount(&box, AmountRule(rule));
        QCOMPARE(amount ? amount->toString() : rec.lastText(), result);
    }

    // Each record grid puts its key last and its codes before it; only receipts and payments have an item.
    void recordGridLayouts() {
        using C = RecordColumn;
        const RecordGridLayout receipts(RecordKind::Receipt), advances(RecordKind::Advance);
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
        QVERIFY(!advances.has(C::Item));
        QCOMPARE(advances[C::Amount], 2);
        QCOMPARE(office[C::Office], 12);
        QVERIFY(!receipts.has(C::Office));

        platform::FlexGrid grid;
        payments.initGrid(&grid, {QStringLiteral("员工姓名")});
        QStringList headers;
        for (int c = 0; c < grid.cols(); ++c)
            headers << grid.textMatrix(0, c);
        QCOMPARE(headers, (QStringList{"序", "员工姓名", "代收代付项目", "金额", "付款日期", "摘要", "开票类型",
                                       "开票号", "付款方式", "票据号", "付款人", "备注", "", "", "", "", ""}));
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
        QCOMPARE(headers, (QStringList{"序", "名称", "项目", "金额", "收款日期", "摘要", "开票类型", "开票号",
                                       "收款方式", "票据号", "收款人", "备注", "管理处", "工号", "收款方式代号",
                                       "开票类型代号", "项目代号", "SK_ID"}));
        QCOMPARE(grid.colWidth(office[C::Key]), 0);
        QCOMPARE(grid.colWidth(office[C::Office]), 1600);
    }
};

QTEST_MAIN(TestLedgerWidgets)
#include "test_ledger_widgets.moc"
