/*
 * Carries values from a Settings object to the player, the playback controller, the protection and
 * the two lists. At start-up it only reads the settings; after a save it first writes the dialog's
 * values into them and then passes them on, so that settings and running program agree. The
 * dialog's values arrive in two parts, applied one after the other, and both parts end in the same
 * set of playback options.
 */
#include "ui/SettingsApplier.h"

#include "mpeg/MPEGAudio.h"
#include "player/MPEGError.h"
#include "player/MPEGPlayer.h"
#include "player/PlaybackController.h"
#include "settings/Protection.h"
#include "ui/MainFormControls.h"
#include "ui/SongListView.h"

#include <QHeaderView>
#include <QLabel>

SettingsApplier::SettingsApplier(MainFormControls &c, PlaybackController &playback,
                                 Protection &protection)
    : m_c(c), m_playback(playback), m_protection(protection)
{
}

void SettingsApplier::applyAtStart(const Settings &s)
{
    if (s.priority) // 0..6; without the key the player keeps its own (above normal)
        m_c.MPEGPlayer->SetPlayerPriority(TPlayPriority(*s.priority));
    m_c.MPEGPlayer->SetTimerFreq(s.scrollAndPosTime);
    m_playback.setRandom(s.layout.randomOrDefault());
    m_playback.setOptions(PlaybackController::optionsFrom(s));
    m_playback.setPeakInterval(s.peakLevelTime);
    m_playback.setVolume(s.volume); // kept by the player until its library is loaded
    m_protection.setPassword(s.password);
    m_protection.setProtectedSet(s.protectedActions);
    applyListDisplay(s);
}

// Used at start-up and after a save. It reads only s, so a caller must have stored new values
// there before the call.
void SettingsApplier::applyListDisplay(const Settings &s)
{
    for (SongListView *v : {m_c.ListViewLeft, m_c.ListViewRight})
        v->setDragging(s.dragDrop);
    m_c.ListViewLeft->setHotTrack(s.leftListHotTrack);
    m_c.ListViewLeft->setGridLines(s.leftListGridLines);
    m_c.ListViewLeft->header()->setVisible(s.leftListHeaders);
    m_c.PanelLeftCaption->setVisible(s.leftListTitles);
    m_c.ListViewRight->setHotTrack(s.rightListHotTrack);
    m_c.ListViewRight->setGridLines(s.rightListGridLines);
    m_c.ListViewRight->header()->setVisible(s.rightListHeaders);
    m_c.PanelRightCaption->setVisible(s.rightListTitles);
}

// The order matters for the playback options: they are made from the whole of s, and only the
// second call has the values of the Linux tab in it.
void SettingsApplier::applyChoice(Settings &s, const TSettingsForm::Choice &choice,
                                  TMPEGAudio *analyser)
{
    applySaved(s, choice.values, choice.storedPassword, choice.saved);
    applyLinux(s, choice.linuxShown, analyser);
}

void SettingsApplier::applySaved(Settings &s, const DialogValues &v, const QString &storedPassword,
                                 bool saved)
{
    // Stored before the player is asked, so the choice stays in the settings even when
    // SetPlayerPriority throws.
    s.priority = v.priority;
    try {
        m_c.MPEGPlayer->SetPlayerPriority(TPlayPriority(v.priority));
    } catch (const TMPEGError &) {
        // The library refused it; the player keeps the value for the next song.
    }
    s.autostart = v.autostart;
    s.useId3Tags = v.useId3Tags;
    s.autoremove = v.autoremove;
    s.autorandom = v.autorandom;
    s.removeAfterBack = v.removeAfterBack;
    // Built from s and not from v, so the five values above must already be copied. The Linux
    // values in s are still the old ones here; applyLinux sets the options again.
    m_playback.setOptions(PlaybackController::optionsFrom(s));
    s.autoopenPlaylist = v.autoopenPlaylist.trimmed();
    s.autoopenPlaylistSave = v.autoopenPlaylistSave;
    // The password comes from the result of the save and not from the dialog values, so the
    // protection works with the same form that was stored.
    s.password = storedPassword;
    m_protection.setPassword(storedPassword);
    s.protectedActions = v.protectedActions;
    m_protection.setProtectedSet(v.protectedActions);
    // For the next start only: the running window keeps its start state.
    s.singleInstance = v.singleInstance;
    s.state = v.state;
    s.center = v.center;
    s.zoom = v.zoom;
    s.dragDrop = v.dragDrop;
    s.leftListHotTrack = v.leftListHotTrack;
    s.leftListGridLines = v.leftListGridLines;
    s.leftListHeaders = v.leftListHeaders;
    s.leftListTitles = v.leftListTitles;
    s.rightListHotTrack = v.rightListHotTrack;
    s.rightListGridLines = v.rightListGridLines;
    s.rightListHeaders = v.rightListHeaders;
    s.rightListTitles = v.rightListTitles;
    // Has to follow the assignments above, since it takes the drag and drop and list options from
    // s.
    applyListDisplay(s);
    // The poll timer takes the new interval when the player next sets it up.
    s.scrollAndPosTime = v.scrollAndPosTime;
    m_c.MPEGPlayer->SetTimerFreq(v.scrollAndPosTime);
    s.peakLevelTime = v.peakLevelTime;
    m_playback.setPeakInterval(v.peakLevelTime);
    if (saved)
        s.layout.markAbsent();
}

// Here settings is the run's object being changed and s holds what the dialog showed. The fields
// are copied one by one, so the rest of s does not overwrite what applySaved has just stored.
void SettingsApplier::applyLinux(Settings &settings, const Settings &s, TMPEGAudio *analyser)
{
    settings.forwardFiles = s.forwardFiles;
    settings.relativePlaylists = s.relativePlaylists;
    settings.keepQueue = s.keepQueue;
    settings.shuffleBag = s.shuffleBag;
    settings.id3CodePage = s.id3CodePage;
    // With no analyser yet, the code page is only kept in the settings.
    if (analyser)
        analyser->SetCodePage(s.id3CodePage);
    // Replaces the options set in applySaved. Without this second call a changed shuffleBag, for
    // example, would be in the settings but not yet in the options handed to playback.
    m_playback.setOptions(PlaybackController::optionsFrom(settings));
    m_playback.setVolume(s.volume);
}
