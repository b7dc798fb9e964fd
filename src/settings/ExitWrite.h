#pragma once

#include "settings/SettingsFile.h"

#include <QString>

#include <functional>

class Prompts;

// What closing the window writes into the settings file. Maximized and full-screen starts
// (keepsLayout) keep the stored layout and only replace a plain password by its hash; the other
// starts write the layout keys; the volume is written in every start state. An installed program
// makes the user's own file at its first exit, so its layout is kept; beside the program the
// file is only ever written when it exists. A failed write is reported once, as "Error".
class ExitWrite
{
public:
    struct Files
    {
        QString settings;     // the settings file of the run
        QString userSettings; // $XDG_CONFIG_HOME/VPlinq/VPlinq.ini
    };

    // layout is asked only when the layout keys are written; stored is the layout as read.
    static void run(const Files &files, bool keepsLayout, const std::function<ExitLayout()> &layout,
                    StoredLayout &stored, int volume, Prompts &prompts);

private:
    static void makeUserSettingsFile(const Files &files);
};
