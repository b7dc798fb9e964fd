/*
 * Pushes a wait cursor onto Qt's override stack and later pops it, but only if one was pushed.
 */
#include "base/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

BusyCursor::BusyCursor()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_shown = true;
    }
}

BusyCursor::~BusyCursor()
{
    if (m_shown && QCoreApplication::instance())
        QGuiApplication::restoreOverrideCursor();
}
