#pragma once

#include <QObject>

struct MainFormControls;
class SongLists;
class SongListView;

// The two song list views over the lists: a column click sorts the available songs, an entry
// dragged within or between the lists lands where it was dropped, and whatever a command found
// or made is scrolled into view.
class SongListViews : public QObject
{
    Q_OBJECT

public:
    // c is the built panel tree; both outlive this object.
    SongListViews(MainFormControls &c, SongLists &lists, QObject *parent = nullptr);

    void ListView_OnColumnClick(int column);
    void ListView_OnDragDrop(SongListView *target, SongListView *source, int row);

    // A row of -1 shows nothing.
    void showInAvailable(int row);
    void showInPlayList(int row);

private:
    MainFormControls &m_c;
    SongLists &m_lists;
};
