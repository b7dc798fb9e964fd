#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>

// Both are stored as one byte; the ordinals are part of the tree file.
enum class TKind : std::uint8_t { FolderType = 0, LinkType = 1 };
enum class TLocationType : std::uint8_t { LOCAL = 0, TOBROWSER = 1, TOFRAME = 2 };

// The link data of one tree node. A default record is an empty folder.
struct TLinkNode
{
    QString Name;
    qint32 Value = 0;
    TKind Kind = TKind::FolderType;
    QString Url;
    TLocationType Location = TLocationType::LOCAL;

    // Written out: the header is also read by C++17 projects.
    friend bool operator==(const TLinkNode &a, const TLinkNode &b)
    {
        return a.Name == b.Name && a.Value == b.Value && a.Kind == b.Kind && a.Url == b.Url &&
               a.Location == b.Location;
    }
    friend bool operator!=(const TLinkNode &a, const TLinkNode &b) { return !(a == b); }
};
