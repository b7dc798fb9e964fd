#pragma once

#include "select/SongSearchIndex.h"

#include <QObject>

class Prompts;
class Protection;
class SongLists;

// The commands that copy songs into the play list, take them out again, remove songs from the
// available songs list and set its selection, and the incremental search of both lists. Each
// command runs its protection check first; a refused or declined command changes nothing. A
// command tells the views of each list it changes once, however many rows it touches.
//
// The lists, prompts and protection belong to the main window and must outlive this object.
class SelectionCommands : public QObject
{
    Q_OBJECT

public:
    // What the available songs list's context menu offers when it opens.
    struct LeftMenuState
    {
        bool addSelectedEnabled = false;
        bool listCommandsEnabled = false; // add all, the four selection items
        bool removalVisible = false;      // the separator and the two removal items
        bool operator==(const LeftMenuState &) const = default;
    };
    // The play list's two removal items.
    struct RightMenuState
    {
        bool removeEnabled = false;
        bool operator==(const RightMenuState &) const = default;
    };

    SelectionCommands(SongLists &lists, Prompts &prompts, Protection &protection,
                      QObject *parent = nullptr);

    void addSelected();
    void addAll();
    void removeSelectedFromPlayList();
    void removeAllFromPlayList();
    void selectNone();
    void invertSelection();
    void selectAll();
    void removeSelectedFromAvailable();
    void removeAllFromAvailable();

    // Incremental search: selects the first entry whose song name begins with the text (in the
    // available songs list after clearing its selection; in the play list as its selected entry)
    // and asks to scroll to it. Returns its row; -1 (nothing changed) when none matches or the
    // text is empty.
    int searchAvailable(const QString &text);
    int searchPlayList(const QString &text);

    LeftMenuState leftMenuState() const;
    RightMenuState rightMenuState() const;

Q_SIGNALS:
    // Either list or its selection changed: the menu states may have changed.
    void menuStatesChanged();
    void scrollAvailableTo(int row);
    void scrollPlayListTo(int row);

private:
    SongLists &m_lists;
    Prompts &m_prompts;
    Protection &m_protection;
    SongSearchIndex m_availableIndex;
    SongSearchIndex m_playListIndex;
};
