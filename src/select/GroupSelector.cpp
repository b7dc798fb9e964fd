/*
 * Gives one flag per entry, in list order, saying whether group selection should pick it.
 * nameVerdicts takes one of two paths: duplicate mode gathers the keys of the unselected entries
 * and has DuplicateIndex compare them, while mask mode tests each entry alone through m_rules.
 * Both paths may use extra threads on long lists; these share the read-only entries and options
 * and the atomic progress counter, write to separate results, and are joined before the verdicts
 * are returned.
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

std::int64_t GroupSelector::progressTotal(std::size_t entries) const
{
    // Mask mode counts every entry, already selected ones too. With both duplicate tests on, 1000
    // entries give 2 * 1000 * 2 = 4000; with neither on, the total is 0.
    if (!m_options.duplicates)
        return std::int64_t(entries);
    // Each name index walks its texts twice.
    return 2 * std::int64_t(entries) *
           ((m_options.dupSongname ? 1 : 0) + (m_options.dupFilename ? 1 : 0));
}

std::vector<char> GroupSelector::nameVerdicts(std::span<const GroupEntry> entries,
                                              std::atomic<std::int64_t> *progress) const
{
    return m_options.duplicates ? duplicateVerdicts(entries, progress)
                                : maskVerdicts(entries, progress);
}

std::vector<char> GroupSelector::duplicateVerdicts(std::span<const GroupEntry> entries,
                                                   std::atomic<std::int64_t> *progress) const
{
    const GroupSelectOptions &o = m_options;
    std::vector<char> verdict(entries.size(), 0);
    std::vector<std::size_t> examined;
    examined.reserve(entries.size());
    // Unselected entries start as passing and can only lose that below, so with neither name test
    // on they all pass.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].selected) {
            examined.push_back(i);
            verdict[i] = 1;
        }

    // Song names decide alone; file names only where the song name matched, but every examined
    // entry's file name is recorded, so both indexes see the same texts and can be built at the
    // same time.
    const auto matchesOf = [&](bool whole, auto &&key) {
        std::vector<QString> texts;
        texts.reserve(examined.size());
        for (std::size_t i : examined)
            texts.push_back(key(entries[i]));
        return DuplicateIndex::matches(texts, whole, progress);
    };
    const auto songMatches = [&] {
        return matchesOf(o.dupWholeSongname, [&](const GroupEntry &e) {
            return SelectText::songKey(e.songName, o.dupCaseSensitive, o.dupIgnoreSpecials,
                                       o.dupIgnoreNrs);
        });
    };
    const auto fileMatches = [&] {
        return matchesOf(o.dupWholeFilename, [&](const GroupEntry &e) {
            return SelectText::fileKey(e.fileName, o.dupIgnoreSpecials, o.dupIgnoreNrs);
        });
    };
    std::vector<char> songs, files;
    if (o.dupSongname && o.dupFilename && examined.size() >= 20000) {
        std::exception_ptr failure;
        std::thread other([&] {
            // An exception that leaves a thread's function ends the program, so it is carried over
            // and rethrown on the calling thread.
            try {
                files = fileMatches();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        try {
            songs = songMatches();
        } catch (...) {
            // The other thread still writes to files and failure, and destroying a joinable
            // std::thread calls std::terminate.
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
    // Index k counts examined entries, not list rows: with examined {0, 2, 5} and songs {1, 0, 1},
    // row 2 loses its verdict. The vector of a test that is off stays empty, so the option must be
    // checked before indexing.
    for (std::size_t k = 0; k < examined.size(); ++k)
        if ((o.dupSongname && !songs[k]) || (o.dupFilename && !files[k]))
            verdict[examined[k]] = 0;
    return verdict;
}

std::vector<char> GroupSelector::maskVerdicts(std::span<const GroupEntry> entries,
                                              std::atomic<std::int64_t> *progress) const
{
    std::vector<char> verdict(entries.size(), 0);
    const auto work = [&](std::size_t from, std::size_t to) {
        std::int64_t pending = 0;
        for (std::size_t i = from; i < to; ++i) {
            if (!entries[i].selected)
                verdict[i] = m_rules.namesPass(entries[i].songName, entries[i].fileName);
            // Counting in batches keeps the threads from contending for the shared counter at each
            // entry; the rest is added after the loop.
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
    // Rounded up so that no entry is left over: 200000 entries give 3 threads and chunks of 66667,
    // the last one cut short by min. Below 131072 entries the calling thread does everything.
    const std::size_t chunk = (n + threads - 1) / threads;
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(work, std::min(n, t * chunk), std::min(n, (t + 1) * chunk));
    work(0, std::min(n, chunk));
    for (std::thread &t : pool)
        t.join();
    return verdict;
}
