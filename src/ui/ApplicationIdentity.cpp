#include "ui/ApplicationIdentity.h"

#include <QGuiApplication>

void ApplicationIdentity::apply()
{
    QGuiApplication::setApplicationName(QStringLiteral("VPlinq"));
    QGuiApplication::setApplicationVersion(QStringLiteral(VPLINQ_VERSION));
    // Lets Wayland compositors and docks match the window to its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.vplinq"));
}
