/*
 * Keeps the list in two stores: the rows views have been told of, and behind them the rows
 * appended since. flush() moves the second into the first as one announced block. Inserting,
 * removing and reordering flush first, so that row numbers mean the same to callers and views,
 * while clear() simply drops what is pending. Deferred appends reach flush() through a queued call
 * and, when the last commit is too recent, a single-shot timer.
 */
#include "songs/SongListModel.h"

#include "base/EventPump.h"

#include <algorithm>
#include <unordered_set>

SongId SongListModel::s_lastId = 0;

SongListModel::SongListModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_entries.setFolders(m_folders);
    m_pending.setFolders(m_folders);
    // Started here so that elapsed() has a valid start before the first flush.
    m_sinceCommit.start();
    m_commitTimer.setSingleShot(true);
    connect(&m_commitTimer, &QTimer::timeout, this, &SongListModel::flush);
}

std::vector<SongEntry> SongListModel::entries() const
{
    // Commits pending rows, so even this const call can emit row signals and contentChanged().
    const_cast<SongListModel *>(this)->flush();
    std::vector<SongEntry> all;
    all.reserve(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        all.push_back(m_entries.entry(i));
    return all;
}

std::vector<SongEntry> SongListModel::entries(EventPump *pump) const
{
    if (!pump)
        return entries();
    constexpr std::size_t Piece = 16384;
    auto *self = const_cast<SongListModel *>(this);
    bool changed = false;
    const auto note = [&changed] { changed = true; };
    const QMetaObject::Connection watched[] = {
        connect(self, &QAbstractItemModel::rowsInserted, self, note),
        connect(self, &QAbstractItemModel::rowsRemoved, self, note),
        connect(self, &QAbstractItemModel::rowsMoved, self, note),
        connect(self, &QAbstractItemModel::modelReset, self, note),
        connect(self, &QAbstractItemModel::layoutChanged, self, note),
        connect(self, &QAbstractItemModel::dataChanged, self, note),
    };
    std::vector<SongEntry> all;
    for (;;) {
        // Flushing emits rowsInserted, so the flag is reset after it; the other order would take
        // the flush for a change and waste a round.
        self->flush();
        changed = false;
        all.clear();
        all.reserve(m_entries.size());
        while (!changed && all.size() < m_entries.size()) {
            const std::size_t end = std::min(m_entries.size(), all.size() + Piece);
            for (std::size_t i = all.size(); i < end; ++i)
                all.push_back(m_entries.entry(i));
            // There is no pump after the last piece, so nothing can slip in between it and the
            // check below. A list of 40,000 entries is copied in three pieces with two pumps.
            if (all.size() < m_entries.size())
                pump->pump();
        }
        // Deferred appends made during a pump emit no signal yet, so m_pending has to be looked at
        // as well.
        if (!changed && m_pending.empty())
            break;
    }
    // note refers to a local variable, so these connections must be gone before the function
    // returns.
    for (const QMetaObject::Connection &c : watched)
        disconnect(c);
    return all;
}

int SongListModel::rowCount(const QModelIndex &parent) const
{
    // Committed rows only, unlike count(): a view may not see a row before beginInsertRows() has
    // announced it.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int SongListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SongListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const auto row = std::size_t(index.row());
        return index.column() == SongNameColumn ? m_entries.songName(row) : m_entries.fileName(row);
    }
    return {};
}

QVariant SongListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case SongNameColumn:
        return QStringLiteral("Songname");
    case FileNameColumn:
        return QStringLiteral("Filename");
    default:
        return {};
    }
}

Qt::ItemFlags SongListModel::flags(const QModelIndex &index) const
{
    // Only the root accepts drops, so a drop lands between rows or on the empty area and not onto
    // an entry.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

int SongListModel::rowOf(SongId id) const
{
    if (id == NoSong)
        return -1;
    // The entry just made sits at one end in nearly every call (appended, or put at the top).
    if (!isEmpty() && idAt(count() - 1) == id)
        return count() - 1;
    if (!isEmpty() && idAt(0) == id)
        return 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries.id(i) == id)
            return int(i);
    // Pending rows are numbered after the committed ones: with 100 committed, the third pending
    // row is row 102.
    for (std::size_t i = 0; i < m_pending.size(); ++i)
        if (m_pending.id(i) == id)
            return int(m_entries.size() + i);
    return -1;
}

SongId SongListModel::insert(int row, const QString &songName, const QString &fileName)
{
    const NewEntry one{songName, fileName};
    return insert(row, std::span<const NewEntry>(&one, 1));
}

SongId SongListModel::appendDeferred(const QString &songName, const QString &fileName)
{
    const SongId id = nextId();
    m_pending.append(m_pending.make(id, songName, fileName));
    // One queued call serves all appends made before the event loop gets to it. It clears the flag
    // first, so a later append queues a new one.
    if (!m_flushQueued) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_flushQueued = false;
                flushIfDue();
            },
            Qt::QueuedConnection);
    }
    return id;
}

bool SongListModel::commitDue() const
{
    return m_entries.size() < std::size_t(ShortList) || m_sinceCommit.elapsed() >= CommitIntervalMs;
}

void SongListModel::flushIfDue()
{
    if (m_pending.empty())
        return;
    if (commitDue()) {
        flush();
    } else if (!m_commitTimer.isActive()) {
        // If the last commit was 30 ms ago, the timer runs for 70 ms. The lower bound of 0 covers
        // the interval running out between commitDue() and this line.
        m_commitTimer.start(std::max<int>(0, CommitIntervalMs - int(m_sinceCommit.elapsed())));
    }
}

void SongListModel::flush()
{
    if (m_pending.empty())
        return;
    m_commitTimer.stop();
    const int first = int(m_entries.size());
    // The last row is inclusive: 64 committed and 3 pending rows announce rows 64 to 66.
    beginInsertRows({}, first, first + int(m_pending.size()) - 1);
    m_entries.takeAll(m_pending);
    endInsertRows();
    m_sinceCommit.restart();
    Q_EMIT contentChanged();
}

SongId SongListModel::insert(int row, std::span<const NewEntry> entries)
{
    // Has to precede the clamp, since count() includes pending rows and a row among them would lie
    // past what views know.
    flush();
    if (entries.empty())
        return NoSong;
    row = std::clamp(row, 0, count());
    beginInsertRows({}, row, row + int(entries.size()) - 1);
    std::vector<PackedSongs::Row> made;
    made.reserve(entries.size());
    for (const NewEntry &e : entries)
        made.push_back(m_entries.make(nextId(), e.songName, e.fileName));
    const SongId first = made.front().id;
    m_entries.insert(std::size_t(row), made);
    endInsertRows();
    Q_EMIT contentChanged();
    return first;
}

void SongListModel::removeAt(int row, int n)
{
    flush();
    // A range reaching past the end is refused whole, not trimmed: row 8 with n = 3 in a list of
    // 10 removes nothing.
    if (row < 0 || n <= 0 || row + n > count())
        return;
    beginRemoveRows({}, row, row + n - 1);
    m_entries.erase(std::size_t(row), std::size_t(row + n));
    endRemoveRows();
    Q_EMIT contentChanged();
}

void SongListModel::removeIds(std::span<const SongId> ids)
{
    flush();
    if (ids.empty())
        return;
    // Ids given twice or not in the list have no effect.
    const std::unordered_set<SongId> doomed(ids.begin(), ids.end());
    // Remove runs of adjacent rows from the back, one signal pair per run.
    bool removed = false;
    // Going backwards keeps the rows still to be checked at their numbers: for rows 1, 2 and 5,
    // row 5 goes first, then 1 to 2 as one run.
    int row = count() - 1;
    while (row >= 0) {
        if (!doomed.count(m_entries.id(std::size_t(row)))) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && doomed.count(m_entries.id(std::size_t(first - 1))))
            --first;
        beginRemoveRows({}, first, row);
        m_entries.erase(std::size_t(first), std::size_t(row + 1));
        endRemoveRows();
        removed = true;
        row = first - 1;
    }
    if (removed)
        Q_EMIT contentChanged();
}

void SongListModel::clear()
{
    // Views never heard of these rows, so they go without a signal. A flushIfDue() call still
    // queued finds nothing pending and returns.
    m_pending.clear();
    m_commitTimer.stop();
    if (m_entries.empty()) {
        m_folders->clearIfUnused(true);
        return;
    }
    beginResetModel();
    m_entries.clear();
    // Comes after both stores are emptied, because they share this folder table.
    m_folders->clearIfUnused(true);
    endResetModel();
    Q_EMIT contentChanged();
}

void SongListModel::reorder(const std::vector<int> &order)
{
    flush();
    // order must name each old row exactly once; only its length is checked, and only in builds
    // with assertions.
    Q_ASSERT(order.size() == m_entries.size());
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The inverse of order, from old row to new: order {2, 0, 1} gives {1, 2, 0}, so the entry at
    // old row 2 is found at row 0.
    std::vector<int> newRowOf(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        newRowOf[std::size_t(order[i])] = int(i);
    m_entries.permute(order);
    // Read after layoutAboutToBeChanged(), since views may create persistent indexes in answer to
    // it. They still hold the old rows here.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &idx : from)
        to.append(index(newRowOf[std::size_t(idx.row())], idx.column()));
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    Q_EMIT contentChanged();
}
