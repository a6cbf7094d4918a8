/*
 * Routes every message and question either to the innermost live MessageRecorder or to a modal
 * QMessageBox. Recorders stack through a function-local pointer and their m_previous links. A
 * recorder answers from its queue and logs each message. Without a recorder, a message counts as a
 * script fault, and it gets the unanswered answer when reportScriptFault returns true. Otherwise
 * msgBox builds a box with fixed Chinese button captions and maps the clicked button back to an
 * Answer.
 */
#include "message_box.h"

#include "script_faults.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {
// The innermost recorder, or null; each recorder restores its predecessor when it ends, so
// recorders must end in reverse order of creation.
MessageRecorder*& activeRecorder() {
    static MessageRecorder* recorder = nullptr;
    return recorder;
}

// What a test gets for a message nobody answers: Ok to a notice, Cancel or No to a question.
Answer unanswered(Buttons buttons) {
    // Ok gives Ok, OkCancel gives Cancel, YesNo and YesNoCancel give No.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return buttons == Buttons::OkCancel ? Answer::Cancel : Answer::No;
}
} // namespace

MessageRecorder::MessageRecorder() : m_previous(activeRecorder()) {
    activeRecorder() = this;
}

MessageRecorder::~MessageRecorder() {
    activeRecorder() = m_previous;
    // Answers still queued when the recorder ends are reported, since the script expected
    // questions that never came.
    if (!m_answers.isEmpty())
        reportScriptFault(QStringLiteral("%1 scripted answer(s) never used").arg(m_answers.size()));
}

QStringList MessageRecorder::texts() const {
    QStringList out;
    for (const auto& m : m_messages)
        out << m.text;
    return out;
}

Answer MessageRecorder::record(const QString& text, Buttons buttons, Icon icon, const QString& title) {
    Answer answer = Answer::Ok;
    // A question takes the next queued answer. A plain notice takes a queued answer only when that
    // answer is Ok at the front, so a script may acknowledge notices or not; any other queued
    // answer waits for the next question.
    if (buttons != Buttons::Ok) {
        if (!m_answers.isEmpty()) {
            answer = m_answers.takeFirst();
        } else {
            ++m_unanswered;
            answer = unanswered(buttons);
            reportScriptFault(QStringLiteral("question without a scripted answer: ") + text);
        }
    } else if (!m_answers.isEmpty() && m_answers.first() == Answer::Ok) {
        m_answers.removeFirst();
    }
    m_messages.append({text, title, buttons, icon, answer});
    // The record is already appended, so the callback sees it as messages().last().
    if (onMessage)
        onMessage(m_messages.last());
    return answer;
}

Answer msgBox(const QString& text, Buttons buttons, Icon icon, const QString& title, QWidget* parent) {
    if (MessageRecorder* r = activeRecorder())
        return r->record(text, buttons, icon, title);
    // Under a test nothing may wait for a click that never comes.
    if (reportScriptFault(QStringLiteral("message nobody expected: ") + text))
        return unanswered(buttons);

    // Without a parent, the box centres on the active window, which may be null.
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    switch (buttons) {
    case Buttons::Ok:
        ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.setEscapeButton(ok);
        break;
    case Buttons::OkCancel:
        ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        break;
    case Buttons::YesNo:
        yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        box.setEscapeButton(no);
        break;
    case Buttons::YesNoCancel:
        yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        break;
    }
    // The default is Ok when the box has one, otherwise Yes.
    box.setDefaultButton(ok ? ok : yes);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == yes)
        return Answer::Yes;
    if (clicked == no)
        return Answer::No;
    if (clicked == cancel)
        return Answer::Cancel;
    if (clicked == ok)
        return Answer::Ok;
    // Reached when the box closes without a clicked button: Cancel if present, else No, else Ok; a
    // YesNo box closed this way answers No.
    return cancel ? Answer::Cancel : (no ? Answer::No : Answer::Ok);
}

void info(const QString& text, const QString& title) {
    msgBox(text, Buttons::Ok, Icon::Information, title);
}

bool askYesNo(const QString& text, const QString& title) {
    return msgBox(text, Buttons::YesNo, Icon::Question, title) == Answer::Yes;
}

} // namespace platform
