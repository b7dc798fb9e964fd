/*
 * Shows the settings on five tabs and, on Save, gathers the controls into one set of values,
 * rewrites the settings file and leaves the outcome in m_choice. The constructor builds every tab
 * first and then fills the controls from the context it was given. Most changes reach the program
 * only through m_choice, after the dialog has been accepted; fonts and colours are different and
 * go to the window style as soon as they are picked. The password field never shows the stored
 * password, and a flag records whether the user typed in it.
 */
#include "ui/SettingsForm.h"

#include "base/BusyCursor.h"
#include "base/Prompts.h"
#include "base/ResolvePath.h"
#include "settings/Protection.h"
#include "settings/SettingsFile.h"
#include "ui/ScreenReaderNames.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Returns the pointer with its own type, so a control can be created, named and stored in its
// field in one expression.
template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QCheckBox *checkBox(const char *name, const char *caption, QWidget *parent)
{
    return named(new QCheckBox(QString::fromLatin1(caption), parent), name);
}

QPushButton *button(const char *name, const char *caption, QWidget *parent)
{
    return named(new QPushButton(QString::fromLatin1(caption), parent), name);
}

// Both interval fields come from here, so they share the same limits and the same way of
// correcting input.
QSpinBox *intervalField(const char *name, QWidget *parent)
{
    auto *s = named(new QSpinBox(parent), name);
    // Digits only; a number above the maximum cannot be typed, and an empty field or 0 becomes
    // the nearest allowed value when the field is left or the dialog saved.
    s->setRange(SettingsFile::MinInterval, SettingsFile::MaxInterval);
    // Qt's default would go back to the previous value instead.
    s->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    return s;
}

} // namespace

// m_page is read from m_context and not from the parameter, which has been moved from by then.
// This relies on m_context being declared before m_page, since members are initialised in the
// order of their declaration.
TSettingsForm::TSettingsForm(Context context, QWidget *parent)
    : QDialog(parent), m_context(std::move(context)), m_page(m_context.page)
{
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(QStringLiteral("Settings"));
    // CustomizeWindowHint turns off the default title bar hints, so just the title and the close
    // button named here are asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    auto *column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize); // a fixed border
    Page = named(new QTabWidget(this), "Page");
    Page->setAccessibleName(QStringLiteral("Settings"));
    column->addWidget(Page);
    // The order of these calls numbers the tabs: Main is 0, Player 1, Style 2, Passwordprotection
    // 3 and Linux 4. The page to open with is passed as such a number, so another order would make
    // it mean a different tab.
    buildMainTab();
    buildPlayerTab();
    buildStyleTab();
    buildPasswordTab();
    buildLinuxTab();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonSave = button("ButtonSave", "&Save", this);
    ButtonSave->setDefault(true);
    ButtonCancel = button("ButtonCancel", "&Cancel", this);
    // Enter presses the focused one of the two (Cancel when the dialog opens), else Save.
    ButtonSave->setAutoDefault(true);
    ButtonCancel->setAutoDefault(true);
    buttons->addWidget(ButtonSave);
    buttons->addWidget(ButtonCancel);
    column->addLayout(buttons);
    // Save does not go straight to accept(), because the dialog has to stay open when the file
    // could not be rewritten.
    connect(ButtonSave, &QPushButton::clicked, this, &TSettingsForm::ButtonSave_OnClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Comes last: it sets controls on all tabs, and their pointers are valid only after the build
    // functions have run.
    OnCreate();
}

// Out of line: the header only declares BusyCursor.
TSettingsForm::~TSettingsForm() = default;

void TSettingsForm::buildMainTab()
{
    TabMain = named(new QWidget, "TabMain");
    Page->addTab(TabMain, QStringLiteral("Main"));
    auto *grid = new QGridLayout(TabMain);
    CheckBoxSingleInstance = checkBox("CheckBoxSingleInstance", "single instance", TabMain);
    grid->addWidget(CheckBoxSingleInstance, 0, 0, 1, 2);
    auto *stateRow = new QHBoxLayout;
    auto *stateLabel = new QLabel(QStringLiteral("windowstate:"), TabMain);
    stateRow->addWidget(stateLabel);
    ComboBoxwindowstate = named(new QComboBox(TabMain), "ComboBoxwindowstate");
    ScreenReaderNames::nameByLabel(ComboBoxwindowstate);
    ScreenReaderNames::label(stateLabel, ComboBoxwindowstate);
    // The index is the stored value, so "trayicon" is saved as 2. A new entry in the middle would
    // change the meaning of numbers already in a settings file.
    ComboBoxwindowstate->addItems({QStringLiteral("normal"), QStringLiteral("minimized"),
                                   QStringLiteral("trayicon"), QStringLiteral("maximized"),
                                   QStringLiteral("fullscreen")});
    stateRow->addWidget(ComboBoxwindowstate);
    Label14 = named(new QLabel(QStringLiteral("needs VPlinq-restart!"), TabMain), "Label14");
    stateRow->addWidget(Label14);
    stateRow->addStretch(1);
    grid->addLayout(stateRow, 1, 0, 1, 2);
    CheckBoxZoom = checkBox("CheckBoxZoom",
                            "use extended winstyle (zoom on windowminimize/-restore)", TabMain);
    CheckBoxCenter = checkBox("CheckBoxCenter", "screencenter the window", TabMain);
    CheckBoxDragNDrop = checkBox("CheckBoxDragNDrop", "allows drag n' drop", TabMain);
    grid->addWidget(CheckBoxZoom, 2, 0, 1, 2);
    grid->addWidget(CheckBoxCenter, 3, 0, 1, 2);
    grid->addWidget(CheckBoxDragNDrop, 4, 0, 1, 2);

    // Makes one group of four check boxes in the given column. The fields are passed by address
    // because the boxes do not exist yet. Names, fields and captions are matched by position: for
    // the left list, i = 1 creates CheckBoxLeftlistGridlines with the caption "show gridlines".
    const auto listGroup = [&](const char *caption, const std::array<const char *, 4> &names,
                               std::array<QCheckBox **, 4> boxes, int col) {
        auto *group = new QGroupBox(QString::fromLatin1(caption), TabMain);
        auto *v = new QVBoxLayout(group);
        const char *captions[] = {"hottrack", "show gridlines", "show columnheaders",
                                  "show titles"};
        for (std::size_t i = 0; i < 4; ++i) {
            *boxes[i] = checkBox(names[i], captions[i], group);
            v->addWidget(*boxes[i]);
        }
        grid->addWidget(group, 5, col);
    };
    listGroup("left listview:",
              {"CheckBoxLeftHottrack", "CheckBoxLeftlistGridlines", "CheckBoxLeftlistHeader",
               "CheckBoxLeftlistTitle"},
              {&CheckBoxLeftHottrack, &CheckBoxLeftlistGridlines, &CheckBoxLeftlistHeader,
               &CheckBoxLeftlistTitle},
              0);
    listGroup("right listview:",
              {"CheckBoxRightHottrack", "CheckBoxRightlistGridlines", "CheckBoxRightlistHeader",
               "CheckBoxRightlistTitle"},
              {&CheckBoxRightHottrack, &CheckBoxRightlistGridlines, &CheckBoxRightlistHeader,
               &CheckBoxRightlistTitle},
              1);
}

void TSettingsForm::buildPlayerTab()
{
    TabPlayer = named(new QWidget, "TabPlayer");
    Page->addTab(TabPlayer, QStringLiteral("Player"));
    auto *v = new QVBoxLayout(TabPlayer);
    auto *priorityRow = new QHBoxLayout;
    auto *priorityLabel = new QLabel(QStringLiteral("Encoder-priority:"), TabPlayer);
    priorityRow->addWidget(priorityLabel);
    ComboBoxPriority = named(new QComboBox(TabPlayer), "ComboBoxPriority");
    ScreenReaderNames::nameByLabel(ComboBoxPriority);
    ScreenReaderNames::label(priorityLabel, ComboBoxPriority);
    // Ordered from the lowest to the highest priority. The index 0..6 is stored as the priority
    // and later cast to TPlayPriority, so "Normal" is 3 and "Above normal" is 4.
    ComboBoxPriority->addItems({QStringLiteral("Idle"), QStringLiteral("Lowest"),
                                QStringLiteral("Below normal"), QStringLiteral("Normal"),
                                QStringLiteral("Above normal"), QStringLiteral("Highest"),
                                QStringLiteral("Time critical")});
    priorityRow->addWidget(ComboBoxPriority);
    priorityRow->addStretch(1);
    v->addLayout(priorityRow);
    CheckBoxAutoStart = checkBox("CheckBoxAutoStart", "automatic start playing", TabPlayer);
    CheckBoxUseID3Tags =
        checkBox("CheckBoxUseID3Tags", "always read/save ID3-Tag's (slower)", TabPlayer);
    CheckBoxAutoRemove =
        checkBox("CheckBoxAutoRemove", "remove songs from list after playing", TabPlayer);
    CheckBoxAutoRandom = checkBox("CheckBoxAutoRandom",
                                  "if list is empty random play from avaible songs", TabPlayer);
    CheckBoxBackRemove =
        checkBox("CheckBoxBackRemove",
                 "if play previous song (back) then remove act. song from list", TabPlayer);
    for (QCheckBox *b : {CheckBoxAutoStart, CheckBoxUseID3Tags, CheckBoxAutoRemove,
                         CheckBoxAutoRandom, CheckBoxBackRemove})
        v->addWidget(b);

    auto *group = new QGroupBox(
        QStringLiteral("autoopen playlist (load this playlistfile [*.M3U] on start):"), TabPlayer);
    auto *g = new QGridLayout(group);
    AutoopenPlaylistEdit = named(new QLineEdit(group), "AutoopenPlaylistEdit");
    AutoopenPlaylistButton = button("AutoopenPlaylistButton", "...", group);
    // A button with autoDefault would take Enter for itself while it has the focus. With it off,
    // Enter still means Save.
    AutoopenPlaylistButton->setAutoDefault(false);
    AutoopenPlaylistButton->setAccessibleName(QStringLiteral("choose the autoopen playlist"));
    CheckBoxAutoopenPlaylistSave =
        checkBox("CheckBoxAutoopenPlaylistSave", "save last open playlistfile as default", group);
    g->addWidget(AutoopenPlaylistEdit, 0, 0);
    g->addWidget(AutoopenPlaylistButton, 0, 1);
    g->addWidget(CheckBoxAutoopenPlaylistSave, 1, 0, 1, 2);
    v->addWidget(group);
    v->addStretch(1);
    connect(AutoopenPlaylistButton, &QPushButton::clicked, this,
            &TSettingsForm::AutoopenPlaylistButton_OnClick);
}

void TSettingsForm::buildStyleTab()
{
    using T = WindowStyle::Target;
    TabStyle = named(new QWidget, "TabStyle");
    Page->addTab(TabStyle, QStringLiteral("Style"));
    auto *grid = new QGridLayout(TabStyle);
    const auto row = [&](int r, const char *caption) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), TabStyle), r, 0);
    };
    row(0, "main:");
    ButtonMainFont = button("ButtonMainFont", "font", TabStyle);
    ButtonMainColor = button("ButtonMainColor", "backgroundcolor", TabStyle);
    row(1, "left listview:");
    ButtonFontLeftList = button("ButtonFontLeftList", "font", TabStyle);
    ButtonLeftListColor = button("ButtonLeftListColor", "backgroundcolor", TabStyle);
    row(2, "right listview:");
    ButtonFontRightList = button("ButtonFontRightList", "font", TabStyle);
    ButtonRightListColor = button("ButtonRightListColor", "backgroundcolor", TabStyle);
    row(3, "player:");
    ButtonHlFontColor = button("ButtonHlFontColor", "highlighted fontcolor", TabStyle);
    // Pairs the two buttons of a row with the part of the window they change. The entries stand in
    // the order of the captions in rows 0 to 2, because the loop counts the grid row up from 0.
    const struct
    {
        QPushButton *font, *color;
        T target;
    } rows[] = {{ButtonMainFont, ButtonMainColor, T::Main},
                {ButtonFontLeftList, ButtonLeftListColor, T::LeftList},
                {ButtonFontRightList, ButtonRightListColor, T::RightList}};
    int r = 0;
    for (const auto &entry : rows) {
        grid->addWidget(entry.font, r, 1);
        grid->addWidget(entry.color, r, 2);
        // Copied so that the lambdas hold the value itself. A reference to entry would dangle once
        // this function returns, as the table is local.
        const T target = entry.target;
        connect(entry.font, &QPushButton::clicked, this, [this, target] { Font_OnClick(target); });
        connect(entry.color, &QPushButton::clicked, this,
                [this, target] { Color_OnClick(target); });
        ++r;
    }
    grid->addWidget(ButtonHlFontColor, 3, 1, 1, 2);
    // An empty target stands for the player's highlighted font colour, which has no background and
    // no font button of its own.
    connect(ButtonHlFontColor, &QPushButton::clicked, this,
            [this] { Color_OnClick(std::nullopt); });
    // As with the playlist button, Enter on one of these should save and not open a chooser.
    for (QPushButton *b : {ButtonMainFont, ButtonMainColor, ButtonFontLeftList, ButtonLeftListColor,
                           ButtonFontRightList, ButtonRightListColor, ButtonHlFontColor})
        b->setAutoDefault(false);

    EditPosUpdate = intervalField("EditPosUpdate", TabStyle);
    EditPeakUpdate = intervalField("EditPeakUpdate", TabStyle);
    auto *posLabel = new QLabel(QStringLiteral("update scrollbar and poslabels time:"), TabStyle);
    ScreenReaderNames::label(posLabel, EditPosUpdate);
    grid->addWidget(posLabel, 4, 0, 1, 2);
    grid->addWidget(EditPosUpdate, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("ms"), TabStyle), 4, 3);
    auto *peakLabel = new QLabel(QStringLiteral("update peak-level time:"), TabStyle);
    ScreenReaderNames::label(peakLabel, EditPeakUpdate);
    grid->addWidget(peakLabel, 5, 0, 1, 2);
    grid->addWidget(EditPeakUpdate, 5, 2);
    grid->addWidget(new QLabel(QStringLiteral("ms"), TabStyle), 5, 3);
    // The empty row 6 takes up the spare height, so the rows above stay together at the top.
    grid->setRowStretch(6, 1);
}

void TSettingsForm::buildLinuxTab()
{
    TabLinux = named(new QWidget, "TabLinux");
    Page->addTab(TabLinux, QStringLiteral("Linux"));
    auto *v = new QVBoxLayout(TabLinux);
    CheckBoxRelativePlaylists =
        checkBox("CheckBoxRelativePlaylists",
                 "save songs below the playlist's folder with relative names (M3U, PLS)", TabLinux);
    CheckBoxShuffleBag = checkBox(
        "CheckBoxShuffleBag", "random without repeats: every song once before any again", TabLinux);
    CheckBoxKeepQueue = checkBox(
        "CheckBoxKeepQueue", "keep the play list and the playing position over restarts", TabLinux);
    for (QCheckBox *b : {CheckBoxRelativePlaylists, CheckBoxShuffleBag, CheckBoxKeepQueue})
        v->addWidget(b);
    ComboBoxForwardFiles = named(new QComboBox(TabLinux), "ComboBoxForwardFiles");
    ScreenReaderNames::nameByLabel(ComboBoxForwardFiles);
    // The index is the stored value of forwardFiles: 0 only raises the window, 1 adds the files, 2
    // also queues them.
    ComboBoxForwardFiles->addItems({QStringLiteral("only bring the running copy to the front"),
                                    QStringLiteral("add them to the available songs"),
                                    QStringLiteral("add them and queue them in the play list")});
    auto *forwardLabel =
        new QLabel(QStringLiteral("files opened while the program runs:"), TabLinux);
    forwardLabel->setBuddy(ComboBoxForwardFiles);
    v->addWidget(forwardLabel);
    v->addWidget(ComboBoxForwardFiles);
    auto *pageRow = new QHBoxLayout;
    auto *pageLabel = new QLabel(QStringLiteral("code page of ID3v1 tags:"), TabLinux);
    pageRow->addWidget(pageLabel);
    ComboBoxID3CodePage = named(new QComboBox(TabLinux), "ComboBoxID3CodePage");
    ScreenReaderNames::nameByLabel(ComboBoxID3CodePage);
    ScreenReaderNames::label(pageLabel, ComboBoxID3CodePage);
    // Each entry carries its setting text as item data, and both loading and saving go by that
    // text. The position in the list is therefore free to change, unlike in the other combo boxes
    // here.
    for (const CodePage &page : CodePage::choices()) {
        const QString text = page.isDetect()
                                 ? QStringLiteral("detect (Windows-1252, -1250 or -1251 per tag)")
                                 : page.displayName();
        ComboBoxID3CodePage->addItem(text, page.setting());
    }
    pageRow->addWidget(ComboBoxID3CodePage);
    pageRow->addStretch(1);
    v->addLayout(pageRow);
    ComboBoxID3v2 = named(new QComboBox(TabLinux), "ComboBoxID3v2");
    ScreenReaderNames::nameByLabel(ComboBoxID3v2);
    // The index is cast to and from ID3v2Use, so the entries must stay in the order of that
    // enumeration.
    ComboBoxID3v2->addItems({QStringLiteral("never: only from their ID3v1 tags"),
                             QStringLiteral("when a song has no ID3v1 tag"),
                             QStringLiteral("whenever the ID3v2 tag has a title")});
    auto *id3v2Label = new QLabel(QStringLiteral("name songs from their ID3v2 tags:"), TabLinux);
    id3v2Label->setBuddy(ComboBoxID3v2);
    v->addWidget(id3v2Label);
    v->addWidget(ComboBoxID3v2);
    auto *volumeRow = new QHBoxLayout;
    auto *volumeLabel = new QLabel(QStringLiteral("volume of the player:"), TabLinux);
    SpinBoxVolume = named(new QSpinBox(TabLinux), "SpinBoxVolume");
    // The field itself keeps the volume within 0..100, for typed numbers as well as for a value
    // set from the settings: 130 would be shown as 100%.
    SpinBoxVolume->setRange(0, 100);
    SpinBoxVolume->setSuffix(QStringLiteral("%"));
    volumeLabel->setBuddy(SpinBoxVolume);
    volumeRow->addWidget(volumeLabel);
    volumeRow->addWidget(SpinBoxVolume);
    volumeRow->addStretch(1);
    v->addLayout(volumeRow);
    v->addStretch(1);
}

// The counterpart of linuxSettingsShown; a control added to the tab needs a line in both. A
// forwardFiles of 7, for instance, selects entry 0.
void TSettingsForm::showLinuxSettings(const Settings &s)
{
    CheckBoxRelativePlaylists->setChecked(s.relativePlaylists);
    CheckBoxShuffleBag->setChecked(s.shuffleBag);
    CheckBoxKeepQueue->setChecked(s.keepQueue);
    // Another value in the file is shown, and saved, as the default.
    ComboBoxForwardFiles->setCurrentIndex(
        s.forwardFiles == 1 || s.forwardFiles == 2 ? s.forwardFiles : 0);
    // findData gives -1 for a code page that is not in the list, and index -1 would leave the box
    // without a selection. The maximum turns that into 0, the first entry.
    ComboBoxID3CodePage->setCurrentIndex(
        std::max(0, ComboBoxID3CodePage->findData(s.id3CodePage.setting())));
    ComboBoxID3v2->setCurrentIndex(int(s.id3v2));
    SpinBoxVolume->setValue(s.volume);
}

// Starts from a copy of the settings the dialog was opened with, so every field without a control
// on this tab keeps its value.
Settings TSettingsForm::linuxSettingsShown() const
{
    Settings s = m_context.settings;
    s.relativePlaylists = CheckBoxRelativePlaylists->isChecked();
    s.shuffleBag = CheckBoxShuffleBag->isChecked();
    s.keepQueue = CheckBoxKeepQueue->isChecked();
    s.forwardFiles = ComboBoxForwardFiles->currentIndex();
    // A text that names no known code page, or a missing one, ends as a default CodePage instead
    // of an error.
    s.id3CodePage =
        CodePage::fromSetting(ComboBoxID3CodePage->currentData().toString()).value_or(CodePage());
    s.id3v2 = ID3v2Use(ComboBoxID3v2->currentIndex());
    s.volume = SpinBoxVolume->value();
    return s;
}

void TSettingsForm::buildPasswordTab()
{
    TabPassword = named(new QWidget, "TabPassword");
    Page->addTab(TabPassword, QStringLiteral("Passwordprotection"));
    auto *v = new QVBoxLayout(TabPassword);
    auto *pwRow = new QHBoxLayout;
    auto *passwordLabel = new QLabel(QStringLiteral("password:"), TabPassword);
    pwRow->addWidget(passwordLabel);
    EditPassword = named(new QLineEdit(TabPassword), "EditPassword");
    ScreenReaderNames::label(passwordLabel, EditPassword);
    EditPassword->setEchoMode(QLineEdit::Password);
    // The filter watches for the focus, so that the whole content can be selected when the user
    // enters the field.
    EditPassword->installEventFilter(this);
    pwRow->addWidget(EditPassword);
    pwRow->addWidget(new QLabel(QStringLiteral("none characters to disable the passwordprotection"),
                                TabPassword));
    v->addLayout(pwRow);
    // textEdited is sent for the user's changes only. textChanged would also fire when OnCreate
    // puts in the placeholder, and the placeholder would then be saved as a new password.
    connect(EditPassword, &QLineEdit::textEdited, this, [this] { m_passwordEdited = true; });

    auto *group = new QGroupBox(QStringLiteral("don't allow this without pw:"), TabPassword);
    auto *grid = new QGridLayout(group);
    // One entry per protected action. The field is given by address because the loop below creates
    // the box and stores it there.
    const struct
    {
        QCheckBox **box;
        const char *name;
        const char *caption;
    } boxes[] = {
        {&CheckBoxExit, "CheckBoxExit", "exit"},
        {&CheckBoxOpenPlaylistfile, "CheckBoxOpenPlaylistfile", "open playlistfile"},
        {&CheckBoxSavePlaylistfile, "CheckBoxSavePlaylistfile", "save to playlistfile"},
        {&CheckBoxAddDir, "CheckBoxAddDir", "add directory"},
        {&CheckBoxViewID3tag, "CheckBoxViewID3tag", "view ID3-Tag"},
        {&CheckBoxEditID3tag, "CheckBoxEditID3tag", "edit ID3-Tag"},
        {&CheckBoxAddSel, "CheckBoxAddSel", "add selected songs to list"},
        {&CheckBoxAddAll, "CheckBoxAddAll", "add all songs to list"},
        {&CheckBoxRemoveSel, "CheckBoxRemoveSel", "remove selected songs from list"},
        {&CheckBoxRemoveAll, "CheckBoxRemoveAll", "remove all songs from list"},
        {&CheckBoxPlay, "CheckBoxPlay", "play"},
        {&CheckBoxPause, "CheckBoxPause", "pause"},
        {&CheckBoxStop, "CheckBoxStop", "stop"},
        {&CheckBoxBack, "CheckBoxBack", "back"},
        {&CheckBoxNext, "CheckBoxNext", "next"},
    };
    int i = 0;
    for (const auto &b : boxes) {
        *b.box = checkBox(b.name, b.caption, group);
        // Fills columns of eight from top to bottom: i = 7 goes to row 7 of column 0 and i = 8 to
        // row 0 of column 1. The 15 boxes thus stand as 8 and 7.
        grid->addWidget(*b.box, i % 8, i / 8);
        ++i;
    }
    v->addWidget(group);
    v->addStretch(1);
}

// OnCreate and ButtonSave_OnClick use a position in this array as the number of a
// Protection::Action. Swapping two entries would protect the wrong actions, and a new action needs
// a box here, as both loops run up to Protection::ActionCount.
std::array<QCheckBox *, 15> TSettingsForm::protectedBoxes() const
{
    // In the order of the protected actions.
    return {CheckBoxExit,
            CheckBoxOpenPlaylistfile,
            CheckBoxSavePlaylistfile,
            CheckBoxAddDir,
            CheckBoxViewID3tag,
            CheckBoxEditID3tag,
            CheckBoxAddSel,
            CheckBoxAddAll,
            CheckBoxRemoveSel,
            CheckBoxRemoveAll,
            CheckBoxPlay,
            CheckBoxPause,
            CheckBoxStop,
            CheckBoxBack,
            CheckBoxNext};
}

// Copies the context into the controls. It runs once, from the constructor, so a later change in
// the settings does not reach a dialog that already exists.
void TSettingsForm::OnCreate()
{
    // Held in a field and not in a local variable, because the busy cursor has to last beyond the
    // constructor, until the dialog is shown.
    m_busy = std::make_unique<BusyCursor>();
    const Settings &s = m_context.settings;
    // Keeps an unsuitable number usable: with five tabs, -1 opens tab 0 and 9 opens tab 4.
    Page->setCurrentIndex(std::clamp(m_context.page, 0, Page->count() - 1));

    showLinuxSettings(s);
    CheckBoxSingleInstance->setChecked(s.singleInstance);
    // The stored number passes through windowStateOf first, so the combo box gets the index of a
    // window state and not the raw number from the file.
    ComboBoxwindowstate->setCurrentIndex(int(windowStateOf(s.state)));
    CheckBoxZoom->setChecked(s.zoom);
    CheckBoxCenter->setChecked(s.center);
    CheckBoxDragNDrop->setChecked(s.dragDrop);
    CheckBoxLeftHottrack->setChecked(s.leftListHotTrack);
    CheckBoxLeftlistGridlines->setChecked(s.leftListGridLines);
    CheckBoxLeftlistHeader->setChecked(s.leftListHeaders);
    CheckBoxLeftlistTitle->setChecked(s.leftListTitles);
    CheckBoxRightHottrack->setChecked(s.rightListHotTrack);
    CheckBoxRightlistGridlines->setChecked(s.rightListGridLines);
    CheckBoxRightlistHeader->setChecked(s.rightListHeaders);
    CheckBoxRightlistTitle->setChecked(s.rightListTitles);

    // Taken from the context, since the priority in the settings is optional and may be missing,
    // while the combo box always needs an entry.
    ComboBoxPriority->setCurrentIndex(m_context.playerPriority);
    CheckBoxAutoStart->setChecked(s.autostart);
    CheckBoxUseID3Tags->setChecked(s.useId3Tags);
    CheckBoxAutoRemove->setChecked(s.autoremove);
    CheckBoxAutoRandom->setChecked(s.autorandom);
    CheckBoxBackRemove->setChecked(s.removeAfterBack);
    AutoopenPlaylistEdit->setText(s.autoopenPlaylist);
    CheckBoxAutoopenPlaylistSave->setChecked(s.autoopenPlaylistSave);

    EditPosUpdate->setValue(m_context.pollInterval);
    EditPeakUpdate->setValue(s.peakLevelTime);

    const Protection &protection = m_context.protection;
    // The placeholder only tells that a password exists; an empty field means there is none. The
    // real one stays in the protection object and is fetched again when saving.
    EditPassword->setText(protection.hasPassword() ? QString::fromLatin1(Placeholder) : QString());
    const auto boxes = protectedBoxes();
    for (int i = 0; i < Protection::ActionCount; ++i)
        boxes[std::size_t(i)]->setChecked(protection.isProtected(Protection::Action(i)));
}

void TSettingsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the frame, title bar included, in the area that panels leave free. A frame of 600 x
    // 400 in a free area of 1920 x 1040 goes to (660, 320). With no primary screen the dialog
    // stays where the window system puts it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    // Puts the focus on a button, so that a key pressed as the dialog opens does not change a
    // setting.
    ButtonCancel->setFocus(Qt::OtherFocusReason);
    OnActivate();
}

// Ends the busy cursor begun in OnCreate. When the dialog is shown again the pointer is already
// empty and the call has no effect.
void TSettingsForm::OnActivate()
{
    m_busy.reset();
}

bool TSettingsForm::eventFilter(QObject *watched, QEvent *event)
{
    // The placeholder is selected whenever the field gets the focus, so typing replaces it. The
    // selection waits for the event that gave the focus (a click would place the cursor).
    if (watched == EditPassword && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, EditPassword, &QLineEdit::selectAll);
    // The event is only observed and goes on to the field as usual, so the cursor and focus frame
    // still work.
    return QDialog::eventFilter(watched, event);
}

// accept(), reject() and the close button all end here, so the tab is remembered whichever way the
// dialog is left.
void TSettingsForm::done(int result)
{
    // OnClose: the tab shown is the one the next opening shows.
    m_page = Page->currentIndex();
    QDialog::done(result);
}

// Works in three steps: collect the controls, rewrite the file, then store the choice and accept.
// Nothing is handed to the caller before the file step has given its result.
void TSettingsForm::ButtonSave_OnClick()
{
    const Settings &s = m_context.settings;
    // Enter can press Save while the cursor is still in a field, so the text may not have been
    // corrected by a loss of focus. An empty field would otherwise be read before it has a proper
    // value.
    EditPosUpdate->interpretText();
    EditPeakUpdate->interpretText();

    DialogValues v;
    v.priority = ComboBoxPriority->currentIndex();
    v.autostart = CheckBoxAutoStart->isChecked();
    v.useId3Tags = CheckBoxUseID3Tags->isChecked();
    v.autoremove = CheckBoxAutoRemove->isChecked();
    v.autorandom = CheckBoxAutoRandom->isChecked();
    v.removeAfterBack = CheckBoxBackRemove->isChecked();
    v.autoopenPlaylist = AutoopenPlaylistEdit->text().trimmed();
    v.autoopenPlaylistSave = CheckBoxAutoopenPlaylistSave->isChecked();
    // The present password always goes along, so the file step can keep it when no new one was
    // typed.
    v.storedPassword = m_context.protection.password();
    // Without an edit editedPassword stays unset, and the placeholder in the field is never
    // mistaken for a password. Clearing the field counts as an edit and passes on an empty text,
    // which the label beside it describes as switching the protection off.
    if (m_passwordEdited)
        v.editedPassword = EditPassword->text();
    const auto boxes = protectedBoxes();
    for (int i = 0; i < Protection::ActionCount; ++i)
        v.protectedActions[std::size_t(i)] = boxes[std::size_t(i)]->isChecked();
    v.singleInstance = CheckBoxSingleInstance->isChecked();
    v.state = ComboBoxwindowstate->currentIndex();
    v.zoom = CheckBoxZoom->isChecked();
    v.center = CheckBoxCenter->isChecked();
    v.dragDrop = CheckBoxDragNDrop->isChecked();
    v.leftListHotTrack = CheckBoxLeftHottrack->isChecked();
    v.leftListGridLines = CheckBoxLeftlistGridlines->isChecked();
    v.leftListHeaders = CheckBoxLeftlistHeader->isChecked();
    v.leftListTitles = CheckBoxLeftlistTitle->isChecked();
    v.rightListHotTrack = CheckBoxRightHottrack->isChecked();
    v.rightListGridLines = CheckBoxRightlistGridlines->isChecked();
    v.rightListHeaders = CheckBoxRightlistHeader->isChecked();
    v.rightListTitles = CheckBoxRightlistTitle->isChecked();
    // Fonts and colours as the window shows them now (they were applied when chosen).
    using T = WindowStyle::Target;
    const WindowStyle &style = m_context.style;
    v.mainFont = style.font(T::Main);
    v.mainBackground = style.background(T::Main);
    v.leftListFont = style.font(T::LeftList);
    v.leftListBackground = style.background(T::LeftList);
    v.rightListFont = style.font(T::RightList);
    v.rightListBackground = style.background(T::RightList);
    v.playerFontColor = style.playerFontColor();
    v.scrollAndPosTime = EditPosUpdate->value();
    v.peakLevelTime = EditPeakUpdate->value();
    // The dialog has no controls for the layout, so the one it was opened with is passed through
    // unchanged.
    v.layout = s.layout;
    // Read once and used twice, for the section in the file and for m_choice, so that both hold
    // the same values.
    const Settings linux = linuxSettingsShown();
    v.extraSections << SettingsFile::linuxSection(linux);

    // The block limits the busy cursor to the file step; it is gone before the dialog closes or
    // returns to the user.
    SettingsFile::RewriteResult result;
    {
        BusyCursor busy; // a new password costs one Argon2id hash
        result = SettingsFile::rewrite(m_context.settingsFileName, v, m_context.prompts);
    }
    if (!result.applies())
        return; // nothing applied; the dialog stays open
    // Set before accept(), so the choice is complete when the caller continues. The password is
    // the form that rewrite returned and not the typed text, and the third value tells whether the
    // file was really saved.
    m_choice =
        Choice{v, result.storedPassword, result.outcome == SettingsFile::Outcome::Saved, linux};
    accept();
}

// Works on the shared window style directly, without waiting for Save. ButtonSave_OnClick later
// reads the fonts back from there, and Cancel has no step here that would restore the former one.
void TSettingsForm::Font_OnClick(WindowStyle::Target target)
{
    WindowStyle &style = m_context.style;
    // The whole value is fetched and put back, so that what belongs to it besides the font
    // survives the change.
    FontValue value = style.font(target);
    const std::optional<QFont> chosen = m_context.prompts.font(QStringLiteral("Font"), value.font);
    if (!chosen)
        return;
    value.font = *chosen; // the font dialog has no colour here: the text keeps its colour
    style.setFont(target, value);
}

// Serves seven buttons less the three for fonts: three backgrounds with a target and the player's
// font colour without one. Like a font, the colour goes into the style at once.
void TSettingsForm::Color_OnClick(std::optional<WindowStyle::Target> target)
{
    WindowStyle &style = m_context.style;
    // The chooser starts from the colour now on display.
    const QColor now = target ? style.shownBackground(*target) : style.shownPlayerFontColor();
    const std::optional<QColor> chosen = m_context.prompts.color(QStringLiteral("Color"), now);
    // Both a cancelled chooser and an invalid colour leave the style untouched.
    if (!chosen || !chosen->isValid())
        return;
    if (target)
        style.setBackground(*target, colorToValue(*chosen));
    else
        style.setPlayerFontColor(colorToValue(*chosen));
}

// Only fills in the edit field; the path reaches the settings with Save, like a typed one.
void TSettingsForm::AutoopenPlaylistButton_OnClick()
{
    const QString &programFolder = m_context.programFolder;
    // The start may be a file or a folder, depending on what the field holds, and the test below
    // tells them apart.
    const QString start = ResolvePath::chooserStart(AutoopenPlaylistEdit->text(), programFolder);
    const QFileInfo info(start);
    Prompts::FileRequest request;
    request.mode = Prompts::FileRequest::Mode::Open; // folder and file must exist
    request.title = QStringLiteral("Chose Playlistfile...");
    // For an existing playlist the chooser opens in its folder with the name filled in. Anything
    // else is passed on as the folder itself.
    if (info.isFile()) {
        request.directory = info.absolutePath();
        request.fileName = info.fileName();
    } else {
        request.directory = start;
    }
    request.filters = {QStringLiteral("playlist [*.m3u] (*.m3u)"), QStringLiteral("all [*.*] (*)")};
    const std::optional<Prompts::FileAnswer> answer = m_context.prompts.file(request);
    // A cancelled chooser or an empty answer keeps the text that was in the field.
    if (!answer || answer->files.isEmpty())
        return;
    // Only the first file is used, since the setting holds a single playlist. It is made absolute
    // first and then turned into the form used in the settings, which depends on the program
    // folder.
    const QString name = QFileInfo(answer->files.front()).absoluteFilePath();
    AutoopenPlaylistEdit->setText(ResolvePath::settingsForm(name, programFolder));
}
