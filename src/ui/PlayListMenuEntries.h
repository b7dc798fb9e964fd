#pragma once

#include <QList>

class PlaybackController;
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
};
