/*
 * Checks the player panel and the play list menu against a real playback controller whose decoder
 * is a fake library. Clicks, keys and menu triggers go in through the widgets and are checked in
 * the controller's state or the fake's list of recorded calls. The other way, values set in the
 * fake reach the panel only when a test calls TimerTick, so each test decides when a position
 * report arrives. The binder holds the panel and controller together, so it is declared after both
 * and destroyed before them.
 */
#include "PlaybackRig.h"
#include "ui/LevelBar.h"
#include "ui/PlayListMenuEntries.h"
#include "ui/PlayerMainPanel.h"
#include "ui/PlayerPanelBinder.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

TEST(PlayerPanel, ControlsCarryTheirNamesCaptionsHintsAndSizes)
{
    // No rig or binder is attached here, so what is read below is the panel's own starting state:
    // transport buttons disabled, labels showing a dash.
    PlayerMainPanel panel;
    const struct
    {
        const char *name, *caption, *hint;
    } buttons[] = {
        {"ButtonPlay", "Play", "start playing [Strg+P]"},
        {"ButtonPause", "Pause", "pause playing [Strg+A]"},
        {"ButtonStop", "Stop", "stop playing [Strg+S]"},
        {"ButtonBack", "Back", "previous song [Strg+B]"},
        {"ButtonNext", "Next", "next song [Strg+N]"},
    };
    for (const auto &b : buttons) {
        auto *w = panel.findChild<QToolButton *>(QLatin1String(b.name));
        ASSERT_NE(w, nullptr) << b.name;
        EXPECT_EQ(w->text(), QLatin1String(b.caption));
        EXPECT_EQ(w->toolTip(), QLatin1String(b.hint));
        EXPECT_EQ(w->size(), QSize(44, 42));
        EXPECT_FALSE(w->isEnabled());
    }
    auto *random = panel.findChild<QToolButton *>(QStringLiteral("ButtonRandom"));
    ASSERT_NE(random, nullptr);
    EXPECT_TRUE(random->isCheckable());
    EXPECT_EQ(random->toolTip(), QStringLiteral("random"));
    EXPECT_EQ(random->size(), QSize(22, 21));
    EXPECT_FALSE(panel.ButtonSong->isEnabled());

    for (const auto &[name, hint] :
         {std::pair{"LabelNow", "now"}, std::pair{"LabelRem", "remaining"},
          std::pair{"LabelTotal", "total"}, std::pair{"LabelInfo", ""}}) {
        auto *l = panel.findChild<QLabel *>(QLatin1String(name));
        ASSERT_NE(l, nullptr) << name;
        EXPECT_EQ(l->text(), QStringLiteral("-"));
        EXPECT_EQ(l->toolTip(), QLatin1String(hint));
    }
    EXPECT_EQ(panel.ScrollPosLabel->text(), QStringLiteral("0%"));
    EXPECT_EQ(panel.ScrollBar->singleStep(), 10);
    EXPECT_EQ(panel.ScrollBar->pageStep(), 20);
    EXPECT_EQ(panel.ScrollBar->focusPolicy(), Qt::NoFocus);

    EXPECT_EQ(panel.PeakButtonClear->toolTip(), QStringLiteral("reset peaks"));
    EXPECT_EQ(panel.findChild<QFrame *>(QStringLiteral("PeakPanel3"))->size(), QSize(220, 24));
    for (const char *bar : {"PeakLeft", "PeakRight"}) {
        auto *b = panel.findChild<LevelBar *>(QLatin1String(bar));
        ASSERT_NE(b, nullptr) << bar;
        EXPECT_EQ(b->size(), QSize(213, 9));
        EXPECT_EQ(b->maximum(), 0);
    }
    EXPECT_LT(panel.PeakLeft->y(), panel.PeakRight->y()) << "left channel above";
    // The strips from the right edge: maroon 8, red 13, yellow 20, green the rest.
    const struct
    {
        QFrame *strip;
        int width;
        QColor colour;
    } strips[] = {{panel.Panel5, 8, QColor(0x80, 0, 0)},
                  {panel.Panel6, 13, QColor(0xff, 0, 0)},
                  {panel.Panel7, 20, QColor(0xff, 0xff, 0)},
                  {panel.Panel8, 177, QColor(0, 0x80, 0)}};
    // The strips are walked from the right, each expected to end where the previous one begins.
    // The panel is 220 wide, so the walk starts at 219 and the strips begin at 211, 198, 178 and
    // 1, leaving one free pixel at either side.
    int right = panel.PeakPanel3->width() - 1;
    for (const auto &s : strips) {
        EXPECT_EQ(s.strip->width(), s.width) << s.strip->objectName().toStdString();
        // QRect::right() is x plus width minus 1, so 1 is added to get the edge that the
        // neighbouring strip shares.
        EXPECT_EQ(s.strip->geometry().right() + 1, right);
        EXPECT_EQ(s.strip->palette().color(QPalette::Window), s.colour);
        right = s.strip->x();
    }
}

TEST(PlayerPanel, TheBinderShowsTheStateAndForwardsClicks)
{
    PlaybackRig r;
    PlayerMainPanel panel;
    PlayerPanelBinder binder(panel, *r.controller);
    // Lengths and positions are in milliseconds: 90'000 gives the 01:30 total and becomes the
    // scroll bar's maximum, so a bar value is directly a seek position.
    r.fake.setLength(90'000);
    // The ampersand is deliberate: Qt button text takes a single one as a mnemonic marker, so the
    // panel has to double it for the name to show correctly.
    r.lists.playList().append(QStringLiteral("Tom & Jerry"), r.file(QStringLiteral("t")));
    // Selecting a row is what enables Play; a mouse click sent to a disabled button would do
    // nothing.
    r.select(0);
    EXPECT_TRUE(panel.ButtonPlay->isEnabled());
    QTest::mouseClick(panel.ButtonPlay, Qt::LeftButton);
    EXPECT_EQ(panel.ButtonSong->text(), QStringLiteral("Tom && Jerry"));
    EXPECT_TRUE(panel.ButtonSong->toolTip().isEmpty()) << "the song button shows no hint";
    EXPECT_TRUE(panel.ButtonSong->isEnabled());
    EXPECT_EQ(panel.LabelTotal->text(), QStringLiteral("01:30"));
    EXPECT_EQ(panel.LabelInfo->text(), QStringLiteral("128 KB / 44100 Hz"));
    EXPECT_EQ(panel.ScrollBar->maximum(), 90'000);
    EXPECT_TRUE(panel.ButtonStop->isEnabled() && panel.ButtonPause->isEnabled());

    // Setting the position alone changes nothing on the panel; the tick makes the player poll it.
    // 45'000 of 90'000 gives 00:45 and 50%.
    r.fake.setPosition(45'000);
    r.player.TimerTick();
    EXPECT_EQ(panel.LabelNow->text(), QStringLiteral("00:45"));
    EXPECT_EQ(panel.ScrollBar->value(), 45'000);
    EXPECT_EQ(panel.ScrollPosLabel->text(), QStringLiteral("50%"));

    // Dragging the thumb and letting it go seeks there.
    r.fake.setMode(MPD_MODE_PLAYING);
    // While the slider counts as down, the tick reporting 46'000 must not pull the thumb back from
    // 60'000. The percent label follows the thumb rather than the song: 60'000 of 90'000 rounds to
    // 67%.
    panel.ScrollBar->setSliderDown(true);
    panel.ScrollBar->setSliderPosition(60'000);
    r.fake.setPosition(46'000);
    r.player.TimerTick();
    EXPECT_EQ(panel.ScrollBar->sliderPosition(), 60'000);
    EXPECT_EQ(panel.ScrollPosLabel->text(), QStringLiteral("67%"));
    // Ending the down state makes Qt emit sliderReleased, and the seek is expected for the thumb's
    // position, not for the 46'000 reported meanwhile.
    panel.ScrollBar->setSliderDown(false);
    EXPECT_TRUE(r.fake.calls().contains(QStringLiteral("Seek(60000)")));

    QTest::mouseClick(panel.ButtonRandom, Qt::LeftButton);
    // Compares the two sides with each other rather than with a fixed value, so the test does not
    // depend on which state the random button starts in.
    EXPECT_EQ(r.state().randomDown, panel.ButtonRandom->isChecked());

    QTest::mouseClick(panel.ButtonStop, Qt::LeftButton);
    EXPECT_EQ(panel.LabelNow->text(), QStringLiteral("-"));
    EXPECT_TRUE(panel.ButtonSong->text().isEmpty());
    EXPECT_FALSE(panel.ButtonStop->isEnabled());
    EXPECT_EQ(panel.ScrollBar->value(), 0);
}

// A Play that starts nothing leaves the buttons as when stopped, and the song line (and its tip)
// says why until a song starts.
TEST(PlayerPanel, TheSongLineSaysWhyNothingPlays)
{
    PlaybackRig r;
    PlayerMainPanel panel;
    PlayerPanelBinder binder(panel, *r.controller);
    r.lists.playList().append(QStringLiteral("Tom & Jerry"), r.file(QStringLiteral("t")));
    r.select(0);
    // The failure applies to one Play call only, which is why the second click below can start the
    // same song without further setup.
    r.fake.failNext("Play", MPD_ERR_OUTPUT);
    QTest::mouseClick(panel.ButtonPlay, Qt::LeftButton);
    EXPECT_EQ(panel.ButtonSong->text(),
              QStringLiteral("Tom && Jerry \u2014 no sound output: Output device failure"));
    EXPECT_EQ(panel.ButtonSong->toolTip(),
              QStringLiteral("no sound output: Output device failure"));
    EXPECT_TRUE(panel.ButtonPlay->isEnabled());
    EXPECT_FALSE(panel.ButtonStop->isEnabled() || panel.ButtonPause->isEnabled());
    // The failure is told on the song line alone; no prompt may interrupt the user.
    EXPECT_EQ(r.prompts.count(), 0);

    QTest::mouseClick(panel.ButtonPlay, Qt::LeftButton);
    EXPECT_EQ(panel.ButtonSong->text(), QStringLiteral("Tom && Jerry"));
    EXPECT_TRUE(panel.ButtonSong->toolTip().isEmpty());
    EXPECT_TRUE(panel.ButtonStop->isEnabled() && panel.ButtonPause->isEnabled());
}

TEST(PlayerPanel, TheVolumeSliderSetsThePlayersVolumeFromKeysWheelAndOutside)
{
    PlaybackRig r;
    PlayerMainPanel panel;
    PlayerPanelBinder binder(panel, *r.controller);
    // The slider needs a shown, laid-out window so that its geometry, the key events and the wheel
    // position are real.
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QSlider *slider = panel.VolumeSlider;
    ASSERT_EQ(panel.findChild<QSlider *>(QStringLiteral("VolumeSlider")), slider);
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(slider->value(), 100);
    EXPECT_EQ(slider->toolTip(), QStringLiteral("volume 100%"));
    // Beside the transport buttons, inside the strip: the buttons keep their places.
    EXPECT_GT(slider->x(), panel.ButtonRandom->geometry().right());
    EXPECT_EQ(panel.ButtonPlay->size(), QSize(44, 42));
    EXPECT_TRUE(panel.PlayerPanel2->rect().contains(slider->geometry()));

    // Checks one volume in every place that holds it: slider, controller state, player, the last
    // call to the decoder and the hint. The ASSERT leaves only this lambda, and it keeps last()
    // from being called on an empty list.
    const auto expectVolume = [&](int percent) {
        EXPECT_EQ(slider->value(), percent);
        EXPECT_EQ(r.state().volume, percent);
        EXPECT_EQ(r.player.Volume(), percent);
        ASSERT_FALSE(r.fake.calls().isEmpty());
        EXPECT_EQ(r.fake.calls().last(), QStringLiteral("SetOutputVolume(%1)").arg(percent));
        EXPECT_EQ(slider->toolTip(), QStringLiteral("volume %1%").arg(percent));
    };
    // Each expected value builds on the one before, so the order matters: from 100, Down gives 99,
    // Page Down 89, Up 90, Home 0, Page Up 10. End comes last and leaves 100, so the wheel test
    // has room to go down.
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_Down, 99},   {Qt::Key_PageDown, 89},
                                            {Qt::Key_Up, 90},     {Qt::Key_Home, 0},
                                            {Qt::Key_PageUp, 10}, {Qt::Key_End, 100}};
    for (const auto &[key, percent] : keys) {
        SCOPED_TRACE(percent);
        QTest::keyClick(slider, key);
        expectVolume(percent);
    }

    const QPointF centre(slider->width() / 2.0, slider->height() / 2.0);
    // An angle delta of -120 is one wheel notch downwards. How far a notch moves depends on the
    // desktop's scroll setting, so the test asks only for a lower value and then for agreement
    // everywhere.
    QWheelEvent down(centre, slider->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &down);
    EXPECT_LT(slider->value(), 100);
    expectVolume(slider->value());

    // Set elsewhere (the settings dialog, the desktop): the slider shows it and sends it on once.
    r.fake.reset();
    r.controller->setVolume(30);
    EXPECT_EQ(slider->value(), 30);
    EXPECT_EQ(r.fake.calls(), QStringList{"SetOutputVolume(30)"});
}

TEST(PlayerPanel, ALibraryWithoutAVolumeLeavesTheSliderDisabled)
{
    const QString olderDir = QStringLiteral(FAKE_DECODER_NOVOLUME_DIR);
    FakeDecoderControl older(olderDir);
    ASSERT_TRUE(older.loaded());
    // The rig resets only its own fake, so this library's recorded calls have to be cleared here
    // for the exact comparison further down.
    older.reset();
    PlaybackRig r(7, false);
    PlayerMainPanel panel;
    PlayerPanelBinder binder(panel, *r.controller);
    EXPECT_FALSE(panel.VolumeSlider->isEnabled()) << "no library yet";
    // Replaces the path the rig's constructor set, so it must come before LoadDecoder; the rig was
    // built with load false to leave room for this.
    r.player.SetPathToDLL(olderDir);
    r.controller->setVolume(40); // the remembered setting, before the library is there
    r.player.LoadDecoder();
    r.controller->updateVolumeControl(); // as the main window does once it is loaded
    EXPECT_FALSE(panel.VolumeSlider->isEnabled());
    EXPECT_EQ(panel.VolumeSlider->value(), 40) << "the remembered volume stays shown";
    // Only init() may be recorded: the remembered 40 must not be sent to a library that cannot
    // take it.
    EXPECT_EQ(older.calls(), QStringList{"init()"});
    EXPECT_EQ(r.prompts.count(), 0);

    // The same steps with a library that has it enable the slider.
    PlaybackRig unloaded(7, false);
    PlayerMainPanel other;
    PlayerPanelBinder otherBinder(other, *unloaded.controller);
    unloaded.controller->setVolume(40);
    unloaded.player.LoadDecoder();
    unloaded.controller->updateVolumeControl();
    EXPECT_TRUE(other.VolumeSlider->isEnabled());
    EXPECT_EQ(other.VolumeSlider->value(), 40);
}

TEST(PlayerPanel, AClickInTheTroughSeeksThereAndTheHeldThumbShowsItsTime)
{
    PlaybackRig r;
    PlayerMainPanel panel;
    PlayerPanelBinder binder(panel, *r.controller);
    panel.resize(400, panel.height());
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    r.fake.setLength(90'000);
    r.lists.playList().append(QStringLiteral("t"), r.file(QStringLiteral("t")));
    r.select(0);
    QTest::mouseClick(panel.ButtonPlay, Qt::LeftButton);
    ASSERT_EQ(panel.ScrollBar->maximum(), 90'000);
    // Drops the calls made by starting the song, so the log checked at the end covers only the
    // press, the tick and the release.
    r.fake.reset();
    r.fake.setMode(MPD_MODE_PLAYING);

    QScrollBar &bar = *panel.ScrollBar;
    // Nine tenths along the bar lies near 81'000 of 90'000, but arrows and thumb size shift it
    // with the style. Hence the loose bound of 60'000, still far beyond what a page step could
    // reach from the start.
    const QPoint at(bar.width() * 9 / 10, bar.height() / 2);
    QTest::mousePress(&bar, Qt::LeftButton, {}, at);
    EXPECT_TRUE(bar.isSliderDown()) << "the thumb is held where the click landed";
    EXPECT_GT(bar.sliderPosition(), 60'000) << "not a page step of 20 ms";
    EXPECT_TRUE(r.state().scrollPosition == bar.sliderPosition());
    EXPECT_EQ(QToolTip::text(), PlaybackController::timeText(bar.sliderPosition()));
    r.fake.setPosition(1'000);
    r.player.TimerTick();
    EXPECT_GT(bar.sliderPosition(), 60'000) << "position reports wait while it is held";
    // The exact spot depends on the style, so it is read while the thumb is still held and then
    // expected in the Seek call.
    const int target = bar.sliderPosition();
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, at);
    EXPECT_FALSE(bar.isSliderDown());
    EXPECT_TRUE(r.fake.calls().contains(QStringLiteral("Seek(%1)").arg(target)))
        << r.fake.calls().join(QLatin1Char(' ')).toStdString();
}

TEST(PlayerPanel, PlayListMenuEntriesMirrorTheButtonsAndHaveTheirShortcuts)
{
    PlaybackRig r;
    QListView list;
    QMenu menu;
    // The returned actions are used by index below: 0 is Play, 2 is Stop and 4 is Next. They are
    // also added to the list widget, which lets their shortcuts work without the menu being open.
    const QList<QAction *> actions = PlayListMenuEntries::add(menu, list, *r.controller);
    const struct
    {
        const char *name, *caption, *keys;
    } expected[] = {{"PMrPlay", "&Play", "Ctrl+P"},
                    {"PMrPause", "Pa&use", "Ctrl+A"},
                    {"PMrStop", "&Stop", "Ctrl+S"},
                    {"PMrBack", "&Back", "Ctrl+B"},
                    {"PMrNext", "&Next", "Ctrl+N"}};
    ASSERT_EQ(actions.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(actions[i]->objectName(), QLatin1String(expected[i].name));
        EXPECT_EQ(actions[i]->text(), QLatin1String(expected[i].caption));
        EXPECT_EQ(actions[i]->shortcut(), QKeySequence(QLatin1String(expected[i].keys)));
        EXPECT_FALSE(actions[i]->isEnabled());
        EXPECT_TRUE(list.actions().contains(actions[i]));
    }
    r.playList("AB");
    r.select(0);
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[4]->isEnabled());
    EXPECT_FALSE(actions[2]->isEnabled());

    // Ctrl+P with the play list focused plays its selected entry.
    list.show();
    list.activateWindow();
    list.setFocus();
    // Qt delivers a widget's shortcuts only in the active window, so the key press has to wait for
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    QTest::keyClick(&list, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(r.currentName(), QStringLiteral("A"));
    EXPECT_TRUE(actions[2]->isEnabled()) << "Stop follows its button";
    actions[4]->trigger();
    EXPECT_EQ(r.currentName(), QStringLiteral("B"));
}
