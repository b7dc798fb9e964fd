/*
 * Writes the play list with one row and a position to a file beside the settings; restoring
 * appends those entries and translates the row to its new place.
 */
#include "songs/KeptQueue.h"

#include "songs/QueueFile.h"
#include "songs/SongLists.h"

#include <QDir>
#include <QFileInfo>

void KeptQueue::save(const SongLists &lists, const QString &settingsFile, bool songPlaying,
                     const std::function<qint32()> &position)
{
    int row = lists.currentSongRow();
    qint32 at = 0;
    if (row >= 0 && songPlaying)
        at = position();
    else
        row = lists.selectedPlayListRow();
    // The folder may not be there yet for an installed program's first run.
    QDir().mkpath(QFileInfo(settingsFile).absolutePath());
    QueueFile::write(QueueFile::besideSettings(settingsFile), lists.playList(), row, at);
}

KeptQueue::Restored KeptQueue::restore(SongLists &lists, const QString &settingsFile)
{
    const QueueFile::Saved saved = QueueFile::read(QueueFile::besideSettings(settingsFile));
    if (saved.entries.empty())
        return {};
    SongListModel &playList = lists.playList();
    const int first = playList.count();
    playList.insert(first, saved.entries);
    // The entries stay appended even when no row was kept; the caller then gets row -1.
    if (saved.row < 0)
        return {};
    // Saved rows count from the file's first entry: with 3 songs already listed, saved row 2
    // becomes row 5.
    const int row = first + saved.row;
    lists.selectInPlayList(row);
    return {row, playList.at(row).id, saved.positionMs};
}
