/*
 * Runs the playlist commands from start to end: opening, adding, saving, dropping and forwarding
 * files, with scripted answers in place of file dialogs and messages. A test queues its answers,
 * runs a command and then looks at the two song lists, the last playlist, the written file or the
 * questions asked. The dialogs for adding a folder and for HTML export are real and modal, so
 * their steps are queued with onNextDialog before the command starts. DroppedFilesTest builds on
 * the same fixture.
 */
#include "ui/PlaylistCommands.h"

#include "settings/Protection.h"
#include "settings/SettingsFile.h"
#include "ui/AddDirForm.h"
#include "ui/SaveHtmlForm.h"

#include "PlaylistFixtures.h"
#include "ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// Runs the action on the next modal dialog of type T once it is shown.
template <class T> void onNextDialog(std::function<void(T &)> action)
{
    // The timer can fire only once an event loop runs, which here is the one of the modal dialog.
    // That is why onNextDialog has to be called before the command that opens the dialog.
    QTimer::singleShot(0, [action] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        action(*dialog);
        // The command returns only after its dialog has closed, so a dialog that the action left
        // open is cancelled here; otherwise the test would hang.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Opened without text mode, so that the line ends come back as written and "\r\n" can be compared.
// The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
QByteArray contents(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

class PlaylistCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests start with tags off and turn them on where they matter; commands follows the
        // change because it works on this same settings object.
        settings.useId3Tags = false;
        lists.setTagReader(&tags);
        // The lists and the commands share one pump, so a single onPump hook sees the events of
        // both.
        lists.setEventPump(&pump);
        // The folder where the file dialogs start as long as there is no last playlist.
        commands.setProgramFolder(tree.dir("program"));
        commands.setEventPump(&pump);
    }
    // Protects one more action and leaves the others as they are. The Ok is queued for the refusal
    // message, so a call belongs before a command that is expected to be refused once.
    void protect(Protection::Action action)
    {
        protection.setActive(true);
        protection.setProtected(action, true);
        prompts.answer(Prompts::Ok);
    }
    void expectNotAllowedOnly()
    {
        // Stops here if the count is wrong, as last() is of use only when something was asked. A
        // count of exactly one also shows that no file dialog came before the refusal.
        ASSERT_EQ(prompts.count(), 1);
        EXPECT_EQ(prompts.last().title, QStringLiteral("Not allowed..."));
        EXPECT_EQ(prompts.last().text,
                  QStringLiteral("Need first to deactivate the pw-protection."));
    }

    TempTree tree;
    ScriptedPrompts prompts;
    // Gets the prompts so that a file it cannot read leads to a question that the test can answer
    // and check.
    AnalyserTags tags{&prompts};
    CountingEventPump pump;
    SongLists lists;
    Protection protection{prompts};
    RecordingGauge gauge;
    Settings settings;
    QString lastPlaylist;
    // Stays last because it is built from the members above. It writes to lastPlaylist and reads
    // it again, so tests both set and check that string directly.
    PlaylistCommands commands{lists, prompts, protection, gauge, settings, lastPlaylist};
};

TEST_F(PlaylistCommandsTest, RefusedByProtection)
{
    // An entry that has to survive all four refusals; opening, for one, would otherwise have
    // replaced it.
    lists.available().append("kept", "/kept.mp3");
    // Open and Add are guarded by the same action, so three actions cover four buttons.
    for (auto [action, run] :
         std::initializer_list<std::pair<Protection::Action, void (PlaylistCommands::*)()>>{
             {Protection::Action::OpenPlaylistfile, &PlaylistCommands::ButtonOpen_OnClick},
             {Protection::Action::OpenPlaylistfile, &PlaylistCommands::ButtonAdd_OnClick},
             {Protection::Action::AddDir, &PlaylistCommands::ButtonAddDir_OnClick},
             {Protection::Action::SavePlaylistfile, &PlaylistCommands::ButtonSave_OnClick}}) {
        // Forgets the previous round's message, since expectNotAllowedOnly counts from zero. The
        // protections themselves add up over the rounds.
        prompts.clear();
        protect(action);
        (commands.*run)();
        expectNotAllowedOnly(); // no dialog was opened
    }
    EXPECT_EQ(songNames(lists.available()), QStringList{"kept"});
}

TEST_F(PlaylistCommandsTest, OpenDialogAndReplace)
{
    const QString song = tree.song("m/a.mp3", "cbr128-stereo-44k.mp3");
    // The entry is given relative to the playlist's own folder, and its title "A" becomes the song
    // name.
    const QString list = tree.file("m/l.m3u", "#EXTM3U\n#EXTINF:1,A\na.mp3\n");
    lists.available().append("old", song);
    prompts.answerFile(list);
    commands.ButtonOpen_OnClick();
    ASSERT_EQ(prompts.count(), 1);
    const Prompts::FileRequest &req = prompts.last().file;
    EXPECT_EQ(req.title, QStringLiteral("Open..."));
    EXPECT_EQ(req.mode, Prompts::FileRequest::Mode::Open);
    EXPECT_EQ(req.filters,
              (QStringList{"playlist [*.m3u] (*.m3u)", "playlist [*.pls] (*.pls)",
                           "all supported [*.m3u;*.pls] (*.m3u *.pls)", "all [*.*] (*)"}));
    // Counted from zero, so 2 is "all supported".
    EXPECT_EQ(req.filterIndex, 2);
    // lastPlaylist is still empty, which makes the dialog start in the program folder.
    EXPECT_EQ(req.directory, tree.path("program/"));
    EXPECT_TRUE(req.fileName.isEmpty());
    // "old" is gone: opening replaces the list, where adding would append to it.
    EXPECT_EQ(songNames(lists.available()), QStringList{"A"});
    EXPECT_EQ(lastPlaylist, list);

    // Next time the dialog starts at the last playlist; cancelling changes nothing.
    prompts.answerFile(std::nullopt);
    commands.ButtonOpen_OnClick();
    // The last playlist's path is split into the folder to start in and the file name to suggest.
    EXPECT_EQ(prompts.last().file.directory, tree.path("m"));
    EXPECT_EQ(prompts.last().file.fileName, QStringLiteral("l.m3u"));
    EXPECT_EQ(songNames(lists.available()), QStringList{"A"});
}

TEST_F(PlaylistCommandsTest, AddSongsAndPlaylists)
{
    // The upper-case extension has to be recognised as a song all the same.
    const QString song = tree.song("a/Loud.MP3");
    const QString plain = tree.song("a/plain.mp3", "cbr128-stereo-44k.mp3");
    const QString list = tree.file("a/l.pls", "[playlist]\nFile1=plain.mp3\nTitle1=P\n");
    // Made from a real sample, but without an extension. The "all" filter would let a user choose
    // such a file.
    const QString noExt = tree.song("a/noext", "cbr128-stereo-44k.mp3");
    // The spy has to exist before the command runs, because it records only signals sent after it
    // was connected.
    QSignalSpy scrolled(&commands, &PlaylistCommands::scrollAvailableTo);
    lists.available().append("old", plain);

    prompts.answerFile(song);
    commands.ButtonAdd_OnClick();
    // Kept as a copy, because last() moves on with each further question.
    const Prompts::FileRequest req = prompts.last().file;
    EXPECT_EQ(req.title, QStringLiteral("Add..."));
    EXPECT_EQ(req.filters, (QStringList{"mpeg layer I, II or III [*.mp*] (*.mp*)",
                                        "playlist [*.m3u] (*.m3u)", "playlist [*.pls] (*.pls)",
                                        "all supported [*.mp*;*.m3u;*.pls] (*.mp* *.m3u *.pls)",
                                        "all [*.*] (*)"}));
    EXPECT_EQ(req.filterIndex, 3);
    // The tag is read whatever "use ID3-Tag's" says.
    EXPECT_EQ(songNames(lists.available()), (QStringList{"old", kTaggedName}));
    ASSERT_EQ(scrolled.count(), 1);
    // The new song is at index 1, right behind "old" at 0.
    EXPECT_EQ(scrolled.at(0).at(0).toInt(), 1);

    prompts.answerFile(noExt);
    commands.ButtonAdd_OnClick();
    // Still two entries: a file without a known extension is passed over, whatever it holds.
    EXPECT_EQ(lists.available().count(), 2);

    prompts.answerFile(list);
    commands.ButtonAdd_OnClick(); // appends, never clears
    EXPECT_EQ(songNames(lists.available()), (QStringList{"old", kTaggedName, "P"}));
    EXPECT_EQ(lastPlaylist, list);
}

TEST_F(PlaylistCommandsTest, AddNeverScrollsToAnEntryRemovedMeanwhile)
{
    const QString song = tree.song("a/x.mp3");
    QSignalSpy scrolled(&commands, &PlaylistCommands::scrollAvailableTo);
    // Empties the list while the song is being added, so the index remembered for scrolling no
    // longer exists. The command has to check it after events have run and send no signal.
    pump.onPump = [this](int) { lists.available().clear(); }; // a nested command
    prompts.answerFile(song);
    commands.ButtonAdd_OnClick();
    EXPECT_TRUE(lists.available().isEmpty());
    EXPECT_EQ(scrolled.count(), 0);
}

TEST_F(PlaylistCommandsTest, AddDirDialog)
{
    tree.file("Music/A/b.mp3");
    tree.file("Music/A/a.mp3");
    tree.file("Music/A/notes.txt");
    tree.file("Music/A/Sub/c.mp3");
    // Sets the folder that the dialog offers, and later serves as one more file for the empty
    // mask.
    lastPlaylist = tree.file("Music/A/list.m3u");
    // Points to a file that the walk will find again. Both entries stay in the result, so adding a
    // folder does not drop duplicates.
    lists.available().append("zzz", tree.path("Music/A/a.mp3"));
    settings.useId3Tags = true;

    // Queued for the two questions asked from inside the dialog: the Ok closes the message about
    // the missing folder, and the text is the folder chosen by browsing.
    prompts.answer(Prompts::Ok).answerText(tree.path("Music/A"));
    onNextDialog<TAddDirForm>([this](TAddDirForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Add directory..."));
        EXPECT_EQ(form.EditDir->text(), tree.path("Music/A/")); // its case kept
        EXPECT_TRUE(form.CheckBoxRecursiv->isChecked());
        EXPECT_EQ(form.ComboBoxFilter->currentText(), QStringLiteral("*.mp*"));
        EXPECT_EQ(form.ComboBoxFilter->count(), 5);
        EXPECT_TRUE(form.CheckBoxID3Tags->isChecked()); // from the setting
        EXPECT_FALSE(form.CheckBoxClear->isChecked());
        EXPECT_FALSE(form.CheckBoxSort->isChecked());
        EXPECT_EQ(form.focusWidget(), form.ButtonCancel);

        // A folder that does not exist raises an error but keeps the dialog open, so that the path
        // can be corrected.
        form.EditDir->setText(tree.path("Music/missing"));
        form.ButtonAdd->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(prompts.last().text, QStringLiteral("Sourcedirectory not found..."));
        EXPECT_EQ(prompts.last().icon, Prompts::Icon::Error);

        // The chosen folder was queued without a slash at its end; the field shows it with one.
        form.ButtonBrowseDir->click();
        EXPECT_EQ(prompts.last().title, QStringLiteral("Chose directory:"));
        EXPECT_EQ(form.EditDir->text(), tree.path("Music/A/"));

        form.CheckBoxID3Tags->setChecked(false);
        form.CheckBoxSort->setChecked(true);
        // The blanks around the mask are cut off and its case is ignored, so it finds a, b and
        // Sub/c but not notes.txt.
        form.ComboBoxFilter->setCurrentText(QStringLiteral("  *.MP3 "));
        form.ButtonAdd->click();
    });
    commands.ButtonAddDir_OnClick();
    // Sorting covers the whole list, not just the new songs: "zzz" was there first and ends up
    // last.
    EXPECT_EQ(songNames(lists.available()), (QStringList{"a", "b", "c", "zzz"}));

    // Clearing first, an empty mask (every file), no subfolders.
    onNextDialog<TAddDirForm>([](TAddDirForm &form) {
        // Clearing drops the four entries of the first run, "zzz" among them.
        form.CheckBoxClear->setChecked(true);
        form.CheckBoxRecursiv->setChecked(false);
        form.ComboBoxFilter->setCurrentText(QString());
        form.ButtonAdd->click();
    });
    commands.ButtonAddDir_OnClick();
    // Sub/c.mp3 is missing as subfolders were off. The walk adds list.m3u as a plain entry called
    // "list" and does not read the songs out of it.
    EXPECT_EQ(songNames(lists.available()), (QStringList{"a", "b", "list", "notes"}));

    // Cancel adds nothing.
    onNextDialog<TAddDirForm>([](TAddDirForm &form) { form.ButtonCancel->click(); });
    commands.ButtonAddDir_OnClick();
    // The same four entries as before. The cancelled dialog started with its clear box off again,
    // or in any case did not act on it.
    EXPECT_EQ(lists.available().count(), 4);
}

TEST_F(PlaylistCommandsTest, AddDirDialogTakesMasksJoinedBySemicolons)
{
    tree.file("Music/a.mp3");
    tree.file("Music/b.mp2");
    tree.file("Music/notes.TXT");
    tree.file("Music/cover.jpg");
    onNextDialog<TAddDirForm>([this](TAddDirForm &form) {
        // There is no last playlist in this test, so the folder has to be typed in.
        form.EditDir->setText(tree.path("Music"));
        form.CheckBoxID3Tags->setChecked(false);
        // Blanks on either side of a semicolon do not matter, and "*.txt" takes notes.TXT; only
        // cover.jpg fits none of the three masks.
        form.ComboBoxFilter->setCurrentText(QStringLiteral("*.mp3; *.txt ;*.mp2"));
        form.ButtonAdd->click();
    });
    commands.ButtonAddDir_OnClick();
    EXPECT_EQ(songNames(lists.available()), (QStringList{"a", "b", "notes"}));
}

TEST_F(PlaylistCommandsTest, SaveDialogTypesAndDefaultExtension)
{
    // The file does not exist, which makes the command ask whether to create it.
    const QString target = tree.path("out.m3u");
    prompts.answerFile(target).answer(Prompts::No); // do not create it
    commands.ButtonSave_OnClick();
    // Taken from the start of the record, as the last question is by now the one about creating
    // the file.
    const Prompts::FileRequest req = prompts.asked().at(0).file;
    EXPECT_EQ(req.title, QStringLiteral("Save as file..."));
    EXPECT_EQ(req.mode, Prompts::FileRequest::Mode::Save);
    EXPECT_EQ(req.filters, (QStringList{"playlist [*.m3u] (*.m3u)", "playlist [*.pls] (*.pls)",
                                        "textfile [*.txt] (*.txt)",
                                        "html-document [*.htm;*.html] (*.htm *.html)",
                                        "all supported [*.m3u;*.pls;*.txt;*.htm;*.html] "
                                        "(*.m3u *.pls *.txt *.htm *.html)",
                                        "all [*.*] (*)"}));
    EXPECT_EQ(req.directory, tree.path("program/"));
    EXPECT_EQ(req.defaultSuffix, QStringLiteral("m3u"));
    // Calling an empty std::function throws, so its presence is checked before the loop uses it.
    ASSERT_TRUE(req.suffixForType);
    // One suffix for each filter, by index. "All supported" at 4 falls back to m3u, and "all" at 5
    // adds nothing.
    const QStringList suffixes{"m3u", "pls", "txt", "htm", "m3u", ""};
    for (int i = 0; i < suffixes.size(); ++i)
        EXPECT_EQ(req.suffixForType(i), suffixes.at(i)) << i;
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Question);
    // Answering No leaves no file behind, and a playlist that was not written does not become the
    // last one.
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(lastPlaylist.isEmpty());

    // With a last playlist the dialog starts there, its name without extension.
    lastPlaylist = tree.file("lists/mine.pls");
    prompts.answerFile(std::nullopt);
    commands.ButtonSave_OnClick();
    EXPECT_EQ(prompts.last().file.directory, tree.path("lists"));
    EXPECT_EQ(prompts.last().file.fileName, QStringLiteral("mine"));
    // The default suffix follows the last playlist, pls here, instead of the m3u used when there
    // is none.
    EXPECT_EQ(prompts.last().file.defaultSuffix, QStringLiteral("pls"));
}

TEST_F(PlaylistCommandsTest, SaveWritesByExtensionAndSetsTheLastPlaylist)
{
    const QString song = tree.song("s/a.mp3", "cbr128-stereo-44k.mp3");
    lists.available().append("A", song);
    // Taken before the first save and compared after the last one, to show that saving only reads
    // the list.
    const auto listBefore = fileNames(lists.available());

    // The target already exists, so no question about creating it follows, and the old content is
    // replaced as a whole.
    const QString pls = tree.file("x.pls", "old");
    prompts.answerFile(pls);
    commands.ButtonSave_OnClick();
    EXPECT_EQ(contents(pls), "[playlist]\r\nFile1=" + song.toUtf8() +
                                 "\r\nTitle1=A\r\nNumberOfEntries=1\r\nVersion=2\r\n");
    EXPECT_EQ(lastPlaylist, pls);

    // The writer is picked by the extension in any case. A text file gets the song names alone,
    // without paths.
    const QString txt = tree.file("names.TXT");
    prompts.answerFile(txt);
    commands.ButtonSave_OnClick();
    EXPECT_EQ(contents(txt), "A\r\n");
    EXPECT_EQ(lastPlaylist, pls); // text lists are no playlists

    // M3U play times only with "use ID3-Tag's" on.
    settings.useId3Tags = true;
    const QString m3u = tree.file("x.m3u");
    prompts.answerFile(m3u);
    commands.ButtonSave_OnClick();
    // The play time is written in seconds and padded to three digits, so 3 becomes 003.
    EXPECT_EQ(contents(m3u), "#EXTM3U\r\n#EXTINF:003,A\r\n" + song.toUtf8() + "\r\n");
    EXPECT_EQ(lastPlaylist, m3u);
    EXPECT_EQ(fileNames(lists.available()), listBefore);
    EXPECT_TRUE(lists.playList().isEmpty());
}

TEST_F(PlaylistCommandsTest, SaveHtmlThroughItsDialog)
{
    // The name holds markup on purpose: it has to reach the page escaped, not as bold text.
    lists.available().append("<b>Bold</b>", tree.song("s/a.mp3", "cbr128-stereo-44k.mp3"));
    const QString html = tree.path("Export.HTML");

    // Cancelled: no file at all.
    prompts.answerFile(html).answer(Prompts::Yes);
    onNextDialog<TSaveHtmlForm>([](TSaveHtmlForm &form) { form.ButtonCancel->click(); });
    commands.ButtonSave_OnClick();
    // The question about creating the file was answered with Yes, but the file may only appear
    // once the second dialog is confirmed too.
    EXPECT_FALSE(QFileInfo::exists(html));

    // Queues a third answer, the colour that the text colour button will ask for while the dialog
    // is open.
    prompts.answerFile(html).answer(Prompts::Yes).answerColor(QColor(255, 128, 0));
    onNextDialog<TSaveHtmlForm>([&](TSaveHtmlForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Save Playlist as Html-Document"));
        // Only the label is in lower case; the file is still written under the name as chosen,
        // which the later read of Export.HTML relies on.
        EXPECT_EQ(form.LabelFile->text(), html.toLower());
        EXPECT_EQ(form.PageControl->currentIndex(), 0);
        EXPECT_EQ(form.EditTitle->text(), QStringLiteral("Playlist"));
        EXPECT_EQ(form.focusWidget(), form.ButtonCancel);
        EXPECT_EQ(form.TableWidthEdit->maximum(), 100);
        EXPECT_EQ(form.TableBorderEdit->maximum(), 32767);
        form.EditTitle->setText(QStringLiteral("Mine"));
        // Entries count from zero, so index 4 gives the h5 tag checked below.
        form.ComboBoxCaptionSize->setCurrentIndex(4);
        form.TableTextcolorButton->click();
        EXPECT_EQ(prompts.last().kind, ScriptedPrompts::Kind::Color);
        // Adds a table row that repeats the title, here "Mine", above the songs.
        form.CheckBoxShowHeader->setChecked(true);
        form.TableValignComboBox->setCurrentIndex(0);
        form.ButtonSave->click();
    });
    commands.ButtonSave_OnClick();
    const QString text = QString::fromUtf8(contents(html));
    EXPECT_TRUE(text.contains("  <h5>Mine</h5>\r\n"));
    // Ties three choices to the output: index 0 of the alignment box became "top", the colour 255,
    // 128, 0 became #FF8000, and the song name was escaped.
    EXPECT_TRUE(text.contains("valign=top bgcolor=\"Black\"> <td>\r\n      <font color=\"#FF8000\">"
                              "\r\n        &lt;b&gt;Bold&lt;/b&gt;\r\n"));
    EXPECT_TRUE(text.contains("<font color=\"White\">\r\n        Mine\r\n")); // the header row
    // An HTML page cannot be read back as a playlist, so the last playlist stays empty.
    EXPECT_TRUE(lastPlaylist.isEmpty());
}

TEST_F(PlaylistCommandsTest, SaveErrors)
{
    lists.available().append("A", tree.song("s/a.mp3", "cbr128-stereo-44k.mp3"));
    // Yes agrees to create the file; the Ok then closes the error, as the folder it should go into
    // does not exist.
    prompts.answerFile(tree.path("no/such/dir/x.m3u")).answer(Prompts::Yes).answer(Prompts::Ok);
    commands.ButtonSave_OnClick();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Write-Error"));
    EXPECT_EQ(prompts.last().text, QStringLiteral("Can't write the chosen file..."));
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Error);
    EXPECT_TRUE(lastPlaylist.isEmpty());

    // The target turns into a folder while the run's analyser works (its question runs
    // events): the finished file cannot be put in place, and nothing is lost.
    settings.useId3Tags = true;
    const QString target = tree.file("y.m3u", "before");
    // 3000 bytes that are no MPEG audio, so that the analyser has something to ask about.
    lists.available().append("Junk", tree.file("s/junk.mp3", QByteArray(3000, 'j')));
    // Runs on every round of events, but the isFile check lets the swap happen just once:
    // afterwards the target is a folder.
    pump.onPump = [&](int) {
        if (QFileInfo(target).isFile()) {
            QFile::remove(target);
            tree.file("y.m3u/inside");
        }
    };
    // Ignore answers the question about the junk file, Ok the error at the end. No question about
    // creating comes up, because y.m3u still exists at the start.
    prompts.answerFile(target).answer(Prompts::Ignore).answer(Prompts::Ok);
    commands.ButtonSave_OnClick();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Save-Error"));
    EXPECT_EQ(prompts.last().text, QStringLiteral("Can't write into the chosen file..."));
    // The failed save must leave the folder that took the target's place untouched.
    EXPECT_TRUE(QFileInfo(target).isDir());
}

// The file work of a save runs beside the window, which keeps its events going with the user's
// input held back until the save has ended; the read-error question still comes, in order.
TEST_F(PlaylistCommandsTest, SaveHoldsInputBackWhileTheWindowKeepsItsEvents)
{
    settings.useId3Tags = true;
    const QString song = tree.song("s/a.mp3", "cbr128-stereo-44k.mp3");
    // The same song 200 times makes the save long without needing 200 files. Nothing merges the
    // repeated entries.
    for (int i = 0; i < 200; ++i)
        lists.available().append("A", song);
    // Comes last, so its question can be checked after a long run of good songs.
    lists.available().append("Junk", tree.file("s/junk.mp3", QByteArray(3000, 'j')));
    std::vector<bool> inputDuringSave;
    // Notes for each round of events whether the user's input was let through at that moment.
    pump.onPump = [&](int) { inputDuringSave.push_back(pump.userInput()); };
    const QString m3u = tree.file("long.m3u");
    prompts.answerFile(m3u).answer(Prompts::Ignore);
    commands.ButtonSave_OnClick();
    // The file dialog and the read error, and nothing else.
    ASSERT_EQ(prompts.count(), 2);
    EXPECT_EQ(prompts.last().text, "Error openning file: " + tree.path("s/junk.mp3"));
    // Without this check the next line would also pass if no events had run at all.
    ASSERT_FALSE(inputDuringSave.empty());
    EXPECT_EQ(std::count(inputDuringSave.begin(), inputDuringSave.end(), true), 0);
    // Input has to be let through again once the save is over, although a question was asked on
    // the way.
    EXPECT_TRUE(pump.userInput());
    // An ignored song is still written, with a play time of 000.
    EXPECT_TRUE(
        contents(m3u).endsWith("#EXTINF:000,Junk\r\n" + tree.path("s/junk.mp3").toUtf8() + "\r\n"));
    EXPECT_EQ(contents(m3u).count("#EXTINF:003,A\r\n"), 200);
    EXPECT_FALSE(gauge.shown);
    // The gauge has to be told 100 before it is hidden, so that it never ends on a smaller value.
    EXPECT_EQ(gauge.percents.back(), 100);
}

TEST_F(PlaylistCommandsTest, ReadPlaylistFollowsTheSetting)
{
    const QString tagged = tree.song("r/t.mp3");
    const QString list = tree.file("r/l.m3u", "#EXTM3U\n#EXTINF:9,Given\nt.mp3\n");
    // Tags are off here, so the name given in the playlist wins; after the switch the same file
    // yields the name from the tag.
    EXPECT_EQ(commands.ReadPlaylist(list, false), PlaylistReader::Result::Done);
    settings.useId3Tags = true;
    EXPECT_EQ(commands.ReadPlaylist(list, false), PlaylistReader::Result::Done);
    // Two entries after two reads: with false as the second argument, ReadPlaylist appends.
    EXPECT_EQ(songNames(lists.available()), (QStringList{"Given", kTaggedName}));
    EXPECT_EQ(fileNames(lists.available()), (QStringList{tagged, tagged}));
}

} // namespace

namespace {

// Adds the ready-made set of dropped paths and a way to protect a single action, both used by the
// drop and the forward tests.
class DroppedFilesTest : public PlaylistCommandsTest
{
protected:
    // Protection on for this one action only.
    void protectOnly(Protection::Action action)
    {
        // protect() only ever adds, so a test that goes through several actions has to lift the
        // earlier ones first.
        for (int i = 0; i < Protection::ActionCount; ++i)
            protection.setProtected(Protection::Action(i), false);
        protect(action);
    }
    // A song, a folder (walked with "*.mp*" and its subfolders, hidden ones skipped), a playlist
    // and a text file, in the order a file manager hands them over.
    QStringList dropped()
    {
        // With this sample the entries show their file names, which keeps the expected lists
        // readable.
        const QString plain = "cbr128-stereo-44k.mp3";
        tree.song("drop/one.mp3", plain);
        tree.song("drop/folder/b.mp3", plain);
        tree.file("drop/folder/notes.txt", "x");
        tree.song("drop/folder/sub/c.mp2", plain);
        tree.song("drop/folder/.hidden/d.mp3", plain);
        tree.song("drop/listed.mp3", plain);
        tree.file("drop/l.m3u", "#EXTM3U\n#EXTINF:1,From list\nlisted.mp3\n");
        tree.file("drop/readme.txt", "x");
        // listed.mp3 is not handed over itself; it comes in only through l.m3u. gone.mp3 is never
        // created. Of the five paths a plain drop therefore yields "one", "b", "c" and "From
        // list".
        return {tree.path("drop/one.mp3"), tree.path("drop/folder"), tree.path("drop/l.m3u"),
                tree.path("drop/readme.txt"), tree.path("drop/gone.mp3")};
    }
};

} // namespace

TEST_F(DroppedFilesTest, ArriveInTheirOrderInEitherList)
{
    const QStringList expected{"one", "b", "c", "From list"};
    const QStringList paths = dropped();
    lists.available().append("old", "/old.mp3");
    commands.addDropped(paths, false);
    EXPECT_EQ(songNames(lists.available()), QStringList{"old"} + expected);
    EXPECT_EQ(lastPlaylist, tree.path("drop/l.m3u"));

    lastPlaylist.clear();
    lists.playList().append("first", "/first.mp3");
    lists.playList().append("last", "/last.mp3");
    // Index 1 puts the whole drop between "first" and "last". Every item has to move the insert
    // position on, or the songs would come out in reverse.
    commands.addDropped(paths, true, 1);
    EXPECT_EQ(songNames(lists.playList()), QStringList{"first"} + expected + QStringList{"last"});
    EXPECT_EQ(lists.playList().at(1).fileName, tree.path("drop/one.mp3"));
    EXPECT_TRUE(lastPlaylist.isEmpty()) << "the play list's drop leaves the last playlist";
    EXPECT_EQ(lists.available().count(), 5) << "the play list's drop leaves the other list";
    // The text file and the missing file are passed over without a message.
    EXPECT_EQ(prompts.count(), 0);
}

// Each drop and each handing-over reads into lists of its own that go again at its end; the
// next one must find nothing of them left in the event pump (a file manager drops several
// times in a row: the play list three times, the available list, the play list again).
TEST_F(DroppedFilesTest, RepeatedDropsAndForwardedFilesLeaveNothingBehind)
{
    const QStringList paths = dropped();
    int playList = 0;
    int available = 0;
    for (const bool toPlayList : {true, true, true, false, true}) {
        // The song gives one entry and the folder two, b.mp3 and sub/c.mp2, which makes the 3
        // counted below.
        commands.addDropped({paths[0], paths[1]}, toPlayList);
        (toPlayList ? playList : available) += 3;
        // Forwarding skips the folder, so only the song and the playlist's entry remain. Being
        // queued, they go to both lists, 2 each. After the first round the play list holds 5 and
        // the available list 2.
        commands.addForwarded(paths, true);
        playList += 2;
        available += 2;
        // Gives anything still waiting in the pump its chance to run after the command's own lists
        // are gone.
        pump.pump(); // the next events after the command
        EXPECT_EQ(lists.playList().count(), playList);
        EXPECT_EQ(lists.available().count(), available);
    }
    EXPECT_EQ(prompts.count(), 0);
}

TEST_F(DroppedFilesTest, FollowTheProtectionOfTheMatchingCommand)
{
    const QStringList paths = dropped();
    // Only the folder falls under this action; the song and the playlist still arrive, and the
    // refusal is told once.
    protectOnly(Protection::Action::AddDir);
    commands.addDropped(paths, false);
    expectNotAllowedOnly();
    EXPECT_EQ(songNames(lists.available()), (QStringList{"one", "From list"}));

    lists.available().clear();
    prompts.clear();
    // This action guards single songs as well as playlists, so only the folder's two songs get
    // through, and both refused items share one message.
    protectOnly(Protection::Action::OpenPlaylistfile);
    commands.addDropped(paths, false);
    expectNotAllowedOnly();
    EXPECT_EQ(songNames(lists.available()), (QStringList{"b", "c"}));

    prompts.clear();
    // A drop on the play list is guarded by this one action as a whole, so nothing at all is
    // added.
    protectOnly(Protection::Action::AddSel);
    commands.addDropped(paths, true);
    expectNotAllowedOnly();
    EXPECT_TRUE(lists.playList().isEmpty());
}

namespace {

// Files another copy was started with: songs and playlists go to the end of the available songs
// and, when queued, of the play list; folders and other files are passed over.
TEST_F(DroppedFilesTest, ForwardedFilesAreAddedAndQueuedUnderTheirProtection)
{
    const QStringList paths = dropped();
    // What forwarding takes from the five paths: one song and the playlist's entry, but nothing
    // from the folder.
    const QStringList added{"one", "From list"};
    lists.available().append("old", "/old.mp3");
    lists.playList().append("first", "/first.mp3");
    // False means not queued, so the play list keeps just "first".
    commands.addForwarded(paths, false);
    EXPECT_EQ(songNames(lists.available()), QStringList{"old"} + added);
    EXPECT_EQ(songNames(lists.playList()), QStringList{"first"});
    EXPECT_EQ(lastPlaylist, tree.path("drop/l.m3u")) << "as Add";

    commands.addForwarded(paths, true);
    EXPECT_EQ(songNames(lists.available()), QStringList{"old"} + added + added);
    EXPECT_EQ(songNames(lists.playList()), QStringList{"first"} + added);
    EXPECT_EQ(lists.playList().at(1).fileName, tree.path("drop/one.mp3"));
    EXPECT_EQ(prompts.count(), 0);

    // Each list under its own action: the other one still gets them.
    lists.available().clear();
    lists.playList().clear();
    // Bars the available list only. The play list still gets "From list", although that comes out
    // of a playlist file.
    protectOnly(Protection::Action::OpenPlaylistfile);
    commands.addForwarded(paths, true);
    expectNotAllowedOnly();
    EXPECT_TRUE(lists.available().isEmpty());
    EXPECT_EQ(songNames(lists.playList()), added);

    lists.playList().clear();
    prompts.clear();
    // The opposite case: now the play list is barred, and the available list is filled as usual.
    protectOnly(Protection::Action::AddSel);
    commands.addForwarded(paths, true);
    expectNotAllowedOnly();
    EXPECT_EQ(songNames(lists.available()), added);
    EXPECT_TRUE(lists.playList().isEmpty());

    // Nothing of use among them: no question asked.
    prompts.clear();
    // AddSel is still protected here, so a message would show if the command checked the
    // protection before it looked for usable files.
    commands.addForwarded({tree.path("drop/folder"), tree.path("drop/readme.txt")}, true);
    EXPECT_EQ(prompts.count(), 0);
}

} // namespace
