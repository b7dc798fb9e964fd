#pragma once

// The names the program gives itself, set once before the first window exists.
class ApplicationIdentity
{
public:
    // Program name, version and desktop entry. No display name: Qt would append it to every
    // window title (" — Vorlix-Plinq"), cutting the short captions of message boxes and dialogs;
    // the main window names the program in its own title.
    static void apply();
};
