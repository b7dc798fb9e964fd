#include "select/GroupTagReader.h"

#include "base/EventPump.h"
#include "mpeg/MPEGAudio.h"

#include <QThread>

#include <algorithm>

namespace {

// How far the workers may run ahead of the run, so a long list does not keep every result.
constexpr std::size_t ReadAhead = 2048;

TagFields fieldsOf(const TMPEGAudio &a)
{
    TagFields f;
    f.valid = a.IsValid();
    f.hasTag = a.HasTag();
    f.artist = a.GetArtist();
    f.title = a.GetTitle();
    f.album = a.Album();
    f.year = a.Year();
    f.comment = a.Comment();
    f.track = a.Track();
    f.genre = a.GenreText();
    return f;
}

} // namespace

int GroupTagReader::workersFor(std::size_t count)
{
    if (count < 16)
        return 0;
    return std::clamp(QThread::idealThreadCount() - 1, 1, 6);
}

GroupTagReader::GroupTagReader(std::vector<QString> files, Prompts *prompts, EventPump *pump,
                               int workers, const CodePage &codePage)
    : m_files(std::move(files)), m_prompts(prompts), m_pump(pump), m_codePage(codePage)
{
    if (workers <= 0 || m_files.empty())
        return;
    m_items = std::make_unique<Item[]>(m_files.size());
    for (int i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

GroupTagReader::~GroupTagReader()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_advanced.notify_all();
    for (std::thread &t : m_workers)
        t.join();
}

void GroupTagReader::work()
{
    // No prompts and no pump: a failed load asks nothing here and is read again by the run.
    TMPEGAudio analyser;
    analyser.SetCodePage(m_codePage);
    while (!m_stop) {
        const std::size_t i = m_next++;
        if (i >= m_files.size())
            return;
        if (i >= m_taken.load(std::memory_order_relaxed) + ReadAhead) {
            std::unique_lock lock(m_mutex);
            ++m_sleeping;
            m_advanced.wait(lock, [&] {
                return m_stop || i < m_taken.load(std::memory_order_relaxed) + ReadAhead;
            });
            --m_sleeping;
        }
        if (m_stop)
            return;
        Item &item = m_items[i];
        int expected = Pending;
        if (m_files[i].isEmpty() || !item.state.compare_exchange_strong(expected, Working))
            continue; // not to be read, or the run got there first
        analyser.SetFileName(m_files[i]);
        const bool clean = analyser.LastResult() == 0;
        if (clean)
            item.fields = fieldsOf(analyser);
        item.state.store(clean ? Read : NotClean, std::memory_order_release);
    }
}

TagFields GroupTagReader::readHere(std::size_t i)
{
    // A new analyser for every file, as the run without workers has.
    TMPEGAudio analyser(m_prompts, m_pump);
    analyser.SetCodePage(m_codePage);
    analyser.SetFileName(m_files[i]);
    return fieldsOf(analyser);
}

TagFields GroupTagReader::read(std::size_t i)
{
    if (!m_items)
        return readHere(i);
    m_taken.store(i, std::memory_order_relaxed);
    {
        // Under the lock, so a worker that is about to wait sees the new value or is woken.
        const std::lock_guard lock(m_mutex);
        if (m_sleeping > 0)
            m_advanced.notify_all();
    }
    Item &item = m_items[i];
    int expected = Pending;
    if (item.state.compare_exchange_strong(expected, Taken))
        return readHere(i);
    // A worker has it: wait, keeping the window painted meanwhile.
    while (item.state.load(std::memory_order_acquire) == Working) {
        if (m_pump)
            m_pump->pump();
        std::this_thread::yield();
    }
    if (item.state.load(std::memory_order_acquire) == Read)
        return std::move(item.fields);
    return readHere(i);
}
