#include "ui/MainForm.h"
#include "base/AppTitle.h"
#include "base/BusyCursor.h"
#include "base/FileNames.h"

#include "base/ResolvePath.h"
#include "base/SingleInstance.h"
#include "base/TextFile.h"
#include "decoder/mpegdll.h"
#include "desktop/MprisService.h"
#include "mpeg/MPEGAudio.h"
#include "player/MPEGError.h"
#include "player/MPEGPlayer.h"
#include "player/PlaybackController.h"
#include "select/GroupSelectionRun.h"
#include "select/ListKeyTable.h"
#include "select/commands/SelectionCommands.h"
#include "settings/Protection.h"
#include "songs/AnalyserTagReader.h"
#include "songs/QueueFile.h"
#include "ui/AboutForm.h"
#include "ui/CollapseButton.h"
#include "ui/ID3TagForm.h"
#include "ui/ImageList.h"
#include "ui/InputBlocker.h"
#include "ui/LevelBar.h"
#include "ui/PlayListMenuEntries.h"
#include "ui/PlayerMainPanel.h"
#include "ui/PlayerPanelBinder.h"
#include "ui/PlaylistCommands.h"
#include "ui/QtPrompts.h"
#include "ui/SelGroupForm.h"
#include "ui/SettingsForm.h"
#include "ui/SongListView.h"
#include "ui/TaskbarEntry.h"
#include "ui/ToolButtons.h"
#include "ui/WindowStyle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <malloc.h>

namespace {

constexpr int kRightPanelDesignWidth = 304;
constexpr int kMemoDesignHeight = 78;
constexpr int kToolColumnWidth = 29;
constexpr int kButtonPanelHeight = 49;
constexpr int kCaptionHeight = 21;

QFrame *frame(const char *name, QWidget *parent, int shape = QFrame::NoFrame)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameStyle(shape);
    return f;
}

QToolButton *commandButton(const char *name, const QString &caption, const QString &hint,
                           QWidget *parent)
{
    QToolButton *b = makeToolButton(name, caption, hint, parent);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel *caption(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setToolTip(text); // the hint keeps the caption while it is collapsed
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setIndent(16);
    l->setFixedHeight(kCaptionHeight);
    return l;
}

} // namespace

TMainForm::TMainForm(Options options, QWidget *parent)
    : QMainWindow(parent), m_options(std::move(options))
{
    if (m_options.prompts) {
        m_prompts = m_options.prompts;
    } else {
        m_ownPrompts = std::make_unique<QtPrompts>(this);
        m_prompts = m_ownPrompts.get();
    }
    m_protection = std::make_unique<Protection>(*m_prompts);
    m_lists.setEventPump(&m_pump);
    m_lists.setProtectionCheck(
        [this](Protection::Action action) { return m_protection->check(action); });
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(appTitle());
    MPEGPlayer = new TMPEGPlayer(this);
    MPEGPlayer->setObjectName(QStringLiteral("MPEGPlayer"));
    MPEGPlayer->SetUseTimer(true);
    MPEGPlayer->SetTimerFreq(1000);
    connect(MPEGPlayer, &TMPEGPlayer::TimerTickFailed, this,
            [this](const QString &message, int) { m_prompts->error(appTitle(), message); });
    applyDesignFont();
    buildPanels();
    applyDesignLook();
    m_playback = std::make_unique<PlaybackController>(m_lists, *MPEGPlayer, *m_prompts, m_random);
    m_playback->setProtection(m_protection.get());
    // The binder wires the panel's buttons and scroll bar to the controller and renders its state.
    new PlayerPanelBinder(*PlayerMainPanel_, *m_playback, this);
    // The slider, the dialog and the desktop's controls all go through the controller.
    connect(m_playback.get(), &PlaybackController::stateChanged, this,
            [this] { m_settings.volume = m_playback->state().volume; });
    showPlayingSong();
    assignButtonPictures();
    setAccessibleNames();
    PopupMenuRight = new QMenu(this);
    PopupMenuRight->setObjectName(QStringLiteral("PopupMenuRight"));
    PlayListMenuEntries::add(*PopupMenuRight, *ListViewRight, *m_playback);
    buildSelectionCommands();
    ListViewRight->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListViewRight, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupMenuRight->popup(ListViewRight->viewport()->mapToGlobal(at));
    });
    connect(m_playback.get(), &PlaybackController::scrollAvailableTo, this, [this](int row) {
        if (row >= 0)
            ListViewLeft->scrollTo(m_lists.available().index(row, 0));
    });
    connect(ListViewLeft, &QAbstractItemView::doubleClicked, this,
            &TMainForm::ListViewLeft_OnDblClick);
    connect(ListViewRight, &QAbstractItemView::doubleClicked, this,
            &TMainForm::ListViewRight_OnDblClick);
    ProgressGauge &gauge = *this;
    m_playlistCommands = std::make_unique<PlaylistCommands>(
        m_lists, *m_prompts, *m_protection, gauge, m_settings, m_lastPlaylist, this);
    m_playlistCommands->setEventPump(&m_pump);
    connect(m_playlistCommands.get(), &PlaylistCommands::scrollAvailableTo, this, [this](int row) {
        if (row >= 0)
            ListViewLeft->scrollTo(m_lists.available().index(row, 0));
    });
    acceptFileDrops();
    // The file buttons run the playlist commands themselves.
    PlaylistCommands *commands = m_playlistCommands.get();
    connect(ButtonOpen, &QToolButton::clicked, commands, &PlaylistCommands::ButtonOpen_OnClick);
    connect(ButtonAdd, &QToolButton::clicked, commands, &PlaylistCommands::ButtonAdd_OnClick);
    connect(ButtonAddDir, &QToolButton::clicked, commands, &PlaylistCommands::ButtonAddDir_OnClick);
    connect(ButtonSave, &QToolButton::clicked, commands, &PlaylistCommands::ButtonSave_OnClick);
    // F8 in either list clicks the button through the lists' key table.
    connect(ButtonID3Tag, &QToolButton::clicked, this, &TMainForm::ButtonID3Tag_OnClick);
    // Select group: the button; its menu items and Ctrl+F4 in the available list click it.
    connect(ButtonSelGroup, &QToolButton::clicked, this, &TMainForm::ButtonSelGroup_OnClick);
    connectProtectionCommands();
    OnCreate();
    m_playlistCommands->setProgramFolder(m_programFolder);
    m_playback->setProgramFolder(m_programFolder);
}

TMainForm::~TMainForm() = default;

// ---------------------------------------------------------------------------------------------
// The panel tree

void TMainForm::buildPanels()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Client"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    buildButtonRow();
    column->addWidget(ButtonPanel);

    Splitter = new QSplitter(Qt::Horizontal, central);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setHandleWidth(3);
    Splitter->setChildrenCollapsible(false);
    column->addWidget(Splitter, 1);

    buildLeftHalf();
    buildRightHalf();
    Splitter->addWidget(PanelLeft);
    Splitter->addWidget(PanelRight);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);

    auto *p = PlayerMainPanel_;
    // In the order of the stored "flat..." keys.
    m_collapsiblePanels = {{
        {ButtonPanelFlatButton, ButtonPanel, &TMainForm::ButtonPanelFlatButton_OnClick},
        {LeftTitleFlatButton, PanelLeftCaption, &TMainForm::LeftTitleFlatButton_OnClick},
        {RightTitleFlatButton, PanelRightCaption, &TMainForm::RightTitleFlatButton_OnClick},
        {ItemsPanelFlatButton, ItemsPanel, &TMainForm::ItemsPanelFlatButton_OnClick},
        {MemoFlatButton, MemoPanel, &TMainForm::MemoFlatButton_OnClick},
        {p->SongFlatButton, p->SongPanel, &TMainForm::SongFlatButton_OnClick},
        {p->PeakFlatButton, p->PeakPanel, &TMainForm::PeakFlatButton_OnClick},
        {p->PosFlatButton, p->PosPanel, &TMainForm::PosFlatButton_OnClick},
        {p->PlayerFlutButton, p->PlayerPanel, &TMainForm::PlayerFlatButton_OnClick},
    }};
    for (const CollapsiblePanel &c : m_collapsiblePanels) {
        c.panel->installEventFilter(this); // a double click on the panel toggles it too
        connect(c.button, &QToolButton::clicked, this, c.toggle);
    }
    connect(ButtonExit, &QToolButton::clicked, this, &TMainForm::ButtonExit_OnClick);
    connect(ButtonAbout, &QToolButton::clicked, this, &TMainForm::ButtonAbout_OnClick);
    connect(&m_lists, &SongLists::scrollPlayListTo, this, [this](int row) {
        if (row >= 0)
            ListViewRight->scrollTo(m_lists.playList().index(row, 0));
    });
}

void TMainForm::buildButtonRow()
{
    ButtonPanel = frame("ButtonPanel", this, QFrame::Panel | QFrame::Raised);
    ButtonPanel->setFixedHeight(kButtonPanelHeight);
    ButtonPanelFlatButton =
        new CollapseButton(QStringLiteral("ButtonPanelFlatButton"), 12, 42, ButtonPanel);
    ButtonPanelFlatButton->move(2, 3);
    ButtonPanel1 = frame("ButtonPanel1", ButtonPanel);
    ButtonPanel1->setGeometry(15, 2, 569, 45);
    ButtonExit = commandButton("ButtonExit", QStringLiteral("&Exit"),
                               QStringLiteral("close Vorlix-Plinq [Alt+F4]"), ButtonPanel1);
    ButtonOpen = commandButton("ButtonOpen", QStringLiteral("&Open"), QStringLiteral("open [F2]"),
                               ButtonPanel1);
    ButtonAdd = commandButton("ButtonAdd", QStringLiteral("&Add"), QStringLiteral("add [F3]"),
                              ButtonPanel1);
    ButtonAddDir = commandButton("ButtonAddDir", QStringLiteral("Add &dir"),
                                 QStringLiteral("add directorycontens [F4]"), ButtonPanel1);
    ButtonSave = commandButton("ButtonSave", QStringLiteral("&Save"),
                               QStringLiteral("save as file... [F5]"), ButtonPanel1);
    ButtonSelect = commandButton("ButtonSelect", QStringLiteral("Se&lect"),
                                 QStringLiteral("select songs"), ButtonPanel1);
    ButtonID3Tag = commandButton("ButtonID3Tag", QStringLiteral("ID3-&Tag"),
                                 QStringLiteral("ID3-Tag Editor [F8]"), ButtonPanel1);
    ButtonPassword =
        commandButton("ButtonPassword", QStringLiteral("&Protect"),
                      QStringLiteral("activate/deactivate protection [F9]"), ButtonPanel1);
    ButtonPassword->setCheckable(true);
    ButtonOptions = commandButton("ButtonOptions", QStringLiteral("Opt&ions"),
                                  QStringLiteral("configure the settings [F10]"), ButtonPanel1);
    ButtonAbout = commandButton("ButtonAbout", QStringLiteral("A&bout..."),
                                QStringLiteral("about Vorlix-Plinq [F1]"), ButtonPanel1);
    ButtonExit->setGeometry(2, 1, 56, 43);
}

void TMainForm::buildLeftHalf()
{
    PanelLeft = frame("PanelLeft", Splitter);
    PanelLeft->setMinimumWidth(100);
    auto *column = new QVBoxLayout(PanelLeft);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    PanelLeftCaption = caption("PanelLeftCaption", QStringLiteral("avaible songs:"), PanelLeft);
    LeftTitleFlatButton =
        new CollapseButton(QStringLiteral("LeftTitleFlatButton"), 12, 17, PanelLeftCaption);
    LeftTitleFlatButton->move(2, 2);
    column->addWidget(PanelLeftCaption);

    Splitter1 = new QSplitter(Qt::Vertical, PanelLeft);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    column->addWidget(Splitter1, 1);

    auto *middle = new QWidget(Splitter1);
    auto *row = new QHBoxLayout(middle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    ListViewLeftPanel = frame("ListViewLeftPanel", middle);
    auto *listColumn = new QVBoxLayout(ListViewLeftPanel);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    ListViewLeft = new SongListView(ListViewLeftPanel);
    ListViewLeft->setObjectName(QStringLiteral("ListViewLeft"));
    ListViewLeft->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListViewLeft->setSongModel(&m_lists.available(), &m_lists.availableSelection());
    ListViewLeft->header()->setSectionsClickable(true);
    connect(ListViewLeft->header(), &QHeaderView::sectionClicked, this,
            &TMainForm::ListView_OnColumnClick);
    listColumn->addWidget(ListViewLeft, 1);
    SearchPanelLeft = frame("SearchPanelLeft", ListViewLeftPanel);
    SearchPanelLeft->setFixedHeight(26);
    SearchEditLeft = new QLineEdit(SearchPanelLeft);
    SearchEditLeft->setObjectName(QStringLiteral("SearchEditLeft"));
    SearchPanelLeft->hide();
    listColumn->addWidget(SearchPanelLeft);
    GaugePanel = frame("GaugePanel", ListViewLeftPanel);
    GaugePanel->setFixedHeight(17);
    Gauge = new QProgressBar(GaugePanel);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setRange(0, 100);
    Gauge->setTextVisible(true);
    auto *gaugeRow = new QHBoxLayout(GaugePanel);
    gaugeRow->setContentsMargins(0, 0, 0, 0);
    gaugeRow->addWidget(Gauge);
    GaugePanel->hide();
    listColumn->addWidget(GaugePanel);
    row->addWidget(ListViewLeftPanel, 1);

    ItemsPanel = frame("ItemsPanel", middle);
    ItemsPanel->setFixedWidth(kToolColumnWidth);
    auto *tools = new QVBoxLayout(ItemsPanel);
    tools->setContentsMargins(1, 0, 1, 0);
    tools->setSpacing(2);
    ItemsPanelFlatButton =
        new CollapseButton(QStringLiteral("ItemsPanelFlatButton"), 27, 17, ItemsPanel);
    tools->addWidget(ItemsPanelFlatButton, 0, Qt::AlignHCenter);
    ItemsPanel1 = frame("ItemsPanel1", ItemsPanel);
    auto *transfer = new QVBoxLayout(ItemsPanel1);
    transfer->setContentsMargins(0, 0, 0, 0);
    transfer->setSpacing(2);
    ButtonAddSel = commandButton("ButtonAddSel", {}, QStringLiteral("add selected songs [Strg+F9]"),
                                 ItemsPanel1);
    ButtonRemoveSel = commandButton("ButtonRemoveSel", {},
                                    QStringLiteral("remove selected song [Strg+F10]"), ItemsPanel1);
    ButtonAddAll =
        commandButton("ButtonAddAll", {}, QStringLiteral("add all songs [Strg+F11]"), ItemsPanel1);
    ButtonRemoveAll = commandButton("ButtonRemoveAll", {},
                                    QStringLiteral("remove all songs [Strg+F12]"), ItemsPanel1);
    for (QToolButton *b : {ButtonAddSel, ButtonRemoveSel, ButtonAddAll, ButtonRemoveAll}) {
        b->setFixedSize(24, 25);
        transfer->addWidget(b, 0, Qt::AlignHCenter);
    }
    tools->addWidget(ItemsPanel1);
    tools->addStretch(1);
    ItemsPanel2 = frame("ItemsPanel2", ItemsPanel);
    ItemsPanel2->setFixedHeight(108);
    auto *selection = new QVBoxLayout(ItemsPanel2);
    selection->setContentsMargins(0, 0, 0, 0);
    selection->setSpacing(2);
    ButtonSelNone = commandButton("ButtonSelNone", QStringLiteral("-.-"),
                                  QStringLiteral("select none [Strg+F1]"), ItemsPanel2);
    ButtonSelInvert = commandButton("ButtonSelInvert", QStringLiteral("+.+"),
                                    QStringLiteral("invert selection [Strg+F2]"), ItemsPanel2);
    ButtonSelAll = commandButton("ButtonSelAll", QStringLiteral("*.*"),
                                 QStringLiteral("select all [Strg+F3]"), ItemsPanel2);
    ButtonSelGroup =
        commandButton("ButtonSelGroup", {}, QStringLiteral("select group [Strg+F4]"), ItemsPanel2);
    for (QToolButton *b : {ButtonSelNone, ButtonSelInvert, ButtonSelAll, ButtonSelGroup}) {
        b->setToolButtonStyle(b->text().isEmpty() ? Qt::ToolButtonIconOnly
                                                  : Qt::ToolButtonTextOnly);
        b->setFixedSize(24, 25);
        selection->addWidget(b, 0, Qt::AlignHCenter);
    }
    tools->addWidget(ItemsPanel2);
    row->addWidget(ItemsPanel);

    MemoPanel = frame("MemoPanel", Splitter1, QFrame::Panel | QFrame::Raised);
    MemoPanel->setMinimumHeight(20);
    MemoFlatButton = new CollapseButton(QStringLiteral("MemoFlatButton"), 12, 71, MemoPanel);
    MemoFlatButton->move(2, 3);
    Memo = new QPlainTextEdit(MemoPanel);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setFrameStyle(QFrame::NoFrame);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setFocusPolicy(Qt::NoFocus);
    MemoPanel->installEventFilter(this); // MemoPanel_OnResize

    Splitter1->addWidget(middle);
    Splitter1->addWidget(MemoPanel);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
}

void TMainForm::buildRightHalf()
{
    PanelRight = frame("PanelRight", Splitter);
    PanelRight->setMinimumWidth(100);
    auto *column = new QVBoxLayout(PanelRight);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    PanelRightCaption =
        caption("PanelRightCaption", QStringLiteral("play this songs:"), PanelRight);
    RightTitleFlatButton =
        new CollapseButton(QStringLiteral("RightTitleFlatButton"), 12, 17, PanelRightCaption);
    RightTitleFlatButton->move(2, 2);
    column->addWidget(PanelRightCaption);

    ListViewRightPanel = frame("ListViewRightPanel", PanelRight);
    auto *listColumn = new QVBoxLayout(ListViewRightPanel);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    ListViewRight = new SongListView(ListViewRightPanel);
    ListViewRight->setObjectName(QStringLiteral("ListViewRight"));
    ListViewRight->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewRight->setSongModel(&m_lists.playList(), &m_lists.playListSelection());
    ListViewRight->header()->setSectionsClickable(false);
    listColumn->addWidget(ListViewRight, 1);
    SearchPanelRight = frame("SearchPanelRight", ListViewRightPanel);
    SearchPanelRight->setFixedHeight(26);
    SearchEditRight = new QLineEdit(SearchPanelRight);
    SearchEditRight->setObjectName(QStringLiteral("SearchEditRight"));
    SearchPanelRight->hide();
    listColumn->addWidget(SearchPanelRight);
    column->addWidget(ListViewRightPanel, 1);

    PlayerMainPanel_ = new PlayerMainPanel(PanelRight);
    column->addWidget(PlayerMainPanel_);

    ListViewLeft->setDragPartners({ListViewLeft, ListViewRight});
    ListViewRight->setDragPartners({ListViewLeft, ListViewRight});
    ListViewLeft->onDrop = [this](SongListView *source, int row) {
        ListView_OnDragDrop(ListViewLeft, source, row);
    };
    ListViewRight->onDrop = [this](SongListView *source, int row) {
        ListView_OnDragDrop(ListViewRight, source, row);
    };
}

// ---------------------------------------------------------------------------------------------
// Start-up

void TMainForm::OnCreate()
{
    QApplication::setOverrideCursor(Qt::WaitCursor); // until the end of the first activation

    m_programFolder = FileNames::withTrailingSlash(m_options.programFolder.isEmpty()
                                                       ? QCoreApplication::applicationDirPath()
                                                       : m_options.programFolder);

    m_memoFileExists = QFileInfo(m_programFolder + QStringLiteral("Memo.txt")).isFile();
    if (!m_memoFileExists)
        MemoPanel->hide();

    const QString current =
        m_options.currentFolder.isEmpty() ? QDir::currentPath() : m_options.currentFolder;
    QString configHome = m_options.configHome;
    if (configHome.isEmpty()) {
        configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (configHome.isEmpty())
            configHome = QDir::homePath() + QStringLiteral("/.config");
    }
    m_settingsFileName = SettingsFile::locate(current, m_programFolder, configHome);
    m_userSettingsFile = QDir(configHome).filePath(QStringLiteral("VPlinq/VPlinq.ini"));

    FontValue defaultFont{font(), SystemColor::WindowText};
    m_settings = SettingsFile::read(m_settingsFileName, defaultFont);
    m_startState = m_settings.windowState();
    applySettings();

    if (m_settings.singleInstance && m_options.checkSingleInstance) {
        m_singleInstance = std::make_unique<SingleInstance>();
        if (m_singleInstance->secondInstanceRunning(filesToForward())) {
            m_endAtOnce = true;
            QApplication::restoreOverrideCursor();
            return;
        }
        connect(m_singleInstance.get(), &SingleInstance::restoreRequested, this,
                &TMainForm::RestoreFromOtherCopy);
        // Queued: the protection may ask for the password, which is no work for a socket's slot.
        connect(m_singleInstance.get(), &SingleInstance::filesForwarded, this,
                &TMainForm::addForwardedFiles, Qt::QueuedConnection);
    }

    applyWindowState();
    runStoredCollapses();
}

void TMainForm::applySettings()
{
    const Settings &s = m_settings;
    if (s.priority) // 0..6; without the key the player keeps its own (above normal)
        MPEGPlayer->SetPlayerPriority(TPlayPriority(*s.priority));
    MPEGPlayer->SetTimerFreq(s.scrollAndPosTime);
    m_playback->setRandom(s.layout.randomOrDefault());
    m_playback->setOptions(PlaybackController::optionsFrom(s));
    m_playback->setPeakInterval(s.peakLevelTime);
    m_playback->setVolume(s.volume); // kept by the player until its library is loaded
    m_protection->setPassword(s.password);
    m_protection->setProtectedSet(s.protectedActions);

    applyListDisplay();

    // "splitter2": 0 or more is the memo's height, the default 82 when missing, a negative value
    // keeps the design height.
    const int memo = s.layout.splitter2.value_or(StoredLayout::DefaultSplitter2);
    setMemoHeight(memo >= 0 ? memo : kMemoDesignHeight);
    m_memoExpandedHeight = memoHeight();

    // Fonts and colours: only what was read successfully; negative (system) colours never.
    m_style = std::make_unique<WindowStyle>(
        WindowStyle::Widgets{this,
                             ListViewLeft,
                             ListViewRight,
                             {PlayerMainPanel_->ButtonSong, PlayerMainPanel_->LabelInfo,
                              PlayerMainPanel_->LabelNow, PlayerMainPanel_->LabelRem,
                              PlayerMainPanel_->LabelTotal, PlayerMainPanel_->ScrollPosLabel}});
    m_style->applySettings(s);
}

// Drag and drop and the eight list display options.
void TMainForm::applyListDisplay()
{
    const Settings &s = m_settings;
    for (SongListView *v : {ListViewLeft, ListViewRight})
        v->setDragging(s.dragDrop);
    ListViewLeft->setHotTrack(s.leftListHotTrack);
    ListViewLeft->setGridLines(s.leftListGridLines);
    ListViewLeft->header()->setVisible(s.leftListHeaders);
    PanelLeftCaption->setVisible(s.leftListTitles);
    ListViewRight->setHotTrack(s.rightListHotTrack);
    ListViewRight->setGridLines(s.rightListGridLines);
    ListViewRight->header()->setVisible(s.rightListHeaders);
    PanelRightCaption->setVisible(s.rightListTitles);
}

void TMainForm::applyWindowState()
{
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    StoredLayout &stored = m_settings.layout;
    if (m_startState != WindowState::FullScreen) {
        int left = stored.left.value_or(StoredLayout::DefaultLeft);
        int top = stored.top.value_or(StoredLayout::DefaultTop);
        const int width = stored.width.value_or(screen.width() - 120);
        const int height = stored.height.value_or(screen.height() - 100);
        if (m_settings.center) {
            left = (screen.width() - width) / 2;
            top = (screen.height() - height) / 2;
        }
        move(left, top);
        resize(width, height);
        if (!stored.splitter1 || *stored.splitter1 < 0) {
            setRightPanelWidth(kRightPanelDesignWidth);
            stored.splitter1 = kRightPanelDesignWidth;
        } else {
            setRightPanelWidth(*stored.splitter1);
        }
    }
    if (m_startState == WindowState::Tray) {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            addTrayIcon();
        else
            m_startState = WindowState::Normal; // no notification area: a normal window
    } else if (m_startState == WindowState::FullScreen) {
        setRightPanelWidth((screen.width() - kToolColumnWidth) / 2);
    }
}

void TMainForm::showForStartState()
{
    switch (m_startState) {
    case WindowState::Normal:
    case WindowState::Tray:
        show();
        break;
    case WindowState::Minimized:
        showMinimized();
        break;
    case WindowState::Maximized:
        showMaximized();
        break;
    case WindowState::FullScreen:
        showFullScreen(); // the design state: no border, whole screen
        break;
    }
}

void TMainForm::runStoredCollapses()
{
    for (int i = 0; i < StoredLayout::CollapseCount; ++i)
        if (m_settings.layout.collapsedOrDefault(i))
            (this->*m_collapsiblePanels[std::size_t(i)].toggle)();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_laidOut) {
        // Splitter sizes only hold once the splitters have their real size.
        centralWidget()->layout()->activate();
        setRightPanelWidth(m_rightPanelWidth);
        if (!MemoFlatButton->isChecked())
            setMemoHeight(m_memoPanelHeight);
        m_laidOut = true;
    }
    updateTaskbarEntry();
    OnShow();
}

void TMainForm::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    if (m_heapGivenBack || !m_firstActivationDone)
        return;
    // The start-up's passing work (pictures looked up and drawn, fonts, files read) is over once
    // the window has painted: what it left free on the heap goes back to the system.
    m_heapGivenBack = true;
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
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        updateTaskbarEntry();
        OnActivate();
    }
    if (event->type() == QEvent::WindowStateChange && isMinimized() &&
        m_startState == WindowState::Tray) {
        if (hidesInTray()) {
            // Minimizing hides the window; the icon brings it back.
            QTimer::singleShot(0, this, &QWidget::hide);
        } else {
            // The tray has gone: minimize as usual, with a taskbar entry to come back from.
            updateTaskbarEntry();
        }
    }
}

void TMainForm::OnActivate()
{
    if (m_activated)
        return;
    m_activated = true;
    firstActivation();
    m_firstActivationDone = true;
}

void TMainForm::firstActivation()
{
    repaint();
    // The desktop's player controls are no part of the first paint: they join from here on.
    startMediaPlayerInterface();
    m_lists.history().clear();
    loadDecoder();
    m_analyser = std::make_unique<TMPEGAudio>(m_prompts, &m_pump);
    m_analyser->SetCodePage(m_settings.id3CodePage);
    m_tagReader = std::make_unique<AnalyserTagReader>(*m_analyser);
    m_lists.setTagReader(m_tagReader.get());
    if (m_memoFileExists) {
        QFile memo(m_programFolder + QStringLiteral("Memo.txt"));
        if (memo.open(QIODevice::ReadOnly))
            Memo->setPlainText(TextFile::decode(memo.readAll()));
    }
    readStartPlaylist();
    restoreQueue();
    QApplication::restoreOverrideCursor();
}

void TMainForm::loadDecoder()
{
    // Without the library the program goes on; the player stays unusable for the run.
    MPEGPlayer->SetPathToDLL(m_programFolder);
    try {
        MPEGPlayer->LoadDecoder();
    } catch (const TMPEGError &e) {
        m_prompts->error(appTitle(), e.Message());
    }
    // The library has the volume now, if it offers one: the slider follows.
    m_playback->updateVolumeControl();
}

void TMainForm::readStartPlaylist()
{
    QString name;
    if (m_options.arguments.isEmpty()) {
        name = m_settings.autoopenPlaylist;
    } else {
        // Joined with blanks, so a path with blanks given without quotes is whole again.
        for (const QString &arg : m_options.arguments)
            name += QLatin1Char(' ') + arg;
    }
    QString rest;
    const bool isFile = ResolvePath::resolve(name, rest, m_programFolder) == ResolvePath::File;
    const bool isSong =
        isFile && PlaylistCommands::isSongExtension(FileNames::extension(name.trimmed()));
    if (isFile && !isSong) {
        m_playlistCommands->ReadPlaylist(name.trimmed(), false);
    } else if (!m_options.arguments.isEmpty()) {
        // Songs opened from a file manager arrive as one argument each: add them as Add does,
        // when every argument names a file.
        const QDir current(m_options.currentFolder.isEmpty() ? QDir::currentPath()
                                                             : m_options.currentFolder);
        QStringList files;
        for (const QString &arg : m_options.arguments)
            files << current.absoluteFilePath(arg);
        const bool allFiles = std::all_of(files.cbegin(), files.cend(),
                                          [](const QString &f) { return QFileInfo(f).isFile(); });
        if (isSong || allFiles)
            m_playlistCommands->addForwarded(isSong ? QStringList{name.trimmed()} : files, false);
    }
    m_lists.flush();
}

// ---------------------------------------------------------------------------------------------
// Files, folders and playlists dropped from a file manager

void TMainForm::acceptFileDrops()
{
    PlaylistCommands *commands = m_playlistCommands.get();
    ListViewLeft->onFileDrop = [commands](const QStringList &paths, int) {
        commands->addDropped(paths, false);
    };
    ListViewRight->onFileDrop = [commands](const QStringList &paths, int row) {
        commands->addDropped(paths, true, row);
    };
}

// ---------------------------------------------------------------------------------------------
// Files opened from a file manager while a copy runs ("forwardfiles")

QStringList TMainForm::filesToForward() const
{
    if (m_settings.forwardFiles != 1 && m_settings.forwardFiles != 2)
        return {};
    // Each argument is a name of its own here; names relative to this copy's folder are made
    // whole, the running copy has another.
    QStringList files;
    for (const QString &arg : m_options.arguments)
        if (!arg.isEmpty())
            files << QFileInfo(arg).absoluteFilePath();
    return files;
}

void TMainForm::addForwardedFiles(const QStringList &files)
{
    // This copy's own setting decides, whatever the other copy had.
    if (m_settings.forwardFiles == 1 || m_settings.forwardFiles == 2)
        m_playlistCommands->addForwarded(files, m_settings.forwardFiles == 2);
}

// ---------------------------------------------------------------------------------------------
// The [Linux] options

void TMainForm::applyLinuxSettings(const Settings &s)
{
    m_settings.forwardFiles = s.forwardFiles;
    m_settings.relativePlaylists = s.relativePlaylists;
    m_settings.keepQueue = s.keepQueue;
    m_settings.shuffleBag = s.shuffleBag;
    m_settings.id3CodePage = s.id3CodePage;
    if (m_analyser)
        m_analyser->SetCodePage(s.id3CodePage);
    m_playback->setOptions(PlaybackController::optionsFrom(m_settings));
    m_playback->setVolume(s.volume);
}

// ---------------------------------------------------------------------------------------------
// The play list kept over a restart ("keepqueue")

void TMainForm::saveQueue()
{
    if (!m_settings.keepQueue || m_settingsFileName.isEmpty())
        return;
    int row = m_lists.currentSongRow();
    qint32 at = 0;
    if (row >= 0 && m_playback->state().songEnabled) {
        try {
            at = MPEGPlayer->GetCurrentPos();
        } catch (const TMPEGError &) {
        }
    } else {
        row = m_lists.selectedPlayListRow();
    }
    // The folder may not be there yet for an installed program's first run.
    QDir().mkpath(QFileInfo(m_settingsFileName).absolutePath());
    QueueFile::write(QueueFile::besideSettings(m_settingsFileName), m_lists.playList(), row, at);
}

void TMainForm::restoreQueue()
{
    if (!m_settings.keepQueue)
        return;
    const QueueFile::Saved saved = QueueFile::read(QueueFile::besideSettings(m_settingsFileName));
    if (saved.entries.empty())
        return;
    SongListModel &playList = m_lists.playList();
    const int first = playList.count();
    playList.insert(first, saved.entries);
    if (saved.row < 0)
        return;
    m_lists.selectInPlayList(first + saved.row);
    ListViewRight->scrollTo(playList.index(first + saved.row, 0));
    m_playback->setResumePoint(playList.at(first + saved.row).id, saved.positionMs);
}

// ---------------------------------------------------------------------------------------------
// Media keys and desktop players' controls over the session bus

void TMainForm::startMediaPlayerInterface()
{
    if (!m_options.mediaPlayerInterface)
        return;
    m_mpris = std::make_unique<MprisService>(*m_playback, m_lists, *MPEGPlayer, m_protection.get());
    m_mpris->onRaise = [this] { RestoreFromOtherCopy(); };
    // Without a session bus the program goes on without the interface.
    if (!m_mpris->registerOn(QDBusConnection::sessionBus()))
        m_mpris.reset();
}

// ---------------------------------------------------------------------------------------------
// The playing song: bold in the play list, named in the title and the tray tooltip

QString TMainForm::playingTitle() const
{
    const PlayerPanelState &s = m_playback->state();
    if (!s.songEnabled || s.songHint.isEmpty())
        return appTitle();
    return s.songHint + QStringLiteral(" \u2014 ") + appTitle();
}

void TMainForm::showPlayingSong()
{
    // State changes come many times a second (peaks, poll ticks): only a change is shown.
    const auto markPlaying = [this] {
        ListViewRight->setMarkedSong(m_playback->state().songEnabled ? m_lists.currentSong()
                                                                     : NoSong);
    };
    const auto update = [this, markPlaying] {
        markPlaying();
        const QString title = playingTitle();
        if (title == m_shownTitle)
            return;
        m_shownTitle = title;
        setWindowTitle(title);
        if (m_tray)
            m_tray->setToolTip(title);
    };
    connect(m_playback.get(), &PlaybackController::stateChanged, this, update);
    // Moving the playing entry gives it a new id, removing it clears the current song, with no
    // state change: the mark is taken again whenever the play list's rows change.
    SongListModel *playList = &m_lists.playList();
    connect(playList, &QAbstractItemModel::rowsInserted, this, markPlaying);
    connect(playList, &QAbstractItemModel::rowsRemoved, this, markPlaying);
    connect(playList, &QAbstractItemModel::rowsMoved, this, markPlaying);
    connect(playList, &QAbstractItemModel::modelReset, this, markPlaying);
    connect(playList, &QAbstractItemModel::layoutChanged, this, markPlaying);
    connect(&m_lists, &SongLists::listChanged, this, markPlaying);
    update();
}

void TMainForm::addTrayIcon()
{
    m_tray = new QSystemTrayIcon(this);
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_MediaPlay);
    m_tray->setIcon(icon);
    m_tray->setToolTip(playingTitle());
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    if (isVisible() && !isMinimized()) {
                        hide();
                        return;
                    }
                    showNormal();
                } else if (reason == QSystemTrayIcon::Context) {
                    if (!isVisible() || isMinimized())
                        showNormal();
                } else {
                    return;
                }
                raise();
                activateWindow();
            });
    m_tray->show();
}

bool TMainForm::hidesInTray() const
{
    // Asked at the moment: a tray host may come and go while the program runs.
    return m_startState == WindowState::Tray && m_tray && QSystemTrayIcon::isSystemTrayAvailable();
}

void TMainForm::updateTaskbarEntry()
{
    // Only in the tray state: the other states leave the entry to the window manager. Set on
    // every show, since hiding unmaps the window and the window manager forgets its state.
    if (m_startState == WindowState::Tray)
        TaskbarEntry::setSkipped(this, hidesInTray());
}

void TMainForm::RestoreFromOtherCopy()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

// ---------------------------------------------------------------------------------------------
// Shutdown

void TMainForm::ButtonExit_OnClick()
{
    close();
}

void TMainForm::ButtonAbout_OnClick()
{
    TAboutForm about(*m_prompts, this);
    about.exec();
}

void TMainForm::ButtonID3Tag_OnClick()
{
    // The editor loads its file, running pending events, before it is modal: until it has closed
    // no key (a repeated F8) or click may start another command here.
    InputBlocker blocked(this);
    if (!m_protection->check(Protection::Action::ViewID3Tag))
        return;
    std::optional<SongEntry> entry;
    if (ListViewLeft->hasFocus()) {
        const QList<int> rows = m_lists.selectedAvailableRows();
        if (!rows.isEmpty())
            entry = m_lists.available().at(rows.first());
    } else if (ListViewRight->hasFocus()) {
        const int row = m_lists.selectedPlayListRow();
        if (row >= 0)
            entry = m_lists.playList().at(row);
    }
    if (!entry)
        return;
    const bool saveAllowed = m_protection->allows(Protection::Action::EditID3Tag);
    TID3TagForm form(entry->songName, entry->fileName, *m_prompts, &m_pump, saveAllowed,
                     m_settings.id3CodePage, this);
    form.exec();
}

void TMainForm::ButtonSelGroup_OnClick()
{
    if (m_lists.available().isEmpty())
        return;
    TSelGroupForm form(*m_prompts, this);
    if (form.exec() != QDialog::Accepted)
        return;
    ListViewLeft->setFocus();
    // Nothing may change the lists while the run goes over them: input stays queued until it
    // ends, and so does the end of a song.
    m_pump.setUserInput(false);
    m_playback->holdEndOfSong();
    const auto restore = qScopeGuard([this] {
        m_playback->releaseEndOfSong();
        m_pump.setUserInput(true);
    });
    GroupSelectionRun run(m_lists, this, m_prompts, &m_pump);
    run.setCodePage(m_settings.id3CodePage);
    run.run(form.options());
}

void TMainForm::ListViewLeft_OnDblClick()
{
    m_playback->takeOverSong();
}

void TMainForm::ListViewRight_OnDblClick()
{
    m_playback->playListDoubleClick();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (!OnClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool TMainForm::OnClose()
{
    if (!m_protection->check(Protection::Action::Exit))
        return false;
    m_pump.setEnding(true);
    // Maximized and full-screen starts keep the stored layout as it is.
    const bool keepsLayout =
        m_startState == WindowState::Maximized || m_startState == WindowState::FullScreen;
    if (!keepsLayout)
        makeUserSettingsFile();
    if (QFileInfo::exists(m_settingsFileName)) {
        try {
            if (keepsLayout)
                SettingsFile::hashPlainPassword(m_settingsFileName); // no clear text left behind
            else
                writeLayoutKeys();
            // The volume is no part of the layout: kept in every start state.
            SettingsFile::writeExitVolume(m_settingsFileName, m_playback->state().volume);
        } catch (const std::exception &e) {
            // Reported once; the remaining exit steps still run.
            m_prompts->error(QStringLiteral("Error"), QString::fromLocal8Bit(e.what()));
        }
    }
    if (m_tray) {
        m_tray->hide();
        delete m_tray;
    }
    saveQueue();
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
        m_lists.setTagReader(nullptr);
        m_tagReader.reset();
        m_analyser.reset();
    }
    return true;
}

void TMainForm::writeLayoutKeys()
{
    ExitLayout now;
    for (std::size_t i = 0; i < m_collapsiblePanels.size(); ++i)
        now.collapsed[i] = m_collapsiblePanels[i].button->isChecked();
    now.autoopenPlaylistSave = m_settings.autoopenPlaylistSave;
    now.lastPlaylist = m_lastPlaylist;
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        now.normalGeometry = QRect(pos(), size());
    now.splitter1 = rightPanelWidth();
    now.memoHeight = memoHeight();
    now.memoExpandedHeight = MemoFlatButton->isChecked() ? m_memoExpandedHeight : memoHeight();
    now.random = m_playback->state().randomDown;
    SettingsFile::writeExitKeys(m_settingsFileName, now, m_settings.layout);
}

void TMainForm::makeUserSettingsFile()
{
    // An installed program (its folder read-only, no settings anywhere) makes the user's own
    // file at the first exit, so the layout is kept. Beside the program the file is only ever
    // written when it exists.
    if (m_settingsFileName != m_userSettingsFile || QFileInfo::exists(m_settingsFileName))
        return;
    const QString folder = QFileInfo(m_settingsFileName).absolutePath();
    if (!QDir().mkpath(folder))
        return;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile file(m_settingsFileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.close();
}

// ---------------------------------------------------------------------------------------------
// Lists

void TMainForm::ListView_OnColumnClick(int column)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_lists.sortAvailable(column);
    QApplication::restoreOverrideCursor();
}

void TMainForm::ListView_OnDragDrop(SongListView *target, SongListView *source, int row)
{
    SongListModel *from = source == ListViewLeft ? &m_lists.available() : &m_lists.playList();
    if (target == ListViewLeft) {
        const int show = m_lists.dropOnAvailable(from, row);
        if (show >= 0)
            ListViewLeft->scrollTo(m_lists.available().index(show, 0));
    } else {
        const int show = m_lists.dropOnPlayList(from, row);
        if (show >= 0)
            ListViewRight->scrollTo(m_lists.playList().index(show, 0));
    }
}

// ---------------------------------------------------------------------------------------------
// Selection and transfer commands, the list keys and the incremental search

void TMainForm::buildSelectionCommands()
{
    m_selection = std::make_unique<SelectionCommands>(m_lists, *m_prompts, *m_protection);
    SelectionCommands *c = m_selection.get();
    connect(c, &SelectionCommands::scrollAvailableTo, this, [this](int row) {
        if (row >= 0)
            ListViewLeft->scrollTo(m_lists.available().index(row, 0));
    });
    connect(c, &SelectionCommands::scrollPlayListTo, this, [this](int row) {
        if (row >= 0)
            ListViewRight->scrollTo(m_lists.playList().index(row, 0));
    });

    connect(ButtonAddSel, &QToolButton::clicked, this, &TMainForm::ButtonAddSel_OnClick);
    connect(ButtonAddAll, &QToolButton::clicked, this, &TMainForm::ButtonAddAll_OnClick);
    connect(ButtonRemoveSel, &QToolButton::clicked, this, &TMainForm::ButtonRemoveSel_OnClick);
    connect(ButtonRemoveAll, &QToolButton::clicked, this, &TMainForm::ButtonRemoveAll_OnClick);
    connect(ButtonSelNone, &QToolButton::clicked, this, &TMainForm::ButtonSelNone_OnClick);
    connect(ButtonSelInvert, &QToolButton::clicked, this, &TMainForm::ButtonSelInvert_OnClick);
    connect(ButtonSelAll, &QToolButton::clicked, this, &TMainForm::ButtonSelAll_OnClick);
    connect(ButtonSelect, &QToolButton::clicked, this, &TMainForm::ButtonSelect_OnClick);

    // Menu items; a shortcut works while the list that owns the menu has the focus.
    const auto item = [this](QMenu *menu, QWidget *scope, const char *name, const char *caption,
                             Qt::Key key, auto handler) {
        auto *action = new QAction(QString::fromLatin1(caption), menu);
        action->setObjectName(QLatin1String(name));
        if (key != Qt::Key_unknown) {
            action->setShortcut(QKeySequence(Qt::CTRL | key));
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            scope->addAction(action);
        }
        connect(action, &QAction::triggered, this, handler);
        menu->addAction(action);
        return action;
    };
    const auto separator = [](QMenu *menu, const char *name) {
        QAction *line = menu->addSeparator();
        line->setObjectName(QLatin1String(name));
        return line;
    };
    // Group selection is the Select group button's: its handler is connected to the button.
    const auto selectGroup = [this] { ButtonSelGroup->click(); };

    PopupMenuLeft = new QMenu(this);
    PopupMenuLeft->setObjectName(QStringLiteral("PopupMenuLeft"));
    QMenu *l = PopupMenuLeft;
    PMlAddSel = item(l, ListViewLeft, "PMlAddSel", "&add selected to playlist", Qt::Key_F9,
                     &TMainForm::ButtonAddSel_OnClick);
    PMlAddAll = item(l, ListViewLeft, "PMlAddAll", "a&dd all songs to songlist", Qt::Key_F11,
                     &TMainForm::ButtonAddAll_OnClick);
    N1 = separator(l, "N1");
    PMlSelNone = item(l, ListViewLeft, "PMlSelNone", "select &none", Qt::Key_F1,
                      &TMainForm::ButtonSelNone_OnClick);
    PMlInvert = item(l, ListViewLeft, "PMlInvert", "&invert selection", Qt::Key_F2,
                     &TMainForm::ButtonSelInvert_OnClick);
    PMlSelAll = item(l, ListViewLeft, "PMlSelAll", "select al&l", Qt::Key_F3,
                     &TMainForm::ButtonSelAll_OnClick);
    PMlSelGroup = item(l, ListViewLeft, "PMlSelGroup", "select &group", Qt::Key_F4, selectGroup);
    PMlRemN = separator(l, "PMlRemN");
    PMlRemSel = item(l, ListViewLeft, "PMlRemSel", "&remove selected", Qt::Key_unknown,
                     &TMainForm::PMlRemSel_OnClick);
    PMlRemAll = item(l, ListViewLeft, "PMlRemAll", "re&move all", Qt::Key_unknown,
                     &TMainForm::PMlRemAll_OnClick);
    connect(PopupMenuLeft, &QMenu::aboutToShow, this, &TMainForm::PopupMenuLeft_OnPopup);
    ListViewLeft->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListViewLeft, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupMenuLeft->popup(ListViewLeft->viewport()->mapToGlobal(at));
    });

    const QList<QAction *> removal =
        PlayListMenuEntries::addRemoval(*PopupMenuRight, *ListViewRight, *c);
    PMrRemoveSel = removal.at(0);
    PMrRemoveAll = removal.at(1);
    connect(PopupMenuRight, &QMenu::aboutToShow, this, &TMainForm::PopupMenuRight_OnPopup);

    // The enabled states follow the lists while the menus are closed too, so a shortcut works
    // exactly when its item would be offered. (Visibility only matters in the open menu.)
    connect(c, &SelectionCommands::menuStatesChanged, this, [this] {
        const SelectionCommands::LeftMenuState s = m_selection->leftMenuState();
        PMlAddSel->setEnabled(s.addSelectedEnabled);
        for (QAction *a : {PMlAddAll, PMlSelNone, PMlInvert, PMlSelAll, PMlSelGroup})
            a->setEnabled(s.listCommandsEnabled);
        PopupMenuRight_OnPopup();
    });
    Q_EMIT c->menuStatesChanged();

    SelectPopupMenu = new QMenu(this);
    SelectPopupMenu->setObjectName(QStringLiteral("SelectPopupMenu"));
    QMenu *m = SelectPopupMenu;
    selectnone1 = item(m, nullptr, "selectnone1", "select &none", Qt::Key_unknown,
                       &TMainForm::ButtonSelNone_OnClick);
    selectinvert1 = item(m, nullptr, "selectinvert1", "select &invert", Qt::Key_unknown,
                         &TMainForm::ButtonSelInvert_OnClick);
    selectall1 = item(m, nullptr, "selectall1", "select &all", Qt::Key_unknown,
                      &TMainForm::ButtonSelAll_OnClick);
    N2 = separator(m, "N2");
    selectgroup1 = item(m, nullptr, "selectgroup1", "select &group", Qt::Key_unknown, selectGroup);

    for (SongListView *list : {ListViewLeft, ListViewRight})
        list->installEventFilter(this); // ListViewLeft_OnKeyDown, ListViewRight_OnKeyDown
    for (QFrame *panel : {SearchPanelLeft, SearchPanelRight}) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->installEventFilter(this); // SearchPanelLeft_OnResize, SearchPanelRight_OnResize
    }
    for (QLineEdit *edit : {SearchEditLeft, SearchEditRight}) {
        edit->installEventFilter(this); // SearchEditLeft_OnExit, SearchEditRight_OnExit
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { SearchEdit_OnChange(edit); });
    }
}

void TMainForm::ButtonAddSel_OnClick()
{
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
    m_selection->removeSelectedFromAvailable();
}

void TMainForm::PMlRemAll_OnClick()
{
    m_selection->removeAllFromAvailable();
}

void TMainForm::ButtonSelect_OnClick()
{
    SelectPopupMenu->popup(ButtonSelect->mapToGlobal(QPoint(0, ButtonSelect->height())));
}

void TMainForm::PopupMenuLeft_OnPopup()
{
    const SelectionCommands::LeftMenuState s = m_selection->leftMenuState();
    PMlAddSel->setEnabled(s.addSelectedEnabled);
    for (QAction *a : {PMlAddAll, PMlSelNone, PMlInvert, PMlSelAll, PMlSelGroup})
        a->setEnabled(s.listCommandsEnabled);
    for (QAction *a : {PMlRemN, PMlRemSel, PMlRemAll})
        a->setVisible(s.removalVisible);
}

void TMainForm::PopupMenuRight_OnPopup()
{
    const bool on = m_selection->rightMenuState().removeEnabled;
    PMrRemoveSel->setEnabled(on);
    PMrRemoveAll->setEnabled(on);
}

bool TMainForm::ListViewLeft_OnKeyDown(QWidget *sender, int key, Qt::KeyboardModifiers shift)
{
    using Command = ListKeyTable::Command;
    const Command command = ListKeyTable::commandFor(key, shift, false);
    switch (command) {
    case Command::None:
    case Command::PlayListDoubleClick:
        return false;
    case Command::AddSelected:
        ButtonAddSel_OnClick();
        break;
    case Command::OpenSearch:
        if (sender == ListViewRight)
            openSearch(SearchPanelRight, SearchEditRight, key);
        else
            openSearch(SearchPanelLeft, SearchEditLeft, key);
        break;
    case Command::SelectAll:
        ButtonSelAll_OnClick();
        break;
    case Command::InvertSelection:
        ButtonSelInvert_OnClick();
        break;
    case Command::SelectNone:
        ButtonSelNone_OnClick();
        break;
    // The buttons' own handlers run, whoever connected them.
    case Command::About:
        ButtonAbout->click();
        break;
    case Command::Open:
        ButtonOpen->click();
        break;
    case Command::Add:
        ButtonAdd->click();
        break;
    case Command::AddDir:
        ButtonAddDir->click();
        break;
    case Command::Save:
        ButtonSave->click();
        break;
    case Command::ID3Tag:
        ButtonID3Tag->click();
        break;
    case Command::Password:
        ButtonPassword->click();
        break;
    case Command::Options:
        ButtonOptions->click();
        break;
    }
    return true;
}

bool TMainForm::ListViewRight_OnKeyDown(int key, Qt::KeyboardModifiers shift)
{
    const ListKeyTable::Command command = ListKeyTable::commandFor(key, shift, true);
    if (command == ListKeyTable::Command::PlayListDoubleClick) {
        ListViewRight_OnDblClick();
        return true;
    }
    return ListViewLeft_OnKeyDown(ListViewRight, key, shift);
}

void TMainForm::openSearch(QFrame *panel, QLineEdit *edit, int key)
{
    // The strip goes in first, so the search scrolls within the list's final height.
    panel->show();
    panel->parentWidget()->layout()->activate();
    const QString text(ListKeyTable::searchCharacter(key));
    const bool same = edit->text() == text;
    edit->setText(text); // searches once
    if (same)
        SearchEdit_OnChange(edit); // the same text again changes nothing: search all the same
    edit->setFocus(Qt::OtherFocusReason);
    edit->setCursorPosition(1);
}

void TMainForm::SearchEdit_OnChange(QLineEdit *sender)
{
    // An emptied field selects nothing new and leaves the selection as it is.
    if (sender == SearchEditLeft)
        m_selection->searchAvailable(sender->text());
    else
        m_selection->searchPlayList(sender->text());
}

void TMainForm::SearchEditLeft_OnExit()
{
    SearchPanelLeft->hide();
}

void TMainForm::SearchEditRight_OnExit()
{
    SearchPanelRight->hide();
}

void TMainForm::SearchPanelLeft_OnResize()
{
    SearchEditLeft->setGeometry(2, 2, SearchPanelLeft->width() - 5, SearchPanelLeft->height() - 4);
}

void TMainForm::SearchPanelRight_OnResize()
{
    SearchEditRight->setGeometry(2, 2, SearchPanelRight->width() - 5,
                                 SearchPanelRight->height() - 4);
}

bool TMainForm::selectionEventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (watched == ListViewLeft)
            return ListViewLeft_OnKeyDown(ListViewLeft, key->key(), key->modifiers());
        if (watched == ListViewRight)
            return ListViewRight_OnKeyDown(key->key(), key->modifiers());
        return false;
    }
    case QEvent::FocusOut: {
        // A popup or another window takes the focus only for a while: the search stays open.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        if (watched == SearchEditLeft)
            SearchEditLeft_OnExit();
        else if (watched == SearchEditRight)
            SearchEditRight_OnExit();
        return false;
    }
    case QEvent::Resize:
        if (watched == SearchPanelLeft)
            SearchPanelLeft_OnResize();
        else if (watched == SearchPanelRight)
            SearchPanelRight_OnResize();
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Gauge

void TMainForm::showGauge()
{
    Gauge->setValue(0);
    GaugePanel->show();
}

void TMainForm::setPercent(int percent)
{
    // A progress bar paints at once on a new value, flushing whatever else waits to be painted;
    // in a long load that was most of the work. The gauge paints with the next event round.
    Gauge->setUpdatesEnabled(false);
    Gauge->setValue(percent);
    Gauge->setUpdatesEnabled(true);
}

void TMainForm::hideGauge()
{
    GaugePanel->hide();
}

// ---------------------------------------------------------------------------------------------
// Collapse and restore

void TMainForm::ButtonPanelFlatButton_OnClick()
{
    const bool collapse = !ButtonPanel1->isHidden();
    ButtonPanel1->setVisible(!collapse);
    ButtonPanel->setFixedHeight(collapse ? 12 : kButtonPanelHeight);
    ButtonPanelFlatButton->setFixedHeight(collapse ? 6 : 42);
    ButtonPanelFlatButton->setChecked(collapse);
}

static void toggleCaption(QLabel *panel, CollapseButton *button)
{
    const bool collapse = !panel->text().isEmpty();
    panel->setText(collapse ? QString() : panel->toolTip());
    panel->setFixedHeight(collapse ? 10 : kCaptionHeight);
    button->setFixedHeight(collapse ? 6 : 17);
    button->setChecked(collapse);
}

void TMainForm::LeftTitleFlatButton_OnClick()
{
    toggleCaption(PanelLeftCaption, LeftTitleFlatButton);
}

void TMainForm::RightTitleFlatButton_OnClick()
{
    toggleCaption(PanelRightCaption, RightTitleFlatButton);
}

void TMainForm::ItemsPanelFlatButton_OnClick()
{
    const bool collapse = !ItemsPanel1->isHidden();
    ItemsPanel1->setVisible(!collapse);
    ItemsPanel2->setVisible(!collapse);
    ItemsPanel->setFixedWidth(collapse ? 8 : kToolColumnWidth);
    ItemsPanelFlatButton->setFixedWidth(collapse ? 6 : 27);
    ItemsPanelFlatButton->setChecked(collapse);
}

void TMainForm::MemoFlatButton_OnClick()
{
    const bool collapse = !Memo->isHidden();
    if (collapse) {
        m_memoExpandedHeight = memoHeight();
        Memo->hide();
        MemoPanel->setMinimumHeight(12);
        setMemoHeight(12);
        MemoPanel->setFixedHeight(12);
    } else {
        MemoPanel->setMinimumHeight(20);
        MemoPanel->setMaximumHeight(QWIDGETSIZE_MAX);
        setMemoHeight(m_memoExpandedHeight);
        Memo->show();
    }
    MemoFlatButton->setChecked(collapse);
}

static void toggleStrip(QFrame *strip, QWidget *inner, CollapseButton *button, int height,
                        int buttonHeight)
{
    const bool collapse = !inner->isHidden();
    inner->setVisible(!collapse);
    strip->setFixedHeight(collapse ? 8 : height);
    button->setFixedHeight(collapse ? 6 : buttonHeight);
    button->setChecked(collapse);
}

void TMainForm::SongFlatButton_OnClick()
{
    auto *p = PlayerMainPanel_;
    toggleStrip(p->SongPanel, p->ButtonSong, p->SongFlatButton, 21, 20);
    p->fitHeight();
}

void TMainForm::PeakFlatButton_OnClick()
{
    auto *p = PlayerMainPanel_;
    toggleStrip(p->PeakPanel, p->PeakPanel2, p->PeakFlatButton, 26, 24);
    p->fitHeight();
    if (p->PeakFlatButton->isChecked())
        m_playback->peakPanelCollapsed();
    else
        m_playback->peakPanelRestored();
}

void TMainForm::PosFlatButton_OnClick()
{
    auto *p = PlayerMainPanel_;
    toggleStrip(p->PosPanel, p->PosPanel2, p->PosFlatButton, 32, 32);
    p->fitHeight();
    m_playback->setPosPanelExpanded(!p->PosFlatButton->isChecked());
}

void TMainForm::PlayerFlatButton_OnClick()
{
    auto *p = PlayerMainPanel_;
    toggleStrip(p->PlayerPanel, p->PlayerPanel2, p->PlayerFlutButton, 44, 42);
    p->fitHeight();
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (selectionEventFilter(watched, event))
        return true;
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (const CollapsiblePanel &c : m_collapsiblePanels) {
            if (watched == c.panel) {
                (this->*c.toggle)();
                return true;
            }
        }
        return QMainWindow::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Resize) {
        if (watched == ButtonPanel)
            ButtonPanel_OnResize();
        else if (watched == MemoPanel) {
            MemoFlatButton->setFixedHeight(std::max(6, MemoPanel->height() - 7));
            Memo->setGeometry(17, 3, MemoPanel->width() - 19, MemoPanel->height() - 6);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::ButtonPanel_OnResize()
{
    ButtonPanel1->resize(ButtonPanel->width() - ButtonPanelFlatButton->width() - 5,
                         ButtonPanel1->height());
    const int w = (ButtonPanel1->width() - 4) / 10;
    QToolButton *row[] = {ButtonExit,   ButtonOpen,   ButtonAdd,      ButtonAddDir,  ButtonSave,
                          ButtonSelect, ButtonID3Tag, ButtonPassword, ButtonOptions, ButtonAbout};
    row[0]->resize(w, row[0]->height());
    for (std::size_t i = 1; i < std::size(row); ++i)
        row[i]->setGeometry(row[i - 1]->x() + w, 1, w, row[0]->height());
}

int TMainForm::rightPanelWidth() const
{
    return m_laidOut ? PanelRight->width() : m_rightPanelWidth;
}

void TMainForm::setRightPanelWidth(int width)
{
    m_rightPanelWidth = width;
    const int total = std::max(Splitter->width(), this->width());
    Splitter->setSizes({std::max(100, total - width - Splitter->handleWidth()), width});
    PanelRight->resize(width, PanelRight->height());
}

int TMainForm::memoHeight() const
{
    if (MemoPanel->isHidden() || !m_laidOut)
        return m_memoPanelHeight;
    return MemoPanel->height();
}

void TMainForm::setMemoHeight(int height)
{
    m_memoPanelHeight = height;
    const int total = std::max(Splitter1->height(), height + 100);
    Splitter1->setSizes({total - height, height});
    MemoPanel->resize(MemoPanel->width(), height);
}

// ---------------------------------------------------------------------------------------------
// Look: font, gauge, pictures, names for screen readers

void TMainForm::applyDesignFont()
{
    // The design font; the settings' own font replaces it when the file has one. Set before the
    // panels are built, so what they measure on the way is in the font they are shown in.
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    setFont(f);
}

void TMainForm::applyDesignLook()
{
    // The progress gauge: navy on the window's colour.
    QPalette p = Gauge->palette();
    p.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0x80));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    Gauge->setPalette(p);
}

void TMainForm::assignButtonPictures()
{
    ImageListBtn = &ImageList::buttons();
    const ImageList &pictures = *ImageListBtn;
    const std::pair<QToolButton *, ImageList::Picture> plain[] = {
        {ButtonExit, ImageList::Exit},
        {ButtonOpen, ImageList::Open},
        {ButtonAdd, ImageList::Add},
        {ButtonAddDir, ImageList::AddDir},
        {ButtonSave, ImageList::Save},
        {ButtonSelect, ImageList::Select},
        {ButtonID3Tag, ImageList::ID3Tag},
        {ButtonOptions, ImageList::Options},
        {ButtonAbout, ImageList::About},
        {ButtonAddSel, ImageList::AddSel},
        {ButtonRemoveSel, ImageList::RemoveSel},
        {ButtonAddAll, ImageList::AddAll},
        {ButtonRemoveAll, ImageList::RemoveAll},
        {PlayerMainPanel_->ButtonPlay, ImageList::Play},
        {PlayerMainPanel_->ButtonPause, ImageList::Pause},
        {PlayerMainPanel_->ButtonStop, ImageList::Stop},
        {PlayerMainPanel_->ButtonBack, ImageList::Back},
        {PlayerMainPanel_->ButtonNext, ImageList::Next},
        {PlayerMainPanel_->PeakButtonClear, ImageList::ClearPeaks},
    };
    for (const auto &[button, picture] : plain)
        button->setIcon(pictures.icon(picture)); // disabled and pressed faces come from the icon
    ButtonPassword->setIcon(pictures.toggle(ImageList::ProtectUp, ImageList::ProtectDown));
    PlayerMainPanel_->ButtonRandom->setIcon(
        pictures.toggle(ImageList::RandomUp, ImageList::RandomDown));
    // The group button shows the Select picture.
    ButtonSelGroup->setIcon(ButtonSelect->icon());
}

void TMainForm::setAccessibleNames()
{
    // Picture-only and symbol buttons say what their hint says, without the key.
    auto *p = PlayerMainPanel_;
    for (QToolButton *b :
         {ButtonAddSel, ButtonRemoveSel, ButtonAddAll, ButtonRemoveAll, ButtonSelNone,
          ButtonSelInvert, ButtonSelAll, ButtonSelGroup, p->ButtonRandom, p->PeakButtonClear})
        b->setAccessibleName(b->toolTip().section(QStringLiteral(" ["), 0, 0));

    const std::pair<CollapseButton *, const char *> folds[] = {
        {ButtonPanelFlatButton, "the button panel"},
        {LeftTitleFlatButton, "the title of the avaible songs"},
        {RightTitleFlatButton, "the title of the play list"},
        {ItemsPanelFlatButton, "the tool column"},
        {MemoFlatButton, "the memo panel"},
        {p->SongFlatButton, "the song panel"},
        {p->PeakFlatButton, "the peak level panel"},
        {p->PosFlatButton, "the position panel"},
        {p->PlayerFlutButton, "the player panel"},
    };
    for (const auto &[button, panel] : folds)
        button->setPanelName(QLatin1String(panel));

    // Lists and search fields by the captions above the lists, without the colon.
    const QString left = PanelLeftCaption->toolTip().chopped(1);
    const QString right = PanelRightCaption->toolTip().chopped(1);
    ListViewLeft->setAccessibleName(left);
    ListViewRight->setAccessibleName(right);
    SearchEditLeft->setAccessibleName(QStringLiteral("search in ") + left);
    SearchEditRight->setAccessibleName(QStringLiteral("search in ") + right);
    Memo->setAccessibleName(QStringLiteral("memo"));
    Gauge->setAccessibleName(QStringLiteral("progress"));
    p->ButtonSong->setAccessibleName(QStringLiteral("current song"));
    p->ScrollBar->setAccessibleName(QStringLiteral("position"));
    p->PeakLeft->setAccessibleName(QStringLiteral("left peak level"));
    p->PeakRight->setAccessibleName(QStringLiteral("right peak level"));
}

// ---------------------------------------------------------------------------------------------
// The settings dialog and password protection

void TMainForm::connectProtectionCommands()
{
    // F9 and F10 in the lists click these buttons too.
    connect(ButtonPassword, &QToolButton::clicked, this, &TMainForm::ButtonPassword_OnClick);
    connect(ButtonOptions, &QToolButton::clicked, this, &TMainForm::ButtonOptions_OnClick);
}

void TMainForm::ButtonOptions_OnClick()
{
    if (!m_protection->checkOptions())
        return;
    TSettingsForm dialog(*this, this);
    dialog.exec();
}

void TMainForm::ButtonPassword_OnClick()
{
    // The click has toggled the button already; its state follows the outcome in every case.
    if (!m_protection->hasPassword()) {
        ButtonPassword->setChecked(false);
        m_prompts->information(QStringLiteral("Protection is disabled..."),
                               QStringLiteral("None pw is given.\nGo to the Options to enter "
                                              "password."));
        return;
    }
    if (!m_protection->isActive()) {
        m_protection->setActive(true);
        ButtonPassword->setChecked(true);
        return;
    }
    ButtonPassword->setChecked(true);
    const std::optional<QString> entered =
        m_prompts->text(QStringLiteral("Passwordprotection"),
                        QStringLiteral("Enter the whole password:"), QString(), true);
    if (!entered)
        return;
    bool matches = false;
    {
        BusyCursor busy; // one Argon2id verification
        matches = m_protection->matches(*entered);
    }
    if (!matches)
        return; // not reported: the button stays down
    m_protection->setActive(false);
    ButtonPassword->setChecked(false);
}

void TMainForm::applySavedSettings(const DialogValues &v, const QString &storedPassword, bool saved)
{
    Settings &s = m_settings;
    s.priority = v.priority;
    try {
        MPEGPlayer->SetPlayerPriority(TPlayPriority(v.priority));
    } catch (const TMPEGError &) {
        // The library refused it; the player keeps the value for the next song.
    }
    s.autostart = v.autostart;
    s.useId3Tags = v.useId3Tags;
    s.autoremove = v.autoremove;
    s.autorandom = v.autorandom;
    s.removeAfterBack = v.removeAfterBack;
    m_playback->setOptions(PlaybackController::optionsFrom(s));
    s.autoopenPlaylist = v.autoopenPlaylist.trimmed();
    s.autoopenPlaylistSave = v.autoopenPlaylistSave;
    s.password = storedPassword;
    m_protection->setPassword(storedPassword);
    s.protectedActions = v.protectedActions;
    m_protection->setProtectedSet(v.protectedActions);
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
    applyListDisplay();
    // The poll timer takes the new interval when the player next sets it up.
    s.scrollAndPosTime = v.scrollAndPosTime;
    MPEGPlayer->SetTimerFreq(v.scrollAndPosTime);
    s.peakLevelTime = v.peakLevelTime;
    m_playback->setPeakInterval(v.peakLevelTime);
    if (saved)
        s.layout.markAbsent();
}
