#pragma once

#include "base/EventPump.h"
#include "base/ProgressGauge.h"
#include "base/Prompts.h"
#include "player/RandomSource.h"
#include "settings/SettingsFile.h"
#include "songs/SongLists.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>

class CollapseButton;
class ImageList;
class PlayerMainPanel;
class PlaylistCommands;
class PlaybackController;
class QAction;
class QMenu;
class Protection;
class SelectionCommands;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class MprisService;
class QSystemTrayIcon;
class QToolButton;
class SingleInstance;
class SongListView;
class SongTagReader;
class TMPEGAudio;
class TMPEGPlayer;
class WindowStyle;

// The main window: two song lists side by side, the command row above, the player panel under the
// play list, the memo at the bottom. It owns everything that lives for the whole run and forwards
// its events to the core objects that hold the rules.
class TMainForm : public QMainWindow, private ProgressGauge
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

    SongLists &songLists() { return m_lists; }
    const Settings &settings() const { return m_settings; }
    const QString &settingsFileName() const { return m_settingsFileName; }
    Protection &protection() { return *m_protection; }
    // True once the first activation (decoder, analyser, memo, start playlist) has finished.
    bool firstActivationDone() const { return m_firstActivationDone; }
    // The shared analyser that names songs from their tags; exists from the first activation on.
    TMPEGAudio *analyser() const { return m_analyser.get(); }

    // Handlers named after their controls.
    void ButtonExit_OnClick();
    void ButtonAbout_OnClick();
    void ButtonID3Tag_OnClick();
    void ButtonSelGroup_OnClick();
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
    SelectionCommands &selectionCommands() { return *m_selection; }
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

    // The settings dialog and password protection.
    void ButtonOptions_OnClick();
    void ButtonPassword_OnClick();
    // The values the settings dialog saved, applied to the running program. saved: the file was
    // written, so the stored layout is marked absent and exit writes it again.
    void applySavedSettings(const DialogValues &values, const QString &storedPassword, bool saved);
    // The [Linux] options of s take effect at once.
    void applyLinuxSettings(const Settings &s);
    WindowStyle &windowStyle() { return *m_style; }
    PlaybackController &playback() { return *m_playback; }
    Prompts &prompts() { return *m_prompts; }
    const QString &programFolder() const { return m_programFolder; }
    // The settings dialog's tab shown when it last closed, for the run.
    int settingsPage() const { return m_settingsPage; }
    void setSettingsPage(int page) { m_settingsPage = page; }

    // Controls, by the names the rest of the system uses.
    QFrame *ButtonPanel;
    CollapseButton *ButtonPanelFlatButton;
    QFrame *ButtonPanel1;
    QToolButton *ButtonExit, *ButtonOpen, *ButtonAdd, *ButtonAddDir, *ButtonSave, *ButtonSelect,
        *ButtonID3Tag, *ButtonPassword, *ButtonOptions, *ButtonAbout;
    QSplitter *Splitter;
    QFrame *PanelLeft;
    QLabel *PanelLeftCaption;
    CollapseButton *LeftTitleFlatButton;
    QFrame *ItemsPanel;
    CollapseButton *ItemsPanelFlatButton;
    QFrame *ItemsPanel1;
    QFrame *ItemsPanel2;
    QToolButton *ButtonAddSel, *ButtonRemoveSel, *ButtonAddAll, *ButtonRemoveAll;
    QToolButton *ButtonSelNone, *ButtonSelInvert, *ButtonSelAll, *ButtonSelGroup;
    QFrame *ListViewLeftPanel;
    SongListView *ListViewLeft;
    QFrame *SearchPanelLeft;
    QLineEdit *SearchEditLeft;
    QFrame *GaugePanel;
    QProgressBar *Gauge;
    QSplitter *Splitter1;
    QFrame *MemoPanel;
    CollapseButton *MemoFlatButton;
    QPlainTextEdit *Memo;
    QFrame *PanelRight;
    QLabel *PanelRightCaption;
    CollapseButton *RightTitleFlatButton;
    QFrame *ListViewRightPanel;
    SongListView *ListViewRight;
    QFrame *SearchPanelRight;
    QLineEdit *SearchEditRight;
    PlayerMainPanel *PlayerMainPanel_;
    TMPEGPlayer *MPEGPlayer; // the player component; its library is loaded at the first activation
    QMenu *PopupMenuRight;
    QAction *PMrRemoveSel, *PMrRemoveAll;
    QMenu *PopupMenuLeft;
    QAction *PMlAddSel, *PMlAddAll, *N1, *PMlSelNone, *PMlInvert, *PMlSelAll, *PMlSelGroup,
        *PMlRemN, *PMlRemSel, *PMlRemAll;
    QMenu *SelectPopupMenu;
    QAction *selectnone1, *selectinvert1, *selectall1, *N2, *selectgroup1;
    const ImageList *ImageListBtn; // the pictures of every button

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One of the collapsible panels: a click on its button, or a double click on the panel,
    // runs its toggle; the button's down state is its stored "flat..." key.
    struct CollapsiblePanel
    {
        CollapseButton *button;
        QWidget *panel;
        void (TMainForm::*toggle)();
    };

    // Another copy asked this one to come to the front (also out of the tray).
    void RestoreFromOtherCopy();
    void OnCreate();
    void OnShow();
    void OnActivate();
    bool OnClose();
    void buildPanels();
    void buildButtonRow();
    void buildLeftHalf();
    void buildRightHalf();
    void applySettings();
    void applyListDisplay();
    void connectProtectionCommands();
    void applyWindowState();
    void runStoredCollapses();
    void firstActivation();
    void readStartPlaylist();
    void loadDecoder();
    void writeLayoutKeys();
    void addTrayIcon();
    // The window title and tray tooltip: the playing song's name before the program's.
    QString playingTitle() const;
    void showPlayingSong();
    void acceptFileDrops();
    // The command line's files for the running copy, when the settings say to hand them over.
    QStringList filesToForward() const;
    void addForwardedFiles(const QStringList &files);
    void startMediaPlayerInterface();
    void makeUserSettingsFile();
    void saveQueue();
    void restoreQueue();
    // The window's look of its own: the design font, and the navy gauge.
    void applyDesignFont();
    void applyDesignLook();
    // Every button its picture from ImageListBtn.
    void assignButtonPictures();
    // A name for every control that screen readers can reach.
    void setAccessibleNames();
    // In the tray state, while a tray is there: minimizing hides the window, and the window has
    // no taskbar entry of its own.
    bool hidesInTray() const;
    void updateTaskbarEntry();
    void ButtonPanel_OnResize();
    int rightPanelWidth() const;
    void setRightPanelWidth(int width);
    int memoHeight() const;
    void setMemoHeight(int height);
    void buildSelectionCommands();
    bool selectionEventFilter(QObject *watched, QEvent *event);
    void openSearch(QFrame *panel, QLineEdit *edit, int key);

    // ProgressGauge
    void showGauge() override;
    void setPercent(int percent) override;
    void hideGauge() override;

    Options m_options;
    std::unique_ptr<Prompts> m_ownPrompts;
    Prompts *m_prompts = nullptr;
    QtEventPump m_pump;
    SongLists m_lists;
    Settings m_settings;
    std::unique_ptr<Protection> m_protection;
    std::unique_ptr<SingleInstance> m_singleInstance;
    RandomSource m_random;
    std::unique_ptr<PlaybackController> m_playback;
    std::unique_ptr<PlaylistCommands> m_playlistCommands;
    std::unique_ptr<MprisService> m_mpris;
    std::unique_ptr<SelectionCommands> m_selection;
    std::unique_ptr<TMPEGAudio> m_analyser;
    std::unique_ptr<SongTagReader> m_tagReader;
    QPointer<QSystemTrayIcon> m_tray;
    QString m_shownTitle; // in the title bar and the tray tooltip
    QString m_programFolder;
    QString m_settingsFileName;
    QString m_userSettingsFile; // $XDG_CONFIG_HOME/VPlinq/VPlinq.ini
    QString m_lastPlaylist;
    WindowState m_startState = WindowState::Normal; // as read at start-up; fixed for the run
    int m_memoExpandedHeight = 78;                  // the memo's height kept while it is collapsed
    int m_memoPanelHeight = 78;
    int m_rightPanelWidth = 304;
    bool m_laidOut = false;
    std::array<CollapsiblePanel, StoredLayout::CollapseCount> m_collapsiblePanels{};
    bool m_activated = false; // the first activation has started; it runs once
    bool m_firstActivationDone = false;
    bool m_heapGivenBack = false; // after the first paint that follows the first activation
    bool m_endAtOnce = false;
    bool m_memoFileExists = false;
    std::unique_ptr<WindowStyle> m_style;
    int m_settingsPage = 0;
};
