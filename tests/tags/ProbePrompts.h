#pragma once

#include "base/Prompts.h"

#include <cstdio>
#include <deque>

// Prompts for the probes that tests run as another user: prints one line per message box
// ("question: ", "warning: ", "error: " and the first line of its text) and answers from a list
// given on the command line (yes, cancel, ok).
class ProbePrompts : public Prompts
{
public:
    explicit ProbePrompts(const QStringList &answers)
    {
        for (const QString &a : answers)
            m_answers.push_back(a == QLatin1String("yes")  ? Yes
                                : a == QLatin1String("ok") ? Ok
                                                           : Cancel);
    }

    Button message(Icon icon, const QString &, const QString &text, Buttons, Button) override
    {
        const char *kind = icon == Icon::Question  ? "question"
                           : icon == Icon::Warning ? "warning"
                           : icon == Icon::Error   ? "error"
                                                   : "message";
        std::printf("%s: %s\n", kind, qPrintable(text.section(QLatin1Char('\n'), 0, 0)));
        if (m_answers.empty()) {
            std::printf("unscripted\n");
            return Cancel;
        }
        const Button b = m_answers.front();
        m_answers.pop_front();
        return b;
    }
    std::optional<FileAnswer> file(const FileRequest &) override { return std::nullopt; }
    std::optional<QString> directory(const QString &, const QString &) override { return {}; }
    std::optional<QString> text(const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
    std::optional<QFont> font(const QString &, const QFont &) override { return std::nullopt; }
    std::optional<QColor> color(const QString &, const QColor &) override { return std::nullopt; }

private:
    std::deque<Button> m_answers;
};
