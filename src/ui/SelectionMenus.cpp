/*
 * Builds three menus and ties their items, and the tool column's buttons, to slots of
 * SelectionCommands. The constructor is one fixed sequence: the play list's menu comes first
 * because building the available list's menu appends the removal items to it, and the first state
 * update needs the items of both. From then on enabled states are read from SelectionCommands at
 * each menuStatesChanged and again when one of the two context menus is about to show. Group
 * selection is the exception to the direct wiring: its items click ButtonSelGroup instead of
 * calling a command.
 */
#include "ui/SelectionMenus.h"

#include "select/commands/SelectionCommands.h"
#include "ui/MainFormControls.h"
#include "ui/PlayListMenuEntries.h"
#include "ui/SongListView.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace {

// A menu item; its shortcut works while the list that owns the menu has the focus.
template <class Receiver, class Handler>
QAction *item(Receiver *receiver, QMenu *menu, QWidget *scope, const char *name,
              const char *caption, Qt::Key key, Handler handler)
{
    // The menu is the action's parent and so deletes it; the list that gets the action below only
    // refers to it.
    auto *action = new QAction(QString::fromLatin1(caption), menu);
    action->setObjectName(QLatin1String(name));
    // Qt::Key_unknown stands for "no shortcut". In that case scope is not touched, which is why
    // the Select button's menu can pass nullptr for it; an item with a key needs a real widget.
    if (key != Qt::Key_unknown) {
        action->setShortcut(QKeySequence(Qt::CTRL | key));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A shortcut with this context is looked up through the widgets the action was added to.
        // The closed menu never has the focus, so without this line the key would do nothing.
        scope->addAction(action);
    }
    QObject::connect(action, &QAction::triggered, receiver, handler);
    menu->addAction(action);
    return action;
}

QMenu *namedMenu(QWidget &window, const char *name)
{
    auto *menu = new QMenu(&window);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

QAction *separator(QMenu *menu, const char *name)
{
    QAction *line = menu->addSeparator();
    line->setObjectName(QLatin1String(name));
    return line;
}

} // namespace

SelectionMenus::SelectionMenus(QWidget &window, MainFormControls &c, SelectionCommands &selection,
                               PlaybackController &playback, QObject *parent)
    : QObject(parent), m_c(c), m_selection(selection)
{
    // Must run before buildLeftMenu, which adds the removal items to PopupMenuRight.
    buildRightMenu(window, playback);
    SelectionCommands *s = &selection;
    connect(c.ButtonAddSel, &QToolButton::clicked, s, &SelectionCommands::addSelected);
    connect(c.ButtonAddAll, &QToolButton::clicked, s, &SelectionCommands::addAll);
    connect(c.ButtonRemoveSel, &QToolButton::clicked, s,
            &SelectionCommands::removeSelectedFromPlayList);
    connect(c.ButtonRemoveAll, &QToolButton::clicked, s, &SelectionCommands::removeAllFromPlayList);
    connect(c.ButtonSelNone, &QToolButton::clicked, s, &SelectionCommands::selectNone);
    connect(c.ButtonSelInvert, &QToolButton::clicked, s, &SelectionCommands::invertSelection);
    connect(c.ButtonSelAll, &QToolButton::clicked, s, &SelectionCommands::selectAll);
    connect(c.ButtonSelect, &QToolButton::clicked, this, &SelectionMenus::ButtonSelect_OnClick);
    buildLeftMenu(window);
    // Needs the items of both context menus, since it sets their states at once. The Select menu
    // has no states to follow and can be built after it.
    followMenuStates();
    buildSelectMenu(window);
}

void SelectionMenus::buildRightMenu(QWidget &window, PlaybackController &playback)
{
    m_c.PopupMenuRight = namedMenu(window, "PopupMenuRight");
    PlayListMenuEntries::add(*m_c.PopupMenuRight, *m_c.ListViewRight, playback);
    m_c.ListViewRight->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_c.ListViewRight, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) {
                // The list reports the position relative to its viewport, not to the whole widget.
                // Mapping from the widget would shift the menu by the height of the header.
                m_c.PopupMenuRight->popup(m_c.ListViewRight->viewport()->mapToGlobal(at));
            });
}

void SelectionMenus::buildLeftMenu(QWidget &window)
{
    SelectionCommands *s = &m_selection;
    QMenu *l = m_c.PopupMenuLeft = namedMenu(window, "PopupMenuLeft");
    SongListView *scope = m_c.ListViewLeft;
    m_c.PMlAddSel = item(s, l, scope, "PMlAddSel", "&add selected to playlist", Qt::Key_F9,
                         &SelectionCommands::addSelected);
    m_c.PMlAddAll = item(s, l, scope, "PMlAddAll", "a&dd all songs to songlist", Qt::Key_F11,
                         &SelectionCommands::addAll);
    m_c.N1 = separator(l, "N1");
    m_c.PMlSelNone =
        item(s, l, scope, "PMlSelNone", "select &none", Qt::Key_F1, &SelectionCommands::selectNone);
    m_c.PMlInvert = item(s, l, scope, "PMlInvert", "&invert selection", Qt::Key_F2,
                         &SelectionCommands::invertSelection);
    m_c.PMlSelAll =
        item(s, l, scope, "PMlSelAll", "select al&l", Qt::Key_F3, &SelectionCommands::selectAll);
    // The receiver is this object and not SelectionCommands, because the item only passes the
    // click on to a button.
    m_c.PMlSelGroup = item(this, l, scope, "PMlSelGroup", "select &group", Qt::Key_F4,
                           &SelectionMenus::clickSelectGroup);
    // The separator is kept in a field so that it can be hidden together with the two removal
    // items below it.
    m_c.PMlRemN = separator(l, "PMlRemN");
    m_c.PMlRemSel = item(s, l, scope, "PMlRemSel", "&remove selected", Qt::Key_unknown,
                         &SelectionCommands::removeSelectedFromAvailable);
    m_c.PMlRemAll = item(s, l, scope, "PMlRemAll", "re&move all", Qt::Key_unknown,
                         &SelectionCommands::removeAllFromAvailable);
    connect(l, &QMenu::aboutToShow, this, &SelectionMenus::PopupMenuLeft_OnPopup);
    m_c.ListViewLeft->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_c.ListViewLeft, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        m_c.PopupMenuLeft->popup(m_c.ListViewLeft->viewport()->mapToGlobal(at));
    });

    // The order of the returned actions counts: index 0 is taken as "remove selected" and index 1
    // as "remove all", so the list must hold at least two.
    const QList<QAction *> removal =
        PlayListMenuEntries::addRemoval(*m_c.PopupMenuRight, *m_c.ListViewRight, m_selection);
    m_c.PMrRemoveSel = removal.at(0);
    m_c.PMrRemoveAll = removal.at(1);
    connect(m_c.PopupMenuRight, &QMenu::aboutToShow, this, &SelectionMenus::PopupMenuRight_OnPopup);
}

void SelectionMenus::followMenuStates()
{
    // Visibility only matters in the open menu.
    connect(&m_selection, &SelectionCommands::menuStatesChanged, this, [this] {
        // The left menu's removal items are left alone here; they are shown or hidden in
        // PopupMenuLeft_OnPopup.
        showLeftMenuEnabled(m_selection.leftMenuState());
        PopupMenuRight_OnPopup();
    });
    // Sends the signal once by hand so that the items start in the right state, before any list
    // has changed. Other receivers already connected to it are called too.
    Q_EMIT m_selection.menuStatesChanged();
}

void SelectionMenus::buildSelectMenu(QWidget &window)
{
    SelectionCommands *s = &m_selection;
    QMenu *m = m_c.SelectPopupMenu = namedMenu(window, "SelectPopupMenu");
    m_c.selectnone1 = item(s, m, nullptr, "selectnone1", "select &none", Qt::Key_unknown,
                           &SelectionCommands::selectNone);
    m_c.selectinvert1 = item(s, m, nullptr, "selectinvert1", "select &invert", Qt::Key_unknown,
                             &SelectionCommands::invertSelection);
    m_c.selectall1 = item(s, m, nullptr, "selectall1", "select &all", Qt::Key_unknown,
                          &SelectionCommands::selectAll);
    m_c.N2 = separator(m, "N2");
    m_c.selectgroup1 = item(this, m, nullptr, "selectgroup1", "select &group", Qt::Key_unknown,
                            &SelectionMenus::clickSelectGroup);
}

void SelectionMenus::ButtonSelect_OnClick()
{
    // The point (0, height) is the button's lower left corner: under a button 24 pixels high the
    // menu starts at y = 24. popup() returns at once, and the chosen item reports through its own
    // signal.
    m_c.SelectPopupMenu->popup(
        m_c.ButtonSelect->mapToGlobal(QPoint(0, m_c.ButtonSelect->height())));
}

void SelectionMenus::PopupMenuLeft_OnPopup()
{
    // One snapshot serves both the enabled states and the visibility, so the two cannot disagree
    // within one opening.
    const SelectionCommands::LeftMenuState s = m_selection.leftMenuState();
    showLeftMenuEnabled(s);
    for (QAction *a : {m_c.PMlRemN, m_c.PMlRemSel, m_c.PMlRemAll})
        a->setVisible(s.removalVisible);
}

// Adding the selected songs has a flag of its own; the other five items share one. The removal
// items are not disabled here.
void SelectionMenus::showLeftMenuEnabled(const SelectionCommands::LeftMenuState &s)
{
    m_c.PMlAddSel->setEnabled(s.addSelectedEnabled);
    for (QAction *a :
         {m_c.PMlAddAll, m_c.PMlSelNone, m_c.PMlInvert, m_c.PMlSelAll, m_c.PMlSelGroup})
        a->setEnabled(s.listCommandsEnabled);
}

// Group selection is the Select group button's: its handler is connected to the button.
void SelectionMenus::clickSelectGroup()
{
    // click() does nothing while the button is disabled, so the button's own state also holds for
    // the menu items and the shortcut.
    m_c.ButtonSelGroup->click();
}

// Runs on each opening of the menu and on each state change. A single flag decides for both
// removal items.
void SelectionMenus::PopupMenuRight_OnPopup()
{
    const bool on = m_selection.rightMenuState().removeEnabled;
    m_c.PMrRemoveSel->setEnabled(on);
    m_c.PMrRemoveAll->setEnabled(on);
}
