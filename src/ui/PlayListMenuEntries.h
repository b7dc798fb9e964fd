#pragma once

#include <QList>

class PlaybackController;
class SelectionCommands;
class QAction;
class QMenu;
class QWidget;

// The play list's context-menu entries for the five transport commands: "&Play" (Ctrl+P),
// "Pa&use" (Ctrl+A), "&Stop" (Ctrl+S), "&Back" (Ctrl+B), "&Next" (Ctrl+N), named PMrPlay ..
// PMrNext. They are enabled exactly as the player panel's buttons, and their shortcuts work
// while shortcutScope (the play list) or a child of it has the focus.
class PlayListMenuEntries
{
public:
    static QList<QAction *> add(QMenu &menu, QWidget &shortcutScope,
                                PlaybackController &controller);
    // The two removal entries at the top of the menu, above a separator N4: PMrRemoveSel
    // "&remove song from playlist" (Ctrl+F10) and PMrRemoveAll "remove &all songs from playlist"
    // (Ctrl+F12). Their enabled state is the main window's (PopupMenuRight_OnPopup).
    static QList<QAction *> addRemoval(QMenu &menu, QWidget &shortcutScope,
                                       SelectionCommands &commands);
};
