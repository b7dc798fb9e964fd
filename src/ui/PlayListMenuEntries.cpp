/*
 * Turns fixed descriptions into menu actions and ties them to the playback and selection objects.
 * Each action is added twice: to the menu, which displays it, and to the shortcut scope widget,
 * which makes its key work while the menu is closed. add() also keeps the enabled states in step
 * with the controller's state. addRemoval() inserts ahead of whatever the menu holds at that
 * moment, so call it after the entries that belong below it.
 */
#include "ui/PlayListMenuEntries.h"

#include "player/PlaybackController.h"
#include "select/commands/SelectionCommands.h"

#include <QAction>
#include <QMenu>

#include <array>

QList<QAction *> PlayListMenuEntries::add(QMenu &menu, QWidget &shortcutScope,
                                          PlaybackController &controller)
{
    struct Entry
    {
        const char *name;
        const char *caption;
        Qt::Key key;
        void (PlaybackController::*command)();
        // A pointer to member, so one loop can read a different flag of the same state object for
        // each entry.
        bool PlayerPanelState::*enabled;
    };
    // Static, so the mirror lambda can go on reading the table after add() has returned.
    static constexpr std::array<Entry, 5> entries{{
        {"PMrPlay", "&Play", Qt::Key_P, &PlaybackController::play, &PlayerPanelState::playEnabled},
        {"PMrPause", "Pa&use", Qt::Key_A, &PlaybackController::pause,
         &PlayerPanelState::pauseEnabled},
        {"PMrStop", "&Stop", Qt::Key_S, &PlaybackController::stop, &PlayerPanelState::stopEnabled},
        {"PMrBack", "&Back", Qt::Key_B, &PlaybackController::back, &PlayerPanelState::backEnabled},
        {"PMrNext", "&Next", Qt::Key_N, &PlaybackController::next, &PlayerPanelState::nextEnabled},
    }};

    QList<QAction *> actions;
    PlaybackController *c = &controller;
    for (const Entry &e : entries) {
        auto *action = new QAction(QString::fromLatin1(e.caption), &menu);
        action->setObjectName(QLatin1String(e.name));
        action->setShortcut(QKeySequence(Qt::CTRL | e.key));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(action, &QAction::triggered, c, e.command);
        menu.addAction(action);
        shortcutScope.addAction(action);
        actions.append(action);
    }
    // Mirrors the buttons: when the menu opens and whenever the state changes, so a shortcut
    // works exactly when its button would.
    const auto mirror = [c, actions] {
        const PlayerPanelState &s = c->state();
        // The actions were appended in table order, so index 2 is Stop in both lists.
        for (int i = 0; i < actions.size(); ++i)
            actions[i]->setEnabled(s.*entries[std::size_t(i)].enabled);
    };
    QObject::connect(&menu, &QMenu::aboutToShow, c, mirror);
    // The first action is the context: the connection ends when the menu deletes its actions,
    // whose raw pointers the lambda holds.
    QObject::connect(c, &PlaybackController::stateChanged, actions.first(), mirror);
    // Sets the states at once, as a shortcut can be pressed before the menu was ever opened.
    mirror();
    return actions;
}

QList<QAction *> PlayListMenuEntries::addRemoval(QMenu &menu, QWidget &shortcutScope,
                                                 SelectionCommands &commands)
{
    QAction *before = menu.actions().value(0); // null for an empty menu: append
    const auto make = [&](const char *name, const char *caption, Qt::Key key,
                          void (SelectionCommands::*command)()) {
        auto *action = new QAction(QString::fromLatin1(caption), &menu);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(QKeySequence(Qt::CTRL | key));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(action, &QAction::triggered, &commands, command);
        menu.insertAction(before, action);
        shortcutScope.addAction(action);
        return action;
    };
    // Braced initialisers run from left to right and each call inserts before the same action, so
    // this order is the menu's order.
    const QList<QAction *> removal{
        make("PMrRemoveSel", "&remove song from playlist", Qt::Key_F10,
             &SelectionCommands::removeSelectedFromPlayList),
        make("PMrRemoveAll", "remove &all songs from playlist", Qt::Key_F12,
             &SelectionCommands::removeAllFromPlayList),
    };
    QAction *separator = menu.insertSeparator(before);
    separator->setObjectName(QStringLiteral("N4"));
    return removal;
}
