/*
 * Gathers raw pointers to the main window's widgets and helpers so that separate classes can work
 * on one set of them. PanelTree::build creates the panels, splitters and lists, and MainFormLook,
 * PanelSizes and PanelFolds then read the pointers without testing them for null, so building has
 * to come first. The struct frees nothing: the widgets built there belong to their Qt parents, and
 * a pointer here does not keep one alive.
 */
#pragma once

class CollapseButton;
class ImageList;
class PlayerMainPanel;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QToolButton;
class SongListView;
class TMPEGPlayer;

// The main window's controls and components by the names the rest of the system uses. The
// window's parts (the panel tree, the folds, the menus, ...) fill and use these; none of them
// needs the window itself.
struct MainFormControls
{
    QFrame *ButtonPanel = nullptr;
    CollapseButton *ButtonPanelFlatButton = nullptr;
    // Holds the command buttons, and its hidden flag is the fold state: hidden means ButtonPanel
    // is collapsed.
    QFrame *ButtonPanel1 = nullptr;
    QToolButton *ButtonExit = nullptr, *ButtonOpen = nullptr, *ButtonAdd = nullptr,
                *ButtonAddDir = nullptr, *ButtonSave = nullptr, *ButtonSelect = nullptr,
                *ButtonID3Tag = nullptr, *ButtonPassword = nullptr, *ButtonOptions = nullptr,
                *ButtonAbout = nullptr;
    QSplitter *Splitter = nullptr;
    QFrame *PanelLeft = nullptr;
    // Its text is empty while folded; the tooltip keeps the caption for the way back.
    QLabel *PanelLeftCaption = nullptr;
    CollapseButton *LeftTitleFlatButton = nullptr;
    QFrame *ItemsPanel = nullptr;
    CollapseButton *ItemsPanelFlatButton = nullptr;
    QFrame *ItemsPanel1 = nullptr;
    QFrame *ItemsPanel2 = nullptr;
    QToolButton *ButtonAddSel = nullptr, *ButtonRemoveSel = nullptr, *ButtonAddAll = nullptr,
                *ButtonRemoveAll = nullptr;
    QToolButton *ButtonSelNone = nullptr, *ButtonSelInvert = nullptr, *ButtonSelAll = nullptr,
                *ButtonSelGroup = nullptr;
    QFrame *ListViewLeftPanel = nullptr;
    SongListView *ListViewLeft = nullptr;
    // Starts hidden, so the list above it has the full height.
    QFrame *SearchPanelLeft = nullptr;
    QLineEdit *SearchEditLeft = nullptr;
    QFrame *GaugePanel = nullptr;
    QProgressBar *Gauge = nullptr;
    QSplitter *Splitter1 = nullptr;
    QFrame *MemoPanel = nullptr;
    CollapseButton *MemoFlatButton = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QFrame *PanelRight = nullptr;
    QLabel *PanelRightCaption = nullptr;
    CollapseButton *RightTitleFlatButton = nullptr;
    QFrame *ListViewRightPanel = nullptr;
    SongListView *ListViewRight = nullptr;
    QFrame *SearchPanelRight = nullptr;
    QLineEdit *SearchEditRight = nullptr;
    // The trailing underscore keeps the member from taking the name of its own type.
    PlayerMainPanel *PlayerMainPanel_ = nullptr;
    TMPEGPlayer *MPEGPlayer =
        nullptr; // the player component; its library is loaded at the first activation
    QMenu *PopupMenuRight = nullptr;
    QAction *PMrRemoveSel = nullptr, *PMrRemoveAll = nullptr;
    QMenu *PopupMenuLeft = nullptr;
    QAction *PMlAddSel = nullptr, *PMlAddAll = nullptr, *N1 = nullptr, *PMlSelNone = nullptr,
            *PMlInvert = nullptr, *PMlSelAll = nullptr, *PMlSelGroup = nullptr, *PMlRemN = nullptr,
            *PMlRemSel = nullptr, *PMlRemAll = nullptr;
    QMenu *SelectPopupMenu = nullptr;
    QAction *selectnone1 = nullptr, *selectinvert1 = nullptr, *selectall1 = nullptr, *N2 = nullptr,
            *selectgroup1 = nullptr;
    // Null until MainFormLook::assignButtonPictures points it at the shared list.
    const ImageList *ImageListBtn = nullptr; // the pictures of every button
};
