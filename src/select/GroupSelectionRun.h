#pragma once

#include "base/CodePage.h"
#include "select/GroupSelectOptions.h"

#include <functional>

class EventPump;
class ProgressGauge;
class Prompts;
class SongLists;

// One run of group selection over the available songs list, from the moment the user confirmed
// the dialog: the hourglass cursor, the gauge, Select none when asked, the tests of the chosen
// mode, the selection. It only ever adds to the selection of the available songs list.
//
// The rules run on a worker thread over a copy of the names (and the files are read on worker
// threads in the ID3 modes), while this thread waits, moving the gauge and running pump so the
// window stays painted. The pump must deliver no user input: nothing may change the list while
// the run lasts. Read-error questions come on this thread, in list order, with the selection made
// so far already shown.
class GroupSelectionRun
{
public:
    // gauge, prompts and pump may be null (nothing shown, nothing asked, nothing pumped).
    GroupSelectionRun(SongLists &lists, ProgressGauge *gauge, Prompts *prompts, EventPump *pump);

    // Worker threads reading files in the ID3 modes; -1 (the default) picks them by the length
    // of the list, 0 reads every file on this thread.
    void setTagWorkers(int workers) { m_tagWorkers = workers; }
    // The ID3v1 code page the tags are read with.
    void setCodePage(const CodePage &page) { m_codePage = page; }

    void run(const GroupSelectOptions &options);

private:
    void setGauge(std::int64_t done, std::int64_t total);

    SongLists &m_lists;
    ProgressGauge *m_gauge;
    Prompts *m_prompts;
    EventPump *m_pump;
    int m_tagWorkers = -1;
    CodePage m_codePage;
    int m_percent = -1;
};
