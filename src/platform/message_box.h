#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace platform {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Question, Warning, Critical };
enum class Answer { Ok, Cancel, Yes, No };

// The title a message shows when it is given none of its own.
inline const QString kAppTitle = QStringLiteral("Corvane");

// Every message and question of the program goes through here.
Answer msgBox(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
              const QString& title = kAppTitle, QWidget* parent = nullptr);

// The common case: an information message titled "系统提示".
void info(const QString& text, const QString& title = QStringLiteral("系统提示"));
// A Yes/No question with the question icon; true for Yes.
bool askYesNo(const QString& text, const QString& title = QStringLiteral("系统提示"));

struct RecordedMessage {
    QString text;
    QString title;
    Buttons buttons;
    Icon icon;
    Answer answer;
};

// For tests: while alive, records every message instead of showing it and answers questions from a queue.
// A question with no queued answer is answered No (or Cancel) and reported as a script fault; so are answers
// still queued when the recorder ends (script_faults.h).
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void queue(Answer answer) { m_answers.append(answer); }
    const QList<RecordedMessage>& messages() const { return m_messages; }
    QStringList texts() const;
    QString lastText() const { return m_messages.isEmpty() ? QString() : m_messages.last().text; }
    void clear() { m_messages.clear(); }
    // True when every queued answer was used and no question went unanswered.
    bool settled() const { return m_answers.isEmpty() && m_unanswered == 0; }
    // Called for each message after it is recorded (e.g. to check state while a modal would be up).
    std::function<void(const RecordedMessage&)> onMessage;

private:
    friend Answer msgBox(const QString&, Buttons, Icon, const QString&, QWidget*);
    Answer record(const QString& text, Buttons buttons, Icon icon, const QString& title);
    QList<RecordedMessage> m_messages;
    QList<Answer> m_answers;
    int m_unanswered = 0;
    MessageRecorder* m_previous = nullptr;
};

} // namespace platform
