#pragma once

#include "base/EventPump.h"
#include "base/Prompts.h"
#include "player/RandomSource.h"
#include "settings/SettingsFile.h"
#include "songs/SongLists.h"
#include "ui/MainFormControls.h"

#include <QMainWindow>

#include <memory>

class DesktopBridge;
class DialogCommands;
class GaugeStrip;
class ListKeys;
class PanelFolds;
class PanelSizes;
class PlaybackController;
class PlayingSongDisplay;
class PlaylistCommands;
class Protection;
class SearchStrips;
class SelectionCommands;
class SelectionMenus;
class SettingsApplier;
class SingleInstance;
class SongListViews;
class SongTagReader;
class StartState;
class TMPEGAudio;
class WindowStyle;

// The main window: two song lists side by side, the command row above, the player panel under the
// play list, the memo at the bottom. It owns everything that lives for the whole run, builds its
// parts (the panel tree, the folds and sizes, the start state, the search strips and list keys,
// the menus, the list views, the dialog commands, the desktop bridge) and wires them; its
// handlers are the thin entry points.
class TMainForm : public QMainWindow, public MainFormControls
{
    Q_OBJECT

public:
    struct Options
    {
        QString programFolder; // ends in "/"; the program file's folder when empty
        QString currentFolder; // where "VPlinq.ini" is looked for first; the process's when empty
        QString configHome;    // $XDG_CONFIG_HOME (or ~/.config) when empty
        QStringList arguments; // the command line without the program name
        Prompts *prompts = nullptr; // real dialogs when null
        bool checkSingleInstance = true;
        bool mediaPlayerInterface = true; // offer the player on the desktop's session bus
    };

    explicit TMainForm(Options options, QWidget *parent = nullptr);
    ~TMainForm() override;

    // True when OnCreate found another copy running: the caller ends the program at once.
    bool endAtOnce() const { return m_endAtOnce; }

    // Shows the window in the start-up window state.
    void showForStartState();

    // The session ends (SIGTERM, SIGINT, the session manager's logout): what closing writes (the
    // layout, the volume, the kept queue, a plain password turned into its hash) is written
    // without the Exit protection and without asking anything; failures go to stderr. closing
    // also runs the other exit steps (tray icon, player), after which the caller ends the
    // program; without it (the session manager only asks to save) the window goes on. Nothing
    // happens once the window has closed down.
    void OnSessionEnd(bool closing);

    SongLists &songLists() { return m_lists; }
    const Settings &settings() const { return m_settings; }
    const QString &settingsFileName() const { return m_settingsFileName; }
    Protection &protection() { return *m_protection; }
    PlaybackController &playback() { return *m_playback; }
    SelectionCommands &selectionCommands() { return *m_selection; }
    // True once the first activation (decoder, analyser, memo, start playlist) has finished.
    bool firstActivationDone() const { return m_firstActivationDone; }
    // The shared analyser that names songs from their tags; exists from the first activation on.
    TMPEGAudio *analyser() const { return m_analyser.get(); }

    // Handlers named after their controls.
    void ButtonExit_OnClick();
    void ButtonAbout_OnClick();
    void ButtonID3Tag_OnClick();
    void ButtonSelGroup_OnClick();
    void ButtonOptions_OnClick();
    void ButtonPassword_OnClick();
    void ListViewLeft_OnDblClick();
    void ListViewRight_OnDblClick();
    void ListView_OnColumnClick(int column);
    void ListView_OnDragDrop(SongListView *target, SongListView *source, int row);
    void ButtonPanelFlatButton_OnClick();
    void LeftTitleFlatButton_OnClick();
    void RightTitleFlatButton_OnClick();
    void ItemsPanelFlatButton_OnClick();
    void MemoFlatButton_OnClick();
    void SongFlatButton_OnClick();
    void PeakFlatButton_OnClick();
    void PosFlatButton_OnClick();
    void PlayerFlatButton_OnClick();

    // Selection and transfer commands, the list keys and the incremental search.
    void ButtonAddSel_OnClick();
    void ButtonAddAll_OnClick();
    void ButtonRemoveSel_OnClick();
    void ButtonRemoveAll_OnClick();
    void ButtonSelNone_OnClick();
    void ButtonSelInvert_OnClick();
    void ButtonSelAll_OnClick();
    void ButtonSelect_OnClick();
    void PMlRemSel_OnClick();
    void PMlRemAll_OnClick();
    void PopupMenuLeft_OnPopup();
    void PopupMenuRight_OnPopup();
    // True when the key ran a command (the list then does not see it). sender is the list the
    // key was pressed in: the play list passes on every key but Enter.
    bool ListViewLeft_OnKeyDown(QWidget *sender, int key, Qt::KeyboardModifiers shift);
    bool ListViewRight_OnKeyDown(int key, Qt::KeyboardModifiers shift);
    void SearchEdit_OnChange(QLineEdit *sender);
    void SearchEditLeft_OnExit();
    void SearchEditRight_OnExit();
    void SearchPanelLeft_OnResize();
    void SearchPanelRight_OnResize();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Another copy asked this one to come to the front (also out of the tray).
    void RestoreFromOtherCopy();
    void OnCreate();
    void OnShow();
    void OnActivate();
    bool OnClose();
    // Every exit step after the protection check; runs once.
    void closeDown(Prompts &prompts);
    void buildParts();
    void scrollListsWith();
    void readSettings();
    void applySettings();
    void firstActivation();
    void loadDecoder();
    void writeExitSettings(Prompts &prompts);
    ExitLayout exitLayout() const;
    void saveQueue();
    void restoreQueue();

    Options m_options;
    // While the Protect button is set to the switch's outcome.
    bool m_showingProtection = false;
    std::unique_ptr<Prompts> m_ownPrompts;
    Prompts *m_prompts = nullptr;
    QtEventPump m_pump;
    SongLists m_lists;
    Settings m_settings;
    std::unique_ptr<Protection> m_protection;
    std::unique_ptr<SingleInstance> m_singleInstance;
    RandomSource m_random;
    std::unique_ptr<GaugeStrip> m_gauge;
    std::unique_ptr<PlaybackController> m_playback;
    std::unique_ptr<PlaylistCommands> m_playlistCommands;
    std::unique_ptr<SelectionCommands> m_selection;
    std::unique_ptr<TMPEGAudio> m_analyser;
    std::unique_ptr<SongTagReader> m_tagReader;
    std::unique_ptr<WindowStyle> m_style;
    // The parts; each is gone before what it works on.
    std::unique_ptr<PanelSizes> m_sizes;
    std::unique_ptr<PanelFolds> m_folds;
    std::unique_ptr<StartState> m_startState;
    std::unique_ptr<SettingsApplier> m_applier;
    std::unique_ptr<PlayingSongDisplay> m_playingSong;
    std::unique_ptr<SelectionMenus> m_menus;
    std::unique_ptr<SearchStrips> m_search;
    std::unique_ptr<ListKeys> m_keys;
    std::unique_ptr<DesktopBridge> m_desktop;
    std::unique_ptr<SongListViews> m_views;
    std::unique_ptr<DialogCommands> m_dialogs;
    QString m_programFolder;
    QString m_settingsFileName;
    QString m_userSettingsFile; // $XDG_CONFIG_HOME/VPlinq/VPlinq.ini
    QString m_lastPlaylist;
    bool m_activated = false; // the first activation has started; it runs once
    bool m_firstActivationDone = false;
    bool m_heapGivenBack = false; // after the first paint that follows the first activation
    bool m_endAtOnce = false;
    bool m_closed = false; // closed down: the exit steps have run
    bool m_memoFileExists = false;
};
