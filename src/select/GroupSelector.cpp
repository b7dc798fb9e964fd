/*
 * Decides for every entry of a list whether its names qualify it for selection, either as repeats
 * of earlier names or by passing the masks. nameVerdicts picks the mode. The duplicate path turns
 * names into keys first and then combines the answers of one index per compared name, while the
 * mask path tests each entry on its own. A caller may also record the keys itself, in list order,
 * and go straight to duplicateVerdicts. Verdicts are indexed by row, and rows already selected
 * stay 0.
 */
#include "select/GroupSelector.h"

#include "select/DuplicateIndex.h"
#include "select/SelectText.h"

#include <exception>
#include <thread>

GroupSelector::GroupSelector(const GroupSelectOptions &options)
    : m_options(options), m_rules(options)
{
}

// In duplicate mode this is an upper bound: selected rows are not recorded, so they add nothing to
// the counter. With both names compared, 1000 entries give 4000.
std::int64_t GroupSelector::progressTotal(std::size_t entries) const
{
    if (!m_options.duplicates)
        return std::int64_t(entries);
    // Each name index walks its texts twice.
    return 2 * std::int64_t(entries) *
           ((m_options.dupSongname ? 1 : 0) + (m_options.dupFilename ? 1 : 0));
}

std::vector<char> GroupSelector::nameVerdicts(std::span<const GroupEntry> entries,
                                              std::atomic<std::int64_t> *progress) const
{
    return m_options.duplicates ? duplicatesOf(entries, progress)
                                : maskVerdicts(entries, progress);
}

void GroupSelector::recordDuplicate(DuplicateKeys &keys, std::size_t row, QStringView songName,
                                    QStringView fileName) const
{
    // Song names decide alone; file names only where the song name matched, but every examined
    // entry's file name is recorded, so both indexes see the same texts and can be built at the
    // same time.
    const GroupSelectOptions &o = m_options;
    // One push per enabled list keeps position k the same entry in rows, songs and files.
    keys.rows.push_back(row);
    if (o.dupSongname)
        keys.songs.append(SelectText::songKey(songName, o.dupCaseSensitive, o.dupIgnoreSpecials,
                                              o.dupIgnoreNrs));
    if (o.dupFilename)
        keys.files.append(SelectText::fileKey(fileName, o.dupIgnoreSpecials, o.dupIgnoreNrs));
}

std::vector<char> GroupSelector::duplicatesOf(std::span<const GroupEntry> entries,
                                              std::atomic<std::int64_t> *progress) const
{
    DuplicateKeys keys;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].selected)
            recordDuplicate(keys, i, entries[i].songName, entries[i].fileName);
    return duplicateVerdicts(keys, entries.size(), progress);
}

std::vector<char> GroupSelector::duplicateVerdicts(const DuplicateKeys &keys, std::size_t entries,
                                                   std::atomic<std::int64_t> *progress) const
{
    const GroupSelectOptions &o = m_options;
    const auto songMatches = [&] {
        return DuplicateIndex::matches(keys.songs, o.dupWholeSongname, progress);
    };
    const auto fileMatches = [&] {
        return DuplicateIndex::matches(keys.files, o.dupWholeFilename, progress);
    };
    const std::size_t examined = keys.rows.size();
    std::vector<char> songs, files;
    // Both threads only read keys and each fills its own vector; the atomic counter is all they
    // both write.
    if (o.dupSongname && o.dupFilename && examined >= 20000) {
        std::exception_ptr failure;
        std::thread other([&] {
            try {
                files = fileMatches();
            } catch (...) {
                // An exception leaving a thread function would terminate the program, so it is
                // carried over and rethrown after the join.
                failure = std::current_exception();
            }
        });
        try {
            songs = songMatches();
        } catch (...) {
            // Destroying a joinable std::thread also terminates, so join before passing the
            // exception on.
            other.join();
            throw;
        }
        other.join();
        if (failure)
            std::rethrow_exception(failure);
    } else {
        if (o.dupSongname)
            songs = songMatches();
        if (o.dupFilename)
            files = fileMatches();
    }
    std::vector<char> verdict(entries, 0);
    // Index answers count recorded texts, not rows: with rows {0, 2, 5}, songs[2] belongs to entry
    // 5. A name not compared leaves its vector empty, and the short circuit keeps it from being
    // read.
    for (std::size_t k = 0; k < examined; ++k)
        verdict[keys.rows[k]] = (!o.dupSongname || songs[k]) && (!o.dupFilename || files[k]);
    return verdict;
}

std::vector<char> GroupSelector::maskVerdicts(std::span<const GroupEntry> entries,
                                              std::atomic<std::int64_t> *progress) const
{
    // Threads may write neighbouring char elements at once, which the packed bits of vector<bool>
    // would not allow.
    std::vector<char> verdict(entries.size(), 0);
    const auto work = [&](std::size_t from, std::size_t to) {
        std::int64_t pending = 0;
        for (std::size_t i = from; i < to; ++i) {
            if (!entries[i].selected)
                verdict[i] = m_rules.namesPass(entries[i].songName, entries[i].fileName);
            // Adding in batches keeps the threads from contending for the counter at every entry;
            // the rest follows after the loop.
            if (progress && ++pending == 4096) {
                progress->fetch_add(pending, std::memory_order_relaxed);
                pending = 0;
            }
        }
        if (progress)
            progress->fetch_add(pending, std::memory_order_relaxed);
    };
    // Entries are independent: long lists are split over a few threads.
    constexpr std::size_t PerThread = 65536;
    const std::size_t n = entries.size();
    const std::size_t threads =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()) > 1 ? 4 : 1,
                              std::max<std::size_t>(1, n / PerThread));
    if (threads <= 1) {
        work(0, n);
        return verdict;
    }
    std::vector<std::thread> pool;
    // Rounded up so no tail is lost: 200000 entries give 3 threads and chunks of 66667, the last
    // cut to 66666 by std::min.
    const std::size_t chunk = (n + threads - 1) / threads;
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(work, std::min(n, t * chunk), std::min(n, (t + 1) * chunk));
    work(0, std::min(n, chunk));
    for (std::thread &t : pool)
        t.join();
    return verdict;
}
