#pragma once

#include <QString>

// The program's name as its windows, message boxes and tray icon show it.
inline QString appTitle()
{
    return QStringLiteral("Vorlix-Plinq");
}
