// The export dialog writing the legacy binary format through LibreOffice. Kept apart from the other dialog
// tests because every conversion starts the office program, which takes its time.
#include "common/export_dialog.h"
#include "db/clock.h"
#include "platform/file_service.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "spreadsheet/workbook.h"
#include "test_guard.h"
#include "workbook_reader.h"

#include <QAction>
#include <QJsonArray>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>

// A single slot that exports a FlexGrid to an .xls path through frmToExcel. A shell wrapper counts
// the converter's runs, and a second conversion to xlsx reads the result back.
class TestExportLegacy : public QObject {
    Q_OBJECT

private slots:
    // The conversion's progress window stays up while LibreOffice runs, which can take longer than a dialog nobody
    // answers should.
    void initTestCase() { testguard::setModalPatience(180000); }

    void exportsIntoAnXlsWorkbook() {
        // Without a converter neither the export into the binary format nor the read-back can run,
        // so the whole slot is skipped.
        if (spreadsheet::officeProgram().isEmpty())
            QSKIP("LibreOffice is not installed");
        // A fixed clock makes A3 predictable: this date must read back as 打印日期：2026年03月05日.
        db::setFixedNow(QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
        // The recorders capture message boxes and files given to the file service while they
        // exist, so the checks after the first export see only that export.
        platform::MessageRecorder messages;
        platform::FileServiceRecorder files;
        platform::FlexGrid grid;
        // Two columns by three rows with row 1 left empty. Grid row 2 is later expected at sheet
        // row 6, and 12.30 must come back as the number 12.3.
        grid.setCols(2);
        grid.setRows(3);
        grid.setTextMatrix(0, 0, QStringLiteral("业主"));
        grid.setTextMatrix(0, 1, QStringLiteral("金额"));
        grid.setTextMatrix(2, 0, QStringLiteral("业主2"));
        grid.setTextMatrix(2, 1, QStringLiteral("12.30"));
        QTemporaryDir dir;
        // LibreOffice through a wrapper that counts its runs: a new file needs one, an existing one two.
        const QString runs = dir.filePath(QStringLiteral("runs"));
        const QString wrapper = dir.filePath(QStringLiteral("soffice"));
        {
            QFile script(wrapper);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The script appends one line to the runs file and then replaces itself with the real
            // program, passing every argument on. Each conversion therefore adds one newline.
            script.write(QStringLiteral("#!/bin/sh\necho run >> '%1'\nexec '%2' \"$@\"\n")
                             .arg(runs, spreadsheet::officeProgram())
                             .toUtf8());
        }
        // Owner read, write and execute; without the execute bit the wrapper could not be started.
        QVERIFY(QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // From here on, every conversion goes through the wrapper until the reset before the
        // read-back.
        spreadsheet::setOfficeProgram(wrapper);
        auto runCount = [&] {
            QFile f(runs);
            // A runs file that does not exist yet counts as zero runs.
            return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
        };
        const QString path = dir.filePath(QStringLiteral("legacy.xls"));
        auto exportOnce = [&] {
            // A fresh dialog for each export, given the grid, the sheet name 旧格式 and the title 题
            // that A1 must hold. The path goes into the first text field, and the 输出 action starts
            // the export.
            common::frmToExcel dlg;
            dlg.Config(&grid, QStringLiteral("旧格式"), QStringLiteral("题"));
            dlg.Text1[0]->setText(path);
            dlg.Toolbar1->findChild<QAction*>(QStringLiteral("输出"))->trigger();
            // The conversion showed what it was doing instead of only the hourglass.
            const auto* progress = dlg.findChild<QProgressDialog*>(QStringLiteral("conversionProgress"));
            // These checks run right after trigger() returns, finding the progress window by its
            // object name among the dialog's children.
            QVERIFY(progress);
            QVERIFY(progress->labelText().contains(QStringLiteral("LibreOffice")));
        };
        exportOnce();
        // Any message box fails the slot; the recorded texts, joined by |, become the failure
        // message.
        QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.texts().join(u'|')));
        // The file service was asked to open the written file once, after the first export.
        QCOMPARE(files.openedFiles(), QStringList{path});
        // The file did not exist before the first export, so it took one run.
        QCOMPARE(runCount(), 1);
        exportOnce();
        // The second export meets an existing file and costs two runs: 1 + 2 = 3.
        QCOMPARE(runCount(), 3);
        // The read-back conversion below calls officeProgram() after this reset, so it does not go
        // through the wrapper.
        spreadsheet::setOfficeProgram(QString());

        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.read(4), QByteArray("\xd0\xcf\x11\xe0")); // the binary format's signature
        QTemporaryDir out;
        // A headless conversion to xlsx into its own folder, with a user profile under that
        // folder, must exit with 0; its output keeps the base name legacy.xlsx.
        QCOMPARE(QProcess::execute(spreadsheet::officeProgram(),
                                   {QStringLiteral("-env:UserInstallation=") +
                                        QUrl::fromLocalFile(out.filePath(QStringLiteral("p"))).toString(),
                                    QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                    QStringLiteral("xlsx"), QStringLiteral("--outdir"), out.path(), path}),
                 0);
        const QJsonObject book = readBack(out.filePath(QStringLiteral("legacy.xlsx")), QStringLiteral("旧格式"));
        QCOMPARE(cellOf(book, QStringLiteral("A1")).value(QStringLiteral("value")).toString(), QStringLiteral("题"));
        QCOMPARE(cellOf(book, QStringLiteral("A3")).value(QStringLiteral("value")).toString(),
                 QStringLiteral("打印日期：2026年03月05日"));
        QCOMPARE(cellOf(book, QStringLiteral("A6")).value(QStringLiteral("value")).toString(), QStringLiteral("业主2"));
        QCOMPARE(cellOf(book, QStringLiteral("B6")).value(QStringLiteral("value")).toDouble(), 12.3);
        QCOMPARE(cellOf(book, QStringLiteral("A1")).value(QStringLiteral("size")).toDouble(), 18.0);
        // The title is merged across both grid columns.
        QVERIFY(book.value(QStringLiteral("merges")).toArray().toVariantList().contains(QStringLiteral("A1:B1")));
        db::setFixedNow(std::nullopt);
    }
};

QTEST_MAIN(TestExportLegacy)
#include "test_export_legacy.moc"
