/*
 * Locks the main window with a password and then tries to get past the lock by button clicks, menu
 * entries, list keys, drags, accessibility actions and D-Bus calls. A test writes the settings
 * file first, since the window is built from it, then presses the protect button, runs the route
 * and compares prompts, lists and decoder calls with what is expected. The scripted prompts and
 * the fake decoder are shared between the test body and the window. Answers have to be queued
 * before the action that asks for them, because the question comes up inside that call. Where Exit
 * is protected, the window must be unlocked again before it can be closed.
 */
#include "PrivateBus.h"
#include "WindowFixture.h"

#include "decoder/mpegdll.h"
#include "player/MPEGPlayer.h"
#include "player/PlaybackController.h"
#include "settings/PasswordHash.h"
#include "settings/Protection.h"
#include "ui/ID3TagForm.h"
#include "ui/PlayerMainPanel.h"
#include "ui/SongListView.h"

#include <QAccessible>
#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

namespace {

using A = Protection::Action;

// Adds a settings writer to the window fixture. The file has to be written before makeForm(),
// because the tests choose the password and the protected actions through it and not through the
// finished window.
class ProtectionRoutesTest : public WindowFixture
{
protected:
    // A settings file with a password and exactly the given actions protected.
    void writeSettings(std::initializer_list<A> protectedActions, const QByteArray &extra = {})
    {
        // The [Pw] header has to stay last, because the loop below appends the action keys to
        // whichever section is open. Text passed in extra without a section header of its own
        // therefore lands in [Playing]. The password is stored as plain text, so tests unlock with
        // "pw".
        QByteArray pw = "[Playing]\r\nAutorandom=0\r\n" + extra + "[Pw]\r\nPassword=pw\r\n";
        // Each action gets an explicit line, so no test leans on the default for a missing key.
        // With {A::Exit} the key of Exit is written as 1 and all the others as 0, and with an
        // empty list all are 0.
        for (int i = 0; i < Protection::ActionCount; ++i) {
            const bool on = std::find(protectedActions.begin(), protectedActions.end(), A(i)) !=
                            protectedActions.end();
            // The key text comes from Protection::key(), so the file keeps matching the program
            // when a key is renamed.
            pw += Protection::key(A(i)).toLatin1() + (on ? "=1\r\n" : "=0\r\n");
        }
        write(programIni(), pw);
    }
};

// Assistive technology toggles the button without a click (AT-SPI "Toggle"): the lock follows
// the button both ways, and the button shows the lock.
TEST_F(ProtectionRoutesTest, AccessibilityToggleOnTheProtectButtonMovesTheLock)
{
    writeSettings({A::Exit});
    auto form = makeForm();
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(form->ButtonPassword);
    ASSERT_TRUE(button && button->actionInterface());
    QAccessibleActionInterface *actions = button->actionInterface();
    const QString toggle = QAccessibleActionInterface::toggleAction();
    ASSERT_TRUE(actions->actionNames().contains(toggle));
    // The second round starts from the unlocked state that the first one left, which shows that a
    // refused and an accepted unlock leave the button usable for locking again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        actions->doAction(toggle);
        EXPECT_TRUE(form->protection().isActive());
        EXPECT_TRUE(form->ButtonPassword->isChecked());
        EXPECT_TRUE(button->state().checked);

        // The toggle would release the button, but a wrong password has to leave it pressed.
        // Button and lock are checked apart, since one could move without the other.
        prompts.answerText(QString("wrong"));
        actions->doAction(toggle);
        EXPECT_TRUE(form->protection().isActive());
        EXPECT_TRUE(form->ButtonPassword->isChecked());

        prompts.answerText(QString("pw"));
        actions->doAction(toggle);
        EXPECT_FALSE(form->protection().isActive());
        EXPECT_FALSE(form->ButtonPassword->isChecked());
        // Both scripted answers of the round must have been used, so each unlock attempt really
        // asked its question.
        EXPECT_TRUE(prompts.scriptDone());
    }
}

// A stored hash that was cut short never matches: the window does not lock with it.
TEST_F(ProtectionRoutesTest, ADamagedStoredPasswordDoesNotLockTheWindow)
{
    // A stored value that is not a hash is taken as an old plain password, as a later test shows.
    // A hash that lost its last ten characters must be told apart from that case, otherwise the
    // window would lock with a password nobody knows.
    write(programIni(),
          "[Pw]\r\nPassword=" + PasswordHash::hash("pw").chopped(10).toLatin1() + "\r\nExit=1\r\n");
    auto form = makeForm();
    prompts.answer(Prompts::Ok);
    form->ButtonPassword->click();
    EXPECT_FALSE(form->protection().isActive());
    EXPECT_FALSE(form->ButtonPassword->isChecked());
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().title, "Protection is disabled...");
    EXPECT_EQ(prompts.last().text,
              "The stored pw is damaged.\nGo to the Options to enter a new password.");
    // Exit=1 stands in the file, yet the close goes through, because a protected action counts
    // only while the lock is active.
    EXPECT_TRUE(form->close());
}

// Any program of the user may call the media-player interface as often as it likes: against a
// locked window every protected call is answered at once with an error, and no box opens (each
// would run the next call inside its own event loop). Clicks still get the box.
TEST_F(ProtectionRoutesTest, BusCallsAgainstALockedWindowAreRefusedWithoutABox)
{
    // Declared before the window, so the bus is destroyed after it. The address must also be in
    // the environment before makeForm(), or the window would look for its session bus elsewhere.
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    writeSettings({A::Exit, A::Play, A::Pause, A::Stop, A::Back, A::Next, A::AddSel});
    auto form = makeForm();
    SongLists &lists = form->songLists();
    // Two entries with the first one selected give the calls below something to play and somewhere
    // to move on to.
    for (const char *name : {"x", "y"})
        lists.playList().append(name, song(name));
    lists.flush();
    lists.selectInPlayList(0);
    form->ButtonPassword->click();
    ASSERT_TRUE(form->protection().isActive());

    // Each of these would do something if it were not protected.
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "client");
    ASSERT_TRUE(client.isConnected());
    // The window offers its player once its own connect to the bus has ended.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return client.interface()->isServiceRegistered("org.mpris.MediaPlayer2.vplinq"); },
        30000));
    // The URI names an existing song that is not in the play list, so an OpenUri that got through
    // would have a real file to work with.
    const QString uri = QUrl::fromLocalFile(song("opened")).toString();
    const QStringList methods{"Play", "PlayPause", "Next", "OpenUri"};
    std::vector<QDBusPendingCall> pending;
    // The index runs through the four methods in turn: 0 is Play, 1 PlayPause, 2 Next, 3 OpenUri,
    // 4 Play again, which makes 750 calls of each. They are sent without waiting, because window
    // and client share this thread, and a blocking call would keep the window from answering it.
    for (int i = 0; i < 3000; ++i) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            "org.mpris.MediaPlayer2.vplinq", "/org/mpris/MediaPlayer2",
            "org.mpris.MediaPlayer2.Player", methods[i % methods.size()]);
        // OpenUri gets its URI and the other three go out without arguments, so that each call
        // fits its method and the error can only come from the lock.
        if (m.member() == QLatin1String("OpenUri"))
            m.setArguments({uri});
        pending.push_back(client.asyncCall(m));
    }
    // Waiting this way runs the event loop, which is what lets the window take the queued calls
    // and the replies come back. A box opened by one call would run a loop of its own and pull in
    // the following calls.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(pending.begin(), pending.end(),
                               [](const QDBusPendingCall &c) { return c.isFinished(); });
        },
        60000));
    // Each reply is checked by its error name, so a timeout or an unknown method does not pass for
    // a refusal.
    for (const QDBusPendingCall &c : pending)
        ASSERT_EQ(c.error().name(), "org.mpris.MediaPlayer2.vplinq.NotAllowed");
    // The replies alone do not show that nothing happened. The counts also rule out a box, an
    // entry added by OpenUri, a new current song and a Play that reached the decoder.
    EXPECT_EQ(prompts.count(), 0);
    EXPECT_EQ(lists.playList().count(), 2);
    EXPECT_EQ(lists.currentSong(), NoSong);
    EXPECT_EQ(fake.calls().filter("Play(").size(), 0);

    prompts.answer(Prompts::Ok);
    form->PlayerMainPanel_->ButtonPlay->click();
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().title, "Not allowed...");
    // Exit is among the protected actions, so the close below would be refused without this
    // unlock.
    prompts.answerText(QString("pw"));
    form->ButtonPassword->click();
    EXPECT_TRUE(form->close());
    // Qt keeps connections by name for the whole process, so the name has to be released for a
    // later connectToBus() with "client" to get a new connection.
    QDBusConnection::disconnectFromBus("client");
}

// Takes one window through all states in order: no password, locking, three failed unlocks,
// unlocking, and the same by key. Each part builds on the state and the prompt count left by the
// part before.
TEST_F(ProtectionRoutesTest, ProtectButtonFollowsTheOutcomeInEveryCase)
{
    write(programIni(), "");
    auto form = makeForm();
    QToolButton *button = form->ButtonPassword;
    EXPECT_TRUE(button->isCheckable());
    EXPECT_EQ(button->text(), "&Protect");
    EXPECT_EQ(button->toolTip(), "activate/deactivate protection [F9]");

    // No password: up, and the message each time.
    prompts.answer(Prompts::Ok).answer(Prompts::Ok);
    // The button is checkable, so the click itself presses it down, and the handler has to bring
    // it up again when there is no password. The count goes to 1 and then 2, which proves that the
    // second click gives the message again.
    for (int i = 0; i < 2; ++i) {
        button->click();
        EXPECT_FALSE(button->isChecked());
        EXPECT_FALSE(form->protection().isActive());
        ASSERT_EQ(prompts.count(), i + 1);
        EXPECT_EQ(prompts.last().icon, Prompts::Icon::Information);
        EXPECT_EQ(prompts.last().title, "Protection is disabled...");
        EXPECT_EQ(prompts.last().text, "None pw is given.\nGo to the Options to enter password.");
    }
    prompts.clear();

    // The password is set on the running window, so the next click must use the new value and not
    // the empty one from the settings file.
    form->protection().setPassword(PasswordHash::hash("Se cret"));
    button->click(); // on, no question
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(form->protection().isActive());
    EXPECT_EQ(prompts.count(), 0);

    // Wrong (also with a blank added or another letter case), cancelled: down, nothing shown.
    prompts.answerText(QString("Se cret ")).answerText(QString("se cret")).answerText(std::nullopt);
    // One queued answer is used per click: trailing blank, other letter case, cancel. A comparison
    // that trimmed or ignored case would unlock in round 0 or 1.
    for (int i = 0; i < 3; ++i) {
        button->click();
        EXPECT_TRUE(button->isChecked()) << i;
        EXPECT_TRUE(form->protection().isActive()) << i;
    }
    ASSERT_EQ(prompts.count(), 3);
    // The empty initial text matters from the second question on: the wrong answer given before
    // must not be offered again.
    for (const ScriptedPrompts::Question &q : prompts.asked()) {
        EXPECT_EQ(q.kind, ScriptedPrompts::Kind::Text);
        EXPECT_EQ(q.title, "Passwordprotection");
        EXPECT_EQ(q.text, "Enter the whole password:");
        EXPECT_EQ(q.initialText, "");
        EXPECT_TRUE(q.password);
    }
    // The prompt list was not cleared after the three failures, so this question is the fourth.
    prompts.answerText(QString("Se cret"));
    button->click();
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(form->protection().isActive());
    EXPECT_EQ(prompts.count(), 4);

    // F9 in either list runs the same handler.
    form->ListViewLeft_OnKeyDown(form->ListViewLeft, Qt::Key_F9, {});
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(form->protection().isActive());
    // The first F9 locked without a question, so an answer is queued only for the second one,
    // which unlocks.
    prompts.answerText(QString("Se cret"));
    form->ListViewRight_OnKeyDown(Qt::Key_F9, {});
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(form->protection().isActive());
}

// A password stored as plain text must still unlock, and closing the window must replace it by its
// hash. The refused close comes first, so the file is read only after the close that succeeded.
TEST_F(ProtectionRoutesTest, PlainLegacyPasswordUnlocksAndIsHashedAtExit)
{
    // Also in the full-screen start, whose exit writes no layout: only that line changes.
    for (const char *state : {"0", "4"}) {
        SCOPED_TRACE(state);
        // The exact bytes are kept, because the full-screen case compares the whole file with them
        // after the exit.
        const QByteArray file =
            QByteArray("[Pw]\r\nPassword=old one\r\nExit=1\r\n[Main]\r\nstate=") + state + "\r\n";
        write(programIni(), file);
        auto form = makeForm();
        form->ButtonPassword->click();
        ASSERT_TRUE(form->protection().isActive());
        prompts.answer(Prompts::Ok);
        EXPECT_FALSE(form->close()); // "Exit" protected: the window stays
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(prompts.last().title, "Not allowed...");
        prompts.answerText(QString("old one"));
        form->ButtonPassword->click();
        EXPECT_FALSE(form->protection().isActive());
        EXPECT_TRUE(form->close());
        // Read while the window object still exists, so the hash must have been written by close()
        // and not by the destructor.
        const QByteArray after = read(programIni());
        EXPECT_FALSE(after.contains("old one"));
        const QString hash = SettingsFile::read(programIni()).password;
        EXPECT_TRUE(PasswordHash::matches("old one", hash));
        // The expected file is built with the hash just read, so the test need not predict it:
        // matches() vouches for the hash and the comparison for all other bytes. It is limited to
        // state 4, since other exits also write the layout.
        if (QByteArray(state) == "4") {
            QByteArray expected = file;
            expected.replace("old one", hash.toLatin1());
            EXPECT_EQ(after, expected);
        }
    }
}

// Every row of the protected-action table, each route once: with protection on and only that
// action protected, the route shows the not-allowed message once and changes nothing; Back and
// Next are refused as a whole when the Stop or Play they would run is. Where the command goes on
// past the refused step (Play after the end of a song, the playing song dragged away), what the
// refused step would have done is checked.
TEST_F(ProtectionRoutesTest, EveryProtectedRouteIsRefused)
{
    using Step = std::function<void(TMainForm &)>;
    // One row of the table. The loop runs prepare while the window is unlocked, then run under the
    // lock, then check. Fields left out of a row keep the defaults given here, so a plain row
    // needs just name, action and run.
    struct Route
    {
        const char *name;
        A action;
        bool playing = false; // a song plays when the route runs
        Step prepare = {};    // before protection is switched on
        Step run = {};
        Step check = {};            // what else holds after the route
        bool changesNothing = true; // false: the command goes on past its refused step
        // Compared exactly with the boxes shown, so a second box for the same refusal fails too.
        // Rows whose refusal is silent set 0.
        int messages = 1;
    };
    // Takes a pointer to member and not a button, because the table is built before any window
    // exists and each row gets a window of its own.
    const auto button = [](QToolButton *PlayerMainPanel::*b) {
        return [b](TMainForm &f) { (f.PlayerMainPanel_->*b)->click(); };
    };
    const Step selectSecond = [](TMainForm &f) { f.songLists().selectInPlayList(1); };
    const Step pause = [](TMainForm &f) { f.PlayerMainPanel_->ButtonPause->click(); };
    const Step onlyEntry = [](TMainForm &f) { f.songLists().playList().removeAt(1); };
    // Declared outside the table because the checks capture it by reference. The loop sets it anew
    // for each row after the song has been started, so that start does not count as a new one.
    int playsBefore = 0; // the decoder's Play calls before the route runs
    const Step noNewSong = [&](TMainForm &f) {
        EXPECT_EQ(fake.calls().filter("Play(").size(), playsBefore);
        EXPECT_EQ(f.songLists().currentSongRow(), -1);
    };
    // The entry goes, the player was not stopped.
    const Step removedButNotStopped = [](TMainForm &f) {
        EXPECT_EQ(f.songLists().playList().count(), 1);
        // Of x and y only y is left in the list, while the player still holds the file of x.
        EXPECT_TRUE(f.MPEGPlayer->StreamName().endsWith("/x.mp3"));
    };
    // The tag editor of the focused list's selected entry; records whether it could save.
    std::optional<bool> editorCanSave;
    // The editor is modal, so click() does not return until it is closed. The timer therefore
    // ticks inside the editor's own event loop, notes the state of Save and closes it. The tag
    // button works on the focused list, which is why the window is activated and the focus awaited
    // first.
    const Step tagEditor = [&](TMainForm &f) {
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.ListViewLeft->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.ListViewLeft->hasFocus(); }));
        // Three outcomes have to be told apart: empty means no editor was seen, false means it
        // opened with Save off, true with Save on. Without the reset, the value of an earlier row
        // would remain.
        editorCanSave.reset();
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *editor = qobject_cast<TID3TagForm *>(QApplication::activeModalWidget());
            if (!editor || !editor->isVisible())
                return;
            // Stopped before reject(), so that no further tick meets the editor while it closes.
            poll.stop();
            editorCanSave = editor->ButtonSave->isEnabled();
            editor->reject();
        });
        poll.start();
        f.ButtonID3Tag->click();
    };
    // The first list receives the drop and the second is its source, so the two drag helpers
    // differ only in their order. Calling the handler directly avoids a simulated mouse drag.
    const Step dropOnPlayList = [](TMainForm &f) {
        f.ListView_OnDragDrop(f.ListViewRight, f.ListViewLeft, -1);
    };
    const Step dropOnAvailable = [](TMainForm &f) {
        f.ListView_OnDragDrop(f.ListViewLeft, f.ListViewRight, -1);
    };
    // A context menu's entry, with the menu's state set as its popup sets it.
    const auto leftMenu = [](QAction *TMainForm::*entry) {
        return [entry](TMainForm &f) {
            f.PopupMenuLeft_OnPopup();
            (f.*entry)->trigger();
        };
    };
    const auto rightMenu = [](QAction *TMainForm::*entry) {
        return [entry](TMainForm &f) {
            f.PopupMenuRight_OnPopup();
            (f.*entry)->trigger();
        };
    };
    // Like the button helper above, but for buttons that belong to the window itself and not to
    // the player panel.
    const auto toolButton = [](QToolButton *TMainForm::*b) {
        return [b](TMainForm &f) { (f.*b)->click(); };
    };

    // A command made of several steps has a row for each step that can be refused. Next is the
    // fullest case: it is tried with Next itself protected, with Play, with Stop while a song
    // plays, and with RemoveSel on the only entry. A new step in such a command needs a row of its
    // own.
    const std::vector<Route> routes = {
        {.name = "Exit button",
         .action = A::Exit,
         .run = [](TMainForm &f) { f.ButtonExit->click(); }},
        {.name = "window close",
         .action = A::Exit,
         .run = [](TMainForm &f) { EXPECT_FALSE(f.close()); }},
        {.name = "Open",
         .action = A::OpenPlaylistfile,
         .run = [](TMainForm &f) { f.ButtonOpen->click(); }},
        {.name = "Add",
         .action = A::OpenPlaylistfile,
         .run = [](TMainForm &f) { f.ButtonAdd->click(); }},
        {.name = "left menu: remove selected",
         .action = A::OpenPlaylistfile,
         .run = leftMenu(&TMainForm::PMlRemSel)},
        {.name = "left menu: remove all",
         .action = A::OpenPlaylistfile,
         .run = leftMenu(&TMainForm::PMlRemAll)},
        {.name = "Save",
         .action = A::SavePlaylistfile,
         .run = [](TMainForm &f) { f.ButtonSave->click(); }},
        {.name = "Add dir",
         .action = A::AddDir,
         .run = [](TMainForm &f) { f.ButtonAddDir->click(); }},
        // No message: the left menu only hides its separator and both remove entries.
        {.name = "left menu's remove entries",
         .action = A::AddDir,
         .run = [](TMainForm &f) { f.PopupMenuLeft_OnPopup(); },
         .check =
             [](TMainForm &f) {
                 // Add selected is checked as well, to show that only the remove part of the menu
                 // goes away.
                 for (QAction *a : {f.PMlRemN, f.PMlRemSel, f.PMlRemAll})
                     EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
                 EXPECT_TRUE(f.PMlAddSel->isVisible());
             },
         .messages = 0},
        {.name = "ID3-Tag button",
         .action = A::ViewID3Tag,
         .run = tagEditor,
         .check = [&](TMainForm &) { EXPECT_FALSE(editorCanSave.has_value()); }},
        // The editor opens without a message; only its Save is off.
        {.name = "the tag editor's Save",
         .action = A::EditID3Tag,
         .run = tagEditor,
         .check = [&](TMainForm &) { EXPECT_EQ(editorCanSave, std::optional<bool>(false)); },
         .messages = 0},
        {.name = "drag onto the play list", .action = A::AddSel, .run = dropOnPlayList},
        {.name = "Add selected button",
         .action = A::AddSel,
         .run = toolButton(&TMainForm::ButtonAddSel)},
        {.name = "left menu: add selected",
         .action = A::AddSel,
         .run = leftMenu(&TMainForm::PMlAddSel)},
        {.name = "Enter in the available list",
         .action = A::AddSel,
         .run =
             [](TMainForm &f) {
                 // The handler reports the key as handled although the action is refused.
                 EXPECT_TRUE(f.ListViewLeft_OnKeyDown(f.ListViewLeft, Qt::Key_Return, {}));
             }},
        {.name = "Add all button",
         .action = A::AddAll,
         .run = toolButton(&TMainForm::ButtonAddAll)},
        {.name = "left menu: add all", .action = A::AddAll, .run = leftMenu(&TMainForm::PMlAddAll)},
        {.name = "Remove selected button",
         .action = A::RemoveSel,
         .run = toolButton(&TMainForm::ButtonRemoveSel)},
        {.name = "right menu: remove selected",
         .action = A::RemoveSel,
         .run = rightMenu(&TMainForm::PMrRemoveSel)},
        {.name = "Remove all button",
         .action = A::RemoveAll,
         .run = toolButton(&TMainForm::ButtonRemoveAll)},
        {.name = "right menu: remove all",
         .action = A::RemoveAll,
         .run = rightMenu(&TMainForm::PMrRemoveAll)},
        {.name = "drag off the play list", .action = A::RemoveSel, .run = dropOnAvailable},
        {.name = "Next on the only entry",
         .action = A::RemoveSel,
         .prepare =
             [](TMainForm &f) {
                 // Removing y leaves x as the only entry, and row 0 is selected again so that Next
                 // has an entry to work on.
                 f.songLists().playList().removeAt(1);
                 f.songLists().selectInPlayList(0);
             },
         .run = button(&PlayerMainPanel::ButtonNext),
         .check = [](TMainForm &f) { EXPECT_EQ(f.songLists().playList().count(), 1); }},
        {.name = "Play button", .action = A::Play, .run = button(&PlayerMainPanel::ButtonPlay)},
        {.name = "play-list double click",
         .action = A::Play,
         .run = [](TMainForm &f) { f.ListViewRight_OnDblClick(); }},
        {.name = "Enter in the play list",
         .action = A::Play,
         .run = [](TMainForm &f) { EXPECT_TRUE(f.ListViewRight_OnKeyDown(Qt::Key_Return, {})); }},
        {.name = "automatic start at the end of a song",
         .action = A::Play,
         .playing = true,
         .run =
             [this](TMainForm &f) {
                 // The fake decoder reports the end of the song, and the tick is called by hand,
                 // so the row does not depend on real playing time.
                 ASSERT_TRUE(fake.setEnded(1));
                 f.MPEGPlayer->TimerTick();
             },
         .check = noNewSong,
         .changesNothing = false},
        {.name = "Next plays", .action = A::Play, .run = button(&PlayerMainPanel::ButtonNext)},
        {.name = "Back plays",
         .action = A::Play,
         .prepare = selectSecond,
         .run = button(&PlayerMainPanel::ButtonBack)},
        {.name = "Pause button",
         .action = A::Pause,
         .playing = true,
         .run = button(&PlayerMainPanel::ButtonPause)},
        {.name = "Stop button",
         .action = A::Stop,
         .playing = true,
         .run = button(&PlayerMainPanel::ButtonStop)},
        {.name = "double click on the paused song",
         .action = A::Play,
         .playing = true,
         .prepare = pause,
         .run = [](TMainForm &f) { f.ListViewRight_OnDblClick(); }},
        {.name = "Enter on the paused song",
         .action = A::Play,
         .playing = true,
         .prepare = pause,
         .run = [](TMainForm &f) { EXPECT_TRUE(f.ListViewRight_OnKeyDown(Qt::Key_Return, {})); }},
        {.name = "Next on the only entry stops",
         .action = A::Stop,
         .playing = true,
         .prepare = onlyEntry,
         .run = button(&PlayerMainPanel::ButtonNext)},
        {.name = "Next on the only entry removes it",
         .action = A::RemoveSel,
         .playing = true,
         .prepare = onlyEntry,
         .run = button(&PlayerMainPanel::ButtonNext)},
        {.name = "Back stops",
         .action = A::Stop,
         .playing = true,
         .prepare = selectSecond,
         .run = button(&PlayerMainPanel::ButtonBack)},
        {.name = "Next stops",
         .action = A::Stop,
         .playing = true,
         .run = button(&PlayerMainPanel::ButtonNext)},
        {.name = "removing the playing song stops",
         .action = A::Stop,
         .playing = true,
         .run = dropOnAvailable,
         .check = removedButNotStopped,
         .changesNothing = false},
        {.name = "Back button",
         .action = A::Back,
         .prepare = selectSecond,
         .run = button(&PlayerMainPanel::ButtonBack)},
        {.name = "Next button", .action = A::Next, .run = button(&PlayerMainPanel::ButtonNext)},
    };

    // Settings file and window are made anew for each row, so no row sees the lists or the lock of
    // another. A failed ASSERT in the loop body ends the whole test, and the rows after it do not
    // run.
    for (const Route &route : routes) {
        SCOPED_TRACE(route.name);
        writeSettings({route.action});
        // Prompts and decoder outlive the window of a row, so what the last row left in them has
        // to be cleared by hand.
        prompts.clear();
        fake.reset();
        auto form = makeForm();
        SongLists &lists = form->songLists();
        for (const char *name : {"a", "b", "c"})
            lists.available().append(name, song(name));
        for (const char *name : {"x", "y"})
            lists.playList().append(name, song(name));
        lists.flush();
        // Entry b is selected here and x in the play list below, so the add, remove and tag routes
        // have something to act on. With nothing selected they could do nothing even without a
        // lock.
        lists.availableSelection().select(lists.available().index(1, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        lists.selectInPlayList(0);
        // The song is started while the window is still unlocked, as rows that protect Play could
        // not start it later. The fake decoder is then told to report that it is playing.
        if (route.playing) {
            form->ListViewRight_OnDblClick();
            fake.setMode(MPD_MODE_PLAYING);
            ASSERT_EQ(lists.currentSongRow(), 0);
        }
        if (route.prepare)
            route.prepare(*form);
        // Flushed again because prepare may have changed the lists, and those changes must not be
        // counted against the route.
        lists.flush();
        form->ButtonPassword->click();
        ASSERT_TRUE(form->protection().isActive());

        // Puts what a refused route must leave alone into one list, so a single comparison covers
        // it and a failure prints both states. With x playing and row 0 selected it reads a, b, c,
        // |, x, y, |, 0, 0, then the stream name and 1 for a visible window.
        const auto snapshot = [&] {
            QStringList s;
            for (const SongEntry &e : lists.available().entries())
                s << e.songName;
            s << "|";
            for (const SongEntry &e : lists.playList().entries())
                s << e.songName;
            s << "|" << QString::number(lists.currentSongRow())
              << QString::number(lists.selectedPlayListRow()) << form->MPEGPlayer->StreamName()
              << QString::number(form->isVisible());
            return s;
        };
        const QStringList before = snapshot();
        const QStringList callsBefore = fake.calls();
        playsBefore = int(callsBefore.filter("Play(").size());
        // Drops whatever was asked during the preparation, so the count below belongs to the route
        // alone.
        prompts.clear();
        prompts.answerMessagesWith(Prompts::Ok);
        route.run(*form);

        // Checked before the texts, because the loop over the questions would pass without looking
        // at anything if none had been asked.
        ASSERT_EQ(prompts.count(), route.messages);
        for (const ScriptedPrompts::Question &q : prompts.asked()) {
            EXPECT_EQ(q.title, "Not allowed...");
            EXPECT_EQ(q.text, "Need first to deactivate the pw-protection.");
        }
        if (route.check)
            route.check(*form);
        // The decoder's call list is compared as well as the snapshot, since a stop followed by a
        // restart of the same song could leave the snapshot equal.
        if (route.changesNothing) {
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(fake.calls(), callsBefore);
        }
        EXPECT_TRUE(form->isVisible());
        // Unlock, so the window may close at the end of the row.
        prompts.answerText(QString("pw"));
        form->ButtonPassword->click();
        ASSERT_FALSE(form->protection().isActive());
    }
}

} // namespace
