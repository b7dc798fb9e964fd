#include "songs/TagPrefetcher.h"

#include "base/EventPump.h"
#include "mpeg/MPEGAudio.h"

#include <QThread>

#include <algorithm>
#include <chrono>

int TagPrefetcher::workersFor(qsizetype count)
{
    if (count < 32)
        return 0;
    return std::clamp(QThread::idealThreadCount() - 1, 1, 4);
}

TagPrefetcher::TagPrefetcher(SongLists &lists, qsizetype expected, Resolve resolve,
                             EventPump *pump)
    : m_lists(lists), m_fallback(lists.tagReader()), m_pump(pump), m_resolve(std::move(resolve))
{
    const int workers = m_fallback ? workersFor(expected) : 0;
    if (workers == 0)
        return;
    m_items = std::make_unique<Item[]>(std::size_t(window()));
    m_lists.setTagReader(this);
    for (int i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

TagPrefetcher::~TagPrefetcher()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread &t : m_workers)
        t.join();
    if (m_items)
        m_lists.setTagReader(m_fallback);
}

bool TagPrefetcher::wantsMore() const
{
    if (!active())
        return false;
    const std::lock_guard lock(m_mutex);
    // The slot to fill must be past the current item, and no worker may still be in it.
    return m_pushed < std::max<qsizetype>(m_current, 0) + window() &&
           slot(m_pushed).state != State::Working;
}

void TagPrefetcher::push(const QString &item)
{
    if (!wantsMore())
        return;
    {
        const std::lock_guard lock(m_mutex);
        Item &it = slot(m_pushed);
        it.state = State::Pending;
        it.text = item;
        it.fileName.clear();
        it.tag.reset();
        ++m_pushed;
    }
    m_wake.notify_one();
}

void TagPrefetcher::work()
{
    // No prompts and no pump: a failed load asks nothing here and is left to the GUI thread.
    TMPEGAudio analyser;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_next < m_pushed; });
        if (m_stop)
            return;
        Item &item = slot(m_next++);
        if (item.state != State::Pending)
            continue; // the GUI thread got there first
        item.state = State::Working;
        const QString text = item.text;
        lock.unlock();

        QString fileName = m_resolve(text);
        bool clean = false;
        std::optional<SongTag> tag;
        if (!fileName.isEmpty()) {
            analyser.SetFileName(fileName);
            clean = analyser.LastResult() == 0;
            if (clean && analyser.IsValid() && analyser.HasTag())
                tag = SongTag{analyser.GetArtist(), analyser.GetTitle()};
        }

        lock.lock();
        item.fileName = std::move(fileName);
        item.tag = std::move(tag);
        item.state = clean ? State::Read : State::LeftToGui;
        m_done.notify_all();
    }
}

std::optional<SongTag> TagPrefetcher::readTag(const QString &fileName)
{
    if (active() && m_current >= 0) {
        std::unique_lock lock(m_mutex);
        if (m_current < m_pushed && m_current >= m_pushed - window()) {
            Item &item = slot(m_current);
            if (item.state == State::Pending) {
                item.state = State::Taken;
            } else {
                // A worker has it: wait, letting the window answer meanwhile.
                while (item.state == State::Working) {
                    lock.unlock();
                    if (m_pump)
                        m_pump->pump();
                    lock.lock();
                    m_done.wait_for(lock, std::chrono::milliseconds(2),
                                    [&item] { return item.state != State::Working; });
                }
                if (item.state == State::Read && item.fileName == fileName) {
                    item.state = State::Taken;
                    return item.tag;
                }
            }
        }
    }
    return m_fallback ? m_fallback->readTag(fileName) : std::nullopt;
}
