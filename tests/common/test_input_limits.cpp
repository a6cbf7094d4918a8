/*
 * Tests common::limitLength, which caps a one-line or multi-line box at a number of UTF-16 units
 * and drops a surrogate pair whole when it would straddle the cap. Box puts a QLineEdit or a
 * QPlainTextEdit behind one set of calls, so each data row runs against both kinds. Text comes in
 * through the clipboard, either by calling the widget's paste() or by sending Ctrl+V. On the key
 * path, a one-line box turns line breaks and tabs into spaces before the cap cuts. Later tests
 * check that Shift+Insert, the context menu and a drop also arrive as one line, and that text the
 * program sets obeys the same cap.
 */
#include "common/input_names.h"
#include "db/text_rule.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

namespace {

// One character outside the Basic Multilingual Plane, stored as a surrogate pair; kEmoji.at(1)
// alone is a lone low surrogate.
const QString kEmoji = QStringLiteral("\U0001F600"); // two UTF-16 units

// Each 'a' is one UTF-16 unit, so the counts in the data rows read directly as units.
QString as(int n) {
    return QString(n, u'a');
}

// A one-line or a multi-line box under the same limit, driven alike.
class Box {
public:
    // Exactly one pointer is set, and every method branches on m_memo, so a null m_memo means the
    // line edit is in use. The limit is applied before any text is set, so setText is already
    // capped.
    Box(bool memo, int length) {
        if (memo) {
            m_memo = std::make_unique<QPlainTextEdit>();
            common::limitLength(m_memo.get(), length);
        } else {
            m_line = std::make_unique<QLineEdit>();
            common::limitLength(m_line.get(), length);
        }
    }
    void setText(const QString& text) {
        if (m_memo)
            m_memo->setPlainText(text);
        else
            m_line->setText(text);
    }
    QString text() const { return m_memo ? m_memo->toPlainText() : m_line->text(); }
    void setCursor(int position) {
        if (m_memo) {
            QTextCursor c = m_memo->textCursor();
            c.setPosition(position);
            m_memo->setTextCursor(c);
        } else {
            m_line->setCursorPosition(position);
        }
    }
    // Calls the widget's paste slot directly, bypassing key handling; pasteWithKeys goes through
    // the key path instead.
    void paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        if (m_memo)
            m_memo->paste();
        else
            m_line->paste();
    }
    // As the user pastes: Ctrl+V in the box.
    void pasteWithKeys(const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(widget(), Qt::Key_V, Qt::ControlModifier);
    }
    QWidget* widget() const { return m_memo ? static_cast<QWidget*>(m_memo.get()) : m_line.get(); }
    QPlainTextEdit* memo() const { return m_memo.get(); }

private:
    std::unique_ptr<QLineEdit> m_line;
    std::unique_ptr<QPlainTextEdit> m_memo;
};

} // namespace

// A box takes no more UTF-16 units than its column holds and never keeps half a character.
class TestInputLimits : public QObject {
    Q_OBJECT
private slots:
    // Worked rows at limit 50: 49 units plus the two-unit emoji would be 51, so the emoji is
    // dropped whole and 49 remain; 48 plus the emoji is exactly 50 and fits. In the "cut in the
    // middle" row, limit 10 with 8 units leaves room for 2, so "XY" goes in at the cursor and the
    // text after it is kept. In the next row, "X" takes one place and the emoji needs two, so only
    // "X" goes in.
    void pastedText_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        QTest::newRow("49 and an emoji into 50") << 50 << QString() << 0 << as(49) + kEmoji << as(49);
        QTest::newRow("499 and an emoji into 500") << 500 << QString() << 0 << as(499) + kEmoji << as(499);
        QTest::newRow("48 and an emoji fill 50") << 50 << QString() << 0 << as(48) + kEmoji << as(48) + kEmoji;
        QTest::newRow("an emoji into the last place") << 50 << as(49) << 49 << kEmoji << as(49);
        QTest::newRow("an emoji into the last two places") << 50 << as(48) << 48 << kEmoji << as(48) + kEmoji;
        QTest::newRow("cut in the middle, the text after kept")
            << 10 << QStringLiteral("abcdefgh") << 2 << QStringLiteral("XYZ") << QStringLiteral("abXYcdefgh");
        QTest::newRow("an emoji cut in the middle goes whole")
            << 10 << QStringLiteral("abcdefgh") << 2 << QStringLiteral("X") + kEmoji << QStringLiteral("abXcdefgh");
        QTest::newRow("half a character from elsewhere")
            << 50 << QString() << 0 << QStringLiteral("a") + kEmoji.at(1) + QStringLiteral("b") << QStringLiteral("ab");
        QTest::newRow("a full box takes nothing") << 8 << as(8) << 4 << kEmoji + QStringLiteral("b") << as(8);
    }
    void pastedText() {
        QFETCH(int, length);
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        // Each row runs first against a line edit, then against a multi-line box.
        for (const bool memo : {false, true}) {
            Box box(memo, length);
            box.setText(before);
            box.setCursor(cursor);
            box.paste(pasted);
            QCOMPARE(box.text(), after);
            // Checks that no unpaired surrogate half survived in the box.
            QVERIFY(!db::hasLoneSurrogate(box.text()));
            // The cut is one step with the paste: an undo takes both back.
            if (box.memo() && before != after) {
                box.memo()->undo();
                QCOMPARE(box.text(), before);
            }
        }
    }

    // Each pasted line break (CR, LF or CR LF) and tab becomes one space in a one-line box, before its limit cuts
    // the text; a multi-line box keeps them, under the same limit.
    void pastedLineBreaks_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("memo");
        QTest::newRow("LF") << 50 << QString() << 0 << QStringLiteral("甲\n乙") << QStringLiteral("甲 乙")
                            << QStringLiteral("甲\n乙");
        QTest::newRow("CR") << 50 << QString() << 0 << QStringLiteral("甲\r乙") << QStringLiteral("甲 乙")
                            << QStringLiteral("甲\n乙");
        QTest::newRow("CR LF") << 50 << QString() << 0 << QStringLiteral("甲\r\n乙") << QStringLiteral("甲 乙")
                               << QStringLiteral("甲\n乙");
        QTest::newRow("tab") << 50 << QString() << 0 << QStringLiteral("甲\t乙") << QStringLiteral("甲 乙")
                             << QStringLiteral("甲\t乙");
        QTest::newRow("mixed") << 50 << QString() << 0 << QStringLiteral("甲\n乙\t丙") << QStringLiteral("甲 乙 丙")
                               << QStringLiteral("甲\n乙\t丙");
        // Each CR, LF and tab counts as its own break or space unless CR is directly followed by
        // LF. "\n\r" is LF then CR, so it gives two spaces, or two LFs in the multi-line box,
        // which turns a lone CR into LF.
        QTest::newRow("doubled, leading and trailing")
            << 50 << QString() << 0 << QStringLiteral("\r\n甲\n\n乙\n\r丙\t\t") << QStringLiteral(" 甲  乙  丙  ")
            << QStringLiteral("\n甲\n\n乙\n\n丙\t\t");
        // Limit 4: CR LF becomes one space, or one LF in the multi-line box, so "ab" plus one
        // break plus "c" fills exactly 4 units.
        QTest::newRow("a CR LF at the limit counts once")
            << 4 << QString() << 0 << QStringLiteral("ab\r\ncd") << QStringLiteral("ab c") << QStringLiteral("ab\nc");
        QTest::newRow("into a text, kept around it") << 10 << QStringLiteral("前后") << 1 << QStringLiteral("甲\r\n乙")
                                                     << QStringLiteral("前甲 乙后") << QStringLiteral("前甲\n乙后");
        // Limit 5 with 2 units present leaves room for 3: the first character, one space and the
        // second character; the third is dropped.
        QTest::newRow("into a text, cut at the limit")
            << 5 << QStringLiteral("前后") << 1 << QStringLiteral("甲\r\n乙\t丙") << QStringLiteral("前甲 乙后")
            << QStringLiteral("前甲\n乙后");
        QTest::newRow("an emoji after a break fits")
            << 4 << QString() << 0 << QStringLiteral("a\r\n") + kEmoji + QStringLiteral("b")
            << QStringLiteral("a ") + kEmoji << QStringLiteral("a\n") + kEmoji;
        // Limit 3: "a" and one break use 2 units, and the two-unit emoji would make 4, so it is
        // dropped whole.
        QTest::newRow("an emoji after a break across the limit")
            << 3 << QString() << 0 << QStringLiteral("a\r\n") + kEmoji << QStringLiteral("a ") << QStringLiteral("a\n");
        QTest::newRow("one line already")
            << 50 << QString() << 0 << QStringLiteral("甲 乙") << QStringLiteral("甲 乙") << QStringLiteral("甲 乙");
    }
    void pastedLineBreaks() {
        QFETCH(int, length);
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, pasted);
        QFETCH(QString, line);
        QFETCH(QString, memo);
        for (const bool multiLine : {false, true}) {
            Box box(multiLine, length);
            box.setText(before);
            box.setCursor(cursor);
            box.pasteWithKeys(pasted);
            QCOMPARE(box.text(), multiLine ? memo : line);
        }
    }

    // Every way a text comes into a one-line box from elsewhere takes it as one line: the paste keys, the box's own
    // menu and a drop, in a line edit and in an editable combo box.
    void everyWayInTakesOneLine_data() {
        // Crosses a plain line edit and an editable combo box with four ways in, giving eight
        // rows.
        QTest::addColumn<bool>("combo");
        QTest::addColumn<QString>("way");
        for (const bool combo : {false, true}) {
            for (const char* way : {"Ctrl+V", "Shift+Insert", "menu", "drop"})
                QTest::addRow("%s, %s", combo ? "combo box" : "line edit", way) << combo << QString::fromLatin1(way);
        }
    }
    void everyWayInTakesOneLine() {
        QFETCH(bool, combo);
        QFETCH(QString, way);
        const QString pasted = QStringLiteral("甲\r\n乙\t丙");
        QWidget window;
        QLineEdit* box = nullptr;
        QWidget* focus = nullptr;
        if (combo) {
            auto* list = new QComboBox(&window);
            list->setEditable(true);
            box = list->lineEdit();
            focus = list; // the combo box has the keyboard focus for its box
        } else {
            box = new QLineEdit(&window);
            common::limitLength(box, 50);
            focus = box;
        }
        window.show();
        // Makes the window active and waits for it, so key clicks reach the focused widget and the
        // context menu can pop up.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        focus->setFocus();
        QApplication::clipboard()->setText(pasted);
        if (way == QLatin1String("Ctrl+V")) {
            QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
        } else if (way == QLatin1String("Shift+Insert")) {
            QTest::keyClick(focus, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (way == QLatin1String("menu")) {
            // The event the window system sends for a right click.
            QContextMenuEvent click(QContextMenuEvent::Mouse, box->rect().center(),
                                    box->mapToGlobal(box->rect().center()));
            QApplication::sendEvent(box, &click);
            // Waits until the popup exists before sending it the accelerator key.
            QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_P); // its "&Paste"
        } else {
            // Enter, move and drop are sent in the order a real drag sends them, all carrying the
            // same text.
            QMimeData dragged;
            dragged.setText(pasted);
            const QPoint at = box->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &dragged, Qt::LeftButton, {});
            QApplication::sendEvent(box, &enter);
            QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &dragged, Qt::LeftButton, {});
            QApplication::sendEvent(box, &move);
            QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &dragged, Qt::LeftButton, {});
            QApplication::sendEvent(box, &drop);
            // Proves the text arrived through the drop itself.
            QVERIFY(drop.isAccepted());
        }
        // Retries because text from the menu or a drop may land only after the event loop runs.
        QTRY_COMPARE(box->text(), QStringLiteral("甲 乙 丙"));
    }

    // What the program puts in a box is held to the same limit.
    void setText_data() {
        // At limit 50, an emoji that would end at unit 51 is dropped together with the "zz" after
        // it. Sixty plain units are cut to fifty.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("an emoji across the limit") << as(49) + kEmoji + QStringLiteral("zz") << as(49);
        QTest::newRow("an emoji at the limit") << as(48) + kEmoji + QStringLiteral("zz") << as(48) + kEmoji;
        QTest::newRow("too long") << as(60) << as(50);
    }
    void setText() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        for (const bool memo : {false, true}) {
            Box box(memo, 50);
            box.setText(text);
            QCOMPARE(box.text(), shown);
        }
    }
};

// QTEST_MAIN creates the QApplication that the widgets and the clipboard need.
QTEST_MAIN(TestInputLimits)
#include "test_input_limits.moc"
