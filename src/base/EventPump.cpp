/*
 * Processes pending Qt events from inside long loops, limited by a timer that already runs from
 * construction.
 */
#include "base/EventPump.h"

#include <QAbstractEventDispatcher>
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

void QtEventPump::setUserInput(bool deliver)
{
    if (deliver && !m_userInput)
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp();
    m_userInput = deliver;
}

void QtEventPump::flush()
{
    runBeforeEvents();
    QCoreApplication::processEvents(m_userInput ? QEventLoop::AllEvents
                                                : QEventLoop::ExcludeUserInputEvents);
    // Restarted once the events have run, so time spent in their handlers does not count towards
    // the next interval.
    m_sinceLast.restart();
}
