/*
 * Drives the settings dialog through its own widgets and checks what a save, a cancel or a refusal
 * does to the running window, to the ini file and, in some tests, to the next start. Most tests
 * write an ini file first, build the main form from it, then open the dialog with a callback that
 * works the controls and asserts while the dialog exists. Answers to message boxes and choosers
 * are queued in prompts before the click that asks for them, in the order of the questions. Player
 * calls are recorded as strings in fake, so tests can check both that a call was made and its
 * place in the sequence.
 */
#include "WindowFixture.h"

#include "mpeg/MPEGAudio.h"
#include "player/MPEGPlayer.h"
#include "player/PlaybackController.h"
#include "settings/IniFile.h"
#include "settings/PasswordHash.h"
#include "settings/Protection.h"
#include "songs/SongLists.h"
#include "ui/PlayerMainPanel.h"
#include "ui/SongListView.h"
#include "ui/WindowStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

class SettingsFormTest : public WindowFixture
{
protected:
    // Passes the options button's click as the trigger and runs the action on the dialog it opens.
    // The result tells whether the dialog opened, not whether it was saved: a cancelled dialog
    // still gives true, one refused by the protection gives false.
    bool openSettings(TMainForm &form, const std::function<void(TSettingsForm &)> &action)
    {
        return withSettingsDialog([&] { form.ButtonOptions->click(); }, action);
    }
    static Settings readIni(const QString &path) { return SettingsFile::read(path); }
};

// Every line but the layout keys, in order.
QList<QByteArray> withoutLayoutKeys(const QByteArray &bytes)
{
    // The names are anchored at the line start and must be followed directly by '=', so "left=40"
    // is dropped while "leftlisthottrack=1" stays. "random" counts as layout although the files
    // here keep it in [Playing].
    static const QRegularExpression layout(
        "^(left|top|width|height|splitter[12]|flat[a-z]+|random)=",
        QRegularExpression::CaseInsensitiveOption);
    QList<QByteArray> out;
    // Splitting at '\n' leaves the '\r' on the lines that are kept, so a comparison of two results
    // also notices a changed line ending.
    for (const QByteArray &line : bytes.split('\n'))
        if (!layout.match(QString::fromUtf8(line)).hasMatch())
            out << line;
    return out;
}

QList<QByteArray> sectionHeaders(const QByteArray &bytes)
{
    QList<QByteArray> out;
    // The bracket has to be the first byte of the line; trimmed() then removes the '\r', so the
    // result compares equal to plain text such as "[Main]".
    for (const QByteArray &line : bytes.split('\n'))
        if (line.startsWith('['))
            out << line.trimmed();
    return out;
}

TEST_F(SettingsFormTest, ProtectionRefusesTheDialogWhateverTheSetHolds)
{
    // Five actions are explicitly set to 0, so the refusal below can't come from one of their
    // entries. It has to follow from the protection being active.
    write(programIni(), "[Pw]\r\nPassword=pw\r\nExit=0\r\nOpen Playlistfile=0\r\n"
                        "Save Playlistfile=0\r\nAdd dir=0\r\nedit ID3-Tag=0\r\n");
    auto form = makeForm();
    form->protection().setActive(true);
    // One answer for each of the two refused attempts that follow; the count is checked
    // afterwards.
    prompts.answer(Prompts::Ok).answer(Prompts::Ok);
    EXPECT_FALSE(openSettings(*form, [](TSettingsForm &) {}));
    // F10 in either list is the same command.
    EXPECT_FALSE(withSettingsDialog([&] { form->ListViewRight_OnKeyDown(Qt::Key_F10, {}); },
                                    [](TSettingsForm &) {}));
    ASSERT_EQ(prompts.count(), 2);
    for (const ScriptedPrompts::Question &q : prompts.asked()) {
        EXPECT_EQ(q.title, "Not allowed...");
        EXPECT_EQ(q.text, "Need first to deactivate the pw-protection.");
        EXPECT_EQ(q.icon, Prompts::Icon::Error);
    }
    // With the same set but the protection switched off, F10 opens the dialog. This shows that the
    // key route itself works and that the active state was what blocked it.
    form->protection().setActive(false);
    EXPECT_TRUE(withSettingsDialog(
        [&] { form->ListViewLeft_OnKeyDown(form->ListViewLeft, Qt::Key_F10, {}); },
        [](TSettingsForm &) {}));
}

TEST_F(SettingsFormTest, OpensFilledFromTheRunningProgram)
{
    // The file mixes explicit values with left-out keys, so the checks below cover both what is
    // read and what a missing key falls back to. For example rightlisttitles is 0, while the left
    // list has no such key and its box is expected ticked.
    write(programIni(),
          "[Playing]\r\nPriority=6\r\nAutostart=0\r\nuse ID3-Tag's=0\r\nRemoveAfterBack=0\r\n"
          "AutoopenPlaylist=\\lists/a.m3u\r\nAutoopenPlaylistSave=1\r\n"
          "[Pw]\r\nPassword=secret\r\nExit=0\r\nPlay=1\r\n"
          "[Main]\r\nsingleinstance=0\r\nstate=2\r\ncenter=1\r\nzoom=0\r\ndragdrop=0\r\n"
          "leftlisthottrack=1\r\nleftlistheaders=0\r\nrightlistgridlines=1\r\n"
          "rightlisttitles=0\r\n[Style]\r\nscrollandpostime=250\r\npeakleveltime=0\r\n");
    auto form = makeForm();
    EXPECT_TRUE(openSettings(*form, [&](TSettingsForm &d) {
        EXPECT_EQ(d.windowTitle(), "Settings");
        // A failing ASSERT inside a callback returns from the callback only; the rest of the test
        // after openSettings still runs.
        ASSERT_EQ(d.Page->count(), 5);
        EXPECT_EQ(d.Page->tabText(0), "Main");
        EXPECT_EQ(d.Page->tabText(1), "Player");
        EXPECT_EQ(d.Page->tabText(2), "Style");
        EXPECT_EQ(d.Page->tabText(3), "Passwordprotection");
        EXPECT_EQ(d.Page->tabText(4), "Linux");
        EXPECT_EQ(d.Page->currentIndex(), 0);
        EXPECT_EQ(d.focusWidget(), d.ButtonCancel);
        EXPECT_EQ(d.ButtonSave->text(), "&Save");
        EXPECT_EQ(d.ButtonCancel->text(), "&Cancel");

        EXPECT_FALSE(d.CheckBoxSingleInstance->isChecked());
        // No tray host offscreen: the window runs as a normal one, the list shows the setting.
        EXPECT_EQ(d.ComboBoxwindowstate->count(), 5);
        // The position in the box is the stored number: state=2 selects the third entry, just as
        // index 4 is saved as state=4 in the next test.
        EXPECT_EQ(d.ComboBoxwindowstate->currentText(), "trayicon");
        EXPECT_EQ(d.Label14->text(), "needs VPlinq-restart!");
        EXPECT_FALSE(d.CheckBoxZoom->isChecked());
        EXPECT_TRUE(d.CheckBoxCenter->isChecked());
        EXPECT_FALSE(d.CheckBoxDragNDrop->isChecked());
        EXPECT_TRUE(d.CheckBoxLeftHottrack->isChecked());
        EXPECT_TRUE(d.CheckBoxLeftlistGridlines->isChecked());
        EXPECT_FALSE(d.CheckBoxLeftlistHeader->isChecked());
        EXPECT_TRUE(d.CheckBoxLeftlistTitle->isChecked());
        EXPECT_FALSE(d.CheckBoxRightHottrack->isChecked());
        EXPECT_TRUE(d.CheckBoxRightlistGridlines->isChecked());
        EXPECT_TRUE(d.CheckBoxRightlistHeader->isChecked());
        EXPECT_FALSE(d.CheckBoxRightlistTitle->isChecked());

        EXPECT_EQ(d.ComboBoxPriority->count(), 7);
        // Priority=6 is the last of the seven entries, counted from 0.
        EXPECT_EQ(d.ComboBoxPriority->currentText(), "Time critical");
        EXPECT_FALSE(d.CheckBoxAutoStart->isChecked());
        EXPECT_FALSE(d.CheckBoxUseID3Tags->isChecked());
        // This and the next box have no key in the file, so they show the fallback, which is on.
        EXPECT_TRUE(d.CheckBoxAutoRemove->isChecked());
        EXPECT_TRUE(d.CheckBoxAutoRandom->isChecked());
        EXPECT_FALSE(d.CheckBoxBackRemove->isChecked());
        EXPECT_EQ(d.AutoopenPlaylistEdit->text(), "\\lists/a.m3u");
        EXPECT_TRUE(d.CheckBoxAutoopenPlaylistSave->isChecked());

        EXPECT_EQ(d.EditPosUpdate->value(), 250);
        EXPECT_EQ(d.EditPeakUpdate->value(), 100); // 0 read as missing
        EXPECT_EQ(d.EditPosUpdate->minimum(), 1);
        EXPECT_EQ(d.EditPeakUpdate->maximum(), 32767);

        EXPECT_EQ(d.EditPassword->echoMode(), QLineEdit::Password);
        // The field shows a fixed placeholder. The six letters of "secret" give the same eight
        // asterisks as the nine characters of "legacy pw" in a later test, so not even the length
        // can be read off.
        EXPECT_EQ(d.EditPassword->text(), "********");
        EXPECT_FALSE(d.CheckBoxExit->isChecked());
        // Exit and Play come from the file. Open Playlistfile and Next have no key there, and
        // their fallbacks differ: the first is protected, the second is not.
        EXPECT_TRUE(d.CheckBoxOpenPlaylistfile->isChecked());
        EXPECT_TRUE(d.CheckBoxPlay->isChecked());
        EXPECT_FALSE(d.CheckBoxNext->isChecked());
        EXPECT_EQ(d.CheckBoxRemoveSel->text(), "remove selected songs from list");
    }));
    // The fallback of 100 for peakleveltime=0 must have reached the running timer as well as the
    // dialog's field.
    EXPECT_EQ(form->playback().peakTimer().interval(), 100);
}

TEST_F(SettingsFormTest, SaveAppliesAtOnceAndTheStartSettingsAtTheNextStart)
{
    // Random, the four geometry keys and flatmemo have no control that this test touches in the
    // dialog. They are here to show that a save, which writes the sections anew, carries them
    // over.
    const QByteArray original =
        "[Playing]\r\nRandom=0\r\n[Main]\r\nleft=40\r\ntop=30\r\nwidth=700\r\nheight=500\r\n"
        "flatmemo=1\r\n[Style]\r\nmainfont=Arial\r\n";
    write(programIni(), original);
    auto form = makeForm();
    SongListView *left = form->ListViewLeft;
    SongListView *right = form->ListViewRight;
    // Checked before the save, so that the same property being false afterwards proves a change.
    ASSERT_TRUE(left->dragEnabled());
    EXPECT_TRUE(openSettings(*form, [&](TSettingsForm &d) {
        d.ComboBoxPriority->setCurrentIndex(6);
        d.CheckBoxAutoStart->setChecked(false);
        d.CheckBoxAutoRandom->setChecked(false);
        d.CheckBoxUseID3Tags->setChecked(false);
        // The surrounding spaces are deliberate: the value expected in the settings is "\x.m3u"
        // without them.
        d.AutoopenPlaylistEdit->setText("  \\x.m3u ");
        d.CheckBoxPlay->setChecked(true);
        d.CheckBoxExit->setChecked(false);
        d.CheckBoxSingleInstance->setChecked(false);
        d.ComboBoxwindowstate->setCurrentIndex(4);
        d.CheckBoxCenter->setChecked(true);
        d.CheckBoxDragNDrop->setChecked(false);
        d.CheckBoxLeftHottrack->setChecked(true);
        d.CheckBoxLeftlistGridlines->setChecked(false);
        d.CheckBoxRightlistHeader->setChecked(false);
        d.CheckBoxLeftlistTitle->setChecked(false);
        d.EditPosUpdate->setValue(300);
        d.EditPeakUpdate->setValue(60);
        d.ButtonSave->click();
        // The dialog object outlives its closing while the callback runs, so its visibility and
        // result can still be read here.
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }));
    // The ini file exists, so the save has nothing to ask. The case without a file is tested
    // separately.
    EXPECT_EQ(prompts.count(), 0);

    // At once.
    EXPECT_EQ(form->MPEGPlayer->PlayerPriority(), TPlayPriority::TimeCritical);
    // Counts over the whole list of recorded calls, so setting the same priority twice would fail
    // here.
    EXPECT_EQ(fake.calls().filter("SetPriority").size(), 1);
    EXPECT_FALSE(form->playback().options().autostart);
    EXPECT_FALSE(form->playback().options().autorandom);
    EXPECT_TRUE(form->playback().options().autoremove);
    EXPECT_FALSE(form->settings().useId3Tags);
    EXPECT_EQ(form->settings().autoopenPlaylist, "\\x.m3u");
    EXPECT_TRUE(form->protection().isProtected(Protection::Action::Play));
    EXPECT_FALSE(form->protection().isProtected(Protection::Action::Exit));
    EXPECT_FALSE(left->dragEnabled());
    EXPECT_FALSE(right->dragEnabled());
    EXPECT_TRUE(left->hotTrack());
    EXPECT_FALSE(left->gridLines());
    EXPECT_TRUE(right->header()->isHidden());
    EXPECT_FALSE(form->PanelLeftCaption->isVisible());
    EXPECT_TRUE(form->PanelRightCaption->isVisible());
    EXPECT_EQ(form->playback().peakTimer().interval(), 60);
    EXPECT_EQ(form->MPEGPlayer->TimerFreq(), 300);
    // For the next start only.
    EXPECT_FALSE(form->isFullScreen());
    // The new state is held in the settings while the window keeps the state it was started in;
    // the line above shows that it hasn't gone full screen.
    EXPECT_EQ(form->settings().state, 4);
    // The settings in memory hold no layout after the save, although the file written by that save
    // does, as left=40 shows below. Code that needs the stored layout can't take it from
    // settings() at this point.
    EXPECT_EQ(form->settings().layout, StoredLayout{});

    // The four sections in order, then the desktop's own; the layout the window held is kept.
    const QByteArray saved = read(programIni());
    EXPECT_EQ(sectionHeaders(saved),
              (QList<QByteArray>{"[Playing]", "[Pw]", "[Main]", "[Style]", "[Linux]"}));
    const Settings s = readIni(programIni());
    EXPECT_EQ(s.priority, 6);
    EXPECT_EQ(s.state, 4);
    EXPECT_FALSE(s.singleInstance);
    EXPECT_TRUE(s.center);
    EXPECT_EQ(s.layout.left, 40);
    EXPECT_EQ(s.layout.random, false);
    // flatmemo=1 is read into entry 4 of the collapsed flags. The entries are optionals, so a lost
    // key would compare unequal to true instead of passing as false.
    EXPECT_EQ(s.layout.collapsed[4], true);
    EXPECT_EQ(s.scrollAndPosTime, 300);
    EXPECT_EQ(s.mainFont->font.family(), "Arial");

    // Exit in start state 0: the layout keys come back, every other line stays.
    form->move(45, 35);
    ASSERT_TRUE(form->close());
    const QByteArray exited = read(programIni());
    // The window has been moved, so its position keys may differ between the two files. Both sides
    // are filtered, and what remains must be equal line by line and in the same order.
    EXPECT_EQ(withoutLayoutKeys(exited), withoutLayoutKeys(saved));
    const Settings after = readIni(programIni());
    // The original text had no splitter1 key, so this one can't simply have been carried over from
    // it.
    EXPECT_TRUE(after.layout.left && after.layout.width && after.layout.splitter1);
    EXPECT_EQ(after.layout.random, false);
    for (int i = 0; i < StoredLayout::CollapseCount; ++i)
        EXPECT_TRUE(after.layout.collapsed[i].has_value()) << i;

    // The next start is full screen and centres nothing by itself; its exit writes no layout.
    form.reset();
    // The first form is gone by now, so this one starts from the file alone and takes up the
    // state=4 that the save left there.
    auto next = makeForm();
    EXPECT_EQ(next->settings().windowState(), WindowState::FullScreen);
    EXPECT_TRUE(next->isFullScreen());
}

TEST_F(SettingsFormTest, ASaveInAFullScreenStartKeepsTheLayoutForTheNextStart)
{
    // The window starts full screen, a state whose exit writes no layout. The layout keys
    // therefore have to survive through the save itself, which is what the final checks look at.
    write(programIni(), "[Playing]\r\nRandom=0\r\n[Main]\r\nstate=4\r\nleft=40\r\nflatmemo=1\r\n");
    {
        // The inner block destroys the form before the file is read, so the checks see the final
        // contents.
        auto form = makeForm();
        EXPECT_TRUE(openSettings(*form, [](TSettingsForm &d) {
            d.ComboBoxwindowstate->setCurrentIndex(0);
            d.ButtonSave->click();
        }));
        // The file already says state 0 at this point, but what counts at exit is the state the
        // window was started in.
        ASSERT_TRUE(form->close()); // writes nothing in this state
    }
    const Settings s = readIni(programIni());
    EXPECT_EQ(s.state, 0);
    EXPECT_EQ(s.layout.left, 40);
    EXPECT_EQ(s.layout.random, false);
    EXPECT_EQ(s.layout.collapsed[4], true);
}

TEST_F(SettingsFormTest, TheLinuxTabShowsSavesAndAppliesItsSection)
{
    // The [Other] section belongs to none of the settings checked here; it shows that a save
    // leaves foreign sections in the file.
    write(programIni(), "[Linux]\r\nforwardfiles=2\r\nshufflebag=1\r\n[Other]\r\nkept=1\r\n");
    auto form = makeForm();
    EXPECT_TRUE(openSettings(*form, [](TSettingsForm &d) {
        EXPECT_EQ(d.Page->tabText(d.Page->indexOf(d.TabLinux)), "Linux");
        EXPECT_EQ(d.ComboBoxForwardFiles->currentIndex(), 2);
        // The index is the stored number here too: 2 was shown for forwardfiles=2, and 1 is what
        // the file must hold afterwards.
        d.ComboBoxForwardFiles->setCurrentIndex(1);
        EXPECT_TRUE(d.CheckBoxShuffleBag->isChecked());
        EXPECT_FALSE(d.CheckBoxRelativePlaylists->isChecked());
        EXPECT_FALSE(d.CheckBoxKeepQueue->isChecked());
        // One box is switched on and one off, while the third is left alone as a control, so a
        // save that wrote the same value for all three would be caught.
        d.CheckBoxRelativePlaylists->setChecked(true);
        d.CheckBoxShuffleBag->setChecked(false);
        d.ButtonSave->click();
    }));
    EXPECT_TRUE(form->settings().relativePlaylists) << "applies at once";
    EXPECT_FALSE(form->settings().shuffleBag);
    EXPECT_EQ(form->settings().forwardFiles, 1);
    const Settings s = readIni(programIni());
    EXPECT_TRUE(s.relativePlaylists);
    EXPECT_FALSE(s.shuffleBag);
    EXPECT_FALSE(s.keepQueue);
    EXPECT_EQ(s.forwardFiles, 1);
    const QList<QByteArray> headers = sectionHeaders(read(programIni()));
    // The section was in the file before the save, so a second copy appended at the end would give
    // 2.
    EXPECT_EQ(headers.count("[Linux]"), 1);
    EXPECT_TRUE(headers.contains("[Other]"));
}

TEST_F(SettingsFormTest, TheVolumeIsAppliedBeforeTheFirstSongShownOnTheLinuxTabAndKept)
{
    write(programIni(), "[Main]\r\nstate=3\r\n[Linux]\r\nvolume=40\r\n");
    // The qualifier is needed: the new variable is already in scope in its own initializer and
    // hides the fixture's function of the same name.
    const QString song = this->song("a");
    {
        auto form = makeForm();
        QSlider *slider = form->PlayerMainPanel_->VolumeSlider;
        EXPECT_EQ(slider->value(), 40);
        EXPECT_TRUE(slider->isEnabled());
        SongLists &lists = form->songLists();
        lists.addSongEntry(SongLists::Target::PlayList, song, "a", true);
        // Selects the row just added, so that the play button has a song to start.
        lists.selectInPlayList(0);
        form->PlayerMainPanel_->ButtonPlay->click();
        // Taken once, so that both positions below refer to the same snapshot of the call list.
        const QStringList calls = fake.calls();
        const qsizetype volume = calls.indexOf("SetOutputVolume(40)");
        // A pattern has to match a whole entry in this search, hence the ".*" for the arguments.
        // Other calls that merely contain "Play(" don't count.
        const qsizetype play = calls.indexOf(QRegularExpression("Play\\(.*"));
        // Needed in addition to the order check: a missing volume call gives -1, and any play
        // position would be greater than that.
        EXPECT_GE(volume, 0) << calls.join(' ').toStdString();
        EXPECT_GT(play, volume) << "the volume is in place before the first song plays";

        // One arrow key is one step, 40 to 39.
        QTest::keyClick(slider, Qt::Key_Down);
        EXPECT_EQ(fake.calls().last(), "SetOutputVolume(39)");
        EXPECT_TRUE(openSettings(*form, [](TSettingsForm &d) {
            // The file still says 40 here, so 39 can only come from the running window.
            EXPECT_EQ(d.SpinBoxVolume->value(), 39) << "the slider's value";
            d.SpinBoxVolume->setValue(55);
            d.ButtonSave->click();
        }));
        EXPECT_EQ(slider->value(), 55) << "applies at once";
        EXPECT_EQ(fake.calls().last(), "SetOutputVolume(55)");
        EXPECT_EQ(readIni(programIni()).volume, 55);

        // A page step is 10, so the slider goes from 55 to 45. No dialog saves this value; only
        // the exit can bring it into the file.
        QTest::keyClick(slider, Qt::Key_PageDown);
        // A maximized start writes no layout at exit, but the volume is kept all the same.
        ASSERT_TRUE(form->close());
    }
    EXPECT_EQ(readIni(programIni()).volume, 45);
    EXPECT_EQ(prompts.count(), 0);
}

TEST_F(SettingsFormTest, TheId3CodePageIsChosenSavedAndReadsTheNextTags)
{
    // A song whose tag is Windows-1251: "Tsoi - Kino".
    QFile source(QStringLiteral(VPLINQ_FIXTURES "/mpeg/cbr128-stereo-44k.mp3"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray tag(128, '\0');
    // An ID3v1 tag is exactly 128 bytes, with the title at offset 3 and the artist at 33. Each
    // replacement must be as long as the bytes it removes: a longer or shorter one would shift the
    // later fields and change the tag's size.
    tag.replace(0, 3, "TAG").replace(3, 4, "\xCA\xE8\xED\xEE").replace(33, 3, "\xD6\xEE\xE9");
    const QString song = root.filePath("kino.mp3");
    // The tag goes behind the audio data because ID3v1 is looked for in the last 128 bytes of a
    // file.
    write(song, source.readAll() + tag);

    write(programIni(), "[Linux]\r\nid3codepage=1250\r\n");
    auto form = makeForm();
    EXPECT_EQ(form->analyser()->GetCodePage(), CodePage::fromSetting(u"1250"));
    EXPECT_TRUE(openSettings(*form, [](TSettingsForm &d) {
        // The setting's text is kept as the item's data, so entries are found by it and not by
        // their position or caption.
        EXPECT_EQ(d.ComboBoxID3CodePage->currentData().toString(), "1250");
        EXPECT_EQ(d.ComboBoxID3CodePage->itemData(0).toString(), "1252");
        const int detect = d.ComboBoxID3CodePage->findData(QStringLiteral("detect"));
        // findData gives -1 when nothing matches, and setting that index would clear the selection
        // instead of choosing an entry.
        ASSERT_GE(detect, 0);
        d.ComboBoxID3CodePage->setCurrentIndex(detect);
        d.ButtonSave->click();
    }));
    // With the line breaks on both sides, the key and value must form a complete line; a longer
    // value starting with "detect" wouldn't match.
    EXPECT_TRUE(read(programIni()).contains("\r\nid3codepage=detect\r\n"));
    EXPECT_EQ(readIni(programIni()).id3CodePage, CodePage::detecting());
    EXPECT_EQ(form->settings().id3CodePage, CodePage::detecting());
    SongLists &lists = form->songLists();
    // Added after the save, so the tag is read under the new setting. The name passed in, "given",
    // must lose against the one from the tag.
    lists.addSongEntry(SongLists::Target::Available, song, "given", true);
    ASSERT_EQ(lists.available().count(), 1);
    // The artist comes first in the name, although the title comes first in the tag. The escapes
    // keep the expected text independent of the encoding of this source.
    EXPECT_EQ(lists.available().at(0).songName,
              QStringLiteral(u"\u0426\u043E\u0439 - \u041A\u0438\u043D\u043E"));
}

TEST_F(SettingsFormTest, TheId3v2RuleIsChosenSavedAndNamesTheNextSongs)
{
    // A song with both tags, their names differing.
    QFile source(QStringLiteral(VPLINQ_FIXTURES "/mpeg/id3v2-only-latin1.mp3"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray tag(128, '\0');
    tag.replace(0, 3, "TAG").replace(3, 2, "V1").replace(33, 4, "Band");
    const QString both = root.filePath("both.mp3");
    // The source file already carries the ID3v2 tag, so appending the ID3v1 block gives a file
    // with both.
    write(both, source.readAll() + tag);
    const QString v2 = QStringLiteral(VPLINQ_FIXTURES "/mpeg/id3v2-only-latin1.mp3");
    const QString fromV2 = QStringLiteral(u"Caf\u00e9 Band - Latin Title");

    write(programIni(), "[Linux]\r\nid3v2=0\r\n");
    auto form = makeForm();
    SongLists &lists = form->songLists();
    // Adds the file anew on each call and reads the last entry, so the name follows the rule in
    // force at that moment. The same file is added several times, so the list has to accept
    // duplicates.
    const auto nameOf = [&](const QString &file) {
        lists.addSongEntry(SongLists::Target::Available, file, QString(), true);
        return lists.available().at(lists.available().count() - 1).songName;
    };
    // With rule 0 the ID3v2 tag is ignored. There is no other tag and the given name is empty,
    // which leaves the file name without its extension.
    EXPECT_EQ(nameOf(v2), "id3v2-only-latin1");
    EXPECT_TRUE(openSettings(*form, [](TSettingsForm &d) {
        EXPECT_EQ(d.ComboBoxID3v2->currentIndex(), 0);
        EXPECT_EQ(d.ComboBoxID3v2->count(), 3);
        d.ComboBoxID3v2->setCurrentIndex(2);
        d.ButtonSave->click();
    }));
    EXPECT_TRUE(read(programIni()).contains("\r\nid3v2=2\r\n"));
    EXPECT_EQ(form->settings().id3v2, ID3v2Use::Preferred);
    EXPECT_EQ(nameOf(v2), fromV2);
    // Rule 2 prefers ID3v2 even though this file also has an ID3v1 tag.
    EXPECT_EQ(nameOf(both), fromV2);
    EXPECT_TRUE(openSettings(*form, [](TSettingsForm &d) {
        EXPECT_EQ(d.ComboBoxID3v2->currentIndex(), 2);
        d.ComboBoxID3v2->setCurrentIndex(1);
        d.ButtonSave->click();
    }));
    // Rule 1 turns the order round: the ID3v1 tag wins where there is one, and ID3v2 fills in for
    // the file that has no other, as the next line checks.
    EXPECT_EQ(nameOf(both), "Band - V1");
    EXPECT_EQ(nameOf(v2), fromV2);
}

TEST_F(SettingsFormTest, PasswordFieldKeepsReplacesOrRemovesThePassword)
{
    // The spaces around the value aren't part of the password; "legacy pw" without them must
    // unlock.
    write(programIni(), "[Pw]\r\nPassword=  legacy pw \r\n");
    auto form = makeForm();
    // Untouched: the legacy plain value is written in hash form and still unlocks.
    EXPECT_TRUE(openSettings(*form, [](TSettingsForm &d) {
        EXPECT_EQ(d.EditPassword->text(), "********");
        d.ButtonSave->click();
    }));
    QString stored = readIni(programIni()).password;
    EXPECT_TRUE(PasswordHash::isHashForm(stored)) << stored.toStdString();
    EXPECT_FALSE(read(programIni()).contains("legacy"));
    EXPECT_TRUE(form->protection().matches("legacy pw"));

    // Focus selects the placeholder, so typing replaces it; stored trimmed, matched as typed.
    EXPECT_TRUE(openSettings(*form, [](TSettingsForm &d) {
        // The page has to be the current one first, since a widget on a hidden tab can't take the
        // focus. The tab reason matters too, because a line edit selects its contents when entered
        // by the Tab key.
        d.Page->setCurrentWidget(d.TabPassword);
        d.EditPassword->setFocus(Qt::TabFocusReason);
        // Focus may arrive only from the event loop, so the selection is polled for instead of
        // being checked right away.
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.EditPassword->hasSelectedText(); }));
        EXPECT_EQ(d.EditPassword->selectedText(), "********");
        QTest::keyClicks(d.EditPassword, " New pw ");
        // This flag is what tells typed text from the untouched placeholder, which must not be
        // stored as a password.
        EXPECT_TRUE(d.passwordEdited());
        d.ButtonSave->click();
    }));
    stored = readIni(programIni()).password;
    EXPECT_TRUE(PasswordHash::matches("New pw", stored));
    EXPECT_TRUE(form->protection().matches("New pw"));
    // Matching respects case and doesn't trim what it is given, although the stored password was
    // trimmed.
    EXPECT_FALSE(form->protection().matches("new pw"));
    EXPECT_FALSE(form->protection().matches(" New pw "));
    EXPECT_FALSE(form->protection().matches("legacy pw"));

    // Cleared: no password, and Protect refuses to switch protection on.
    EXPECT_TRUE(openSettings(*form, [](TSettingsForm &d) {
        d.EditPassword->clear();
        // Three spaces are trimmed to nothing, so they count as removing the password just like an
        // empty field.
        QTest::keyClicks(d.EditPassword, "   ");
        d.ButtonSave->click();
    }));
    EXPECT_EQ(readIni(programIni()).password, "");
    EXPECT_FALSE(form->protection().hasPassword());
    prompts.answer(Prompts::Ok);
    form->ButtonPassword->click();
    EXPECT_FALSE(form->protection().isActive());
    EXPECT_EQ(prompts.last().title, "Protection is disabled...");
    // Without a password there is no placeholder either.
    EXPECT_TRUE(
        openSettings(*form, [](TSettingsForm &d) { EXPECT_EQ(d.EditPassword->text(), ""); }));
}

// Each box of "don't allow this without pw:" stands for its own action: ticked alone and saved,
// exactly that action is protected, at once and in the file under its key.
TEST_F(SettingsFormTest, EachProtectionBoxProtectsItsOwnAction)
{
    // The caption finds the box and the key finds the entry in [Pw]. They often differ: "add
    // directory" is stored as "Add dir".
    const struct
    {
        const char *caption;
        const char *key;
        Protection::Action action;
    } boxes[] = {
        {"exit", "Exit", Protection::Action::Exit},
        {"open playlistfile", "Open Playlistfile", Protection::Action::OpenPlaylistfile},
        {"save to playlistfile", "Save Playlistfile", Protection::Action::SavePlaylistfile},
        {"add directory", "Add dir", Protection::Action::AddDir},
        {"view ID3-Tag", "view ID3-Tag", Protection::Action::ViewID3Tag},
        {"edit ID3-Tag", "edit ID3-Tag", Protection::Action::EditID3Tag},
        {"add selected songs to list", "AddSel", Protection::Action::AddSel},
        {"add all songs to list", "AddAll", Protection::Action::AddAll},
        {"remove selected songs from list", "RemoveSel", Protection::Action::RemoveSel},
        {"remove all songs from list", "RemoveAll", Protection::Action::RemoveAll},
        {"play", "Play", Protection::Action::Play},
        {"pause", "Pause", Protection::Action::Pause},
        {"stop", "Stop", Protection::Action::Stop},
        {"back", "Back", Protection::Action::Back},
        {"next", "Next", Protection::Action::Next},
    };
    write(programIni(), "");
    auto form = makeForm();
    // One form serves all rounds, so a round starts with the box ticked by the one before it,
    // which therefore has to be unticked again.
    for (const auto &box : boxes) {
        SCOPED_TRACE(box.caption);
        EXPECT_TRUE(openSettings(*form, [&](TSettingsForm &d) {
            int found = 0;
            for (QCheckBox *b : d.TabPassword->findChildren<QCheckBox *>()) {
                // Sets every box on the page, ticking the match and clearing the rest. The count
                // then guards against a caption that fits no box or more than one.
                b->setChecked(b->text() == QLatin1String(box.caption));
                found += b->isChecked();
            }
            EXPECT_EQ(found, 1);
            d.ButtonSave->click();
        }));
        IniFile ini(programIni());
        ASSERT_TRUE(ini.load());
        for (const auto &other : boxes) {
            // Both references point into the same array, so equal addresses mean the same row. In
            // the round for "play", Play must be protected and "1" in the file, and the other
            // fourteen must be unprotected and "0".
            const bool on = &other == &box;
            EXPECT_EQ(form->protection().isProtected(other.action), on) << other.key;
            // The fallback "missing" equals neither expected value, so an unticked box has to be
            // written as "0" and not just left out.
            EXPECT_EQ(ini.readString("Pw", other.key, "missing"), on ? "1" : "0") << other.key;
        }
    }
}

TEST_F(SettingsFormTest, FontsAndColoursApplyWhenChosenAndStayAfterCancel)
{
    write(programIni(), "");
    auto form = makeForm();
    const QFont before = form->font();
    const QColor navy(0, 0, 0x80);
    QFont chosen("Monospace", 15);
    chosen.setItalic(true);
    // The answers are used up in the order of the clicks: a font, a colour, then a cancelled font
    // chooser.
    prompts.answerFont(chosen).answerColor(QColor(0x10, 0x20, 0x30)).answerFont(std::nullopt);
    EXPECT_TRUE(openSettings(*form, [&](TSettingsForm &d) {
        d.ButtonMainFont->click();
        EXPECT_EQ(prompts.asked()[0].kind, ScriptedPrompts::Kind::Font);
        EXPECT_EQ(form->font().pointSize(), 15); // at once, the dialog still open
        d.ButtonLeftListColor->click();
        EXPECT_EQ(prompts.asked()[1].kind, ScriptedPrompts::Kind::Color);
        d.ButtonFontRightList->click(); // cancelled: nothing changes
        d.ButtonCancel->click();
    }));
    EXPECT_NE(form->font(), before);
    EXPECT_TRUE(form->font().italic());
    EXPECT_EQ(form->ListViewRight->font().pointSize(), 15); // follows the window's font
    EXPECT_EQ(form->ListViewLeft->palette().color(QPalette::Base), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(form->PlayerMainPanel_->ButtonSong->palette().color(QPalette::ButtonText), navy);
    EXPECT_EQ(read(programIni()), ""); // cancelled: the file is untouched

    // A later save writes them; controls still on their system colour are written negative.
    EXPECT_TRUE(openSettings(*form, [](TSettingsForm &d) { d.ButtonSave->click(); }));
    IniFile ini(programIni());
    ini.load();
    // As 32 bits this is 0x8000000F, and the value on the next line is 0x80000005. The set high
    // bit is what makes both negative.
    EXPECT_EQ(ini.readString("Style", "mainbackgrd"), "-2147483633");
    EXPECT_EQ(ini.readString("Style", "rightlistbackgrd"), "-2147483643");
    // Red is in the lowest byte and blue in the highest: the chosen colour (0x10, 0x20, 0x30)
    // becomes 0x302010.
    EXPECT_EQ(ini.readInteger("Style", "leftlistbackgrd"), 0x302010);
    // By the same byte order navy, with blue 0x80, is 0x800000, which is 8388608 in decimal.
    EXPECT_EQ(ini.readString("Style", "playerfontcolor"), "8388608");
    EXPECT_TRUE(ini.readString("Style", "mainfont")->startsWith("-2147483640;15;0;1;0;0;"));

    // The highlighted font colour reaches the song button and the five labels.
    prompts.answerColor(QColor(0xC0, 0, 0));
    EXPECT_TRUE(openSettings(*form, [](TSettingsForm &d) { d.ButtonHlFontColor->click(); }));
    auto *p = form->PlayerMainPanel_;
    EXPECT_EQ(p->ButtonSong->palette().color(QPalette::ButtonText), QColor(0xC0, 0, 0));
    for (QLabel *l : {p->LabelInfo, p->LabelNow, p->LabelRem, p->LabelTotal, p->ScrollPosLabel})
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(0xC0, 0, 0));
}

TEST_F(SettingsFormTest, MissingFileAsksAndKeepsTheDialogOpenUnlessYes)
{
    // No ini file is written beforehand, which is what makes the save ask.
    auto form = makeForm();
    // The first click on Save meets Cancel and must leave everything as it was; the second meets
    // Yes, creates the file and only then applies the settings.
    prompts.answer(Prompts::Cancel).answer(Prompts::Yes);
    EXPECT_TRUE(openSettings(*form, [&](TSettingsForm &d) {
        d.CheckBoxDragNDrop->setChecked(false);
        d.ButtonSave->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(form->ListViewLeft->dragEnabled()); // nothing applied
        EXPECT_FALSE(QFileInfo::exists(form->settingsFileName()));
        d.ButtonSave->click();
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(prompts.count(), 2);
    EXPECT_EQ(prompts.asked()[0].text,
              "Can't find Inifile.\nCreate a new one?\n\n" + form->settingsFileName());
    EXPECT_FALSE(form->ListViewLeft->dragEnabled());
    EXPECT_TRUE(QFileInfo::exists(form->settingsFileName()));
}

TEST_F(SettingsFormTest, EnterRightAfterOpeningCancelsElsewhereItSaves)
{
    const QByteArray before = "[Main]\r\nzoom=0\r\n";
    write(programIni(), before);
    auto form = makeForm();
    EXPECT_TRUE(openSettings(*form, [](TSettingsForm &d) {
        ASSERT_EQ(d.focusWidget(), d.ButtonCancel);
        // Return goes to the focused button, so here it presses Cancel and not Save.
        QTest::keyClick(d.focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }));
    EXPECT_EQ(read(programIni()), before);

    // In any other control but a button Enter is Save.
    EXPECT_TRUE(openSettings(*form, [](TSettingsForm &d) {
        d.CheckBoxZoom->setFocus();
        QTest::keyClick(d.CheckBoxZoom, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }));
    // The file held only [Main] before, so a leading [Playing] section proves that it was written
    // anew. value(0) gives an empty array if there are no headers, so the check fails cleanly
    // instead of reading past the end.
    EXPECT_EQ(sectionHeaders(read(programIni())).value(0), "[Playing]");
}

TEST_F(SettingsFormTest, IntervalFieldsTakeOnly1To32767)
{
    // "99999" stops at 9999 because a fifth 9 would exceed 32767 and is refused as it is typed.
    // Letters and the minus sign are refused in the same way. The empty case follows the one that
    // saved 9999, so its 1 is the lower bound and not the previous value.
    const struct
    {
        const char *typed;
        int saved;
    } cases[] = {{"250", 250}, {"0", 1}, {"99999", 9999}, {"", 1}, {"12ab", 12}, {"-7", 7}};
    write(programIni(), "");
    auto form = makeForm();
    for (const auto &c : cases) {
        EXPECT_TRUE(openSettings(*form, [&](TSettingsForm &d) {
            d.Page->setCurrentWidget(d.TabStyle);
            d.EditPosUpdate->setFocus();
            // The field still holds the value of the previous round; it is emptied so that the
            // typed characters stand alone.
            d.EditPosUpdate->selectAll();
            QTest::keyClick(d.EditPosUpdate, Qt::Key_Delete);
            QTest::keyClicks(d.EditPosUpdate, QString::fromLatin1(c.typed));
            d.ButtonSave->click();
        }));
        EXPECT_EQ(readIni(programIni()).scrollAndPosTime, c.saved) << c.typed;
        // The player must get the corrected value too, not the text as typed.
        EXPECT_EQ(form->MPEGPlayer->TimerFreq(), c.saved) << c.typed;
    }
}

TEST_F(SettingsFormTest, ReopensOnTheTabItClosedOn)
{
    auto form = makeForm();
    EXPECT_TRUE(openSettings(*form, [](TSettingsForm &d) {
        // The tab is remembered after Cancel here and after the close box below, so it doesn't
        // depend on a save.
        d.Page->setCurrentIndex(2);
        d.ButtonCancel->click();
    }));
    EXPECT_TRUE(openSettings(*form, [](TSettingsForm &d) {
        EXPECT_EQ(d.Page->currentIndex(), 2);
        d.Page->setCurrentIndex(3);
        d.close(); // the close box
    }));
    EXPECT_TRUE(
        openSettings(*form, [](TSettingsForm &d) { EXPECT_EQ(d.Page->currentIndex(), 3); }));
}

TEST_F(SettingsFormTest, AutoOpenChooserStoresAPlaylistBelowTheProgramFolderRelatively)
{
    // The folder has to exist before a file can be written into it. programDir() is joined without
    // a separator, so it already ends in one.
    ASSERT_TRUE(QDir().mkpath(programDir() + "lists"));
    write(programDir() + "lists/a.m3u", "");
    write(root.filePath("other.m3u"), "");
    auto form = makeForm();
    prompts.answerFile(programDir() + "lists/a.m3u").answerFile(root.filePath("other.m3u"));
    EXPECT_TRUE(openSettings(*form, [&](TSettingsForm &d) {
        d.AutoopenPlaylistButton->click();
        // This reference is used only until the next click; after that the newest question is
        // fetched again.
        const ScriptedPrompts::Question &q = prompts.last();
        EXPECT_EQ(q.file.title, "Chose Playlistfile...");
        EXPECT_EQ(q.file.mode, Prompts::FileRequest::Mode::Open);
        EXPECT_EQ(QDir(q.file.directory), QDir(programDir()));
        // The program folder is replaced by a single leading backslash, and the rest of the path
        // keeps its forward slash. The second file lies outside that folder and stays an absolute
        // path.
        EXPECT_EQ(d.AutoopenPlaylistEdit->text(), "\\lists/a.m3u");
        // The stored form presets the chooser with that file.
        d.AutoopenPlaylistButton->click();
        EXPECT_EQ(QDir(prompts.last().file.directory), QDir(programDir() + "lists"));
        EXPECT_EQ(prompts.last().file.fileName, "a.m3u");
        EXPECT_EQ(d.AutoopenPlaylistEdit->text(), root.filePath("other.m3u"));
    }));
}

TEST_F(SettingsFormTest, HotTrackPaintsTheRowUnderTheMouseAndNeverSelects)
{
    auto form = makeForm();
    SongListView *list = form->ListViewLeft;
    // Three rows give three looks to compare: row 0 gets selected, row 1 lies under the mouse and
    // row 2 stays plain.
    for (const char *name : {"a", "b", "c"})
        form->songLists().available().append(name, song(name));
    form->songLists().flush();
    list->setHotTrack(true);
    // The rows are laid out from the event loop.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return list->visualRect(list->model()->index(1, 0)).isValid(); }));
    list->selectionModel()->select(list->model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);

    const QRect row1 = list->visualRect(list->model()->index(1, 0));
    ASSERT_TRUE(row1.isValid());
    // Item views take mouse events on their viewport, so the position is in viewport coordinates
    // and the event is sent there. sendEvent delivers at once and doesn't take ownership, so
    // hotRow() can be checked directly and the same event sent again later.
    QMouseEvent move(QEvent::MouseMove, row1.center(), list->viewport()->mapToGlobal(row1.center()),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    EXPECT_EQ(list->hotRow(), 1);
    const QImage image = list->viewport()->grab().toImage();
    // Samples one pixel inside the row's corner, to catch the background and not the text.
    const QColor hot = image.pixelColor(row1.left() + 1, row1.top() + 1);
    // One row height further down is the same spot in row 2, which relies on rows of equal height.
    const QColor plain = image.pixelColor(row1.left() + 1, row1.top() + 1 + row1.height());
    const QRect row0 = list->visualRect(list->model()->index(0, 0));
    const QColor selected = image.pixelColor(row0.left() + 1, row0.top() + 1);
    EXPECT_EQ(hot.rgb(), list->hotTrackColor().rgb());
    EXPECT_NE(hot, plain);
    EXPECT_NE(hot, selected);
    // Only the click selected a row.
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(0));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list->viewport(), &leave);
    EXPECT_EQ(list->hotRow(), -1);
    QApplication::sendEvent(list->viewport(), &move);
    EXPECT_EQ(list->hotRow(), 1);
    // Switching the option off must drop the current hot row at once, and the move sent afterwards
    // must not bring it back.
    list->setHotTrack(false);
    EXPECT_EQ(list->hotRow(), -1);
    QApplication::sendEvent(list->viewport(), &move);
    EXPECT_EQ(list->hotRow(), -1);
}

} // namespace
