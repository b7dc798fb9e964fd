// The main window's parts on a bare window of their own: none of them needs TMainForm.
#include "base/AppTitle.h"
#include "player/MPEGPlayer.h"
#include "player/PlaybackController.h"
#include "player/RandomSource.h"
#include "select/commands/SelectionCommands.h"
#include "settings/PasswordHash.h"
#include "settings/Protection.h"
#include "songs/SongLists.h"
#include "ui/CollapseButton.h"
#include "ui/DesktopBridge.h"
#include "ui/ListKeys.h"
#include "ui/MainFormControls.h"
#include "ui/MainFormLook.h"
#include "ui/PanelFolds.h"
#include "ui/PanelSizes.h"
#include "ui/PanelTree.h"
#include "ui/PlayerMainPanel.h"
#include "ui/PlayingSongDisplay.h"
#include "ui/SearchStrips.h"
#include "ui/SettingsForm.h"
#include "ui/SongListView.h"
#include "ui/StartState.h"
#include "ui/WindowStyle.h"

#include "ScriptedPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives panels, folds, start states, list keys, the title display and the settings dialog
// directly, then compares widget properties and return values with tables of expected cases. The
// fixture builds the panel tree into a bare window, and playback and panel sizes work on those
// same lists, player and controls. Members initialise in declaration order, so whatever an
// initialiser takes has to be declared above it. Each TEST_F gets a fresh fixture, but the loops
// inside one test reuse it, so a case can inherit what the previous one left. The plain TEST cases
// call static functions and need no window.
class WindowPartsTest : public ::testing::Test
{
protected:
    // Static and fed by parameters, so it can run as a member initialiser while the fixture is
    // still being constructed. The player pointer is set after the tree is built and is not owned
    // here: the fixture's own player member stands behind it.
    static MainFormControls built(QMainWindow &window, SongLists &lists, TMPEGPlayer &player)
    {
        MainFormControls c;
        MainFormLook::applyDesignFont(window); // as the window does, before the panels
        PanelTree::build(window, c, lists);
        c.MPEGPlayer = &player;
        return c;
    }

    QMainWindow window;
    SongLists lists;
    TMPEGPlayer player;
    // Has to stay below window, lists and player, which built() uses, and above sizes, which takes
    // the finished controls.
    MainFormControls c = built(window, lists, player);
    ScriptedPrompts prompts;
    RandomSource random{7};
    PlaybackController playback{lists, player, prompts, random};
    PanelSizes sizes{window, c};
};

TEST_F(WindowPartsTest, EveryFoldCollapsesAndRestoresItsPanelFromButtonOrDoubleClick)
{
    PanelFolds folds(c, sizes, playback);
    PlayerMainPanel *p = c.PlayerMainPanel_;
    prompts.answerMessagesWith(Prompts::Ok); // the level meter finds no sound output here
    // Fixed sizes while collapsed and restored, as the panel tree's design has them.
    const struct
    {
        PanelFolds::Fold fold;
        QWidget *measured;
        // Picks which maximum the case measures: true reads the maximum width, false the maximum
        // height. ItemsPanel is the one row that folds sideways.
        bool width;
        // QWIDGETSIZE_MAX in the Memo row is Qt's value for "no maximum", so a restored memo may
        // grow freely, while the other panels return to a fixed size.
        int collapsed, restored;
    } cases[] = {
        {PanelFolds::ButtonPanel, c.ButtonPanel, false, 12, 49},
        {PanelFolds::LeftTitle, c.PanelLeftCaption, false, 10, 21},
        {PanelFolds::RightTitle, c.PanelRightCaption, false, 10, 21},
        {PanelFolds::ItemsPanel, c.ItemsPanel, true, 8, 29},
        {PanelFolds::Memo, c.MemoPanel, false, 12, QWIDGETSIZE_MAX},
        {PanelFolds::Song, p->SongPanel, false, 8, 21},
        {PanelFolds::Peak, p->PeakPanel, false, 8, 26},
        {PanelFolds::Pos, p->PosPanel, false, 8, 32},
        {PanelFolds::Player, p->PlayerPanel, false, 8, 44},
    };
    // Stops the test when a fold is added without a row here, so a new panel can't go unmeasured.
    ASSERT_EQ(std::size(cases), std::size_t(PanelFolds::Count));
    for (const auto &k : cases) {
        // Entries are looked up by the fold's own value, so the order of the rows above doesn't
        // matter.
        const PanelFolds::Entry &e = folds.entries()[std::size_t(k.fold)];
        // Reads the maximum anew at each call, so the same lambda serves the check after
        // collapsing and the one after restoring.
        const auto size = [&] {
            return k.width ? k.measured->maximumWidth() : k.measured->maximumHeight();
        };
        e.button->click();
        EXPECT_TRUE(e.button->isChecked()) << e.name;
        EXPECT_EQ(size(), k.collapsed) << e.name;
        EXPECT_TRUE(folds.collapsed()[std::size_t(k.fold)]) << e.name;
        // A double click on the panel itself brings it back.
        const QPoint at(1, 1);
        // Built by hand and sent straight to the panel. sendEvent handles it before returning, so
        // the checks below already see the restored panel.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, e.panel->mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(e.panel, &dbl);
        // The button must follow although the panel, not the button, was double-clicked. The loop
        // thereby leaves each fold open again, which the toggles at the end rely on.
        EXPECT_FALSE(e.button->isChecked()) << e.name;
        EXPECT_EQ(size(), k.restored) << e.name;
    }
    // The captions come back from their hints; with all four strips collapsed the player panel
    // is 34 high.
    EXPECT_EQ(c.PanelLeftCaption->text(), "avaible songs:");
    // toggle() flips the current state, so this collapses the four strips only because the loop
    // left them open.
    for (PanelFolds::Fold f :
         {PanelFolds::Song, PanelFolds::Peak, PanelFolds::Pos, PanelFolds::Player})
        folds.toggle(f);
    EXPECT_EQ(p->maximumHeight(), 34);
}

TEST_F(WindowPartsTest, StoredFoldsRunOnceAtTheStartAndThePeakPanelStartsCollapsed)
{
    PanelFolds folds(c, sizes, playback);
    StoredLayout stored;
    // Memo is the one fold stored as collapsed; Peak is left alone here and still has to come out
    // collapsed below.
    stored.collapsed[PanelFolds::Memo] = true;
    folds.runStored(stored);
    // The empty braces set all entries to false, so folds other than Memo and Peak are required to
    // stay open.
    std::array<bool, PanelFolds::Count> expected{};
    expected[PanelFolds::Memo] = true;
    expected[PanelFolds::Peak] = true;
    EXPECT_EQ(folds.collapsed(), expected);
    // isHidden() reports the widget's own hidden flag. The window is never shown in this test, so
    // isVisible() would be false whether the fold worked or not.
    EXPECT_TRUE(c.Memo->isHidden());
}

TEST_F(WindowPartsTest, StartStatesPlaceTheWindowAndKeepTheirLayoutAtExit)
{
    // Integer division drops a half pixel: 800 available pixels give (800 - 29) / 2 = 385.
    const int fullScreenWidth =
        (QGuiApplication::primaryScreen()->availableGeometry().width() - 29) / 2;
    // With 637 or 638 available pixels the result would be 304 as well, and state 4 could not be
    // told from the design width that 7 and -1 expect.
    ASSERT_NE(fullScreenWidth, 304);
    const struct
    {
        // The number handed to setState(); running is the state reported once apply() has turned
        // it into one.
        int read;
        WindowState running; // no tray host offscreen: the tray state is a normal window
        bool keepsLayout;
        // What apply() leaves in the stored layout: the design width for the states that are not
        // full screen, and no value for full screen.
        std::optional<int> splitter1After;
        int rightPanelWidth;
    } cases[] = {
        {0, WindowState::Normal, false, PanelTree::RightPanelDesignWidth, 304},
        {1, WindowState::Minimized, false, 304, 304},
        {2, WindowState::Normal, false, 304, 304},
        {3, WindowState::Maximized, true, 304, 304},
        {4, WindowState::FullScreen, true, std::nullopt, fullScreenWidth},
        // Any other value: full screen with the design width.
        {7, WindowState::FullScreen, true, std::nullopt, 304},
        {-1, WindowState::FullScreen, true, std::nullopt, 304},
    };
    // The cases share one window and one PanelSizes. After state 4 has set the computed width, the
    // row for 7 also shows that 304 is put back.
    for (const auto &k : cases) {
        StartState start(window, sizes);
        start.setState(k.read);
        StoredLayout stored;
        stored.left = 30;
        stored.top = 40;
        stored.width = 500;
        stored.height = 400;
        // Changes the layout it is given, so stored.splitter1 is checked afterwards as an output.
        start.apply(false, stored, appTitle());
        EXPECT_EQ(start.state(), k.running) << k.read;
        EXPECT_EQ(start.keepsLayout(), k.keepsLayout) << k.read;
        EXPECT_EQ(start.tray(), nullptr);
        EXPECT_EQ(stored.splitter1, k.splitter1After) << k.read;
        EXPECT_EQ(sizes.rightPanelWidth(), k.rightPanelWidth) << k.read;
        // Position and size are compared for the minimized and maximized cases too, not just the
        // normal ones; full screen alone is left out.
        if (k.running != WindowState::FullScreen) {
            EXPECT_EQ(window.pos(), QPoint(30, 40));
            EXPECT_EQ(window.size(), QSize(500, 400));
        }
    }
    // A stored width is taken as it is.
    StartState start(window, sizes);
    StoredLayout stored;
    // Differs from 304, so a design width written over it would show up in both checks below.
    stored.splitter1 = 222;
    start.apply(false, stored, appTitle());
    EXPECT_EQ(sizes.rightPanelWidth(), 222);
    EXPECT_EQ(stored.splitter1, 222);
}

// The tray icon: a left click hides the window shown and brings back one that is hidden or
// minimized (hiding a minimized window would change nothing in sight); a right click always
// brings it to the front.
TEST(StartStateTray, ClicksOnTheIconShowOrHideTheWindow)
{
    using C = StartState::TrayClick;
    using R = QSystemTrayIcon::ActivationReason;
    // Both flags are needed because Qt still calls a minimized window visible. A left click with
    // visible and minimized both true therefore expects ShowAndRaise, not Hide. Double and middle
    // clicks do nothing.
    const struct
    {
        R reason;
        bool visible;
        bool minimized;
        C expected;
    } cases[] = {
        {R::Trigger, true, false, C::Hide},         {R::Trigger, false, false, C::ShowAndRaise},
        {R::Trigger, true, true, C::ShowAndRaise},  {R::Trigger, false, true, C::ShowAndRaise},
        {R::Context, true, false, C::Raise},        {R::Context, false, false, C::ShowAndRaise},
        {R::Context, true, true, C::ShowAndRaise},  {R::DoubleClick, true, false, C::Nothing},
        {R::MiddleClick, false, false, C::Nothing},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StartState::trayClick(c.reason, c.visible, c.minimized), c.expected)
            << int(c.reason) << " " << c.visible << " " << c.minimized;
}

TEST_F(WindowPartsTest, ListKeysRunTheirCommandsAndTypingOpensTheStripOfTheListTypedIn)
{
    Protection protection(prompts);
    SelectionCommands selection(lists, prompts, protection);
    SearchStrips search(c, selection);
    ListKeys keys(c, selection, search, playback);
    window.show();
    const struct
    {
        int key;
        Qt::KeyboardModifiers shift;
        QToolButton *clicked;
    } buttons[] = {
        {Qt::Key_F1, {}, c.ButtonAbout},    {Qt::Key_F2, {}, c.ButtonOpen},
        {Qt::Key_F3, {}, c.ButtonAdd},      {Qt::Key_F4, {}, c.ButtonAddDir},
        {Qt::Key_F5, {}, c.ButtonSave},     {Qt::Key_F8, {}, c.ButtonID3Tag},
        {Qt::Key_F9, {}, c.ButtonPassword}, {Qt::Key_F10, {}, c.ButtonOptions},
    };
    for (const auto &b : buttons) {
        // A spy counts from its construction on, so a new one per key starts at zero.
        QSignalSpy clicks(b.clicked, &QToolButton::clicked);
        EXPECT_TRUE(keys.ListViewLeft_OnKeyDown(c.ListViewLeft, b.key, b.shift));
        EXPECT_TRUE(keys.ListViewRight_OnKeyDown(b.key, b.shift));
        // Two clicks, one from each list's handler: both lists drive the same button.
        EXPECT_EQ(clicks.count(), 2) << b.clicked->objectName().toStdString();
    }
    // Keys without a command go to the list.
    EXPECT_FALSE(keys.ListViewLeft_OnKeyDown(c.ListViewLeft, Qt::Key_Down, {}));
    EXPECT_FALSE(keys.ListViewRight_OnKeyDown(Qt::Key_Up, {}));

    // The key comes without Shift, yet the strip receives a capital K. The letter that opens the
    // strip is also its first search text.
    EXPECT_TRUE(keys.ListViewRight_OnKeyDown(Qt::Key_K, {}));
    // Checked before anything is typed in the left list, since the B below opens that strip too.
    EXPECT_TRUE(c.SearchPanelLeft->isHidden());
    EXPECT_FALSE(c.SearchPanelRight->isHidden());
    EXPECT_EQ(c.SearchEditRight->text(), "K");
    EXPECT_TRUE(keys.ListViewLeft_OnKeyDown(c.ListViewLeft, Qt::Key_B, {}));
    EXPECT_FALSE(c.SearchPanelLeft->isHidden());
    EXPECT_EQ(c.SearchEditLeft->text(), "B");
}

TEST_F(WindowPartsTest, ThePlayingTitleIsShownOnlyWhenItChanges)
{
    // Declared before the display, whose callback writes into it by reference, so it outlives the
    // display.
    QStringList shown;
    PlayingSongDisplay display(*c.ListViewRight, lists, playback,
                               [&](const QString &title) { shown << title; });
    // The constructor already reports a title once, without waiting for a signal.
    EXPECT_EQ(shown, QStringList{appTitle()});
    Q_EMIT playback.stateChanged(); // a peak or a poll tick: the same title
    lists.playList().append("a", "/a.mp3");
    lists.flush();
    // Still the single entry from construction: neither the repeated signal nor the appended song,
    // which isn't playing, reports a title again.
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(display.title(), appTitle());

    // A song's name appears only when the song is enabled and its hint is not empty; the first two
    // rows each break one of these conditions.
    const struct
    {
        bool enabled;
        const char *hint;
        QString title;
    } titles[] = {
        {false, "Song", appTitle()},
        {true, "", appTitle()},
        {true, "Band - Song", QStringLiteral(u"Band - Song \u2014 ") + appTitle()},
    };
    for (const auto &t : titles) {
        PlayerPanelState state;
        state.songEnabled = t.enabled;
        state.songHint = QString::fromLatin1(t.hint);
        EXPECT_EQ(PlayingSongDisplay::titleFor(state), t.title) << t.hint;
    }
}

TEST_F(WindowPartsTest, TheSettingsDialogShowsTheValuesItIsGivenAndReturnsWhatWasSaved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath("VPlinq.ini");
    {
        // Opening for writing creates the file empty, so its size of 0 can later prove that
        // cancelling wrote nothing.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Protection protection(prompts);
    protection.setPassword("pw");
    WindowStyle style({&window, c.ListViewLeft, c.ListViewRight, {}});
    Settings settings;
    settings.dragDrop = false;
    settings.keepQueue = true;
    // Builds a new context per call, so both dialogs start from the same settings. The closing 2
    // is the page the dialog opens on.
    const auto context = [&] {
        // The player's own priority and poll interval, not the file's.
        return TSettingsForm::Context{settings,         6, 250, protection, style, prompts, ini,
                                      dir.path() + "/", 2};
    };

    TSettingsForm cancelled(context());
    EXPECT_EQ(cancelled.Page->currentIndex(), 2);
    EXPECT_EQ(cancelled.ComboBoxPriority->currentText(), "Time critical");
    EXPECT_EQ(cancelled.EditPosUpdate->value(), 250);
    EXPECT_FALSE(cancelled.CheckBoxDragNDrop->isChecked());
    EXPECT_TRUE(cancelled.CheckBoxKeepQueue->isChecked());
    // The password field shows a fixed placeholder in place of the stored password.
    EXPECT_EQ(cancelled.EditPassword->text(), TSettingsForm::Placeholder);
    cancelled.show();
    cancelled.Page->setCurrentIndex(4);
    cancelled.ButtonCancel->click();
    EXPECT_FALSE(cancelled.choice());
    // The page last looked at is reported even after Cancel, while choice() stays empty.
    EXPECT_EQ(cancelled.page(), 4);
    QFile untouched(ini);
    EXPECT_EQ(untouched.size(), 0);

    TSettingsForm dialog(context());
    dialog.show();
    dialog.CheckBoxDragNDrop->setChecked(true);
    dialog.CheckBoxKeepQueue->setChecked(false);
    dialog.ButtonSave->click();
    // Has to be an ASSERT: the next lines dereference the choice, which is empty unless something
    // was saved.
    ASSERT_TRUE(dialog.choice());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const TSettingsForm::Choice &chosen = *dialog.choice();
    EXPECT_TRUE(chosen.saved);
    // Priority 6 went in, was shown as a combo box text and has to come back as the same number.
    EXPECT_EQ(chosen.values.priority, 6);
    EXPECT_TRUE(chosen.values.dragDrop);
    EXPECT_EQ(chosen.values.scrollAndPosTime, 250);
    // The queue setting returns in linuxShown, apart from the settings in values.
    EXPECT_FALSE(chosen.linuxShown.keepQueue);
    // The field was never edited and still held the placeholder, so saving has to keep the old
    // password and not store the placeholder text.
    EXPECT_TRUE(PasswordHash::matches("pw", chosen.storedPassword)) << "kept, in hash form";
    // Reads the file back from disk, which shows that the dialog itself wrote it.
    EXPECT_EQ(SettingsFile::read(ini).dragDrop, true);
    EXPECT_EQ(prompts.count(), 0);
}

TEST(DesktopBridge, OnlyForwardingSettingsHandTheCommandLineOverWithWholeNames)
{
    const QStringList arguments{"a.mp3", "", "/music/b.mp3"};
    // The relative name is completed from the current directory, the empty argument is dropped and
    // the absolute path passes unchanged.
    const QStringList whole{QDir::current().absoluteFilePath("a.mp3"), "/music/b.mp3"};
    const struct
    {
        // Only 1 and 2 hand files over; 0 and the out-of-range 3 and -1 give an empty list.
        int forwardFiles;
        QStringList files;
    } cases[] = {{0, {}}, {1, whole}, {2, whole}, {3, {}}, {-1, {}}};
    for (const auto &k : cases)
        EXPECT_EQ(DesktopBridge::filesToForward(arguments, k.forwardFiles), k.files)
            << k.forwardFiles;
}

} // namespace
