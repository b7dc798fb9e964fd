#pragma once

#include "ui/PanelFolds.h"

#include <array>

struct MainFormControls;
class QWidget;

// The main window's look of its own: the design font, the navy gauge, every button's picture
// from the image list, and a name for every control that screen readers can reach.
class MainFormLook
{
public:
    // Before the panels are built, so what they measure on the way is in the font they are
    // shown in.
    static void applyDesignFont(QWidget &window);
    static void applyDesignLook(MainFormControls &c);
    // Every button its picture from ImageListBtn, which this sets.
    static void assignButtonPictures(MainFormControls &c);
    static void setAccessibleNames(MainFormControls &c,
                                   const std::array<PanelFolds::Entry, PanelFolds::Count> &folds);
};
