#include "input_names.h"

#include "db/text_rule.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>
#include <memory>

namespace common {

namespace {

// The box's own limit cuts what is typed or pasted at the length, which may fall between the two halves of a
// character; the half left over goes, so the character is left out whole.
class WholeCharacters : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        if (!db::hasLoneSurrogate(input))
            return Acceptable;
        pos -= int(input.left(pos).size() - db::withoutLoneSurrogates(QStringView(input).left(pos)).size());
        input = db::withoutLoneSurrogates(input);
        return Acceptable;
    }
};

// Where a cut of `excess` units ends: at the end of the text just inserted when it holds that much, else at the
// end of the whole text (a text set by the program); it starts on a whole character.
std::pair<qsizetype, qsizetype> cutRange(const QString& text, qsizetype excess, qsizetype position, qsizetype added) {
    qsizetype end = std::min(position + added, text.size());
    qsizetype start = end - excess;
    if (start < position) {
        end = text.size();
        start = end - excess;
    }
    if (start > 0 && text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate())
        --start;
    return {start, end};
}

} // namespace

void nameByLabel(QLabel* label, QWidget* box) {
    label->setBuddy(box);
    box->setAccessibleName(label->text().trimmed());
}

void limitLength(QLineEdit* box, int length) {
    box->setMaxLength(length);
    box->setValidator(new WholeCharacters(box));
}

void limitLength(QPlainTextEdit* box, int length) {
    // The last change's place, so that what is cut is the part just typed or pasted, not the text after it.
    auto change = std::make_shared<std::pair<int, int>>(0, 0);
    QObject::connect(box->document(), &QTextDocument::contentsChange, box, [change](int position, int, int added) {
        *change = {position, added};
    });
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, length, change] {
        const QString text = box->toPlainText();
        const qsizetype excess = text.size() - length;
        if (excess <= 0 && !db::hasLoneSurrogate(text))
            return;
        QTextCursor cursor(box->document());
        // One step with the typing or pasting, so that an undo takes back both.
        cursor.joinPreviousEditBlock();
        if (excess > 0) {
            const auto [start, end] = cutRange(text, excess, change->first, change->second);
            cursor.setPosition(int(start));
            cursor.setPosition(int(end), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        // A half character pasted from elsewhere cannot be stored either; the last goes first, so that the
        // places found stay true.
        const QString kept = box->toPlainText();
        QList<qsizetype> halves;
        for (qsizetype at = db::loneSurrogateAt(kept); at >= 0; at = db::loneSurrogateAt(kept, at + 1))
            halves.prepend(at);
        for (const qsizetype at : halves) {
            cursor.setPosition(int(at));
            cursor.setPosition(int(at + 1), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        cursor.endEditBlock();
    });
}

} // namespace common
