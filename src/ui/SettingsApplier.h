#pragma once

#include "ui/SettingsForm.h"

struct MainFormControls;
class PlaybackController;
class Protection;
class TMPEGAudio;

// The run's settings put into effect: at start-up what the file holds, after a save in the
// settings dialog what the user chose. The window state, the single-instance check and the
// zoom take effect at the next start only.
class SettingsApplier
{
public:
    // c is the built panel tree with its player. Everything outlives this object.
    SettingsApplier(MainFormControls &c, PlaybackController &playback, Protection &protection);

    // The player, playback, protection and list display from s.
    void applyAtStart(const Settings &s);
    // Drag and drop and the eight list display options.
    void applyListDisplay(const Settings &s);
    // The dialog's choice goes into s and takes effect; analyser, when there is one yet, reads
    // tags in the chosen code page.
    void applyChoice(Settings &s, const TSettingsForm::Choice &choice, TMPEGAudio *analyser);

private:
    void applySaved(Settings &s, const DialogValues &v, const QString &storedPassword, bool saved);
    void applyLinux(Settings &s, const Settings &shown, TMPEGAudio *analyser);

    MainFormControls &m_c;
    PlaybackController &m_playback;
    Protection &m_protection;
};
