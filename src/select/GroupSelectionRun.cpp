#include "select/GroupSelectionRun.h"

#include "base/BusyCursor.h"
#include "base/EventPump.h"
#include "base/ProgressGauge.h"
#include "base/Prompts.h"
#include "select/GroupSelector.h"
#include "select/GroupTagReader.h"
#include "songs/SongLists.h"

#include <QElapsedTimer>
#include <QItemSelection>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// Lists up to this length are decided on the run's own thread; longer ones on a worker, while
// the window is kept painted.
constexpr std::size_t InlineEntries = 5000;

// Hides the gauge on every way out of the run.
class GaugeShown
{
public:
    explicit GaugeShown(ProgressGauge *gauge) : m_gauge(gauge)
    {
        if (m_gauge)
            m_gauge->showGauge();
    }
    ~GaugeShown()
    {
        if (m_gauge)
            m_gauge->hideGauge();
    }
    GaugeShown(const GaugeShown &) = delete;
    GaugeShown &operator=(const GaugeShown &) = delete;

private:
    ProgressGauge *m_gauge;
};

// Passes every question on, showing the selection made so far first.
class FlushingPrompts : public Prompts
{
public:
    FlushingPrompts(Prompts &inner, std::function<void()> before)
        : m_inner(inner), m_before(std::move(before))
    {
    }
    Button message(Icon icon, const QString &title, const QString &text, Buttons buttons,
                   Button defaultButton) override
    {
        m_before();
        return m_inner.message(icon, title, text, buttons, defaultButton);
    }
    std::optional<FileAnswer> file(const FileRequest &request) override
    {
        m_before();
        return m_inner.file(request);
    }
    std::optional<QString> directory(const QString &title, const QString &start) override
    {
        m_before();
        return m_inner.directory(title, start);
    }
    std::optional<QString> text(const QString &title, const QString &label, const QString &initial,
                                bool password) override
    {
        m_before();
        return m_inner.text(title, label, initial, password);
    }
    std::optional<QFont> font(const QString &title, const QFont &initial) override
    {
        m_before();
        return m_inner.font(title, initial);
    }
    std::optional<QColor> color(const QString &title, const QColor &initial) override
    {
        m_before();
        return m_inner.color(title, initial);
    }

private:
    Prompts &m_inner;
    std::function<void()> m_before;
};

// Collects the rows to select and hands them to the selection model in blocks of neighbours.
class RowSelector
{
public:
    explicit RowSelector(SongLists &lists) : m_lists(lists) {}
    void add(int row)
    {
        if (m_last >= 0 && row == m_last + 1) {
            m_last = row;
            return;
        }
        closeRange();
        m_first = m_last = row;
    }
    void flush()
    {
        closeRange();
        if (m_pending.isEmpty())
            return;
        // One call: the selection model compares every call with the whole selection so far.
        m_lists.availableSelection().select(m_pending, QItemSelectionModel::Select);
        m_pending.clear();
    }

private:
    void closeRange()
    {
        if (m_first < 0)
            return;
        const SongListModel &model = m_lists.available();
        m_pending.append(QItemSelectionRange(model.index(m_first, 0),
                                             model.index(m_last, SongListModel::ColumnCount - 1)));
        m_first = m_last = -1;
    }

    SongLists &m_lists;
    QItemSelection m_pending;
    int m_first = -1;
    int m_last = -1;
};

} // namespace

GroupSelectionRun::GroupSelectionRun(SongLists &lists, ProgressGauge *gauge, Prompts *prompts,
                                     EventPump *pump)
    : m_lists(lists), m_gauge(gauge), m_prompts(prompts), m_pump(pump)
{
}

void GroupSelectionRun::setGauge(std::int64_t done, std::int64_t total)
{
    const int percent = ProgressGauge::percentOf(done, total);
    if (percent == m_percent || !m_gauge)
        return;
    m_percent = percent;
    m_gauge->setPercent(percent);
}

void GroupSelectionRun::run(const GroupSelectOptions &options)
{
    BusyCursor cursor;
    GaugeShown gauge(m_gauge);
    m_percent = 0;
    try {
        m_lists.flush();
        if (options.clearSelection)
            m_lists.availableSelection().clearSelection();

        const SongListModel &model = m_lists.available();
        const int n = model.count();
        std::vector<char> selected(static_cast<std::size_t>(n), 0);
        for (const QItemSelectionRange &range : m_lists.availableSelection().selection())
            for (int r = range.top(); r <= range.bottom(); ++r)
                selected[std::size_t(r)] = 1;

        const GroupSelector selector(options);
        const bool tags = options.readsTags();
        const std::int64_t total = selector.progressTotal(std::size_t(n));
        // Duplicate mode needs only the texts it compares, which are much smaller than a copy of
        // every name on a long list; the other modes copy the names.
        std::vector<GroupEntry> entries;
        GroupSelector::DuplicateKeys keys;
        if (options.duplicates)
            keys.rows.reserve(std::size_t(n));
        else
            entries.resize(std::size_t(n));
        for (int r = 0; r < n; ++r) {
            const auto i = std::size_t(r);
            if (options.duplicates) {
                if (!selected[i]) {
                    const SongEntry e = model.at(r);
                    selector.recordDuplicate(keys, i, e.songName, e.fileName);
                }
            } else {
                const SongEntry e = model.at(r);
                entries[i].songName = e.songName;
                entries[i].fileName = e.fileName;
                entries[i].selected = selected[i];
            }
            if (m_pump && (r & 4095) == 4095)
                m_pump->pump();
        }

        // ID3 modes: every examined entry's file is read, also where a name mask failed. The
        // workers start reading at once.
        std::optional<FlushingPrompts> prompts;
        std::optional<GroupTagReader> reader;
        RowSelector select(m_lists);
        if (tags) {
            std::vector<QString> files(static_cast<std::size_t>(n));
            for (int r = 0; r < n; ++r)
                if (!entries[std::size_t(r)].selected)
                    files[std::size_t(r)] = entries[std::size_t(r)].fileName;
            if (m_prompts)
                prompts.emplace(*m_prompts, [&select] { select.flush(); });
            const int workers =
                m_tagWorkers >= 0 ? m_tagWorkers : GroupTagReader::workersFor(std::size_t(n));
            reader.emplace(std::move(files), prompts ? &*prompts : nullptr, m_pump, workers,
                           m_codePage);
        }

        // The rules over the names, on a worker thread for long lists (where they take time:
        // in the ID3 modes they never do).
        std::atomic<std::int64_t> progress{0};
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::vector<char> verdict;
        std::exception_ptr failure;
        const auto decide = [&] {
            try {
                verdict = options.duplicates
                              ? selector.duplicateVerdicts(keys, std::size_t(n), &progress)
                              : selector.nameVerdicts(entries, &progress);
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard lock(mutex);
            done = true;
            finished.notify_one();
        };
        // Short lists are decided at once: a thread would cost more than it saves.
        std::thread worker;
        if (std::size_t(n) < InlineEntries || tags)
            decide();
        else
            worker = std::thread(decide);
        while (worker.joinable()) {
            {
                std::unique_lock lock(mutex);
                if (finished.wait_for(lock, std::chrono::milliseconds(5), [&] { return done; }))
                    break;
            }
            if (!tags)
                setGauge(progress.load(std::memory_order_relaxed), total);
            if (m_pump)
                m_pump->pump();
        }
        if (worker.joinable())
            worker.join();
        if (failure)
            std::rethrow_exception(failure);

        if (!tags) {
            // Done with the names; letting them go takes a moment on a long list, as does
            // collecting the rows.
            std::vector<GroupEntry>().swap(entries);
            keys = {};
            for (int r = 0; r < n; ++r) {
                if (verdict[std::size_t(r)])
                    select.add(r);
                if (m_pump && (r & 4095) == 4095)
                    m_pump->pump();
            }
            setGauge(total, total);
            select.flush();
            return;
        }

        QElapsedTimer sinceFlush;
        sinceFlush.start();
        for (int r = 0; r < n; ++r) {
            setGauge(r, n - 1);
            const auto i = std::size_t(r);
            if (entries[i].selected)
                continue;
            try {
                const TagFields fields = reader->read(i);
                if (verdict[i] && selector.rules().tagPasses(fields))
                    select.add(r);
            } catch (const std::exception &) {
                // The entry stays as it was; the run goes on.
            }
            // Show what is selected so far now and then: the view follows without being told of
            // every row on its own.
            if (m_pump && sinceFlush.elapsed() >= 50) {
                select.flush();
                sinceFlush.restart();
            }
            if (m_pump)
                m_pump->pump();
        }
        select.flush();
    } catch (const std::exception &) {
        // A failure outside the entries ends the run; the gauge and cursor are reset below.
    }
}
