#pragma once

class QWidget;

// The window's entry in the desktop's taskbar. Only X11 lets a window ask to have none (the
// skip-taskbar state); Wayland has no such request and the entry stays.
class TaskbarEntry
{
public:
    // Asks the window manager to leave the window out of the taskbar, or to show it there again.
    // The state belongs to the window only while it is mapped: a hidden window loses it, so this
    // is asked again on every show. False where the platform has no such request.
    static bool setSkipped(QWidget *window, bool skip);
    // Whether the window carries the skip-taskbar state now (X11 only).
    static bool isSkipped(QWidget *window);
};
