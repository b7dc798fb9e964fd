#include "songs/SongListModel.h"

#include <algorithm>
#include <unordered_set>

SongId SongListModel::s_lastId = 0;

SongListModel::SongListModel(QObject *parent) : QAbstractTableModel(parent) {}

int SongListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int SongListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SongListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const SongEntry &e = at(index.row());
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
    if (!m_entries.empty() && m_entries.back().id == id)
        return count() - 1;
    if (!m_entries.empty() && m_entries.front().id == id)
        return 0;
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [id](const SongEntry &e) { return e.id == id; });
    return it == m_entries.end() ? -1 : int(it - m_entries.begin());
}

SongId SongListModel::insert(int row, const QString &songName, const QString &fileName)
{
    const NewEntry one{songName, fileName};
    return insert(row, std::span<const NewEntry>(&one, 1));
}

SongId SongListModel::insert(int row, std::span<const NewEntry> entries)
{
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
    if (row < 0 || n <= 0 || row + n > count())
        return;
    beginRemoveRows({}, row, row + n - 1);
    m_entries.erase(m_entries.begin() + row, m_entries.begin() + row + n);
    endRemoveRows();
    Q_EMIT contentChanged();
}

void SongListModel::removeIds(std::span<const SongId> ids)
{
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
    if (m_entries.empty())
        return;
    beginResetModel();
    m_entries.clear();
    endResetModel();
    Q_EMIT contentChanged();
}

void SongListModel::reorder(const std::vector<int> &order)
{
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
