#pragma once

#include "songs/SongLists.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class EventPump;

// Reads the tags of upcoming songs on worker threads, each with an analyser of its own, while
// the GUI thread makes the entries one by one. It stands in for the lists' tag reader during a
// long add: for the item the caller marks as current it hands over what a worker read for that
// very file, and passes everything else to the reader it replaced. A file a worker could not
// load cleanly is left to that reader, so the read-error question still comes on the GUI thread,
// in list order, exactly where it would come without workers. The workers read with the code
// page and the ID3v2 rule of the reader it replaced.
//
// The caller pushes the items ahead of the current one as it meets them, numbered from 0 in
// push order; at most window() items wait at once, so memory stays bounded however long the run.
class TagPrefetcher : public SongTagReader
{
public:
    // The file of an item, or empty when it is no song; runs on worker threads, so it must only
    // read shared data.
    using Resolve = std::function<QString(const QString &item)>;

    // Installs itself as lists' tag reader until destroyed (which stops and joins the workers).
    // Does nothing when lists has no tag reader or expected (the length of the run, as far as
    // it is known) is too short to pay for workers. While the GUI thread waits for a worker that
    // is still on the current file, pending events run through pump, as they would while the
    // GUI thread's own analyser searched the file.
    TagPrefetcher(SongLists &lists, qsizetype expected, Resolve resolve, EventPump *pump = nullptr);
    ~TagPrefetcher() override;
    TagPrefetcher(const TagPrefetcher &) = delete;
    TagPrefetcher &operator=(const TagPrefetcher &) = delete;

    // Whether workers run at all; without them pushing is pointless.
    bool active() const { return !m_workers.empty(); }
    // Whether one more item may be pushed now.
    bool wantsMore();
    // The next item ahead (the caller's own text for it, handed to resolve).
    void push(const QString &item);
    // The item whose entry is made next.
    void setCurrent(qsizetype index) { m_current = index; }

    std::optional<SongTag> readTag(const QString &fileName) override;
    // Whether a worker opened fileName as the current item's file and read it cleanly, so it
    // is a regular file and the caller need not look at it again. Waits, as readTag does, for a
    // worker still on it; false when no worker has taken it (readTag then reads it here).
    bool openedAsRegularFile(const QString &fileName);

    // Worker threads for a run of count items (none for short runs, where they only cost).
    static int workersFor(qsizetype count);
    static constexpr qsizetype window() { return 2048; }

private:
    enum State : int { Free, Pending, Working, Read, LeftToGui, Taken };
    // A slot's text is written by the GUI thread only while it is Free, its results by the
    // worker that moved it from Pending to Working; the state hands them over.
    struct Item
    {
        std::atomic<int> state{Free};
        QString text;
        QString fileName;
        std::optional<SongTag> tag;
    };
    Item &slot(qsizetype index) { return m_items[std::size_t(index % window())]; }
    // The current item while it is in the window, else null.
    Item *currentItem();
    void waitWhileWorking(const Item &item);
    const Item &slot(qsizetype index) const { return m_items[std::size_t(index % window())]; }
    void work();

    SongLists &m_lists;
    SongTagReader *m_fallback;
    EventPump *m_pump;
    Resolve m_resolve;
    CodePage m_codePage;
    ID3v2Use m_id3v2Use = ID3v2Use::Never;
    std::unique_ptr<Item[]> m_items;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // items were pushed, or stop
    qsizetype m_pushed = 0;         // items pushed so far (written by the GUI thread only)
    qsizetype m_next = 0;           // the next item a worker takes
    int m_sleeping = 0;             // workers waiting for items
    bool m_stop = false;
    std::atomic<bool> m_stopping{false};
    bool m_refilling = true;
    std::vector<std::thread> m_workers;
    qsizetype m_current = -1;
};
