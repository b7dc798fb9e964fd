/*
 * Plays the user in tests: queued answers are handed out in order as questions come. The answer
 * functions append to one deque and return the object, so a script can be chained. The question
 * functions first record what they were asked and then have next() take the front answer. That
 * order matters, because next() words its failure messages from the last recorded question.
 */
#include "ScriptedPrompts.h"

#include <gtest/gtest.h>

ScriptedPrompts &ScriptedPrompts::answer(Button button)
{
    m_script.emplace_back(button);
    return *this;
}

// The optional types are separate alternatives of the variant, so even an empty optional tells
// which kind of question it cancels.
ScriptedPrompts &ScriptedPrompts::answerFile(std::optional<FileAnswer> answer)
{
    m_script.emplace_back(std::move(answer));
    return *this;
}

ScriptedPrompts &ScriptedPrompts::answerFile(const QString &fileName, int filterIndex)
{
    return answerFile(FileAnswer{QStringList{fileName}, filterIndex});
}

ScriptedPrompts &ScriptedPrompts::answerText(std::optional<QString> text)
{
    m_script.emplace_back(std::move(text));
    return *this;
}

ScriptedPrompts &ScriptedPrompts::answerFont(std::optional<QFont> font)
{
    m_script.emplace_back(std::move(font));
    return *this;
}

ScriptedPrompts &ScriptedPrompts::answerColor(std::optional<QColor> color)
{
    m_script.emplace_back(std::move(color));
    return *this;
}

// Takes the front answer if it holds exactly the type T. An answer of another kind is used up all
// the same: a text answer met by a font question is lost, the test fails and the fallback is
// returned.
template <class T> T ScriptedPrompts::next(const char *what, T fallback)
{
    if (m_script.empty()) {
        ADD_FAILURE() << "unscripted " << what << " question: \""
                      << m_asked.back().title.toStdString() << "\" / \""
                      << m_asked.back().text.toStdString() << "\"";
        return fallback;
    }
    Answer a = std::move(m_script.front());
    m_script.pop_front();
    if (auto *v = std::get_if<T>(&a))
        return *v;
    ADD_FAILURE() << "scripted answer has the wrong kind for a " << what << " question: \""
                  << m_asked.back().title.toStdString() << "\"";
    return fallback;
}

Prompts::Button ScriptedPrompts::message(Icon icon, const QString &title, const QString &text,
                                         Buttons buttons, Button defaultButton)
{
    Question q;
    q.kind = Kind::Message;
    q.icon = icon;
    q.title = title;
    q.text = text;
    q.buttons = buttons;
    q.defaultButton = defaultButton;
    m_asked.append(q);
    // Scripted answers go first; the standing answer serves only once the script is empty, and
    // clear() leaves it in place.
    if (m_script.empty() && m_defaultMessageAnswer)
        return *m_defaultMessageAnswer;
    return next<Button>("message", Cancel);
}

std::optional<Prompts::FileAnswer> ScriptedPrompts::file(const FileRequest &request)
{
    Question q;
    q.kind = Kind::File;
    q.title = request.title;
    q.file = request;
    m_asked.append(q);
    return next<std::optional<FileAnswer>>("file", std::nullopt);
}

std::optional<QString> ScriptedPrompts::directory(const QString &title, const QString &start)
{
    Question q;
    q.kind = Kind::Directory;
    q.title = title;
    q.text = start;
    m_asked.append(q);
    // The same type as in text(), so next() cannot tell a directory answer from a text answer.
    return next<std::optional<QString>>("directory", std::nullopt);
}

std::optional<QString> ScriptedPrompts::text(const QString &title, const QString &label,
                                             const QString &initial, bool password)
{
    Question q;
    q.kind = Kind::Text;
    q.title = title;
    q.text = label;
    q.initialText = initial;
    q.password = password;
    m_asked.append(q);
    return next<std::optional<QString>>("text", std::nullopt);
}

std::optional<QFont> ScriptedPrompts::font(const QString &title, const QFont &)
{
    Question q;
    q.kind = Kind::Font;
    q.title = title;
    m_asked.append(q);
    return next<std::optional<QFont>>("font", std::nullopt);
}

std::optional<QColor> ScriptedPrompts::color(const QString &title, const QColor &)
{
    Question q;
    q.kind = Kind::Color;
    q.title = title;
    m_asked.append(q);
    return next<std::optional<QColor>>("color", std::nullopt);
}
