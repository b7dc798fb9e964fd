/*
 * Runs registered hooks and then Qt's pending events, through pump() once the interval has passed
 * or through flush() at once. The pump owns the hook list and each handle holds only a weak
 * pointer to it, so either may be destroyed first. An id, not a position, ties a handle to its
 * entry.
 */
#include "base/EventPump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <algorithm>

EventPump::Hook::Hook(Hook &&other) noexcept
    : m_hooks(std::move(other.m_hooks)), m_id(std::exchange(other.m_id, 0))
{
}

EventPump::Hook &EventPump::Hook::operator=(Hook &&other) noexcept
{
    if (this != &other) {
        // The hook held so far goes first; overwriting the handle alone would leave it registered
        // with no owner.
        reset();
        m_hooks = std::move(other.m_hooks);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void EventPump::Hook::reset()
{
    if (const std::shared_ptr<Hooks> hooks = m_hooks.lock())
        std::erase_if(hooks->list, [this](const auto &entry) { return entry.first == m_id; });
    m_hooks.reset();
    m_id = 0;
}

EventPump::Hook EventPump::addBeforeEvents(std::function<void()> hook)
{
    const quint64 id = m_hooks->nextId++;
    m_hooks->list.emplace_back(id, std::move(hook));
    return Hook(m_hooks, id);
}

void EventPump::runBeforeEvents()
{
    // A hook may remove hooks (its own included): go by id, and find each anew.
    const std::shared_ptr<Hooks> hooks = m_hooks;
    // Hooks added during the run are not in this snapshot and wait for the next one.
    std::vector<quint64> ids;
    ids.reserve(hooks->list.size());
    for (const auto &entry : hooks->list)
        ids.push_back(entry.first);
    for (const quint64 id : ids) {
        const auto it = std::find_if(hooks->list.begin(), hooks->list.end(),
                                     [id](const auto &entry) { return entry.first == id; });
        if (it == hooks->list.end())
            continue;
        const std::function<void()> hook = it->second; // survives its own removal
        hook();
    }
}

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
    // Restarted after the events, so their own running time does not count towards the next
    // interval.
    m_sinceLast.restart();
}
