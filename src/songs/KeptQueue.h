#pragma once

#include "songs/SongEntry.h"

#include <QString>

#include <functional>

class SongLists;

// The play list kept over a restart ("keepqueue"), beside the settings file: written at exit
// with the playing entry and its position (else the selected entry), appended to the play list
// again at the first activation with that entry selected.
class KeptQueue
{
public:
    struct Restored
    {
        int row = -1; // the kept entry's row in the play list, -1 for none
        SongId id = NoSong;
        qint32 positionMs = 0; // where it goes on
    };

    // position is asked only while a song plays (songPlaying) and is the current one.
    static void save(const SongLists &lists, const QString &settingsFile, bool songPlaying,
                     const std::function<qint32()> &position);
    static Restored restore(SongLists &lists, const QString &settingsFile);
};
