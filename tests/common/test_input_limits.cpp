#include "common/input_names.h"
#include "db/text_rule.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

namespace {

const QString kEmoji = QStringLiteral("\U0001F600"); // two UTF-16 units

QString as(int n) {
    return QString(n, u'a');
}

// A one-line or a multi-line box under the same limit, driven alike.
class Box {
public:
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
    void paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        if (m_memo)
            m_memo->paste();
        else
            m_line->paste();
    }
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
        for (const bool memo : {false, true}) {
            Box box(memo, length);
            box.setText(before);
            box.setCursor(cursor);
            box.paste(pasted);
            QCOMPARE(box.text(), after);
            QVERIFY(!db::hasLoneSurrogate(box.text()));
            // The cut is one step with the paste: an undo takes both back.
            if (box.memo() && before != after) {
                box.memo()->undo();
                QCOMPARE(box.text(), before);
            }
        }
    }

    // What the program puts in a box is held to the same limit.
    void setText_data() {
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

QTEST_MAIN(TestInputLimits)
#include "test_input_limits.moc"
