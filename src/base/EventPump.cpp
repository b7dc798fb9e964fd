#include "base/EventPump.h"

#include <QCoreApplication>

QtEventPump::QtEventPump(int intervalMs) : m_intervalMs(intervalMs)
{
    m_sinceLast.start();
}

void QtEventPump::pump()
{
    if (m_sinceLast.elapsed() >= m_intervalMs)
        flush();
}

void QtEventPump::flush()
{
    runBeforeEvents();
    QCoreApplication::processEvents(m_userInput ? QEventLoop::AllEvents
                                                : QEventLoop::ExcludeUserInputEvents);
    m_sinceLast.restart();
}
