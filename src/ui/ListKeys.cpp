/*
 * Turns key presses in the two song lists into commands. An event filter on both lists hands each
 * press to that list's handler, which asks the key table for a command and either runs it and
 * swallows the key or leaves the key to the list. The play list's handler deals with its own
 * command first and then shares the other handler's switch.
 */
#include "ui/ListKeys.h"

#include "player/PlaybackController.h"
#include "select/ListKeyTable.h"
#include "select/commands/SelectionCommands.h"
#include "ui/MainFormControls.h"
#include "ui/SearchStrips.h"
#include "ui/SongListView.h"

#include <QKeyEvent>
#include <QToolButton>

ListKeys::ListKeys(MainFormControls &c, SelectionCommands &selection, SearchStrips &search,
                   PlaybackController &playback, QObject *parent)
    : QObject(parent), m_c(c), m_selection(selection), m_search(search), m_playback(playback)
{
    for (SongListView *list : {c.ListViewLeft, c.ListViewRight})
        list->installEventFilter(this); // ListViewLeft_OnKeyDown, ListViewRight_OnKeyDown
}

bool ListKeys::ListViewLeft_OnKeyDown(QWidget *sender, int key, Qt::KeyboardModifiers shift)
{
    using Command = ListKeyTable::Command;
    // The false asks for the available list's reading of the key. Keys passed on from the play
    // list are looked up a second time here, now with false.
    const Command command = ListKeyTable::commandFor(key, shift, false);
    switch (command) {
    case Command::None:
    // Returning false leaves the key to the list; the play list's own command is run by
    // ListViewRight_OnKeyDown before it gets here.
    case Command::PlayListDoubleClick:
        return false;
    case Command::AddSelected:
        m_selection.addSelected();
        break;
    case Command::OpenSearch:
        m_search.open(sender == m_c.ListViewRight, key);
        break;
    case Command::SelectAll:
        m_selection.selectAll();
        break;
    case Command::InvertSelection:
        m_selection.invertSelection();
        break;
    case Command::SelectNone:
        m_selection.selectNone();
        break;
    // The buttons' own handlers run, whoever connected them.
    case Command::About:
        // click() does nothing on a disabled button, but the key still counts as handled and the
        // list does not get it.
        m_c.ButtonAbout->click();
        break;
    case Command::Open:
        m_c.ButtonOpen->click();
        break;
    case Command::Add:
        m_c.ButtonAdd->click();
        break;
    case Command::AddDir:
        m_c.ButtonAddDir->click();
        break;
    case Command::Save:
        m_c.ButtonSave->click();
        break;
    case Command::ID3Tag:
        m_c.ButtonID3Tag->click();
        break;
    case Command::Password:
        m_c.ButtonPassword->click();
        break;
    case Command::Options:
        m_c.ButtonOptions->click();
        break;
    }
    return true;
}

bool ListKeys::ListViewRight_OnKeyDown(int key, Qt::KeyboardModifiers shift)
{
    const ListKeyTable::Command command = ListKeyTable::commandFor(key, shift, true);
    if (command == ListKeyTable::Command::PlayListDoubleClick) {
        m_playback.playListDoubleClick();
        return true;
    }
    return ListViewLeft_OnKeyDown(m_c.ListViewRight, key, shift);
}

bool ListKeys::eventFilter(QObject *watched, QEvent *event)
{
    // False lets the event travel on to the list, so releases, mouse and paint events are
    // untouched.
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_c.ListViewLeft)
        return ListViewLeft_OnKeyDown(m_c.ListViewLeft, key->key(), key->modifiers());
    if (watched == m_c.ListViewRight)
        return ListViewRight_OnKeyDown(key->key(), key->modifiers());
    return false;
}
