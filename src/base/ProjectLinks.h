#pragma once

#include <QString>

// The project's own web address and mail link, as the About dialog shows and opens them.
inline QString projectWebAddress()
{
    return QStringLiteral("http://www.example.org/vplinq/");
}

inline QString projectMailLink()
{
    return QStringLiteral("mailto:vplinq@example.org");
}
