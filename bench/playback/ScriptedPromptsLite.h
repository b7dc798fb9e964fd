/*
 * Lets code that needs a Prompts run unattended: message() echoes its text to stderr and counts it
 * in asked, while requests for a file, directory, text, font or colour return empty at once,
 * uncounted.
 */
#pragma once
// Answers every question with OK and counts them; the benchmark asks nothing on its good path.

#include "app/Prompts.h"

#include <cstdio>

class ScriptedPromptsLite : public Prompts
{
public:
    Button message(Icon, const QString &, const QString &text, Buttons, Button) override
    {
        ++asked;
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        // The offered buttons are ignored, so Ok comes back even where the caller did not list it.
        return Ok;
    }
    std::optional<FileAnswer> file(const FileRequest &) override { return std::nullopt; }
    std::optional<QString> directory(const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QString> text(const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
    std::optional<QFont> font(const QString &, const QFont &) override { return std::nullopt; }
    std::optional<QColor> color(const QString &, const QColor &) override { return std::nullopt; }
    int asked = 0;
};
