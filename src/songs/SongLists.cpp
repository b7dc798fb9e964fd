#include "songs/SongLists.h"
#include "base/FileNames.h"

#include "base/EventPump.h"

#include <QCollator>
#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace {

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
}

void SongLists::setEventPump(EventPump *pump)
{
    m_pump = pump;
    if (m_pump)
        m_pump->addBeforeEvents([this] { flush(); });
}

void SongLists::flush()
{
    m_available.flush();
    m_playList.flush();
}

QString SongLists::songNameFor(const QString &fileName, const QString &givenName,
                               const std::optional<SongTag> &tag)
{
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
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return NoSong;
    std::optional<SongTag> tag;
    if (readTag && m_tagReader)
        tag = m_tagReader->readTag(fileName);
    const QString name = songNameFor(fileName, givenName, tag);
    const SongId id = target == Target::Available ? m_available.appendDeferred(name, fileName)
                                                  : m_playList.insert(0, name, fileName);
    if (m_pump)
        m_pump->pump();
    return id;
}

SongId SongLists::selectedInPlayList() const
{
    const int row = selectedPlayListRow();
    return row < 0 ? NoSong : m_playList.at(row).id;
}

int SongLists::selectedPlayListRow() const
{
    const_cast<SongLists *>(this)->flush();
    const QModelIndexList rows = m_playListSelection.selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void SongLists::selectInPlayList(int row)
{
    flush();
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
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void SongLists::sortAvailable(int column)
{
    if (column < SongListModel::SongNameColumn || column > SongListModel::FileNameColumn)
        return; // no entry has a further sub-item: every pair compares equal
    const auto &entries = m_available.entries();
    QCollator collator = songCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(entries.size());
    for (const SongEntry &e : entries)
        keys.push_back(
            collator.sortKey(column == SongListModel::SongNameColumn ? e.songName : e.fileName));
    std::vector<int> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        return keys[std::size_t(a)].compare(keys[std::size_t(b)]) < 0;
    });
    if (!std::is_sorted(order.begin(), order.end()))
        m_available.reorder(order);
}

int SongLists::dropOnAvailable(SongListModel *source, int targetRow)
{
    if (source == &m_available) {
        moveSelectedAvailable(targetRow);
        return -1;
    }
    if (source == &m_playList) {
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
    const int at = anchor == NoSong ? m_available.count() : m_available.rowOf(anchor);
    m_available.insert(at, block);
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
    const SongId made = m_playList.insert(at, moved.songName, moved.fileName);
    if (wasCurrent)
        m_current = made;
    m_playList.removeAt(m_playList.rowOf(moved.id));
    selectInPlayList(m_playList.rowOf(made));
}

void SongLists::copySelectedToPlayList(int targetRow, int &resultRow)
{
    SongId target =
        targetRow >= 0 && targetRow < m_playList.count() ? m_playList.at(targetRow).id : NoSong;
    const QList<int> selected = selectedAvailableRows();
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
    if (row + 1 < m_playList.count())
        selectInPlayList(row + 1);
    else
        selectInPlayList(row - 1);
    if (doomed == m_current)
        stopCurrentSong();
    m_playList.removeAt(m_playList.rowOf(doomed));
}

void SongLists::removeAllFromPlayList()
{
    if (m_current != NoSong)
        stopCurrentSong();
    m_playList.clear();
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
        b.next = m_playList.count() == 1 || row + 1 < m_playList.count();
    } else {
        b.back = historyBack;
        b.next = !m_available.isEmpty();
    }
    return b;
}
