#pragma once

#include <QObject>

struct MainFormControls;
class PlaybackController;
class SearchStrips;
class SelectionCommands;
class QWidget;

// The keys of the two lists: each key the key table gives a command runs it and the list does
// not see the key; function keys click their buttons, whoever connected them, and a typed
// character opens the search strip of the list it was typed in.
class ListKeys : public QObject
{
    Q_OBJECT

public:
    // Everything outlives this object.
    ListKeys(MainFormControls &c, SelectionCommands &selection, SearchStrips &search,
             PlaybackController &playback, QObject *parent = nullptr);

    // True when the key ran a command. sender is the list the key was pressed in: the play
    // list passes on every key but Enter.
    bool ListViewLeft_OnKeyDown(QWidget *sender, int key, Qt::KeyboardModifiers shift);
    bool ListViewRight_OnKeyDown(int key, Qt::KeyboardModifiers shift);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MainFormControls &m_c;
    SelectionCommands &m_selection;
    SearchStrips &m_search;
    PlaybackController &m_playback;
};
