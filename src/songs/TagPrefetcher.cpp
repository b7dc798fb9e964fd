#include "songs/TagPrefetcher.h"

#include "base/EventPump.h"
#include "mpeg/MPEGAudio.h"

#include <QThread>

#include <algorithm>

int TagPrefetcher::workersFor(qsizetype count)
{
    if (count < 32)
        return 0;
    return std::clamp(QThread::idealThreadCount() - 1, 1, 4);
}

TagPrefetcher::TagPrefetcher(SongLists &lists, qsizetype count, Resolve resolve, EventPump *pump)
    : m_lists(lists), m_fallback(lists.tagReader()), m_pump(pump), m_resolve(std::move(resolve)),
      m_count(count)
{
    const int workers = m_fallback ? workersFor(count) : 0;
    if (workers == 0)
        return;
    m_codePage = m_fallback->codePage(); // read here: the workers must not touch the reader
    m_items = std::make_unique<Item[]>(std::size_t(count));
    m_lists.setTagReader(this);
    for (int i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

TagPrefetcher::~TagPrefetcher()
{
    m_stop = true;
    for (std::thread &t : m_workers)
        t.join();
    if (m_items)
        m_lists.setTagReader(m_fallback);
}

void TagPrefetcher::work()
{
    // No prompts and no pump: a failed load asks nothing here and is left to the GUI thread.
    TMPEGAudio analyser;
    analyser.SetCodePage(m_codePage);
    while (!m_stop) {
        const qsizetype i = m_next++;
        if (i >= m_count)
            return;
        Item &item = m_items[std::size_t(i)];
        int expected = Pending;
        if (!item.state.compare_exchange_strong(expected, Working))
            continue; // the GUI thread got there first
        item.fileName = m_resolve(i);
        bool clean = false;
        if (!item.fileName.isEmpty()) {
            analyser.SetFileName(item.fileName);
            clean = analyser.LastResult() == 0;
            if (clean && analyser.IsValid() && analyser.HasTag())
                item.tag = SongTag{analyser.GetArtist(), analyser.GetTitle()};
        }
        item.state.store(clean ? Read : LeftToGui, std::memory_order_release);
    }
}

std::optional<SongTag> TagPrefetcher::readTag(const QString &fileName)
{
    if (m_items && m_current >= 0 && m_current < m_count) {
        Item &item = m_items[std::size_t(m_current)];
        int expected = Pending;
        if (!item.state.compare_exchange_strong(expected, Taken)) {
            // A worker has it: wait, letting the window answer meanwhile.
            while (item.state.load(std::memory_order_acquire) == Working) {
                if (m_pump)
                    m_pump->pump();
                std::this_thread::yield();
            }
            if (item.state.load(std::memory_order_acquire) == Read && item.fileName == fileName)
                return item.tag;
        }
    }
    return m_fallback ? m_fallback->readTag(fileName) : std::nullopt;
}
