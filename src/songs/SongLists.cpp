#include "songs/SongLists.h"
#include "base/FileNames.h"

#include "base/EventPump.h"
#include "base/FileNames.h"

#include <QCollator>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <optional>
#include <thread>

namespace {

// Below this many entries one thread sorts faster than several.
constexpr std::size_t kParallelSortRows = 20000;
// Both the length of the first sorted runs and the size of the pieces a merge is cut into.
constexpr std::size_t kSortRun = 4096;

// Runs work(0) .. work(count - 1) on this thread and up to seven more, each taking the next
// index as it comes free; alone runs everything here.
template <class Work> void parallelFor(std::size_t count, bool alone, const Work &work)
{
    // The shared counter gives each index to exactly one thread. Calls of work() overlap in time,
    // so each may write only to its own part of the data.
    std::atomic<std::size_t> next{0};
    const auto loop = [&] {
        for (std::size_t i = next++; i < count; i = next++)
            work(i);
    };
    // The calling thread works too, so 5 tasks on 8 cores start 4 helpers. The test for 0 keeps
    // count - 1 from wrapping round.
    const std::size_t helpers =
        alone
            ? 0
            : std::min<std::size_t>(count > 0 ? count - 1 : 0,
                                    std::size_t(std::clamp(QThread::idealThreadCount(), 1, 8) - 1));
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t)
        threads.emplace_back(loop);
    loop();
    // Returns only when all work is done, so callers may pass lambdas that capture locals by
    // reference, and the next merge round sees the finished results of the last.
    for (std::thread &t : threads)
        t.join();
}

// Locale-aware and case-sensitive. Under the C locale Qt compares code points, which is not a
// useful order for people, so that case uses English rules.
QCollator songCollator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    return collator;
}

} // namespace

SongLists::SongLists(QObject *parent)
    : QObject(parent), m_availableSelection(&m_available), m_playListSelection(&m_playList)
{
    for (SongListModel *model : {&m_available, &m_playList})
        connect(model, &SongListModel::contentChanged, this, &SongLists::listChanged);
    for (QItemSelectionModel *sel : {&m_availableSelection, &m_playListSelection})
        connect(sel, &QItemSelectionModel::selectionChanged, this, &SongLists::listChanged);
    const auto unsorted = [this] {
        if (m_sorting || m_sortColumn < 0)
            return;
        m_sortColumn = -1;
        Q_EMIT availableSortChanged();
    };
    connect(&m_available, &QAbstractItemModel::rowsInserted, this, unsorted);
    connect(&m_available, &QAbstractItemModel::rowsMoved, this, unsorted);
    connect(&m_available, &QAbstractItemModel::modelReset, this, unsorted);
    connect(&m_available, &QAbstractItemModel::layoutChanged, this, unsorted);
}

void SongLists::setEventPump(EventPump *pump)
{
    m_pump = pump;
    // The hook points into these lists: it goes with them, or with the next pump set.
    m_pumpHook.reset();
    if (m_pump)
        m_pumpHook = m_pump->addBeforeEvents([this] {
            m_available.flushIfDue();
            m_playList.flushIfDue();
        });
}

void SongLists::flush()
{
    m_available.flush();
    m_playList.flush();
}

QString SongLists::songNameFor(const QString &fileName, const QString &givenName,
                               const std::optional<SongTag> &tag)
{
    // A tag wins over the given name, and that over the file name. A tag with only one usable
    // field gives that field alone; one holding just blanks counts as no tag.
    if (tag) {
        const QString artist = tag->artist.trimmed();
        const QString title = tag->title.trimmed();
        if (!artist.isEmpty() && !title.isEmpty())
            return artist + QStringLiteral(" - ") + title;
        if (!artist.isEmpty())
            return artist;
        if (!title.isEmpty())
            return title;
    }
    if (!givenName.isEmpty())
        return givenName;
    return FileNames::baseNameWithoutExtension(fileName);
}

SongId SongLists::addSongEntry(Target target, const QString &fileName, const QString &givenName,
                               bool readTag)
{
    // Only regular files (or links to them) are songs: a FIFO or device would block a reader.
    if (!FileNames::isRegularFile(fileName))
        return NoSong;
    return addCheckedSongEntry(target, fileName, givenName, readTag);
}

SongId SongLists::addCheckedSongEntry(Target target, const QString &fileName,
                                      const QString &givenName, bool readTag)
{
    // The caller must already have made sure that fileName is a regular file, as addSongEntry()
    // does; nothing here tests it again.
    std::optional<SongTag> tag;
    if (readTag && m_tagReader)
        tag = m_tagReader->readTag(fileName);
    const QString name = songNameFor(fileName, givenName, tag);
    // New songs go to the end of the available list but to the top of the play list.
    const SongId id = target == Target::Available ? m_available.appendDeferred(name, fileName)
                                                  : m_playList.insert(0, name, fileName);
    // Pumping may run other commands that remove the entry again, so a caller should look the
    // returned id up with rowOf() before relying on it.
    if (m_pump)
        m_pump->pump();
    return id;
}

SongId SongLists::selectedInPlayList() const
{
    const int row = selectedPlayListRow();
    return row < 0 ? NoSong : m_playList.idAt(row);
}

int SongLists::selectedPlayListRow() const
{
    const_cast<SongLists *>(this)->flush();
    const QModelIndexList rows = m_playListSelection.selectedRows();
    // selectedRows() reports a row only when all its columns are selected, which is why
    // selectInPlayList() selects with the Rows flag.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void SongLists::selectInPlayList(int row)
{
    flush();
    // A row outside the list clears the selection; removeSelectedFromPlayList() uses this with -1
    // when its only entry goes.
    if (row < 0 || row >= m_playList.count()) {
        m_playListSelection.clearSelection();
        return;
    }
    const QModelIndex idx = m_playList.index(row, 0);
    m_playListSelection.setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
}

QList<int> SongLists::selectedAvailableRows() const
{
    const_cast<SongLists *>(this)->flush();
    QList<int> rows;
    for (const QItemSelectionRange &range : m_availableSelection.selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.append(r);
    // Ranges come in no set order and may touch the same row in different columns. Callers need
    // ascending rows without repeats: the block move searches them by bisection.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void SongLists::sortAvailable(int column)
{
    if (column < SongListModel::SongNameColumn || column > SongListModel::FileNameColumn)
        return; // no entry has a further sub-item: every pair compares equal
    m_available.flush();
    const std::size_t n = std::size_t(m_available.count());
    const bool byName = column == SongListModel::SongNameColumn;

    // Sort keys are made, and runs sorted and merged, on several threads (each with a collator
    // of its own) that take the next piece of work as they come free, so a thread the machine
    // holds back delays no one. Runs are merged left before right on equal keys, which keeps the
    // order of a single stable sort.
    std::vector<std::optional<QCollatorSortKey>> keys(n);
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    const auto less = [&keys](int a, int b) {
        return keys[std::size_t(a)]->compare(*keys[std::size_t(b)]) < 0;
    };
    const std::size_t run = std::max<std::size_t>(kSortRun, 1);
    const std::size_t runs = (n + run - 1) / run;
    parallelFor(n < kParallelSortRows ? 1 : runs, n < kParallelSortRows, [&](std::size_t r) {
        thread_local std::optional<QCollator> collator;
        if (!collator)
            collator = songCollator();
        const std::size_t first = n < kParallelSortRows ? 0 : r * run;
        const std::size_t last = n < kParallelSortRows ? n : std::min(n, first + run);
        for (std::size_t i = first; i < last; ++i)
            keys[i] = collator->sortKey(byName ? m_available.songNameAt(int(i))
                                               : m_available.fileNameAt(int(i)));
        std::stable_sort(order.begin() + std::ptrdiff_t(first),
                         order.begin() + std::ptrdiff_t(last), less);
    });
    if (n >= kParallelSortRows) {
        // Each round merges neighbouring runs into the other buffer, every merge cut into
        // pieces of about kSortRun outputs; a piece starts where the stable merge would be
        // after that many outputs (found by bisection), so the pieces run on any thread.
        std::vector<int> other(n);
        for (std::size_t width = run; width < n; width *= 2) {
            const std::size_t pairLength = 2 * width;
            const std::size_t piecesPerPair = (pairLength + run - 1) / run;
            const std::size_t pairs = (n + pairLength - 1) / pairLength;
            parallelFor(pairs * piecesPerPair, false, [&](std::size_t task) {
                const std::size_t first = (task / piecesPerPair) * pairLength;
                const std::size_t middle = std::min(n, first + width);
                const std::size_t last = std::min(n, first + pairLength);
                const int *a = order.data() + first;
                const int *b = order.data() + middle;
                const std::size_t na = middle - first;
                const std::size_t nb = last - middle;
                // The number of outputs taken from a when d outputs are made.
                const auto fromA = [&](std::size_t d) {
                    std::size_t lo = d > nb ? d - nb : 0;
                    std::size_t hi = std::min(d, na);
                    while (lo < hi) {
                        const std::size_t mid = (lo + hi + 1) / 2;
                        if (d - mid >= nb || !less(b[d - mid], a[mid - 1]))
                            lo = mid;
                        else
                            hi = mid - 1;
                    }
                    return lo;
                };
                const std::size_t piece = task % piecesPerPair;
                const std::size_t d0 = std::min(na + nb, piece * run);
                const std::size_t d1 = std::min(na + nb, d0 + run);
                if (d0 >= d1)
                    return;
                const std::size_t i0 = fromA(d0);
                const std::size_t i1 = fromA(d1);
                std::merge(a + i0, a + i1, b + (d0 - i0), b + (d1 - i1),
                           other.begin() + std::ptrdiff_t(first + d0), less);
            });
            order.swap(other);
        }
    }
    if (!std::is_sorted(order.begin(), order.end())) {
        m_sorting = true;
        m_available.reorder(order);
        m_sorting = false;
    }
    m_sortColumn = column;
    Q_EMIT availableSortChanged();
}

int SongLists::dropOnAvailable(SongListModel *source, int targetRow)
{
    if (source == &m_available) {
        moveSelectedAvailable(targetRow);
        return -1;
    }
    if (source == &m_playList) {
        // A drop from the play list removes the entry there and adds nothing here. The target is
        // kept by id, as the removal may stop the player and that may change this list; rowOf()
        // gives -1 for NoSong.
        const SongId target = targetRow >= 0 && targetRow < m_available.count()
                                  ? m_available.at(targetRow).id
                                  : NoSong;
        removeSelectedFromPlayList();
        return m_available.rowOf(target);
    }
    return -1;
}

int SongLists::dropOnPlayList(SongListModel *source, int targetRow)
{
    if (source == &m_playList) {
        movePlayListEntry(targetRow);
        return selectedPlayListRow();
    }
    if (source == &m_available) {
        if (!allowed(Protection::Action::AddSel))
            return -1;
        // Stays -1 when there is nothing to copy and no valid drop target.
        int result = -1;
        copySelectedToPlayList(targetRow, result);
        return result;
    }
    return -1;
}

void SongLists::moveSelectedAvailable(int targetRow)
{
    const QList<int> selected = selectedAvailableRows();
    if (selected.isEmpty())
        return;
    // The block goes before the first unselected entry from the drop target on.
    SongId anchor = NoSong;
    if (targetRow >= 0) {
        // With rows 1 and 3 selected and a drop on row 1, the anchor is row 2 and the new order is
        // 0, 1, 3, 2, 4. A target outside the list, or with only selected rows after it, leaves no
        // anchor and the block goes to the end.
        for (int r = targetRow; r < m_available.count(); ++r) {
            if (!std::binary_search(selected.begin(), selected.end(), r)) {
                anchor = m_available.at(r).id;
                break;
            }
        }
    }
    std::vector<SongListModel::NewEntry> block;
    std::vector<SongId> ids;
    block.reserve(std::size_t(selected.size()));
    for (int r : selected) {
        const SongEntry &e = m_available.at(r);
        block.push_back({e.songName, e.fileName});
        ids.push_back(e.id);
    }
    m_available.removeIds(ids);
    // The row is looked up after the removal, which may have shifted the anchor; being unselected,
    // it was not removed itself.
    const int at = anchor == NoSong ? m_available.count() : m_available.rowOf(anchor);
    m_available.insert(at, block);
    // Both columns are covered, so the moved entries are selected as whole rows.
    m_availableSelection.select(
        QItemSelection(m_available.index(at, 0), m_available.index(at + int(block.size()) - 1, 1)),
        QItemSelectionModel::ClearAndSelect);
}

void SongLists::movePlayListEntry(int targetRow)
{
    const int from = selectedPlayListRow();
    if (from < 0)
        return;
    const SongEntry moved = m_playList.at(from);
    const bool wasCurrent = moved.id == m_current;
    const int at =
        targetRow >= 0 && targetRow < m_playList.count() ? targetRow : m_playList.count();
    // The new entry is made before the old one goes, so m_current can be passed on without a gap.
    // Moving B in A B C D onto D gives A B C B D for a moment, then A C B D.
    const SongId made = m_playList.insert(at, moved.songName, moved.fileName);
    if (wasCurrent)
        m_current = made;
    // Looked up again because an insertion at or above the old entry pushes it down.
    m_playList.removeAt(m_playList.rowOf(moved.id));
    selectInPlayList(m_playList.rowOf(made));
}

void SongLists::copySelectedToPlayList(int targetRow, int &resultRow)
{
    SongId target =
        targetRow >= 0 && targetRow < m_playList.count() ? m_playList.at(targetRow).id : NoSong;
    const QList<int> selected = selectedAvailableRows();
    // Goes backwards, each copy landing before the one made last: A, B, C dropped on X are
    // inserted as C, B, A and read A B C X. At the end target is the topmost copy.
    for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
        const SongEntry &e = m_available.at(*it);
        const int at = target == NoSong ? m_playList.count() : m_playList.rowOf(target);
        target = m_playList.insert(at, e.songName, e.fileName);
    }
    if (target == NoSong)
        return;
    resultRow = m_playList.rowOf(target);
    selectInPlayList(resultRow);
}

void SongLists::removeSelectedFromPlayList()
{
    // Whatever happens below, the player buttons follow the lists afterwards.
    struct RunListChangeRule
    {
        SongLists &lists;
        ~RunListChangeRule() { Q_EMIT lists.listChanged(); }
    } rule{*this};
    const int row = selectedPlayListRow();
    if (row < 0 || !allowed(Protection::Action::RemoveSel))
        return;
    const SongId doomed = m_playList.at(row).id;
    // The neighbour is selected while the entry still exists: the next one, or the previous one at
    // the end of the list.
    if (row + 1 < m_playList.count())
        selectInPlayList(row + 1);
    else
        selectInPlayList(row - 1);
    if (doomed == m_current)
        stopCurrentSong();
    // Stopping the player may have changed the list, so the row is looked up by id; if the entry
    // has gone, removeAt() ignores the -1.
    m_playList.removeAt(m_playList.rowOf(doomed));
}

void SongLists::removeAllFromPlayList()
{
    if (m_current != NoSong)
        stopCurrentSong();
    m_playList.clear();
    // clear() does not signal when no committed row was there, so the buttons are updated
    // explicitly.
    Q_EMIT listChanged();
}

void SongLists::stopCurrentSong()
{
    // A refused Stop leaves the player playing on; the entry goes all the same, so the current
    // song must not keep pointing at it.
    if (m_stopPlayer)
        m_stopPlayer();
    m_current = NoSong;
}

PlayerButtons SongLists::playerButtons() const
{
    PlayerButtons b;
    const int row = selectedPlayListRow();
    const bool historyBack = m_history.size() >= 2;
    if (row >= 0) {
        b.play = true;
        b.back = row > 0 || historyBack;
        // A single entry allows next although no row follows it; in a longer list the last row
        // does not.
        b.next = m_playList.count() == 1 || row + 1 < m_playList.count();
    } else {
        b.back = historyBack;
        // Without a selected entry, next depends on the available list having songs.
        b.next = !m_available.isEmpty();
    }
    return b;
}
