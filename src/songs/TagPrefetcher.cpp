#include "songs/TagPrefetcher.h"

#include "base/EventPump.h"
#include "base/OwnDescriptorTable.h"
#include "mpeg/MPEGAudio.h"
#include "songs/AnalyserTagReader.h"

#include <QThread>

#include <algorithm>
#include <chrono>

int TagPrefetcher::workersFor(qsizetype count)
{
    if (count < 32)
        return 0;
    return std::clamp(QThread::idealThreadCount() - 1, 1, 6);
}

TagPrefetcher::TagPrefetcher(SongLists &lists, qsizetype expected, Resolve resolve, EventPump *pump)
    : m_lists(lists), m_fallback(lists.tagReader()), m_pump(pump), m_resolve(std::move(resolve))
{
    const int workers = m_fallback ? workersFor(expected) : 0;
    if (workers == 0)
        return;
    // Read here: the workers must not touch the reader.
    m_codePage = m_fallback->codePage();
    m_id3v2Use = m_fallback->id3v2Use();
    m_items = std::make_unique<Item[]>(std::size_t(window()));
    m_lists.setTagReader(this);
    for (int i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

TagPrefetcher::~TagPrefetcher()
{
    m_stopping = true;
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

bool TagPrefetcher::wantsMore()
{
    if (!active())
        return false;
    // Refilled in batches, from half empty to full: handing over item by item would wake a
    // sleeping worker for every song, which costs more than the tag read itself. Only this
    // thread writes m_pushed, so it reads it without the lock.
    const qsizetype ahead = m_pushed - std::max<qsizetype>(m_current, 0);
    if (ahead >= window() && m_refilling) {
        m_refilling = false;
        m_wake.notify_all();
    } else if (ahead < window() / 2) {
        m_refilling = true;
    }
    // No worker may still be in the slot to fill.
    return m_refilling && slot(m_pushed).state.load(std::memory_order_acquire) != Working;
}

void TagPrefetcher::push(const QString &item)
{
    if (!active() || m_pushed >= std::max<qsizetype>(m_current, 0) + window())
        return;
    Item &it = slot(m_pushed);
    // Claim the slot back from whatever it held, unless a worker is in it.
    int old = it.state.load(std::memory_order_acquire);
    if (old == Working || !it.state.compare_exchange_strong(old, Free))
        return;
    it.text = item;
    it.fileName.clear();
    it.tag.reset();
    it.state.store(Pending, std::memory_order_release);
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        ++m_pushed;
        // Sleeping workers wake for a good batch of work, not for every item.
        wake = m_sleeping > 0 && m_pushed - m_next >= 128;
    }
    if (wake)
        m_wake.notify_all();
}

void TagPrefetcher::work()
{
    // Opening file after file, the workers would otherwise meet at the process's one
    // descriptor table. The analyser's descriptors stay in this thread.
    OwnDescriptorTable::take();
    // No prompts and no pump: a failed load asks nothing here and is left to the GUI thread.
    TMPEGAudio analyser;
    analyser.SetCodePage(m_codePage);
    analyser.SetReadID3v2(m_id3v2Use);
    for (;;) {
        // A few items per claim, so the workers seldom meet at the lock.
        qsizetype first = 0, last = 0;
        {
            std::unique_lock lock(m_mutex);
            ++m_sleeping;
            m_wake.wait(lock, [this] { return m_stop || m_next < m_pushed; });
            --m_sleeping;
            if (m_stop)
                return;
            first = m_next;
            last = std::min(m_pushed, m_next + 8);
            m_next = last;
        }
        for (qsizetype i = first; i < last && !m_stopping.load(std::memory_order_relaxed); ++i) {
            Item &item = slot(i);
            int expected = Pending;
            if (!item.state.compare_exchange_strong(expected, Working))
                continue; // the GUI thread got there first
            QString fileName = m_resolve(item.text);
            bool clean = false;
            std::optional<SongTag> tag;
            if (!fileName.isEmpty()) {
                analyser.SetFileName(fileName);
                clean = analyser.LastResult() == 0;
                if (clean)
                    tag = AnalyserTagReader::tagOf(analyser, m_id3v2Use);
            }
            item.fileName = std::move(fileName);
            item.tag = std::move(tag);
            item.state.store(clean ? Read : LeftToGui, std::memory_order_release);
        }
    }
}

TagPrefetcher::Item *TagPrefetcher::currentItem()
{
    if (active() && m_current >= 0 && m_current < m_pushed && m_current >= m_pushed - window())
        return &slot(m_current);
    return nullptr;
}

void TagPrefetcher::waitWhileWorking(const Item &item)
{
    // Letting the window answer meanwhile.
    while (item.state.load(std::memory_order_acquire) == Working) {
        if (m_pump)
            m_pump->pump();
        std::this_thread::yield();
    }
}

bool TagPrefetcher::openedAsRegularFile(const QString &fileName)
{
    Item *item = currentItem();
    if (!item || item->state.load(std::memory_order_acquire) == Pending)
        return false;
    waitWhileWorking(*item);
    // Read is set only after the worker's analyser opened the file and found it regular.
    return item->state.load(std::memory_order_acquire) == Read && item->fileName == fileName;
}

std::optional<SongTag> TagPrefetcher::readTag(const QString &fileName)
{
    if (Item *item = currentItem()) {
        int expected = Pending;
        if (item->state.compare_exchange_strong(expected, Taken)) {
            // No worker got this far: the batch is smaller than a wake-up is worth (a short
            // folder, the end of a list). Wake them for the rest while this one is read here.
            bool wake;
            {
                const std::lock_guard lock(m_mutex);
                wake = m_sleeping > 0 && m_next < m_pushed;
            }
            if (wake)
                m_wake.notify_all();
        } else {
            waitWhileWorking(*item);
            if (item->state.load(std::memory_order_acquire) == Read && item->fileName == fileName) {
                item->state.store(Taken, std::memory_order_relaxed);
                return item->tag;
            }
        }
    }
    return m_fallback ? m_fallback->readTag(fileName) : std::nullopt;
}
