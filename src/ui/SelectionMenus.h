#pragma once

#include "select/commands/SelectionCommands.h"

#include <QObject>

struct MainFormControls;
class PlaybackController;
class QWidget;

// The selection and transfer commands on the tool column's buttons and in the menus: the
// available list's context menu PopupMenuLeft, the play list's PopupMenuRight and the Select
// button's SelectPopupMenu. The items' enabled states follow the lists while the menus are
// closed too, so a shortcut works exactly when its item would be offered.
class SelectionMenus : public QObject
{
    Q_OBJECT

public:
    // window owns the menus; c is its built panel tree. Everything outlives this object.
    SelectionMenus(QWidget &window, MainFormControls &c, SelectionCommands &selection,
                   PlaybackController &playback, QObject *parent = nullptr);

    void ButtonSelect_OnClick();
    void PopupMenuLeft_OnPopup();
    void PopupMenuRight_OnPopup();

private:
    void buildLeftMenu(QWidget &window);
    void buildRightMenu(QWidget &window, PlaybackController &playback);
    void buildSelectMenu(QWidget &window);
    void followMenuStates();
    void showLeftMenuEnabled(const SelectionCommands::LeftMenuState &s);
    void clickSelectGroup();

    MainFormControls &m_c;
    SelectionCommands &m_selection;
};
