/*
 * Assembles the player's main window and runs its life from construction to shutdown. The
 * constructor builds and wires the parts, then reads and applies the settings. The first
 * activation, run once after the window is shown or becomes active, loads the decoder, sets up tag
 * reading, opens the start files and restores the kept play list. An ordinary close and a final
 * session end meet in closeDown, which writes settings and queue before it stops the player and
 * lets the analyser go. Most other handlers pass straight on to the part that does the work.
 */
#include "ui/MainForm.h"
#include "base/AppTitle.h"
#include "base/ConsolePrompts.h"
#include "base/FileNames.h"
#include "base/MemoText.h"
#include "base/SingleInstance.h"
#include "decoder/mpegdll.h"
#include "mpeg/MPEGAudio.h"
#include "player/MPEGError.h"
#include "player/MPEGPlayer.h"
#include "player/PlaybackController.h"
#include "select/commands/SelectionCommands.h"
#include "settings/ExitWrite.h"
#include "settings/Protection.h"
#include "settings/ProtectionSwitch.h"
#include "songs/AnalyserTagReader.h"
#include "songs/KeptQueue.h"
#include "ui/CollapseButton.h"
#include "ui/DesktopBridge.h"
#include "ui/DialogCommands.h"
#include "ui/GaugeStrip.h"
#include "ui/HintTimes.h"
#include "ui/ListKeys.h"
#include "ui/MainFormLook.h"
#include "ui/PanelFolds.h"
#include "ui/PanelSizes.h"
#include "ui/PanelTree.h"
#include "ui/PlayerMainPanel.h"
#include "ui/PlayerPanelBinder.h"
#include "ui/PlayingSongDisplay.h"
#include "ui/PlaylistCommands.h"
#include "ui/QtPrompts.h"
#include "ui/SearchStrips.h"
#include "ui/SelectionMenus.h"
#include "ui/SettingsApplier.h"
#include "ui/SongListView.h"
#include "ui/SongListViews.h"
#include "ui/StartState.h"
#include "ui/WindowStyle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>

#include <malloc.h>

TMainForm::TMainForm(Options options, QWidget *parent)
    : QMainWindow(parent), m_options(std::move(options))
{
    // Prompts handed in stay the caller's and must outlive the form; otherwise the form owns its
    // dialogs. This has to be settled first, because *m_prompts is given to the protection and to
    // many parts below.
    if (m_options.prompts) {
        m_prompts = m_options.prompts;
    } else {
        m_ownPrompts = std::make_unique<QtPrompts>(this);
        m_prompts = m_ownPrompts.get();
    }
    m_protection = std::make_unique<Protection>(*m_prompts);
    // One pump is shared by the lists, the playlist commands, the dialogs and the analyser, so the
    // single setEnding in closeDown concerns them all.
    m_lists.setEventPump(&m_pump);
    m_lists.setProtectionCheck(
        [this](Protection::Action action) { return m_protection->check(action); });
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(appTitle());
    MPEGPlayer = new TMPEGPlayer(this);
    MPEGPlayer->setObjectName(QStringLiteral("MPEGPlayer"));
    MPEGPlayer->SetUseTimer(true);
    MPEGPlayer->SetTimerFreq(1000);
    // A timer tick has no caller that could catch an error, so the failure arrives as a signal and
    // is shown here; the number that comes with it is dropped.
    connect(MPEGPlayer, &TMPEGPlayer::TimerTickFailed, this,
            [this](const QString &message, int) { m_prompts->error(appTitle(), message); });
    // The parts must exist before OnCreate, which already works through the start state, the
    // applier, the sizes and the folds.
    buildParts();
    OnCreate();
    // OnCreate works out m_programFolder, so these two can only be told afterwards. It does so
    // before its early return, so the folder is set even when another copy is running.
    m_playlistCommands->setProgramFolder(m_programFolder);
    m_playback->setProgramFolder(m_programFolder);
}

// Defined here and not in the header, because the unique_ptr members need the complete types that
// the header only forward-declares. Members go in reverse order of declaration, which is what
// keeps each part from outliving what it refers to.
TMainForm::~TMainForm() = default;

// Creates the parts in order of dependence. Many constructors take a dereferenced pointer to a
// part made further up, so a line may only move to a place where everything it dereferences
// already exists.
void TMainForm::buildParts()
{
    // The form itself, seen as its base of control pointers, which is what most parts take instead
    // of the whole window.
    MainFormControls &c = *this;
    MainFormLook::applyDesignFont(*this);
    new HintTimes(this); // for the dialogs as well
    // Comes before the parts that take single widgets, such as *GaugePanel and *ListViewRight just
    // below.
    PanelTree::build(*this, c, m_lists);
    m_sizes = std::make_unique<PanelSizes>(*this, c);
    m_gauge = std::make_unique<GaugeStrip>(*GaugePanel, *Gauge);
    MainFormLook::applyDesignLook(c);
    m_playback = std::make_unique<PlaybackController>(m_lists, *MPEGPlayer, *m_prompts, m_random);
    m_playback->setProtection(m_protection.get());
    m_folds = std::make_unique<PanelFolds>(c, *m_sizes, *m_playback);
    m_startState = std::make_unique<StartState>(*this, *m_sizes);
    m_applier = std::make_unique<SettingsApplier>(c, *m_playback, *m_protection);
    // The binder wires the panel's buttons and scroll bar to the controller and renders its state.
    new PlayerPanelBinder(*PlayerMainPanel_, *m_playback, this);
    // The slider, the dialog and the desktop's controls all go through the controller.
    connect(m_playback.get(), &PlaybackController::stateChanged, this,
            [this] { m_settings.volume = m_playback->state().volume; });
    // The title callback uses m_startState, so the start state has to be built before this display
    // can report a title.
    m_playingSong = std::make_unique<PlayingSongDisplay>(*ListViewRight, m_lists, *m_playback,
                                                         [this](const QString &title) {
                                                             setWindowTitle(title);
                                                             m_startState->setTrayTip(title);
                                                         });
    MainFormLook::assignButtonPictures(c);
    MainFormLook::setAccessibleNames(c, m_folds->entries());

    m_selection = std::make_unique<SelectionCommands>(m_lists, *m_prompts, *m_protection);
    m_menus = std::make_unique<SelectionMenus>(*this, c, *m_selection, *m_playback);
    m_search = std::make_unique<SearchStrips>(c, *m_selection);
    m_keys = std::make_unique<ListKeys>(c, *m_selection, *m_search, *m_playback);

    m_playlistCommands = std::make_unique<PlaylistCommands>(
        m_lists, *m_prompts, *m_protection, *m_gauge, m_settings, m_lastPlaylist, this);
    m_playlistCommands->setEventPump(&m_pump);
    m_desktop = std::make_unique<DesktopBridge>(c, m_lists, *m_playlistCommands, *m_playback,
                                                *m_protection, m_settings);
    // Parts is filled by position, so the order of these values must match its declaration.
    m_dialogs = std::make_unique<DialogCommands>(
        DialogCommands::Parts{*this, c, m_lists, m_settings, *m_protection, *m_prompts, m_pump,
                              *m_playback, *m_gauge, *m_applier});
    // Connects to the selection, playback and playlist command objects, so it has to follow all
    // three.
    scrollListsWith();

    // The file buttons run the playlist commands themselves.
    PlaylistCommands *commands = m_playlistCommands.get();
    connect(ButtonOpen, &QToolButton::clicked, commands, &PlaylistCommands::ButtonOpen_OnClick);
    connect(ButtonAdd, &QToolButton::clicked, commands, &PlaylistCommands::ButtonAdd_OnClick);
    connect(ButtonAddDir, &QToolButton::clicked, commands, &PlaylistCommands::ButtonAddDir_OnClick);
    connect(ButtonSave, &QToolButton::clicked, commands, &PlaylistCommands::ButtonSave_OnClick);
    connect(ButtonExit, &QToolButton::clicked, this, &TMainForm::ButtonExit_OnClick);
    connect(ButtonAbout, &QToolButton::clicked, this, &TMainForm::ButtonAbout_OnClick);
    // F8, Ctrl+F4, F9 and F10 in the lists click these buttons through the lists' key table.
    connect(ButtonID3Tag, &QToolButton::clicked, this, &TMainForm::ButtonID3Tag_OnClick);
    connect(ButtonSelGroup, &QToolButton::clicked, this, &TMainForm::ButtonSelGroup_OnClick);
    // The button's state, not its clicks: an accessibility "Toggle" changes it without a click,
    // and the lock must follow every change. The switch's own settings of it are no change.
    connect(ButtonPassword, &QToolButton::toggled, this, [this] {
        if (!m_showingProtection)
            ButtonPassword_OnClick();
    });
    connect(ButtonOptions, &QToolButton::clicked, this, &TMainForm::ButtonOptions_OnClick);
    connect(ListViewLeft, &QAbstractItemView::doubleClicked, this,
            &TMainForm::ListViewLeft_OnDblClick);
    connect(ListViewRight, &QAbstractItemView::doubleClicked, this,
            &TMainForm::ListViewRight_OnDblClick);
}

// Every command that found or made an entry shows it.
void TMainForm::scrollListsWith()
{
    m_views = std::make_unique<SongListViews>(*this, m_lists);
    SongListViews *v = m_views.get();
    // The selection commands can scroll either list; the playback controller and the playlist
    // commands scroll the available list only.
    connect(m_selection.get(), &SelectionCommands::scrollAvailableTo, v,
            &SongListViews::showInAvailable);
    connect(m_selection.get(), &SelectionCommands::scrollPlayListTo, v,
            &SongListViews::showInPlayList);
    connect(m_playback.get(), &PlaybackController::scrollAvailableTo, v,
            &SongListViews::showInAvailable);
    connect(m_playlistCommands.get(), &PlaylistCommands::scrollAvailableTo, v,
            &SongListViews::showInAvailable);
}

// ---------------------------------------------------------------------------------------------
// Start-up

void TMainForm::OnCreate()
{
    // Override cursors stack, so this one needs exactly one restore: in the early return below
    // when another copy runs, or at the end of firstActivation.
    QApplication::setOverrideCursor(Qt::WaitCursor); // until the end of the first activation

    // With the slash in place, file names can simply be appended: "/opt/player" becomes
    // "/opt/player/" and then "/opt/player/Memo.txt".
    m_programFolder = FileNames::withTrailingSlash(m_options.programFolder.isEmpty()
                                                       ? QCoreApplication::applicationDirPath()
                                                       : m_options.programFolder);

    // The answer is kept, because the panel must be hidden before the layout is applied while the
    // text is read only in the first activation.
    m_memoFileExists = QFileInfo(m_programFolder + QStringLiteral("Memo.txt")).isFile();
    if (!m_memoFileExists)
        MemoPanel->hide();

    // The settings come before the instance check, since they decide whether a single instance is
    // wanted and whether files are forwarded.
    readSettings();
    m_startState->setState(m_settings.state);
    applySettings();

    if (m_settings.singleInstance && m_options.checkSingleInstance) {
        m_singleInstance = std::make_unique<SingleInstance>();
        // The start files go to the running copy in the same call that detects it. This copy then
        // stops here: the start layout and the stored folds are skipped, and endAtOnce() tells the
        // caller to quit.
        if (m_singleInstance->secondInstanceRunning(
                DesktopBridge::filesToForward(m_options.arguments, m_settings.forwardFiles))) {
            m_endAtOnce = true;
            QApplication::restoreOverrideCursor();
            return;
        }
        connect(m_singleInstance.get(), &SingleInstance::restoreRequested, this,
                &TMainForm::RestoreFromOtherCopy);
        // Queued: the protection may ask for the password, which is no work for a socket's slot.
        connect(m_singleInstance.get(), &SingleInstance::filesForwarded, m_desktop.get(),
                &DesktopBridge::addForwardedFiles, Qt::QueuedConnection);
    }

    m_startState->apply(m_settings.center, m_settings.layout, m_playingSong->title());
    m_folds->runStored(m_settings.layout);
}

void TMainForm::readSettings()
{
    const QString current =
        m_options.currentFolder.isEmpty() ? QDir::currentPath() : m_options.currentFolder;
    QString configHome = m_options.configHome;
    if (configHome.isEmpty()) {
        // A relative XDG_CONFIG_HOME counts as unset: "conf" leads to ".config" in the home
        // folder, "/data/conf" is used as it is. A folder given in the options is taken without
        // this test.
        configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (configHome.isEmpty() || QDir::isRelativePath(configHome))
            configHome = QDir::homePath() + QStringLiteral("/.config");
    }
    // The settings may come from a file other than the user's own one, so both names are kept;
    // writeExitSettings passes on the pair.
    m_settingsFileName = SettingsFile::locate(current, m_programFolder, configHome);
    m_userSettingsFile = QDir(configHome).filePath(QStringLiteral("VPlinq/VPlinq.ini"));

    FontValue defaultFont{font(), SystemColor::WindowText};
    m_settings = SettingsFile::read(m_settingsFileName, defaultFont);
}

void TMainForm::applySettings()
{
    const Settings &s = m_settings;
    m_applier->applyAtStart(s);

    // "splitter2": 0 or more is the memo's height, the default 82 when missing, a negative value
    // keeps the design height.
    const int memo = s.layout.splitter2.value_or(StoredLayout::DefaultSplitter2);
    // A stored 120 gives a height of 120, 0 gives 0, a missing value gives 82 and -1 gives
    // MemoDesignHeight.
    m_sizes->setMemoHeight(memo >= 0 ? memo : PanelTree::MemoDesignHeight);
    // Read back from m_sizes instead of reusing memo, which may be negative; the expanded height
    // thus starts out equal to the height in force.
    m_sizes->setMemoExpandedHeight(m_sizes->memoHeight());

    // Fonts and colours: only what was read successfully; negative (system) colours never.
    m_style = std::make_unique<WindowStyle>(
        WindowStyle::Widgets{this,
                             ListViewLeft,
                             ListViewRight,
                             {PlayerMainPanel_->ButtonSong, PlayerMainPanel_->LabelInfo,
                              PlayerMainPanel_->LabelNow, PlayerMainPanel_->LabelRem,
                              PlayerMainPanel_->LabelTotal, PlayerMainPanel_->ScrollPosLabel}});
    // The style object is kept after this, because the options dialog later works on the same one.
    m_style->applySettings(s);
}

void TMainForm::showForStartState()
{
    m_startState->show();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window can be shown again after it was hidden, so this handler may run many times; the
    // one-time work behind OnShow is guarded by m_activated.
    m_sizes->layOutOnce();
    m_startState->updateTaskbarEntry();
    OnShow();
}

void TMainForm::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    // The repaint() at the start of firstActivation also comes through here, but
    // m_firstActivationDone is still false then, so the memory is not given back before the work
    // that uses it.
    if (m_heapGivenBack || !m_firstActivationDone)
        return;
    // The start-up's passing work (pictures looked up and drawn, fonts, files read) is over once
    // the window has painted: what it left free on the heap goes back to the system.
    m_heapGivenBack = true;
    // Queued, so the trim runs from the event loop after this paint event has returned. The flag
    // is set before it, so further paints queue no second one.
    QTimer::singleShot(0, this, [] { malloc_trim(0); });
}

void TMainForm::OnShow()
{
    // The first activation may never come for a window that starts minimized; run it from the
    // event loop either way (it runs once).
    if (!m_activated)
        QTimer::singleShot(0, this, &TMainForm::OnActivate);
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // This event comes on losing the activation as well, hence the isActiveWindow() test. Change
    // events already arrive during construction, for instance from setWindowTitle, when
    // m_startState is still null; test the event type before touching any part here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        m_startState->updateTaskbarEntry();
        OnActivate();
    }
    if (event->type() == QEvent::WindowStateChange)
        m_startState->windowStateChanged();
}

void TMainForm::OnActivate()
{
    // Both the queued call from OnShow and the activation event lead here, and whichever comes
    // second returns at once.
    if (m_activated)
        return;
    // Set before the work, not after it: an error dialog in firstActivation runs an event loop,
    // and closing it can activate the window again. The second flag is set only when everything is
    // finished.
    m_activated = true;
    firstActivation();
    m_firstActivationDone = true;
}

void TMainForm::firstActivation()
{
    // Paints at once, so that the window is not left blank while the decoder and the start files
    // are loading.
    repaint();
    // The desktop's player controls are no part of the first paint: they join from here on.
    if (m_options.mediaPlayerInterface)
        m_desktop->startMediaPlayerInterface([this] { RestoreFromOtherCopy(); });
    m_lists.history().clear();
    loadDecoder();
    m_analyser = std::make_unique<TMPEGAudio>(m_prompts, &m_pump);
    // The analyser gets its tag settings before the lists get the reader, and the lists get the
    // reader before any start file is opened, so the first songs can already be named from their
    // tags.
    m_analyser->SetCodePage(m_settings.id3CodePage);
    m_analyser->SetReadID3v2(m_settings.id3v2);
    m_tagReader = std::make_unique<AnalyserTagReader>(*m_analyser);
    m_lists.setTagReader(m_tagReader.get());
    if (m_memoFileExists) {
        const MemoText::Text memo = MemoText::read(m_programFolder + QStringLiteral("Memo.txt"));
        // A memo file that could not be read leaves the memo's text as it is, without a message.
        if (memo.read)
            Memo->setPlainText(memo.text);
    }
    m_desktop->openStartFiles(m_options.arguments, m_programFolder,
                              m_options.currentFolder.isEmpty() ? QDir::currentPath()
                                                                : m_options.currentFolder);
    // Brings back the kept queue once the start files have been dealt with, while the wait cursor
    // from OnCreate is still up.
    restoreQueue();
    QApplication::restoreOverrideCursor();
}

void TMainForm::loadDecoder()
{
    // Without the library the program goes on; the player stays unusable for the run.
    MPEGPlayer->SetPathToDLL(m_programFolder);
    // The path is set before loading. A TMPEGError is reported and goes no further, so the first
    // activation carries on to the analyser, the memo and the start files.
    try {
        MPEGPlayer->LoadDecoder();
    } catch (const TMPEGError &e) {
        m_prompts->error(appTitle(), e.Message());
    }
    // The library has the volume now, if it offers one: the slider follows.
    m_playback->updateVolumeControl();
}

void TMainForm::RestoreFromOtherCopy()
{
    m_startState->restoreFromOtherCopy();
}

// ---------------------------------------------------------------------------------------------
// The play list kept over a restart ("keepqueue")

void TMainForm::saveQueue()
{
    // With no settings file name there is nothing to keep the queue beside.
    if (!m_settings.keepQueue || m_settingsFileName.isEmpty())
        return;
    // The position is passed as a function that answers 0 when the player throws, so a player
    // error costs the resume position but not the kept list. closeDown calls this before it stops
    // the player, while there is still a position to ask for.
    KeptQueue::save(m_lists, m_settingsFileName, m_playback->state().songEnabled, [this] {
        try {
            return MPEGPlayer->GetCurrentPos();
        } catch (const TMPEGError &) {
            return qint32(0);
        }
    });
}

void TMainForm::restoreQueue()
{
    if (!m_settings.keepQueue)
        return;
    const KeptQueue::Restored kept = KeptQueue::restore(m_lists, m_settingsFileName);
    // A negative row means there is no entry to return to, so the view and the resume point stay
    // as they are.
    if (kept.row < 0)
        return;
    ListViewRight->scrollTo(m_lists.playList().index(kept.row, 0));
    // The row served only to scroll; the resume point goes by id and a position in milliseconds.
    m_playback->setResumePoint(kept.id, kept.positionMs);
}

// ---------------------------------------------------------------------------------------------
// Shutdown

void TMainForm::ButtonExit_OnClick()
{
    // Goes through closeEvent, so the button and the window frame's close share the same
    // protection check.
    close();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // A refused Exit check ignores the event, which keeps the window open.
    if (!OnClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool TMainForm::OnClose()
{
    // Once closed down, a further close is accepted without asking for permission again and
    // without repeating the exit steps.
    if (m_closed)
        return true;
    if (!m_protection->check(Protection::Action::Exit))
        return false;
    closeDown(*m_prompts);
    return true;
}

void TMainForm::OnSessionEnd(bool closing)
{
    // The session or the owner ends the program, and could kill it anyway: the Exit protection
    // does not hold it, and nobody is there to answer a question.
    ConsolePrompts unattended;
    if (m_closed)
        return;
    // Closing takes the same path as an ordinary exit and marks the form closed, so a close event
    // that follows writes nothing more.
    if (closing) {
        closeDown(unattended);
        return;
    }
    // m_closed stays false here, so the program goes on and a later close writes everything again
    // with its newer values.
    writeExitSettings(unattended);
    saveQueue();
}

void TMainForm::closeDown(Prompts &prompts)
{
    // Set before any step, because the steps may show a prompt and so let events in; a second
    // close arriving then must find the work already claimed.
    m_closed = true;
    m_pump.setEnding(true);
    // Settings and queue are written before the player is touched, so the volume, the layout and
    // the song position are those the user last had.
    writeExitSettings(prompts);
    m_startState->removeTrayIcon();
    saveQueue();
    // The mode query and the stop share one try block, so an error in either skips the rest of the
    // stopping but not the release of the analyser below.
    if (MPEGPlayer->IsLoaded()) {
        try {
            const qint32 mode = MPEGPlayer->GetPlayerMode();
            if (mode == MPD_MODE_PLAYING || mode == MPD_MODE_PAUSED)
                MPEGPlayer->Stop();
        } catch (const TMPEGError &) {
            // Closing goes on whatever the player says.
        }
    }
    // A close from inside a running analysis (its events are pumped) leaves the analyser to the
    // destructor, which runs once that analysis has unwound.
    if (m_analyser && !m_analyser->IsLoading()) {
        // The order matters: the lists drop their pointer, then the reader goes, which holds a
        // reference to the analyser, and the analyser goes last. The member order gives the same
        // sequence when this is left to the destructor.
        m_lists.setTagReader(nullptr);
        m_tagReader.reset();
        m_analyser.reset();
    }
}

void TMainForm::writeExitSettings(Prompts &prompts)
{
    // The current layout is passed as a function and the stored one as a value. prompts decides
    // how failures are told: through the form's prompts on an ordinary close, on the console at
    // session end.
    ExitWrite::run(
        {m_settingsFileName, m_userSettingsFile}, m_startState->keepsLayout(),
        [this] { return exitLayout(); }, m_settings.layout, m_playback->state().volume, prompts);
}

ExitLayout TMainForm::exitLayout() const
{
    ExitLayout now;
    now.collapsed = m_folds->collapsed();
    now.autoopenPlaylistSave = m_settings.autoopenPlaylistSave;
    now.lastPlaylist = m_lastPlaylist;
    // In the other window states normalGeometry stays as ExitLayout initialised it, so the size of
    // a maximized window is not passed off as the normal one. pos() includes the window frame and
    // size() does not, which is the pair that move() and resize() take.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        now.normalGeometry = QRect(pos(), size());
    now.splitter1 = m_sizes->rightPanelWidth();
    now.memoHeight = m_sizes->memoHeight();
    // While the button is checked, the current height is not the one to open to, so the remembered
    // one is taken: a height of 20 with 120 remembered gives 120. Unchecked, a current height of
    // 150 gives 150.
    now.memoExpandedHeight =
        MemoFlatButton->isChecked() ? m_sizes->memoExpandedHeight() : m_sizes->memoHeight();
    now.random = m_playback->state().randomDown;
    return now;
}

// ---------------------------------------------------------------------------------------------
// The dialogs

void TMainForm::ButtonAbout_OnClick()
{
    m_dialogs->about(m_programFolder);
}

void TMainForm::ButtonID3Tag_OnClick()
{
    m_dialogs->editTag();
}

void TMainForm::ButtonSelGroup_OnClick()
{
    m_dialogs->selectGroup();
}

void TMainForm::ButtonOptions_OnClick()
{
    // The analyser is passed as a plain pointer because it may be null: it exists only from the
    // first activation on.
    m_dialogs->options(*m_style, m_analyser.get(), m_settingsFileName, m_programFolder);
    // Runs however the dialog ended, since its result is not looked at here.
    m_desktop->applyTagSettings();
}

void TMainForm::ButtonPassword_OnClick()
{
    // setChecked emits toggled, which is connected to this very handler. The flag makes that
    // connection skip the call, and the rollback puts the old value back on leaving the callback,
    // even by an exception.
    ProtectionSwitch::click(*m_protection, *m_prompts, [this](bool down) {
        const QScopedValueRollback showing(m_showingProtection, true);
        ButtonPassword->setChecked(down);
    });
}

// ---------------------------------------------------------------------------------------------
// Lists

void TMainForm::ListViewLeft_OnDblClick()
{
    m_playback->takeOverSong();
}

void TMainForm::ListViewRight_OnDblClick()
{
    // The list keys make the same call for the play list's own command, so mouse and keyboard
    // start a song alike.
    m_playback->playListDoubleClick();
}

void TMainForm::ListView_OnColumnClick(int column)
{
    m_views->ListView_OnColumnClick(column);
}

void TMainForm::ListView_OnDragDrop(SongListView *target, SongListView *source, int row)
{
    m_views->ListView_OnDragDrop(target, source, row);
}

// ---------------------------------------------------------------------------------------------
// Collapse and restore

void TMainForm::ButtonPanelFlatButton_OnClick()
{
    // The fold handlers differ only in the entry they name. The state is kept in m_folds, from
    // which exitLayout takes what is collapsed for the settings file.
    m_folds->toggle(PanelFolds::ButtonPanel);
}

void TMainForm::LeftTitleFlatButton_OnClick()
{
    m_folds->toggle(PanelFolds::LeftTitle);
}

void TMainForm::RightTitleFlatButton_OnClick()
{
    m_folds->toggle(PanelFolds::RightTitle);
}

void TMainForm::ItemsPanelFlatButton_OnClick()
{
    m_folds->toggle(PanelFolds::ItemsPanel);
}

void TMainForm::MemoFlatButton_OnClick()
{
    m_folds->toggle(PanelFolds::Memo);
}

void TMainForm::SongFlatButton_OnClick()
{
    m_folds->toggle(PanelFolds::Song);
}

void TMainForm::PeakFlatButton_OnClick()
{
    m_folds->toggle(PanelFolds::Peak);
}

void TMainForm::PosFlatButton_OnClick()
{
    m_folds->toggle(PanelFolds::Pos);
}

void TMainForm::PlayerFlatButton_OnClick()
{
    m_folds->toggle(PanelFolds::Player);
}

// ---------------------------------------------------------------------------------------------
// Selection and transfer commands, the list keys and the incremental search

void TMainForm::ButtonAddSel_OnClick()
{
    // The list keys hold a reference to this same selection object, so a command does the same
    // from a button and from a key.
    m_selection->addSelected();
}

void TMainForm::ButtonAddAll_OnClick()
{
    m_selection->addAll();
}

void TMainForm::ButtonRemoveSel_OnClick()
{
    m_selection->removeSelectedFromPlayList();
}

void TMainForm::ButtonRemoveAll_OnClick()
{
    m_selection->removeAllFromPlayList();
}

void TMainForm::ButtonSelNone_OnClick()
{
    m_selection->selectNone();
}

void TMainForm::ButtonSelInvert_OnClick()
{
    m_selection->invertSelection();
}

void TMainForm::ButtonSelAll_OnClick()
{
    m_selection->selectAll();
}

void TMainForm::PMlRemSel_OnClick()
{
    // Works on the available list; ButtonRemoveSel_OnClick is the counterpart for the play list.
    m_selection->removeSelectedFromAvailable();
}

void TMainForm::PMlRemAll_OnClick()
{
    m_selection->removeAllFromAvailable();
}

void TMainForm::ButtonSelect_OnClick()
{
    m_menus->ButtonSelect_OnClick();
}

void TMainForm::PopupMenuLeft_OnPopup()
{
    m_menus->PopupMenuLeft_OnPopup();
}

void TMainForm::PopupMenuRight_OnPopup()
{
    m_menus->PopupMenuRight_OnPopup();
}

bool TMainForm::ListViewLeft_OnKeyDown(QWidget *sender, int key, Qt::KeyboardModifiers shift)
{
    // Keys pressed in the lists reach m_keys through its own event filter and do not pass here;
    // this entry gives other callers the same handling and the same result.
    return m_keys->ListViewLeft_OnKeyDown(sender, key, shift);
}

bool TMainForm::ListViewRight_OnKeyDown(int key, Qt::KeyboardModifiers shift)
{
    return m_keys->ListViewRight_OnKeyDown(key, shift);
}

void TMainForm::SearchEdit_OnChange(QLineEdit *sender)
{
    // One handler serves the edits of both strips, so the sender has to be passed on to tell them
    // apart.
    m_search->SearchEdit_OnChange(sender);
}

void TMainForm::SearchEditLeft_OnExit()
{
    m_search->SearchEditLeft_OnExit();
}

void TMainForm::SearchEditRight_OnExit()
{
    m_search->SearchEditRight_OnExit();
}

void TMainForm::SearchPanelLeft_OnResize()
{
    m_search->SearchPanelLeft_OnResize();
}

void TMainForm::SearchPanelRight_OnResize()
{
    m_search->SearchPanelRight_OnResize();
}
