#pragma once

#include <QString>

class EventPump;
class Prompts;
class SongLists;

// Adds the files of a folder that match a mask to the available songs list, and with recursive
// those of every folder below it: a folder's files first, then its subfolders, depth first. Files
// and subfolders of one folder go in name order, since Linux lists them in no useful order.
// Folders whose names begin with "." are not entered, a folder reached twice (a symbolic-link
// loop, a bind mount) is entered once, and only regular files become songs, so FIFOs and devices
// are never opened. A folder that cannot be listed adds nothing.
class DirectoryWalker
{
public:
    explicit DirectoryWalker(SongLists &lists) : m_lists(lists) {}

    // Pending events run after every entry and every subfolder; the walk stops when the pump
    // reports that the program is ending.
    void setEventPump(EventPump *pump) { m_pump = pump; }
    // Where the walk says that it left out names that are not valid UTF-8 (Qt cannot hold
    // them): one message at the end, with their number and one example.
    void setPrompts(Prompts *prompts) { m_prompts = prompts; }

    // folder is used as typed, with "/" appended; the entries' file names are folder + name.
    // Returns the number of entries made.
    int AddDirectory(const QString &folder, const QString &mask, bool readTags, bool recursive);

    // The mask rules of FileMask: wildcards joined by ";", letter case does not count.
    static bool maskMatches(const QString &mask, const QString &name);

private:
    SongLists &m_lists;
    EventPump *m_pump = nullptr;
    Prompts *m_prompts = nullptr;
};
