#pragma once

class QComboBox;
class QLabel;
class QWidget;

// How the dialogs' controls are named for a screen reader: by the label in front of them.
class ScreenReaderNames
{
public:
    // The box is named by its label, not by its value. Call right after making the box, before a
    // screen reader may have asked for it.
    static void nameByLabel(QComboBox *box);
    // label names field (its buddy); the line edit of an editable combo box, a field of its own
    // on the accessibility bus, is named by the label as well.
    static void label(QLabel *label, QWidget *field);
    // The widget is decoration only: not read at all. Call right after making it.
    static void decoration(QWidget *widget);
};
