/*
 * Drives the export dialog frmToExcel, which copies a FlexGrid into a worksheet. Config copies the
 * grid's header into the tick grid Grid1, whose first body row marks the columns to export. The
 * text fields hold the file, the title and the sheet name. The 输出 toolbar action writes the
 * workbook and, while Check1 is ticked, passes it to the file service to open. Each test reads the
 * saved file back as JSON with readBack and cellOf and checks values, merges, widths, styles,
 * sheet order and the active sheet. MessageRecorder and FileServiceRecorder record boxes, save
 * dialogs and opened files, and each failure row also checks the file afterwards.
 */
#include "../spreadsheet/workbook_reader.h"
#include "common/export_dialog.h"
#include "db/clock.h"
#include "ordinary_user.h"
#include "platform/file_service.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "spreadsheet/cell_range.h"
#include "spreadsheet/package.h"
#include "spreadsheet/workbook.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using common::frmToExcel;

namespace {
// Returns the whole file, or an empty array when it cannot be opened; failures() reads an empty
// result as nothing to compare.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives a cell's value as text whether readBack stored it as a number or as a string; the number
// 100.5 comes back as "100.5".
QString cellText(const QJsonObject& book, const QString& ref) {
    const QJsonValue v = cellOf(book, ref).value(QStringLiteral("value"));
    return v.isDouble() ? QString::number(v.toDouble()) : v.toString();
}

// Turns one JSON array of the read-back book, such as sheets or merges, into a QVariantList that
// QCOMPARE can print.
QVariantList list(const QJsonObject& book, const char* key) {
    return book.value(QString::fromLatin1(key)).toArray().toVariantList();
}

// Owner, amount, a hidden ticked column and a key column without header that is never exported.
void fillLedger(platform::FlexGrid& grid, int bodyRows) {
    // Row 0 is the only fixed row; body row r holds owner r, the amount r*100 followed by .50, a
    // code with a leading zero and the key 1000+r, so row 3 is 业主3, 300.50, 03, 1003.
    grid.setCols(4);
    grid.setRows(1 + bodyRows);
    grid.setFixedRows(1);
    const QStringList header{QStringLiteral("业主"), QStringLiteral("金额"), QStringLiteral("备注"), QString()};
    for (int c = 0; c < 4; ++c)
        grid.setTextMatrix(0, c, header[c]);
    for (int r = 1; r <= bodyRows; ++r) {
        grid.setTextMatrix(r, 0, QStringLiteral("业主%1").arg(r));
        grid.setTextMatrix(r, 1, QStringLiteral("%1.50").arg(r * 100));
        grid.setTextMatrix(r, 2, QStringLiteral("0%1").arg(r));
        grid.setTextMatrix(r, 3, QString::number(1000 + r));
    }
    grid.setColWidth(0, 1500);
    grid.setColWidth(1, 1200);
    // Both columns 2 and 3 are hidden; configBuildsTheTickGrid expects column 2 ticked all the
    // same and column 3, whose header is empty, left unticked.
    grid.setColWidth(2, 0);
    grid.setColWidth(3, 0);
    // Config is expected to carry this alignment of the header cell over to the tick grid's column
    // alignment.
    grid.setFixedAlignment(0, platform::AlignCenterCenter);
}

QAction* button(frmToExcel& dlg, const QString& key) {
    // Toolbar actions are found by object name, which here is the button's caption.
    return dlg.Toolbar1->findChild<QAction*>(key);
}

// An export that opened the pipe at `path` to read it would wait for a writer for ever: after a few seconds this
// opens the pipe's other end, again and again, so that such an export goes on and its test fails instead of hanging.
class PipeUnblocker {
public:
    // The thread starts in the initializer list; m_thread is declared last, so the path, mutex,
    // condition and flags that run() uses are already built.
    explicit PipeUnblocker(const QString& path) : m_path(QFile::encodeName(path)), m_thread([this] { run(); }) {}
    ~PipeUnblocker() {
        {
            // m_stop is set under the lock so the waiting thread cannot miss it between testing
            // the predicate and going to sleep.
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        // join waits for any open() still in progress before the members go away.
        m_thread.join();
    }
    PipeUnblocker(const PipeUnblocker&) = delete;
    PipeUnblocker& operator=(const PipeUnblocker&) = delete;
    // Whether anyone had the pipe open to read it.
    bool unblocked() const { return m_unblocked; }

private:
    // The first wait lasts five seconds, so an export that keeps away from the pipe ends before
    // any writer appears; after that the pipe is tried every 100 ms until the destructor sets
    // m_stop and the predicate ends the loop.
    void run() {
        std::unique_lock lock(m_mutex);
        for (auto wait = std::chrono::milliseconds(5000); !m_wake.wait_for(lock, wait, [this] { return m_stop; });
             wait = std::chrono::milliseconds(100)) {
            // Without a reader this fails at once and does nothing.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
            // O_NONBLOCK makes the open fail at once when nobody reads; success means someone had
            // the pipe open to read, and closing straight away gives that reader end of file.
            if (fd >= 0) {
                m_unblocked = true;
                ::close(fd);
            }
        }
    }

    // Encoded once for the file system, so run() passes it straight to open().
    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    // Atomic because the test thread reads it through unblocked() while run() may be setting it.
    std::atomic<bool> m_unblocked = false;
    std::thread m_thread;
};

// Object name of the focused widget, or a marker when nothing has focus, so a lost focus still
// shows up in the compared list.
QString focusName() {
    const QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(nothing)");
}

// Tab, and the control it lands on.
QString tab() {
    // Sends Tab to the focused widget as a key press, so the dialog's own tab order decides where
    // the focus goes next.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return focusName();
}

// Types into whatever holds the focus, as a clerk does.
void type(const QString& text) {
    QTest::keyClicks(QApplication::focusWidget(), text);
}
} // namespace

class TestExportDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void configBuildsTheTickGrid();
    void clicksTickAndDoubleClicksUntick();
    void fileDialogFillsThePath();
    void exportWritesTheTickedColumns();
    void theKeyboardReachesEveryControl_data();
    void theKeyboardReachesEveryControl();
    void twoFixedRowsMergeTheHeader();
    void exportingAgainReplacesTheBlockAndKeepsOtherSheets();
    void failures_data();
    void failures();
    void legacyFormatWithoutConverter();
    void exportedSheetIsTheOneTheWorkbookOpensOn();
    void exportingIntoALargerFormattedSheetClearsAllOfIt();
    void aTextIsANumberOnlyWhereTheNumberShowsIt();

private:
    // Made anew in init(), so each test writes into an empty folder; replacing the pointer removes
    // the previous folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestExportDialog::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // A fixed clock keeps the printed-date line in A3 the same on every run.
    db::setFixedNow(QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
}

void TestExportDialog::cleanup() {
    db::setFixedNow(std::nullopt);
    // Takes back the office-program setting made by legacyFormatWithoutConverter, so it does not
    // reach later tests.
    spreadsheet::setOfficeProgram(QString());
}

void TestExportDialog::configBuildsTheTickGrid() {
    platform::FlexGrid grid;
    fillLedger(grid, 2);
    frmToExcel dlg;
    // Config takes the grid, then the sheet name, then the title: the checks below find 题 in
    // Text1(1) and 表 in Text1(2).
    dlg.Config(&grid, QStringLiteral("表"), QStringLiteral("题"));
    // Config keeps the caller's grid in Grid; exportingAgainReplacesTheBlockAndKeepsOtherSheets
    // passes Grid to To_Execl.
    QCOMPARE(dlg.Grid, &grid);
    QCOMPARE(dlg.Grid1->cols(), 4);
    QCOMPARE(dlg.Grid1->textMatrix(0, 0), QStringLiteral("业主"));
    QCOMPARE(dlg.Grid1->colAlignment(0), int(platform::AlignCenterCenter));
    QCOMPARE(dlg.Grid1->colWidth(0), 1500);
    const QStringList ticks{QStringLiteral("√"), QStringLiteral("√"), QStringLiteral("√"), QString()};
    for (int c = 0; c < 4; ++c)
        QCOMPARE(dlg.Grid1->textMatrix(1, c), ticks[c]);
    QCOMPARE(dlg.Grid1->colWidth(2), 0); // hidden by the caller but ticked
    QCOMPARE(dlg.Grid1->colWidth(3), 0);
    QCOMPARE(dlg.findChild<QLineEdit*>(QStringLiteral("Text1(1)"))->text(), QStringLiteral("题"));
    QCOMPARE(dlg.findChild<QLineEdit*>(QStringLiteral("Text1(2)"))->text(), QStringLiteral("表"));
    // Check1 starts ticked; in these tests it decides whether the saved file goes to the file
    // service to be opened.
    QVERIFY(dlg.findChild<QCheckBox*>(QStringLiteral("Check1"))->isChecked());

    // Two fixed rows: a differing sub-header is shown in brackets.
    platform::FlexGrid two;
    two.setCols(3);
    two.setRows(3);
    two.setFixedRows(2);
    // Chosen to show the rule: 收入 over 现金 differ and give 收入(现金); 收入 over "收入 " count as equal, so
    // spaces at either end are ignored; " 合计" over "合计 " keep the top text as written, leading
    // space included.
    const QStringList top{QStringLiteral("收入"), QStringLiteral("收入"), QStringLiteral(" 合计")};
    const QStringList sub{QStringLiteral("现金"), QStringLiteral("收入 "), QStringLiteral("合计 ")};
    for (int c = 0; c < 3; ++c) {
        two.setTextMatrix(0, c, top[c]);
        two.setTextMatrix(1, c, sub[c]);
    }
    frmToExcel dlg2;
    dlg2.Config(&two, QString(), QString());
    QCOMPARE(dlg2.Grid1->textMatrix(0, 0), QStringLiteral("收入(现金)"));
    QCOMPARE(dlg2.Grid1->textMatrix(0, 1), QStringLiteral("收入"));
    QCOMPARE(dlg2.Grid1->textMatrix(0, 2), QStringLiteral(" 合计"));
}

void TestExportDialog::clicksTickAndDoubleClicksUntick() {
    platform::FlexGrid grid;
    fillLedger(grid, 1);
    frmToExcel dlg;
    dlg.Config(&grid, QString(), QString());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QWidget* viewport = dlg.Grid1->viewport();
    // Centre of body row 1, column 1, in the coordinates of the viewport, the widget that receives
    // mouse events.
    const QPoint cell = dlg.Grid1->visualRect(dlg.Grid1->gridModel()->index(1, 1)).center();
    // A double click arrives as a click followed by the double click; it ends unticked.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cell);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, cell);
    QCOMPARE(dlg.Grid1->textMatrix(1, 1), QString());
    // One more click ticks the cell again, and the column's centred alignment is unchanged.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cell);
    QCOMPARE(dlg.Grid1->textMatrix(1, 1), QStringLiteral("√"));
    QCOMPARE(dlg.Grid1->colAlignment(1), int(platform::AlignCenterCenter));
}

void TestExportDialog::fileDialogFillsThePath() {
    platform::FileServiceRecorder files;
    frmToExcel dlg;
    dlg.Text1[0]->setText(QStringLiteral("/kept.xlsx"));
    // No save name is queued, so the recorder acts as a cancelled dialog and the path already
    // typed must stay.
    QTest::mouseClick(dlg.Command1, Qt::LeftButton);
    QCOMPARE(dlg.Text1[0]->text(), QStringLiteral("/kept.xlsx")); // cancelled
    // The next save dialog returns this name, which replaces the field's text.
    files.queueSaveName(m_dir->filePath(QStringLiteral("picked.xlsx")));
    QTest::mouseClick(dlg.Command1, Qt::LeftButton);
    QCOMPARE(dlg.Text1[0]->text(), m_dir->filePath(QStringLiteral("picked.xlsx")));
    // Both clicks showed a dialog, the cancelled one included.
    QCOMPARE(files.dialogsShown(), 2);
}

void TestExportDialog::exportWritesTheTickedColumns() {
    platform::MessageRecorder messages;
    platform::FileServiceRecorder files;
    platform::FlexGrid grid;
    fillLedger(grid, 3);
    frmToExcel dlg;
    dlg.Config(&grid, QString(), QString());
    // A file name with Chinese characters checks that the path survives both writing and reading
    // back.
    const QString path = m_dir->filePath(QStringLiteral("收款.xlsx"));
    dlg.Text1[0]->setText(path);
    dlg.Text1[1]->setText(QStringLiteral("业主收款明细"));
    dlg.Text1[2]->setText(QStringLiteral("收款"));
    // trigger() runs the toolbar action without showing the dialog.
    button(dlg, QStringLiteral("输出"))->trigger();
    // The recorded texts form the failure message, so an unexpected box is named when this fails.
    QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.texts().join(u'|')));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(files.openedFiles(), QStringList{path});

    QString error;
    const QJsonObject book = readBack(path, QStringLiteral("收款"), &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    QCOMPARE(list(book, "sheets"), QVariantList({QStringLiteral("Sheet1"), QStringLiteral("收款")}));
    // Layout: the title in row 1, row 2 merged as well, the print date in row 3, the header in row
    // 4 and the body from row 5, so ledger row 3 lands in row 7.
    QCOMPARE(cellText(book, QStringLiteral("A1")), QStringLiteral("业主收款明细"));
    QCOMPARE(cellText(book, QStringLiteral("A3")), QStringLiteral("打印日期：2026年03月05日"));
    QCOMPARE(cellText(book, QStringLiteral("A4")), QStringLiteral("业主"));
    QCOMPARE(cellText(book, QStringLiteral("C4")), QStringLiteral("备注"));
    QCOMPARE(cellText(book, QStringLiteral("A7")), QStringLiteral("业主3"));
    // The text 100.50 is stored as the number 100.5; the last test checks that its cell format
    // keeps the two decimals.
    QCOMPARE(cellOf(book, QStringLiteral("B5")).value(QStringLiteral("value")).toDouble(), 100.5);
    QCOMPARE(cellText(book, QStringLiteral("C5")), QStringLiteral("01")); // a code keeps its leading zero
    // Column D, the key column with an empty header, is never written.
    QVERIFY(!book.value(QStringLiteral("cells")).toObject().contains(QStringLiteral("D5")));
    // The title, row 2 and date rows are merged across the three exported columns A to C.
    QCOMPARE(list(book, "merges"),
             QVariantList({QStringLiteral("A1:C1"), QStringLiteral("A2:C2"), QStringLiteral("A3:C3")}));

    const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
    // Column widths are the grid widths divided by 100: 1500 gives 15 and 1200 gives 12.
    QCOMPARE(widths.value(QStringLiteral("A")).toObject().value(QStringLiteral("width")).toDouble(), 15.0);
    QCOMPARE(widths.value(QStringLiteral("B")).toObject().value(QStringLiteral("width")).toDouble(), 12.0);
    // The zero-width 备注 column is exported, but hidden.
    QVERIFY(widths.value(QStringLiteral("C")).toObject().value(QStringLiteral("hidden")).toBool());

    struct Expect {
        const char* ref;
        double size;
        const char* h;
        const char* v;
        bool border;
    };
    // The title is 18 pt and centred, the date 10 pt and right-aligned, the header centred with a
    // border, the body 10.5 pt with a border and default alignment.
    const Expect expected[] = {
        {"A1", 18, "center", "distributed", false},
        {"A3", 10, "right", "distributed", false},
        {"B4", 10.5, "center", "distributed", true},
        {"C7", 10.5, nullptr, nullptr, true},
    };
    for (const Expect& e : expected) {
        const QJsonObject cell = cellOf(book, QString::fromLatin1(e.ref));
        QVERIFY2(!cell.isEmpty(), e.ref);
        QCOMPARE(cell.value(QStringLiteral("size")).toDouble(), e.size);
        QCOMPARE(cell.value(QStringLiteral("h")).toString(), e.h ? QString::fromLatin1(e.h) : QString());
        QCOMPARE(cell.value(QStringLiteral("v")).toString(), e.v ? QString::fromLatin1(e.v) : QString());
        QCOMPARE(cell.value(QStringLiteral("border")).toBool(), e.border);
    }
    // Row 8, just below the last body row, has no border, so borders end with the block.
    QVERIFY(!cellOf(book, QStringLiteral("A8")).value(QStringLiteral("border")).toBool());
}

// From the keyboard alone: Tab walks the fields, the file button, the tick grid and then 输出 and 退出, and round
// again; the fields are typed, and Enter (either one) or Space on 输出 exports, on 退出 closes.
void TestExportDialog::theKeyboardReachesEveryControl_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    for (const QString& button : {QStringLiteral("输出"), QStringLiteral("退出")}) {
        // Return, keypad Enter (which comes with KeypadModifier) and Space are each tried on both
        // buttons, six rows in all.
        QTest::addRow("%s, Enter", qPrintable(button)) << button << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::addRow("%s, keypad Enter", qPrintable(button))
            << button << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::addRow("%s, Space", qPrintable(button)) << button << int(Qt::Key_Space) << int(Qt::NoModifier);
    }
}

void TestExportDialog::theKeyboardReachesEveryControl() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    platform::MessageRecorder messages;
    platform::FileServiceRecorder files;
    platform::FlexGrid grid;
    fillLedger(grid, 2);
    frmToExcel dlg;
    dlg.Config(&grid, QString(), QString());
    dlg.show();
    // Makes the dialog the active window, so focusWidget() points into it before any key is sent.
    QApplication::setActiveWindow(&dlg);
    QVERIFY(QTest::qWaitForWindowActive(&dlg));

    // The expected tab order, starting from the control the dialog focuses first; eight Tabs must
    // lead back to it.
    const QStringList order{"Text1(0)", "Command1", "Text1(1)",      "Text1(2)",
                            "Check1",   "Grid1",    "Toolbar1_输出", "Toolbar1_退出"};
    QStringList walked{focusName()};
    for (int i = 0; i < order.size(); ++i)
        walked << tab();
    // The ninth entry, order.first() again, checks that Tab wraps round.
    QCOMPARE(walked, order + QStringList{order.first()});

    // Typed keys are ASCII: Chinese comes through the input method, not as keys.
    const QString path = m_dir->filePath(QStringLiteral("keys.xlsx"));
    // After the full round the focus is back on Text1(0), so the path goes into the file field.
    type(path);
    QCOMPARE(tab(), QStringLiteral("Command1"));
    QCOMPARE(tab(), QStringLiteral("Text1(1)"));
    type(QStringLiteral("By keys"));
    QCOMPARE(tab(), QStringLiteral("Text1(2)"));
    type(QStringLiteral("Rows"));
    QCOMPARE(tab(), QStringLiteral("Check1"));
    // Space unticks Check1, so this export does not open the file and openedFiles stays empty
    // below.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!dlg.Check1->isChecked());
    QCOMPARE(tab(), QStringLiteral("Grid1"));
    QCOMPARE(tab(), QStringLiteral("Toolbar1_输出"));
    // For 输出 the key is pressed where the focus already is; for 退出 one more Tab reaches the
    // button.
    if (button == u"退出")
        QCOMPARE(tab(), QStringLiteral("Toolbar1_退出"));
    // Qt::Key and KeyboardModifiers rebuild the enums from the int columns.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.texts().join(u'|')));
    // Both buttons close the dialog; result() tells them apart.
    QVERIFY(!dlg.isVisible());
    QVERIFY(files.openedFiles().isEmpty());
    if (button == u"退出") {
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // 退出 leaves no file behind.
        QVERIFY(!QFileInfo::exists(path));
        return;
    }
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QString error;
    const QJsonObject book = readBack(path, QStringLiteral("Rows"), &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    QCOMPARE(list(book, "sheets"), QVariantList({QStringLiteral("Sheet1"), QStringLiteral("Rows")}));
    QCOMPARE(cellText(book, QStringLiteral("A1")), QStringLiteral("By keys"));
    QCOMPARE(cellText(book, QStringLiteral("B4")), QStringLiteral("金额"));
    // A6 holds ledger row 2, the header being in row 4.
    QCOMPARE(cellText(book, QStringLiteral("A6")), QStringLiteral("业主2"));
}

void TestExportDialog::twoFixedRowsMergeTheHeader() {
    platform::MessageRecorder messages;
    platform::FileServiceRecorder files;
    platform::FlexGrid grid;
    grid.setCols(3);
    grid.setRows(3);
    grid.setFixedRows(2);
    const QStringList top{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("C")};
    const QStringList sub{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("C")};
    for (int c = 0; c < 3; ++c) {
        grid.setTextMatrix(0, c, top[c]);
        grid.setTextMatrix(1, c, sub[c]);
        grid.setTextMatrix(2, c, QStringLiteral("v%1").arg(c));
    }
    frmToExcel dlg;
    // Sheet 表 and title 题; with Check1 unticked nothing is opened.
    dlg.Config(&grid, QStringLiteral("表"), QStringLiteral("题"));
    dlg.Check1->setChecked(false);
    const QString path = m_dir->filePath(QStringLiteral("two.xlsx"));
    dlg.Text1[0]->setText(path);
    button(dlg, QStringLiteral("输出"))->trigger();
    QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.texts().join(u'|')));
    QVERIFY(files.openedFiles().isEmpty());

    const QJsonObject book = readBack(path, QStringLiteral("表"));
    // Equal top headers over A and B merge across as A4:B4; C over C is equal, so it merges down
    // as C4:C5 and the header shows once.
    QCOMPARE(list(book, "merges"),
             QVariantList({QStringLiteral("A1:C1"), QStringLiteral("A2:C2"), QStringLiteral("A3:C3"),
                           QStringLiteral("A4:B4"), QStringLiteral("C4:C5")}));
    QCOMPARE(cellText(book, QStringLiteral("A4")), QStringLiteral("A"));
    QCOMPARE(cellText(book, QStringLiteral("C4")), QStringLiteral("C"));
    // Differing sub-headers stay in row 5 under the merged top header, unlike the bracketed form
    // the tick grid shows.
    QCOMPARE(cellText(book, QStringLiteral("A5")), QStringLiteral("A1"));
    QCOMPARE(cellText(book, QStringLiteral("B5")), QStringLiteral("A2"));
    // With two header rows, the body starts in row 6.
    QCOMPARE(cellText(book, QStringLiteral("C6")), QStringLiteral("v2"));
}

void TestExportDialog::exportingAgainReplacesTheBlockAndKeepsOtherSheets() {
    platform::MessageRecorder messages;
    platform::FileServiceRecorder files;
    const QString path = m_dir->filePath(QStringLiteral("again.xlsx"));
    // Each call builds a new grid and dialog and calls To_Execl directly with Grid, the title and
    // the sheet, instead of triggering 输出; it returns whether the export succeeded.
    auto exportRows = [&](int rows, const QString& sheet) {
        platform::FlexGrid grid;
        fillLedger(grid, rows);
        frmToExcel dlg;
        dlg.Config(&grid, QString(), QString());
        dlg.Text1[0]->setText(path);
        dlg.Text1[1]->setText(QStringLiteral("标题%1").arg(rows));
        dlg.Text1[2]->setText(sheet);
        return dlg.To_Execl(dlg.Grid, dlg.Text1[1]->text(), sheet);
    };
    QVERIFY(exportRows(5, QStringLiteral("明细")));
    QVERIFY(exportRows(0, QStringLiteral("明细"))); // only the header row
    QString error;
    QJsonObject book = readBack(path, QStringLiteral("明细"), &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    // The second export to 明细 replaced the first block: its title is there, and neither body row 1
    // (A5) nor a cell of old row 5 (B9) is left.
    QCOMPARE(cellText(book, QStringLiteral("A1")), QStringLiteral("标题0"));
    for (const QString& gone : {QStringLiteral("A5"), QStringLiteral("B9")})
        QVERIFY2(!book.value(QStringLiteral("cells")).toObject().contains(gone), qPrintable(gone));
    // C4 is the header row of the new block and still has its border.
    QVERIFY(cellOf(book, QStringLiteral("C4")).value(QStringLiteral("border")).toBool());

    // Raw XML of 明细, the workbook's second sheet, taken before exporting to another sheet.
    const QByteArray firstSheet = spreadsheet::Package::openFile(path).read(QStringLiteral("xl/worksheets/sheet2.xml"));
    QVERIFY(exportRows(2, QStringLiteral("汇总")));
    // Exporting to 汇总 appends a third sheet and leaves the XML of 明细 byte for byte as it was.
    QCOMPARE(spreadsheet::Package::openFile(path).read(QStringLiteral("xl/worksheets/sheet2.xml")), firstSheet);
    book = readBack(path, QStringLiteral("汇总"));
    QCOMPARE(list(book, "sheets"),
             QVariantList({QStringLiteral("Sheet1"), QStringLiteral("明细"), QStringLiteral("汇总")}));
    QCOMPARE(cellText(book, QStringLiteral("A6")), QStringLiteral("业主2"));
    // Check1 was ticked in all three exports, so there is one open for each.
    QCOMPARE(files.openedFiles().size(), 3);
    QVERIFY(messages.messages().isEmpty());
}

void TestExportDialog::failures_data() {
    QTest::addColumn<QString>("file"); // "" leaves the box empty; "damaged", "existing", "read-only" and "pipe"
                                       // prepare a file
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("untickAll");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("sheetsAfter"); // empty: no readable workbook expected

    // Prefix of every failure the export itself reports; the missing-title prompt comes without
    // it.
    const QString failed = QStringLiteral("输出到Execl失败: ");
    // An empty file name gives two boxes: the prompt, then the failure prefix with no reason after
    // it.
    QTest::newRow("no file name") << QString() << QStringLiteral("题") << QStringLiteral("表") << false
                                  << QStringList{QStringLiteral("请确定输出的文件名"), failed} << QStringList();
    QTest::newRow("no title") << QStringLiteral("new") << QString() << QStringLiteral("表") << false
                              << QStringList{QStringLiteral("请输入标题内容")} << QStringList();
    QTest::newRow("no sheet name") << QStringLiteral("new") << QStringLiteral("题") << QString() << false
                                   << QStringList{QStringLiteral("请输入标题内容")} << QStringList();
    // With every column unticked the file still ends up as a workbook holding only Sheet1.
    QTest::newRow("no ticked column") << QStringLiteral("new") << QStringLiteral("题") << QStringLiteral("表") << true
                                      << QStringList{failed + QStringLiteral("没有选择要输出的列")}
                                      << QStringList{QStringLiteral("Sheet1")};
    // The sheet name is checked against an existing workbook, which must be left as it was.
    QTest::newRow("invalid sheet name") << QStringLiteral("existing") << QStringLiteral("题") << QStringLiteral("1/2")
                                        << false << QStringList{failed + QStringLiteral("工作表名称“1/2”无效")}
                                        << QStringList{QStringLiteral("Sheet1")};
    // Sheet names are compared without regard to case, so SHEET1 clashes with Sheet1 and the
    // message names the sheet already there.
    QTest::newRow("name differs in case only")
        << QStringLiteral("existing") << QStringLiteral("题") << QStringLiteral("SHEET1") << false
        << QStringList{failed + QStringLiteral("工作簿中已有名为“Sheet1”的工作表")}
        << QStringList{QStringLiteral("Sheet1")};
    // The folder is never created; failures() replaces %PATH% with the real path.
    QTest::newRow("folder missing") << QStringLiteral("missing") << QStringLiteral("题") << QStringLiteral("表")
                                    << false
                                    << QStringList{failed + QStringLiteral("无法保存文件“%PATH%”：文件夹或文件不存在")}
                                    << QStringList();
    QTest::newRow("read-only file") << QStringLiteral("read-only") << QStringLiteral("题") << QStringLiteral("表")
                                    << false
                                    << QStringList{failed + QStringLiteral("无法保存文件“%PATH%”：文件是只读的")}
                                    << QStringList{QStringLiteral("Sheet1")};
    QTest::newRow("a pipe") << QStringLiteral("pipe") << QStringLiteral("题") << QStringLiteral("表") << false
                            << QStringList{failed + QStringLiteral("无法保存文件“%PATH%”：它不是普通文件")}
                            << QStringList();
    // The reason for a damaged file carries the zip reader's own error in brackets.
    QTest::newRow("damaged file") << QStringLiteral("damaged") << QStringLiteral("题") << QStringLiteral("表") << false
                                  << QStringList{failed +
                                                 QStringLiteral("文件已损坏或不是Excel工作簿（Not a zip archive）")}
                                  << QStringList();
}

void TestExportDialog::failures() {
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QString, sheet);
    QFETCH(bool, untickAll);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, sheetsAfter);

    platform::MessageRecorder recorder;
    platform::FileServiceRecorder files;
    platform::FlexGrid grid;
    fillLedger(grid, 2);
    frmToExcel dlg;
    dlg.Config(&grid, sheet, title);
    // Clearing the tick row leaves no column to export.
    if (untickAll)
        for (int c = 0; c < dlg.Grid1->cols(); ++c)
            dlg.Grid1->setTextMatrix(1, c, QString());
    // An empty name, a path inside a folder that does not exist, or out.xlsx in the test folder.
    const QString path = file.isEmpty()       ? QString()
                         : file == u"missing" ? m_dir->filePath(QStringLiteral("no such folder/out.xlsx"))
                                              : m_dir->filePath(QStringLiteral("out.xlsx"));
    messages.replaceInStrings(QStringLiteral("%PATH%"), path);
    // These two rows start from a valid empty workbook, so its sheet list can be checked
    // afterwards.
    if (file == u"existing" || file == u"read-only")
        spreadsheet::Workbook::createEmpty(path);
    // The user's own file, which he may read but not write; root may write any file, so it is shown as "nobody".
    const bool readOnly = file == u"read-only";
    if (readOnly) {
        // handOver gives the folder and the file to the ordinary user, then mode 0444 keeps even
        // that owner from writing.
        QVERIFY(OrdinaryUser::handOver(m_dir->path()) && OrdinaryUser::handOver(path));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
    }
    if (file == u"damaged") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    // A pipe chosen as the file is refused before it is read: reading it would wait for a writer.
    const bool pipe = file == u"pipe";
    if (pipe)
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
    // Bytes taken before the export; the pipe is not read, since reading it would block.
    const QByteArray before = path.isEmpty() || pipe ? QByteArray() : fileBytes(path);
    dlg.Text1[0]->setText(path);
    // Made only for the pipe row, before the export, so a read of the pipe would be released
    // within seconds.
    std::optional<PipeUnblocker> unblocker;
    if (pipe)
        unblocker.emplace(path);
    {
        // With readOnly true the export runs as the ordinary user, whose write must be refused;
        // the guard ends when the block does.
        const OrdinaryUser user(readOnly);
        QVERIFY(user.ok());
        button(dlg, QStringLiteral("输出"))->trigger();
    }
    if (pipe) {
        // Nobody may have opened the pipe to read it, and it must still be a pipe afterwards.
        QVERIFY2(!unblocker->unblocked(), "the export opened the pipe");
        struct stat st {};
        QVERIFY(::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }

    QCOMPARE(recorder.texts(), messages);
    // Only the file-name prompt takes the executable's base name as its title; every other box
    // uses kAppTitle.
    const QString exeTitle = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    for (const auto& m : recorder.messages()) {
        const bool own = m.text == u"请确定输出的文件名";
        QCOMPARE(m.title, own ? exeTitle : platform::kAppTitle);
        QCOMPARE(m.buttons, platform::Buttons::Ok);
        if (m.text.startsWith(QStringLiteral("输出到Execl失败")))
            QCOMPARE(m.icon, platform::Icon::Information);
    }
    QCOMPARE(dlg.result(), int(QDialog::Rejected)); // still open
    QVERIFY(files.openedFiles().isEmpty());
    if (!before.isEmpty())
        QCOMPARE(fileBytes(path), before); // a failed export leaves the file as it was
    if (readOnly) {
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        // The failed export must not have changed the file's permission bits.
        QCOMPARE(int(st.st_mode & 07777), 0444);
    }
    // When sheetsAfter is empty, the new and missing rows must leave no file at all.
    if (!sheetsAfter.isEmpty())
        QCOMPARE(list(readBack(path), "sheets"), QVariant(sheetsAfter).toList());
    else if (file == u"new" || file == u"missing")
        QVERIFY(!QFileInfo::exists(path));
}

void TestExportDialog::legacyFormatWithoutConverter() {
    platform::MessageRecorder messages;
    platform::FileServiceRecorder files;
    platform::FlexGrid grid;
    fillLedger(grid, 2);
    frmToExcel dlg;
    dlg.Config(&grid, QStringLiteral("旧格式"), QStringLiteral("题"));
    const QString path = m_dir->filePath(QStringLiteral("legacy.xls"));
    dlg.Text1[0]->setText(path);

    // Points the office-program setting at a file that does not exist, so conversion to .xls
    // cannot run.
    spreadsheet::setOfficeProgram(m_dir->filePath(QStringLiteral("missing-soffice")));
    button(dlg, QStringLiteral("输出"))->trigger();
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY(messages.lastText().startsWith(QStringLiteral("输出到Execl失败: ")));
    // The message names the converter program that could not be run.
    QVERIFY(messages.lastText().contains(QStringLiteral("soffice")));
    // When conversion fails, no .xls is left and nothing is opened.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(files.openedFiles().isEmpty());
}

void TestExportDialog::exportedSheetIsTheOneTheWorkbookOpensOn() {
    platform::MessageRecorder messages;
    platform::FileServiceRecorder files;
    platform::FlexGrid grid;
    fillLedger(grid, 2);
    auto exportTo = [&](const QString& path, const QString& sheet) {
        frmToExcel dlg;
        dlg.Config(&grid, sheet, QStringLiteral("题"));
        dlg.Check1->setChecked(false);
        dlg.Text1[0]->setText(path);
        button(dlg, QStringLiteral("输出"))->trigger();
        QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.texts().join(u'|')));
    };
    const QString fresh = m_dir->filePath(QStringLiteral("new.xlsx"));
    exportTo(fresh, QStringLiteral("收款"));
    // A new workbook opens on the exported sheet, and no sheet is marked selected.
    QJsonObject book = readBack(fresh);
    QCOMPARE(book.value(QStringLiteral("active")).toString(), QStringLiteral("收款"));
    QCOMPARE(list(book, "selected"), QVariantList());

    // A workbook of another program that opens on its first sheet, which is also marked as selected.
    const QString foreign = m_dir->filePath(QStringLiteral("foreign.xlsx"));
    // python3 and openpyxl build a workbook with three sheets, the first active and marked as
    // selected.
    const QString script =
        QStringLiteral("import sys, openpyxl\n"
                       "wb = openpyxl.Workbook(); wb.active.title = '甲'; wb.active.sheet_view.tabSelected = True\n"
                       "wb.create_sheet('乙')\n"
                       "wb.create_sheet('丙'); wb.save(sys.argv[1])\n");
    QCOMPARE(QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, foreign}), 0);
    QCOMPARE(list(readBack(foreign), "selected"), QVariantList{QStringLiteral("甲")});
    // Exporting into the existing sheet 乙 makes it the active one and drops the selection of 甲.
    exportTo(foreign, QStringLiteral("乙"));
    book = readBack(foreign);
    QCOMPARE(book.value(QStringLiteral("active")).toString(), QStringLiteral("乙"));
    QCOMPARE(list(book, "selected"), QVariantList()); // no other sheet opens grouped with it
    // A sheet that is new to the workbook, 丁, also becomes the active one.
    exportTo(foreign, QStringLiteral("丁"));
    QCOMPARE(readBack(foreign).value(QStringLiteral("active")).toString(), QStringLiteral("丁"));
}

void TestExportDialog::exportingIntoALargerFormattedSheetClearsAllOfIt() {
    // The old sheet reaches past the new block in both directions, with merges and formats the new block does
    // not cover: the whole used range goes, as the spreadsheet's Clear of that range would do.
    platform::MessageRecorder messages;
    platform::FileServiceRecorder files;
    const QString path = m_dir->filePath(QStringLiteral("larger.xlsx"));
    // Old text fills 40 rows by 11 columns, with merges and a styled, taller row 30, all reaching
    // beyond the new block of rows 1 to 6.
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "from openpyxl.styles import Font, PatternFill\n"
        "wb = openpyxl.Workbook(); wb.active.title = '封面'; wb.active['A1'] = '留'\n"
        "ws = wb.create_sheet('明细')\n"
        "for r in range(1, 41):\n"
        "    for c in range(1, 12): ws.cell(r, c, '旧%d-%d' % (r, c))\n"
        "ws.merge_cells('F20:K25'); ws.merge_cells('A38:B40')\n"
        "ws['J30'].font = Font(bold=True, size=20); ws['J30'].fill = PatternFill('solid', fgColor='FF0000')\n"
        "ws.row_dimensions[30].height = 40\n"
        "wb.save(sys.argv[1])\n");
    QCOMPARE(QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}), 0);
    // Raw XML of the cover sheet, which the export must not touch.
    const QByteArray cover = spreadsheet::Package::openFile(path).read(QStringLiteral("xl/worksheets/sheet1.xml"));

    platform::FlexGrid grid;
    fillLedger(grid, 2);
    frmToExcel dlg;
    dlg.Config(&grid, QStringLiteral("明细"), QStringLiteral("新题"));
    dlg.Check1->setChecked(false);
    dlg.Text1[0]->setText(path);
    button(dlg, QStringLiteral("输出"))->trigger();
    QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.texts().join(u'|')));

    const QJsonObject book = readBack(path, QStringLiteral("明细"));
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    QCOMPARE(cellText(book, QStringLiteral("A1")), QStringLiteral("新题"));
    QCOMPARE(cellText(book, QStringLiteral("A6")), QStringLiteral("业主2"));
    QCOMPARE(list(book, "merges"),
             QVariantList({QStringLiteral("A1:C1"), QStringLiteral("A2:C2"), QStringLiteral("A3:C3")}));
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        int row = 0, col = 0;
        // Every key must be a valid cell name; its row and column then go into the bounds check.
        QVERIFY(spreadsheet::parseCellName(it.key(), row, col));
        QVERIFY2(row <= 6 && col <= 4, qPrintable(it.key())); // nothing old is left outside the new block
        QVERIFY2(!it.value().toObject().value(QStringLiteral("value")).toString().startsWith(u'旧'),
                 qPrintable(it.key()));
    }
    // The 封面 sheet and its cell A1 stay byte for byte as they were.
    QCOMPARE(spreadsheet::Package::openFile(path).read(QStringLiteral("xl/worksheets/sheet1.xml")), cover);
}

// A grid text goes into the workbook as a number only where that number, in the format its cell gets (as many
// decimals as the text has), shows the same text; the spreadsheet programs show 15 significant digits at most and
// no minus on a zero. Everything else goes in as the text itself. Read back from the file.
void TestExportDialog::aTextIsANumberOnlyWhereTheNumberShowsIt() {
    struct Case {
        const char* text;
        const char* format; // nullptr: a text cell
    };
    const Case cases[] = {
        {"0", "0"},
        {"0.00", "0.00"},
        {"12.50", "0.00"},
        {"-1234.50", "0.00"},
        {"7", "0"},
        {"1234567890123.45", "0.00"},     // 15 digits
        {"12345678901234.50", "0.00"},    // 15 significant digits and a zero
        {"123456789012345", "0"},         // 15 digits
        {"0.1234567890", "0.0000000000"}, // 10 decimals
        {"-0", nullptr},                  // a number 0
        {"-0.00", nullptr},               // a negative zero, shown "0.00"
        {"-0.0", nullptr},
        {"922337203685477.58", nullptr}, // the largest amount: 17 digits, shown …477.62 or …478.00
        {"-922337203685477.58", nullptr},
        {"99999999999999.99", nullptr}, // 16 digits, shown 100000000000000.00
        {"1234567890123.456", nullptr}, // 16 digits
        {"1234567890123456", nullptr},  // a 16-digit code
        {"12345678901234567", nullptr},
        {"0.12345678901", nullptr}, // 11 decimals
        {"1e5", nullptr},
        {" 12", nullptr},
        {"12 ", nullptr},
        {"012", nullptr},
        {"+5", nullptr},
        {"1,234.50", nullptr},
        {".5", nullptr},
        {"5.", nullptr},
        {"-", nullptr},
        {"１２", nullptr},
        {"2026-03-05", nullptr},
    };
    platform::MessageRecorder messages;
    platform::FileServiceRecorder files;
    platform::FlexGrid grid;
    grid.setCols(1);
    // One header row plus one body row per case; case r sits in body row r+1 and so in cell
    // A(r+5), after the title, date and header rows.
    grid.setRows(1 + int(std::size(cases)));
    grid.setFixedRows(1);
    grid.setTextMatrix(0, 0, QStringLiteral("值"));
    for (int r = 0; r < int(std::size(cases)); ++r)
        grid.setTextMatrix(r + 1, 0, QString::fromUtf8(cases[r].text));
    frmToExcel dlg;
    dlg.Config(&grid, QStringLiteral("值"), QStringLiteral("题"));
    // With Check1 unticked the export does not open the file.
    dlg.Check1->setChecked(false);
    const QString path = m_dir->filePath(QStringLiteral("values.xlsx"));
    dlg.Text1[0]->setText(path);
    button(dlg, QStringLiteral("输出"))->trigger();
    QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.texts().join(u'|')));

    QString error;
    const QJsonObject book = readBack(path, QStringLiteral("值"), &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    for (int r = 0; r < int(std::size(cases)); ++r) {
        const QString text = QString::fromUtf8(cases[r].text);
        const QJsonObject cell = cellOf(book, QStringLiteral("A%1").arg(r + 5));
        const QJsonValue value = cell.value(QStringLiteral("value"));
        // A case with a format must come back as the text's number in that format, 12.50 as 12.5
        // with 0.00; every other case must come back as exactly the same text.
        if (cases[r].format) {
            QVERIFY2(value.isDouble(), cases[r].text);
            QCOMPARE(value.toDouble(), text.toDouble());
            QCOMPARE(cell.value(QStringLiteral("format")).toString(), QString::fromLatin1(cases[r].format));
        } else {
            QVERIFY2(value.isString(), cases[r].text);
            QCOMPARE(value.toString(), text);
        }
    }
}

QTEST_MAIN(TestExportDialog)
#include "test_export_dialog.moc"
