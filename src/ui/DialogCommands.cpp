/*
 * Runs the main window's dialog commands: a command makes its form on the stack, runs it with
 * exec() and reads the outcome while the form still exists. Where a command has a condition, it is
 * tested before the form is made, so a refused command never constructs one. The group selection
 * and the settings choice are handed on to GroupSelectionRun and SettingsApplier after the form
 * has closed. The objects worked on are shared with the rest of the window through the references
 * in m_p.
 */
#include "ui/DialogCommands.h"

#include "base/EventPump.h"
#include "player/MPEGPlayer.h"
#include "player/PlaybackController.h"
#include "select/GroupSelectionRun.h"
#include "settings/Protection.h"
#include "songs/SongLists.h"
#include "ui/AboutForm.h"
#include "ui/ID3TagForm.h"
#include "ui/InputBlocker.h"
#include "ui/MainFormControls.h"
#include "ui/SelGroupForm.h"
#include "ui/SettingsApplier.h"
#include "ui/SettingsForm.h"
#include "ui/SongListView.h"

#include <QScopeGuard>

DialogCommands::DialogCommands(Parts parts, QObject *parent) : QObject(parent), m_p(parts) {}

void DialogCommands::about()
{
    TAboutForm about(m_p.prompts, &m_p.window);
    about.exec();
}

void DialogCommands::editTag()
{
    // The editor loads its file, running pending events, before it is modal: until it has closed
    // no key (a repeated F8) or click may start another command here.
    InputBlocker blocked(&m_p.window);
    if (!m_p.protection.check(Protection::Action::ViewID3Tag))
        return;
    SongLists &lists = m_p.lists;
    // A copy, so the form's names do not hang on a list row while the dialog is open.
    std::optional<SongEntry> entry;
    if (m_p.c.ListViewLeft->hasFocus()) {
        // Several rows may be selected; only the first one returned is opened, so rows {4, 7} give
        // entry 4.
        const QList<int> rows = lists.selectedAvailableRows();
        if (!rows.isEmpty())
            entry = lists.available().at(rows.first());
    } else if (m_p.c.ListViewRight->hasFocus()) {
        const int row = lists.selectedPlayListRow();
        if (row >= 0)
            entry = lists.playList().at(row);
    }
    if (!entry)
        return;
    // Viewing and editing are separate rights: without the first the command ends above, without
    // the second the form opens but cannot save.
    const bool saveAllowed = m_p.protection.allows(Protection::Action::EditID3Tag);
    TID3TagForm form(entry->songName, entry->fileName, m_p.prompts, &m_p.pump, saveAllowed,
                     m_p.settings.id3CodePage, &m_p.window);
    form.exec();
}

void DialogCommands::selectGroup()
{
    if (m_p.lists.available().isEmpty())
        return;
    TSelGroupForm form(m_p.prompts, &m_p.window);
    if (form.exec() != QDialog::Accepted)
        return;
    m_p.c.ListViewLeft->setFocus();
    // Nothing may change the lists while the run goes over them: input stays queued until it
    // ends, and so does the end of a song.
    m_p.pump.setUserInput(false);
    m_p.playback.holdEndOfSong();
    // Declared before run, so it fires after run is destroyed, on an exception too; the held end
    // of song is released before input comes back.
    const auto restore = qScopeGuard([this] {
        m_p.playback.releaseEndOfSong();
        m_p.pump.setUserInput(true);
    });
    GroupSelectionRun run(m_p.lists, &m_p.gauge, &m_p.prompts, &m_p.pump);
    run.setCodePage(m_p.settings.id3CodePage);
    run.run(form.options());
}

void DialogCommands::options(WindowStyle &style, TMPEGAudio *analyser,
                             const QString &settingsFileName, const QString &programFolder)
{
    if (!m_p.protection.checkOptions())
        return;
    TMPEGPlayer &player = *m_p.c.MPEGPlayer;
    TSettingsForm dialog({m_p.settings, int(player.PlayerPriority()), player.TimerFreq(),
                          m_p.protection, style, m_p.prompts, settingsFileName, programFolder,
                          m_settingsPage},
                         &m_p.window);
    dialog.exec();
    // The tab is remembered even when the dialog ends without a choice; the settings are then left
    // alone.
    m_settingsPage = dialog.page();
    if (dialog.choice())
        m_p.applier.applyChoice(m_p.settings, *dialog.choice(), analyser);
}
