#pragma once

#include "base/CodePage.h"
#include "select/MaskRules.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class EventPump;
class Prompts;

// Reads the files of an ID3-mode run. Worker threads, each with an analyser of its own, read
// ahead of the run; the run takes the results in list order on its own thread. A file a worker
// could not load cleanly is read again on the run's thread by an analyser that asks the
// read-error question, so questions come in list order, exactly where a run without workers
// would ask them, and the fields are what that run would see.
class GroupTagReader
{
public:
    // files[i] is the file of item i; an empty name marks an item that is not read (an entry
    // already selected). prompts and pump go to the run thread's analyser (either may be null);
    // pump also runs while the run waits for a worker. workers 0 reads everything on the run's
    // thread. Every analyser reads with codePage.
    GroupTagReader(std::vector<QString> files, Prompts *prompts, EventPump *pump, int workers,
                   const CodePage &codePage = CodePage());
    ~GroupTagReader();
    GroupTagReader(const GroupTagReader &) = delete;
    GroupTagReader &operator=(const GroupTagReader &) = delete;

    // The fields of item i. Call with increasing i, from the thread that made the reader.
    TagFields read(std::size_t i);

    // Worker threads for a run over count files.
    static int workersFor(std::size_t count);

private:
    enum State : int { Pending, Working, Read, NotClean, Taken };
    struct Item
    {
        std::atomic<int> state{Pending};
        TagFields fields;
    };
    void work();
    TagFields readHere(std::size_t i);

    std::vector<QString> m_files;
    Prompts *m_prompts;
    EventPump *m_pump;
    CodePage m_codePage;
    std::unique_ptr<Item[]> m_items;
    std::atomic<std::size_t> m_next{0};
    std::atomic<std::size_t> m_taken{0}; // items below this are done with
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_advanced; // m_taken moved on, or stop
    int m_sleeping = 0;                 // workers waiting on m_advanced
    std::vector<std::thread> m_workers;
};
