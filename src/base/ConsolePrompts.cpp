/*
 * Writes each message to stderr, counts it and answers at once without reading input; Ok is the
 * answer when no default was given.
 */
#include "base/ConsolePrompts.h"

#include <cstdio>

Prompts::Button ConsolePrompts::message(Icon, const QString &title, const QString &text,
                                        Buttons buttons, Button defaultButton)
{
    ++m_asked;
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(text));
    if (buttons.testFlag(Ignore))
        return Ignore;
    return defaultButton != NoButton ? defaultButton : Ok;
}
