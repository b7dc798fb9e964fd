#pragma once

#include "base/Prompts.h"

#include <QList>

#include <deque>
#include <variant>

// Answers questions from a script, in order, and records every question asked. A question
// without a scripted answer fails the running test and is answered with Cancel / nothing.
class ScriptedPrompts : public Prompts
{
public:
    enum class Kind { Message, File, Directory, Text, Font, Color };
    struct Question
    {
        Kind kind = Kind::Message;
        Icon icon = Icon::None;
        QString title;
        QString text; // message text, text-input label, directory start
        Buttons buttons;
        Button defaultButton = NoButton;
        FileRequest file;
        QString initialText;
        bool password = false;
    };

    using Answer = std::variant<Button, std::optional<FileAnswer>, std::optional<QString>,
                                std::optional<QFont>, std::optional<QColor>>;

    // Script the next answers.
    ScriptedPrompts &answer(Button button);
    ScriptedPrompts &answerFile(std::optional<FileAnswer> answer);
    ScriptedPrompts &answerFile(const QString &fileName, int filterIndex = 0);
    ScriptedPrompts &answerText(std::optional<QString> text); // also directories
    ScriptedPrompts &answerFont(std::optional<QFont> font);
    ScriptedPrompts &answerColor(std::optional<QColor> color);
    // Every message box from now on is answered with this button instead of failing the test.
    void answerMessagesWith(Button button) { m_defaultMessageAnswer = button; }

    const QList<Question> &asked() const { return m_asked; }
    int count() const { return int(m_asked.size()); }
    const Question &last() const { return m_asked.back(); }
    bool scriptDone() const { return m_script.empty(); }
    void clear()
    {
        m_asked.clear();
        m_script.clear();
    }

    Button message(Icon icon, const QString &title, const QString &text, Buttons buttons,
                   Button defaultButton = NoButton) override;
    std::optional<FileAnswer> file(const FileRequest &request) override;
    std::optional<QString> directory(const QString &title, const QString &start) override;
    std::optional<QString> text(const QString &title, const QString &label, const QString &initial,
                                bool password) override;
    std::optional<QFont> font(const QString &title, const QFont &initial) override;
    std::optional<QColor> color(const QString &title, const QColor &initial) override;

private:
    template <class T> T next(const char *what, T fallback);

    QList<Question> m_asked;
    std::deque<Answer> m_script;
    std::optional<Button> m_defaultMessageAnswer;
};

// Counts pump() calls; runs an optional action inside the pump, as a nested command would.
#include "base/EventPump.h"
#include <functional>

class CountingEventPump : public EventPump
{
public:
    void pump() override
    {
        ++calls;
        runBeforeEvents();
        if (onPump)
            onPump(calls);
    }
    bool isEnding() const override { return ending; }
    void setUserInput(bool deliver) override { input = deliver; }
    bool userInput() const override { return input; }

    int calls = 0;
    bool ending = false;
    bool input = true;
    std::function<void(int)> onPump;
};
