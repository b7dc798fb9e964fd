#include "songs/SongListModel.h"

#include <algorithm>
#include <unordered_set>

SongId SongListModel::s_lastId = 0;

SongListModel::SongListModel(QObject *parent) : QAbstractTableModel(parent) {}

int SongListModel::rowCount(const QModelIndex &parent) const
{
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
        const SongEntry &e = m_entries[std::size_t(index.row())];
        return index.column() == SongNameColumn ? e.songName : e.fileName;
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
    if (!isEmpty() && at(count() - 1).id == id)
        return count() - 1;
    if (!isEmpty() && at(0).id == id)
        return 0;
    const auto matches = [id](const SongEntry &e) { return e.id == id; };
    auto it = std::find_if(m_entries.begin(), m_entries.end(), matches);
    if (it != m_entries.end())
        return int(it - m_entries.begin());
    auto pending = std::find_if(m_pending.begin(), m_pending.end(), matches);
    return pending == m_pending.end() ? -1 : int(m_entries.size() + (pending - m_pending.begin()));
}

SongId SongListModel::insert(int row, const QString &songName, const QString &fileName)
{
    const NewEntry one{songName, fileName};
    return insert(row, std::span<const NewEntry>(&one, 1));
}

SongId SongListModel::appendDeferred(const QString &songName, const QString &fileName)
{
    m_pending.push_back(SongEntry{nextId(), songName, fileName});
    if (!m_flushQueued) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(this, &SongListModel::flush, Qt::QueuedConnection);
    }
    return m_pending.back().id;
}

void SongListModel::flush()
{
    m_flushQueued = false;
    if (m_pending.empty())
        return;
    const int first = int(m_entries.size());
    beginInsertRows({}, first, first + int(m_pending.size()) - 1);
    m_entries.insert(m_entries.end(), std::make_move_iterator(m_pending.begin()),
                     std::make_move_iterator(m_pending.end()));
    m_pending.clear();
    endInsertRows();
    Q_EMIT contentChanged();
}

SongId SongListModel::insert(int row, std::span<const NewEntry> entries)
{
    flush();
    if (entries.empty())
        return NoSong;
    row = std::clamp(row, 0, count());
    beginInsertRows({}, row, row + int(entries.size()) - 1);
    std::vector<SongEntry> made;
    made.reserve(entries.size());
    for (const NewEntry &e : entries)
        made.push_back(SongEntry{nextId(), e.songName, e.fileName});
    const SongId first = made.front().id;
    m_entries.insert(m_entries.begin() + row, std::make_move_iterator(made.begin()),
                     std::make_move_iterator(made.end()));
    endInsertRows();
    Q_EMIT contentChanged();
    return first;
}

void SongListModel::removeAt(int row, int n)
{
    flush();
    if (row < 0 || n <= 0 || row + n > count())
        return;
    beginRemoveRows({}, row, row + n - 1);
    m_entries.erase(m_entries.begin() + row, m_entries.begin() + row + n);
    endRemoveRows();
    Q_EMIT contentChanged();
}

void SongListModel::removeIds(std::span<const SongId> ids)
{
    flush();
    if (ids.empty())
        return;
    const std::unordered_set<SongId> doomed(ids.begin(), ids.end());
    // Remove runs of adjacent rows from the back, one signal pair per run.
    bool removed = false;
    int row = count() - 1;
    while (row >= 0) {
        if (!doomed.count(m_entries[std::size_t(row)].id)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && doomed.count(m_entries[std::size_t(first - 1)].id))
            --first;
        beginRemoveRows({}, first, row);
        m_entries.erase(m_entries.begin() + first, m_entries.begin() + row + 1);
        endRemoveRows();
        removed = true;
        row = first - 1;
    }
    if (removed)
        Q_EMIT contentChanged();
}

void SongListModel::clear()
{
    m_pending.clear();
    if (m_entries.empty())
        return;
    beginResetModel();
    m_entries.clear();
    endResetModel();
    Q_EMIT contentChanged();
}

void SongListModel::reorder(const std::vector<int> &order)
{
    flush();
    Q_ASSERT(order.size() == m_entries.size());
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<SongEntry> sorted;
    sorted.reserve(m_entries.size());
    std::vector<int> newRowOf(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(m_entries[std::size_t(order[i])]));
        newRowOf[std::size_t(order[i])] = int(i);
    }
    m_entries = std::move(sorted);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &idx : from)
        to.append(index(newRowOf[std::size_t(idx.row())], idx.column()));
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    Q_EMIT contentChanged();
}
