#pragma once

struct MainFormControls;
class QMainWindow;
class SongLists;

// The main window's panels, outer to inner, with their controls named as the rest of the system
// finds them: the command row on top, the available songs with the tool column and the memo at
// the left, the play list with the player panel at the right, a splitter between the halves.
// Only builds: the window wires the handlers.
class PanelTree
{
public:
    static constexpr int RightPanelDesignWidth = 304;
    static constexpr int MemoDesignHeight = 78;
    static constexpr int ToolColumnWidth = 29;
    static constexpr int ButtonPanelHeight = 49;
    static constexpr int CaptionHeight = 21;

    // Fills every control of c but the menus, the player and the pictures; the lists show the
    // models of lists.
    static void build(QMainWindow &window, MainFormControls &c, SongLists &lists);

private:
    static void buildButtonRow(QMainWindow &window, MainFormControls &c);
    static void buildLeftHalf(MainFormControls &c, SongLists &lists);
    static void buildRightHalf(MainFormControls &c, SongLists &lists);
};
