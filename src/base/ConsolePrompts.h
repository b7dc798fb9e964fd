#pragma once

#include "base/Prompts.h"

// For programs without a window: messages go to stderr, a question offering Ignore is answered
// with Ignore (a song that cannot be read is named from its file name and the run goes on), any
// other with its default button; dialogs are cancelled.
class ConsolePrompts : public Prompts
{
public:
    Button message(Icon icon, const QString &title, const QString &text, Buttons buttons,
                   Button defaultButton) override;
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

    int asked() const { return m_asked; }

private:
    int m_asked = 0;
};
