#pragma once

#include "songs/SongLists.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class EventPump;

// Reads the tags of upcoming songs on worker threads, each with an analyser of its own, while
// the GUI thread makes the entries one by one. It stands in for the lists' tag reader during a
// long add: for the item the caller marks as current it hands over what a worker read for that
// very file, and passes everything else to the reader it replaced. A file a worker could not
// load cleanly is left to that reader, so the read-error question still comes on the GUI thread,
// in list order, exactly where it would come without workers.
class TagPrefetcher : public SongTagReader
{
public:
    // The file of item index, or empty when it is no song; runs on worker threads, so it must
    // only read shared data.
    using Resolve = std::function<QString(qsizetype index)>;

    // Installs itself as lists' tag reader until destroyed (which stops and joins the workers).
    // Does nothing when lists has no tag reader. While the GUI thread waits for a worker that
    // is still on the current file, pending events run through pump, as they would while the
    // GUI thread's own analyser searched the file.
    TagPrefetcher(SongLists &lists, qsizetype count, Resolve resolve, EventPump *pump = nullptr);
    ~TagPrefetcher() override;
    TagPrefetcher(const TagPrefetcher &) = delete;
    TagPrefetcher &operator=(const TagPrefetcher &) = delete;

    // The item whose entry is made next.
    void setCurrent(qsizetype index) { m_current = index; }

    std::optional<SongTag> readTag(const QString &fileName) override;

    // Worker threads for a run of count items (none for short runs, where they only cost).
    static int workersFor(qsizetype count);

private:
    enum State : int { Pending, Working, Read, LeftToGui, Taken };
    struct Item
    {
        std::atomic<int> state{Pending};
        QString fileName;
        std::optional<SongTag> tag;
    };
    void work();

    SongLists &m_lists;
    SongTagReader *m_fallback;
    EventPump *m_pump;
    Resolve m_resolve;
    CodePage m_codePage;
    std::unique_ptr<Item[]> m_items;
    qsizetype m_count = 0;
    std::atomic<qsizetype> m_next{0};
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_workers;
    qsizetype m_current = -1;
};
