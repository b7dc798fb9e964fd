#pragma once

#include "songs/PackedSongs.h"
#include "songs/SongEntry.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QTimer>

#include <span>
#include <vector>

// One song list: an ordered sequence of song entries, shown with the columns "Songname" and
// "Filename". Every entry made here gets a fresh id; copies and moves make new entries, so the two
// lists never share one. Rows are inserted in blocks where the caller has many (one
// beginInsertRows per block keeps a shown view fast). Entries are stored packed (PackedSongs)
// and handed out as SongEntry values.
class EventPump;

class SongListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { SongNameColumn = 0, FileNameColumn = 1, ColumnCount = 2 };
    static constexpr int SongNameWidth = 400;
    static constexpr int FileNameWidth = 450;

    struct NewEntry
    {
        QString songName;
        QString fileName;
    };

    explicit SongListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDragActions() const override
    {
        return Qt::MoveAction | Qt::CopyAction;
    }
    Qt::DropActions supportedDropActions() const override
    {
        return Qt::MoveAction | Qt::CopyAction;
    }

    int count() const { return int(m_entries.size() + m_pending.size()); }
    bool isEmpty() const { return m_entries.empty() && m_pending.empty(); }
    SongEntry at(int row) const
    {
        const auto r = std::size_t(row);
        return r < m_entries.size() ? m_entries.entry(r) : m_pending.entry(r - m_entries.size());
    }
    SongId idAt(int row) const
    {
        const auto r = std::size_t(row);
        return r < m_entries.size() ? m_entries.id(r) : m_pending.id(r - m_entries.size());
    }
    QString songNameAt(int row) const
    {
        const auto r = std::size_t(row);
        return r < m_entries.size() ? m_entries.songName(r)
                                    : m_pending.songName(r - m_entries.size());
    }
    PackedSongs::StoredText songNameTextAt(int row) const
    {
        const auto r = std::size_t(row);
        return r < m_entries.size() ? m_entries.songNameText(r)
                                    : m_pending.songNameText(r - m_entries.size());
    }
    QString fileNameAt(int row) const
    {
        const auto r = std::size_t(row);
        return r < m_entries.size() ? m_entries.fileName(r)
                                    : m_pending.fileName(r - m_entries.size());
    }
    // Every entry, in order (a copy: the list keeps its entries packed).
    std::vector<SongEntry> entries() const;
    // The same, copied in pieces with pump run between them: a copy of 1,000,000 entries takes a
    // fifth of a second. When the list changes meanwhile the copy starts over, so it is always
    // the list as it stood at one moment.
    std::vector<SongEntry> entries(EventPump *pump) const;
    // Row of the entry with this id, or -1 when it is no longer in the list.
    int rowOf(SongId id) const;

    // Make new entries at row (count() appends); returns the id of the first one.
    SongId insert(int row, const QString &songName, const QString &fileName);
    SongId insert(int row, std::span<const NewEntry> entries);
    SongId append(const QString &songName, const QString &fileName)
    {
        return insert(count(), songName, fileName);
    }

    // Appends at once for this class's users, but tells views in one block: at the next flush(),
    // which runs before any other change, or from the event loop (flushIfDue). Views never see a
    // row before it is committed.
    SongId appendDeferred(const QString &songName, const QString &fileName);
    void flush();
    // Commits the pending rows when it is time: at once while the list is short, else when the
    // last commit is CommitIntervalMs old. Each commit makes a shown view lay out and paint
    // again, which in a long load cost more than the load itself (and a relayout costs as much
    // as the list is long). Rows not committed now are committed by a timer within
    // CommitIntervalMs.
    void flushIfDue();
    static constexpr int ShortList = 64;
    static constexpr int CommitIntervalMs = 100;

    void removeAt(int row, int n = 1);
    void removeIds(std::span<const SongId> ids);
    void clear();

    // Reorders the list by the permutation: the entry at order[i] moves to row i. Persistent
    // indexes (and so selections) stay with their entries.
    void reorder(const std::vector<int> &order);

Q_SIGNALS:
    // Any change of content: entries added, removed, moved. (Selection changes come from the
    // selection model.)
    void contentChanged();

private:
    SongId nextId() { return ++s_lastId; }

    bool commitDue() const;

    std::shared_ptr<PackedSongs::Folders> m_folders = std::make_shared<PackedSongs::Folders>();
    PackedSongs m_entries; // what views know
    PackedSongs m_pending; // appended, not yet told to views
    bool m_flushQueued = false;
    QElapsedTimer m_sinceCommit;
    QTimer m_commitTimer;
    static SongId s_lastId; // shared by every list, so ids are unique across both
};
