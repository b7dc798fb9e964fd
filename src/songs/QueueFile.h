#pragma once

#include "songs/SongListModel.h"

#include <QString>

#include <vector>

// The play list kept over a restart: its entries, the entry that was playing (or selected) and
// the point it had reached, in a small extended M3U file beside the settings file.
class QueueFile
{
public:
    struct Saved
    {
        std::vector<SongListModel::NewEntry> entries;
        int row = -1;          // the entry to select again, -1 for none
        qint32 positionMs = 0; // where that entry goes on
    };

    // "VPlinq-queue.m3u" in the settings file's folder.
    static QString besideSettings(const QString &settingsFile);

    // Replaces the file whole; false when it could not be written (the old one stays).
    static bool write(const QString &fileName, const SongListModel &playList, int row,
                      qint32 positionMs);
    // Entries whose files are still regular files, in order; the row follows its entry and is -1
    // when that entry is gone. A missing or unreadable file gives nothing.
    static Saved read(const QString &fileName);
};
