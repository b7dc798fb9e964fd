/*
 * Carries out the menu and search commands for the available songs list and the play list. Adding
 * works from the selection of the available list, so adding everything means selecting everything
 * first. Where a command asks both the protection and the user, the protection comes first, and a
 * refusal from either ends it before the lists are touched. Each list has its own search index,
 * and a hit is selected and then announced by a scroll signal.
 */
#include "select/commands/SelectionCommands.h"

#include "base/Prompts.h"
#include "select/RowSelection.h"
#include "settings/Protection.h"
#include "songs/SongLists.h"

#include <vector>

SelectionCommands::SelectionCommands(SongLists &lists, Prompts &prompts, Protection &protection,
                                     QObject *parent)
    : QObject(parent), m_lists(lists), m_prompts(prompts), m_protection(protection),
      m_availableIndex(lists.available()), m_playListIndex(lists.playList())
{
    connect(&lists, &SongLists::listChanged, this, &SelectionCommands::menuStatesChanged);
}

void SelectionCommands::addSelected()
{
    const QList<int> rows = m_lists.selectedAvailableRows(); // in list order
    if (rows.isEmpty())
        return;
    if (!m_protection.check(Protection::Action::AddSel))
        return;
    // The names are gathered first and go to the end of the play list in one insert, in the order
    // of the selected rows.
    std::vector<SongListModel::NewEntry> copies;
    copies.reserve(std::size_t(rows.size()));
    const SongListModel &available = m_lists.available();
    for (int r : rows) {
        const SongEntry &e = available.at(r);
        copies.push_back({e.songName, e.fileName});
    }
    SongListModel &playList = m_lists.playList();
    playList.insert(playList.count(), copies);
}

void SelectionCommands::addAll()
{
    if (m_lists.available().isEmpty())
        return;
    if (!m_protection.check(Protection::Action::AddAll))
        return;
    if (m_prompts.message(Prompts::Icon::Question, QStringLiteral("Add all?"),
                          QStringLiteral("Really add all avaible songs to the list?"),
                          Prompts::Ok | Prompts::Cancel, Prompts::Ok) != Prompts::Ok)
        return;
    // This replaces the user's selection, since addSelected() takes its rows from there. That call
    // also makes its own AddSel check, on top of the AddAll check above.
    selectAll();
    addSelected();
}

void SelectionCommands::removeSelectedFromPlayList()
{
    m_lists.removeSelectedFromPlayList();
}

void SelectionCommands::removeAllFromPlayList()
{
    // An empty play list ends the command before the protection or the user is asked anything.
    if (m_lists.playList().isEmpty())
        return;
    if (!m_protection.check(Protection::Action::RemoveAll))
        return;
    if (m_prompts.message(Prompts::Icon::Question, QStringLiteral("Remove all?"),
                          QStringLiteral("Really remove all songs from the list?"),
                          Prompts::Ok | Prompts::Cancel, Prompts::Ok) != Prompts::Ok)
        return;
    m_lists.removeAllFromPlayList();
}

void SelectionCommands::selectNone()
{
    m_lists.flush();
    m_lists.availableSelection().clearSelection();
}

void SelectionCommands::invertSelection()
{
    m_lists.flush();
    QItemSelectionModel &selection = m_lists.availableSelection();
    // The flags are sized by the row count, so the count is read after flush(). Three rows flagged
    // 1, 0, 0 become 0, 1, 1, and replace() reports the change in a single signal.
    std::vector<char> f = RowSelection::flags(selection, m_lists.available().count());
    for (char &c : f)
        c = !c;
    RowSelection::replace(selection, f);
}

void SelectionCommands::selectAll()
{
    m_lists.flush();
    // An empty list gives an empty vector, and replace() then returns without sending a signal.
    RowSelection::replace(m_lists.availableSelection(),
                          std::vector<char>(std::size_t(m_lists.available().count()), 1));
}

void SelectionCommands::removeSelectedFromAvailable()
{
    if (!m_protection.check(Protection::Action::OpenPlaylistfile))
        return;
    const QList<int> rows = m_lists.selectedAvailableRows();
    // Ids are gathered for all rows before anything is removed, because row numbers shift: with
    // rows 2 and 5 selected, taking out row 2 would turn row 5 into row 4.
    std::vector<SongId> ids;
    ids.reserve(std::size_t(rows.size()));
    for (int r : rows)
        ids.push_back(m_lists.available().idAt(r));
    m_lists.available().removeIds(ids);
}

void SelectionCommands::removeAllFromAvailable()
{
    if (!m_protection.check(Protection::Action::OpenPlaylistfile))
        return;
    if (m_prompts.message(Prompts::Icon::Question, QStringLiteral("Confirm"),
                          QStringLiteral("Remove all songs from avaible songlist ?"),
                          Prompts::Yes | Prompts::Cancel, Prompts::Yes) != Prompts::Yes)
        return;
    m_lists.available().clear();
}

int SelectionCommands::searchAvailable(const QString &text)
{
    m_lists.flush();
    const int row = m_availableIndex.firstMatch(text);
    // An empty text also ends here, with the selection kept and no scroll signal sent.
    if (row < 0)
        return -1;
    const QModelIndex found = m_lists.available().index(row, 0);
    // The hit becomes the current row and replaces the whole earlier selection, so a following
    // addSelected() would add just this song.
    m_lists.availableSelection().setCurrentIndex(found, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    Q_EMIT scrollAvailableTo(row);
    return row;
}

int SelectionCommands::searchPlayList(const QString &text)
{
    m_lists.flush();
    const int row = m_playListIndex.firstMatch(text);
    if (row < 0)
        return -1;
    m_lists.selectInPlayList(row);
    Q_EMIT scrollPlayListTo(row);
    return row;
}

SelectionCommands::LeftMenuState SelectionCommands::leftMenuState() const
{
    LeftMenuState s;
    const bool empty = m_lists.available().isEmpty();
    s.addSelectedEnabled = m_lists.availableSelection().hasSelection();
    s.listCommandsEnabled = !empty;
    // For an empty list the removal entries are hidden without asking the protection.
    s.removalVisible = !empty && m_protection.allows(Protection::Action::AddDir);
    return s;
}

SelectionCommands::RightMenuState SelectionCommands::rightMenuState() const
{
    // Row 0 is a valid selection; a negative row means that nothing is selected.
    return {m_lists.selectedPlayListRow() >= 0};
}
