#pragma once

#include <QString>
#include <QStringList>

// The fixed table of ID3v1 genre names, shared by every analyser and the tag editor's list.
class Genres
{
public:
    static constexpr int Count = 126;

    // The names in genre-number order, 0 to Count - 1.
    static const QStringList &names();
    // The name of a genre number; "Unknown" for numbers from Count up (255 = no genre).
    static QString name(int genre);
};
