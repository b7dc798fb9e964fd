#pragma once

#include <QString>

#include <cstdint>

// A song entry has a stable identity so that a reference to it (the current song, the entry a
// loading operation just made) can be checked after nested commands may have removed it. Row
// numbers change; ids never do. Id 0 means "no entry".
using SongId = std::uint64_t;
inline constexpr SongId NoSong = 0;

struct SongEntry
{
    SongId id = NoSong;
    QString songName; // column "Songname"; formed once when the entry is made
    QString fileName; // column "Filename"; the full path, stored unchanged
};
