/*
 * Drives the ID3 tag dialog through its real widgets on fixture files and compares the widgets,
 * the questions asked and the bytes left in the file. The dialog asks its questions through the
 * scripted prompts while a click or its own construction is still running, so each answer must be
 * queued before the step that raises the question. Tests that save work on a copy or on a file
 * built in the temporary folder, because the fixtures are shared. The last test starts a separate
 * probe program instead, since file permissions have to be tried as a user who lacks them.
 */
#include "ui/ID3TagForm.h"

#include "mpeg/Genres.h"
#include "mpeg/MPEGAudio.h"

#include "ScriptedPrompts.h"
#include "TagFiles.h"
#include "Unprivileged.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace TagFiles;

namespace {

// Types characters that have no key of their own, as an input method would.
void typeText(QWidget *widget, const QString &text)
{
    // The key code is 0, so the line edit has just the event's text to go by. Sending one event
    // per character lets the field refuse one and still take the next.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
    }
}

// The folder and the prompts belong to the fixture object, so they outlive the forms, which are
// locals of the test bodies.
class ID3TagFormTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Returns a form that is shown and active, because the fields are not filled before the dialog
    // is shown. The checks are EXPECT, as ASSERT cannot be used in a function that returns a
    // value. A question asked during construction takes its answer from the queue here, so that
    // answer must be queued before the call.
    std::unique_ptr<TID3TagForm> make(const QString &file, const QString &song = "Song",
                                      bool saveAllowed = true)
    {
        auto form = std::make_unique<TID3TagForm>(song, file, prompts, nullptr, saveAllowed);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
};

TEST_F(ID3TagFormTest, FillsEveryLineOfATaggedFile)
{
    const QString file = fixture("with-tag.mp3");
    auto form = std::make_unique<TID3TagForm>("Song", file, prompts, nullptr, true);
    // Nothing is filled before the dialog is shown.
    EXPECT_EQ(form->LabelLength->text(), "...");
    EXPECT_EQ(form->GroupBoxID3Tag->title(), "ID3-Tag:");
    EXPECT_FALSE(form->EditArtist->isEnabled());
    EXPECT_FALSE(form->ButtonSave->isEnabled());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    EXPECT_EQ(form->windowTitle(), "with-tag.mp3");
    EXPECT_EQ(form->GroupBoxFileInfos->title(), "Fileinfos:");
    // The megabyte figure is left empty for a file this small: 17263 bytes are about 0.02 MB.
    // LengthShowsMegabytesWithTheLocalesSeparator covers a file large enough to show one.
    EXPECT_EQ(form->LabelLength->text(), "17263 ( MB)");
    EXPECT_EQ(form->LabelDuration->text(), "00:00:01 (1 sec)");
    EXPECT_EQ(form->LabelVersion->text(), "1.0");
    EXPECT_EQ(form->LabelLayer->text(), "III");
    EXPECT_EQ(form->LabelSampleRate->text(), "44100Hz");
    EXPECT_EQ(form->LabelBitRate->text(), "128kbps");
    EXPECT_EQ(form->LabelMode->text(), "Single-Channel");
    EXPECT_EQ(form->LabelCopyrighted->text(), "No");
    EXPECT_EQ(form->LabelOrginal->text(), "Yes");
    EXPECT_EQ(form->LabelErrorProtection->text(), "No");
    EXPECT_EQ(form->LabelValied->text(), "Yes");
    EXPECT_EQ(form->LabelFirstValidHeader->text(), "0");
    // An MPEG 1 Layer III frame takes 144 * bit rate / sample rate bytes: 144 * 128000 / 44100 =
    // 417.96, cut to 417.
    EXPECT_EQ(form->LabelFrameSize->text(), "417");
    EXPECT_EQ(form->LabelModified->text(),
              QFileInfo(file).lastModified().toString("dd.MM.yy hh:mm:ss"));
    EXPECT_EQ(form->GroupBoxID3Tag->title(), "ID3-Tag (tag is present):");
    EXPECT_EQ(form->EditArtist->text(), "Tagged Artist");
    EXPECT_EQ(form->EditTitle->text(), "Tagged Title");
    EXPECT_EQ(form->EditAlbum->text(), "Tagged Album");
    EXPECT_EQ(form->EditYear->text(), "2001");
    EXPECT_EQ(form->EditTrack->text(), "5");
    EXPECT_EQ(form->EditComment->text(), "a comment");
    EXPECT_EQ(form->ComboBoxGenre->currentText(), "Jazz");
    for (QWidget *w : std::initializer_list<QWidget *>{
             form->EditArtist, form->EditTitle, form->EditAlbum, form->EditYear, form->EditTrack,
             form->EditComment, form->ComboBoxGenre, form->ButtonSave, form->ButtonReload,
             form->ButtonClear})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // One entry more than there are genres: "<Unknown>" stands first and the names follow in
    // sorted order, so an index in this list is not a genre number.
    EXPECT_EQ(form->ComboBoxGenre->count(), Genres::Count + 1);
    EXPECT_EQ(form->ComboBoxGenre->itemText(0), "<Unknown>");
    EXPECT_EQ(form->ComboBoxGenre->itemText(1), "A capella");
    EXPECT_EQ(form->ComboBoxGenre->maxVisibleItems(), 15);
    EXPECT_EQ(form->ButtonSave->text(), "&Save");
    EXPECT_EQ(form->ButtonCancel->text(), "&Cancel");
    EXPECT_EQ(form->ButtonReload->text(), "reload");
    EXPECT_EQ(form->ButtonClear->text(), "clear");
    EXPECT_EQ(prompts.count(), 0);

    // Enter in an edit box presses Save.
    form->EditArtist->setFocus();
    // Cancel matters here: the form has the shared fixture itself open, not a copy, and Yes would
    // write to it.
    prompts.answer(Prompts::Cancel);
    QTest::keyClick(form->EditArtist, Qt::Key_Return);
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().text, "Are you sure you want to write ID3-Tag to this file?");
    // Enter on "clear" or "reload" presses that button, not Save.
    form->ButtonClear->setFocus();
    QTest::keyClick(form->ButtonClear, Qt::Key_Return);
    EXPECT_EQ(form->EditArtist->text(), "");
    form->ButtonReload->setFocus();
    QTest::keyClick(form->ButtonReload, Qt::Key_Return);
    EXPECT_EQ(form->EditArtist->text(), "Tagged Artist");
    // Still the one question from the first Enter, so neither of the two button presses reached
    // Save.
    EXPECT_EQ(prompts.count(), 1);
}

TEST_F(ID3TagFormTest, VbrAndInvalidAndMissingFiles)
{
    auto vbr = make(fixture("vbr.mp3"));
    EXPECT_EQ(vbr->LabelBitRate->text(), "VBR");
    EXPECT_EQ(vbr->GroupBoxID3Tag->title(), "ID3-Tag (no tag present):");

    // The read-error question comes while the dialog is being created, before it shows.
    const QString invalid = fixture("invalid.mp3");
    // The answer has to be waiting before the constructor runs, as the constructor itself asks the
    // question.
    prompts.answer(Prompts::Ignore);
    auto form = std::make_unique<TID3TagForm>("Song", invalid, prompts, nullptr, true);
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Error);
    EXPECT_EQ(prompts.last().text, "Error openning file: " + invalid);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(form->windowTitle(), "invalid.mp3");
    EXPECT_EQ(form->LabelValied->text(), "No");
    EXPECT_EQ(form->LabelLength->text(), "2480 ( MB)");
    for (QWidget *w : std::initializer_list<QWidget *>{
             form->EditArtist, form->EditTitle, form->EditAlbum, form->EditYear, form->EditTrack,
             form->EditComment, form->ComboBoxGenre, form->ButtonSave})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // These two stay enabled although every field and Save are disabled for a file that is not
    // valid.
    EXPECT_TRUE(form->ButtonReload->isEnabled());
    EXPECT_TRUE(form->ButtonClear->isEnabled());

    prompts.answer(Prompts::Cancel);
    auto missing = make(dir.filePath("gone.mp3"));
    EXPECT_EQ(missing->windowTitle(), "?");
    EXPECT_EQ(missing->LabelModified->text(), "");
    EXPECT_FALSE(missing->ButtonSave->isEnabled());
}

TEST_F(ID3TagFormTest, LengthShowsMegabytesWithTheLocalesSeparator)
{
    // Valid frames at the start, then a hole up to 3,981,312 bytes.
    const QString file = copy("no-tag.mp3", dir.path());
    // truncate() lengthens the file with zero bytes and leaves the frames at the start alone.
    // 3981312 / 1048576 = 3.797, which the label rounds to 3.8.
    ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), 3981312), 0);
    // The default locale belongs to the whole process, so it is kept here and put back before the
    // checks; later tests would otherwise run with the American one. Each form must be made while
    // its locale is set. The labels are compared after the reset, which shows that their text was
    // fixed when they were filled.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto comma = make(file);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto point = make(file);
    QLocale::setDefault(before);
    EXPECT_EQ(comma->LabelLength->text(), "3981312 (3,8 MB)");
    EXPECT_EQ(point->LabelLength->text(), "3981312 (3.8 MB)");
}

TEST_F(ID3TagFormTest, FileWithoutTagTakesItsDefaultsFromTheSongName)
{
    const QString file = copy("no-tag.mp3", dir.path());
    auto form = make(file, "Some Artist - Some Title");
    EXPECT_EQ(form->EditArtist->text(), "Some Artist "); // trimmed before the "-" went
    EXPECT_EQ(form->EditTitle->text(), "Some Title");
    EXPECT_EQ(form->EditAlbum->text(), "");
    EXPECT_EQ(form->ComboBoxGenre->currentText(), "<Unknown>");
    prompts.answer(Prompts::Yes);
    form->ButtonSave->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    // The artist is saved without the trailing space the edit box showed. An empty track is
    // written as 0, and "<Unknown>" as genre 255.
    EXPECT_EQ(read(file).right(128), tag("Some Title", "Some Artist", "", "", "", 0, 255));

    // A name without a "-" cannot be split, so it becomes the title as a whole and the artist gets
    // a placeholder.
    auto plain = make(fixture("no-tag.mp3"), "Just A Name");
    EXPECT_EQ(plain->EditArtist->text(), "[notag]");
    EXPECT_EQ(plain->EditTitle->text(), "Just A Name");
}

TEST_F(ID3TagFormTest, GenresShowAndSaveByTheirNumbers)
{
    const QByteArray body = read(fixture("no-tag.mp3"));
    const QString file = dir.filePath("g.mp3");
    write(file, body + tag("T", "A", "", "", "", 1, 0));
    auto form = make(file);
    // Genre 0 is a real genre and must not be taken for a missing one.
    EXPECT_EQ(form->ComboBoxGenre->currentText(), "Blues");
    // Pick "Rock" (17) in the sorted list, by the user's hand.
    const int rock = form->ComboBoxGenre->findText("Rock");
    ASSERT_GT(rock, 0);
    // Guards the test itself: if the list index were 17 too, saving the index instead of the genre
    // number would go unnoticed.
    EXPECT_NE(rock, 17);
    form->ComboBoxGenre->setFocus();
    form->ComboBoxGenre->setCurrentIndex(rock);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
    // user, so the test emits it.
    Q_EMIT form->ComboBoxGenre->activated(rock);
    prompts.answer(Prompts::Yes);
    form->ButtonSave->click();
    // The genre is the last byte of an ID3v1 tag, and the tag ends the file.
    EXPECT_EQ(quint8(read(file).right(1)[0]), 17);

    write(file, body + tag("T", "A", "", "", "", 1, 200));
    form = make(file);
    EXPECT_EQ(form->ComboBoxGenre->currentText(), "<Unknown>");
    // Changing another field makes the save meaningful while the genre box stays untouched. The
    // box shows "<Unknown>" for 200, yet the byte must remain 200 and not turn into the 255 that a
    // file without a tag gets.
    form->EditTitle->setText("Changed");
    prompts.answer(Prompts::Yes);
    form->ButtonSave->click();
    EXPECT_EQ(quint8(read(file).right(1)[0]), 200) << "an untouched extended genre stays";
}

TEST_F(ID3TagFormTest, EditsSurviveLaterActivationsAndReloadUsesTheAnalyser)
{
    const QString file = copy("with-tag.mp3", dir.path());
    auto form = make(file);
    form->EditArtist->setText("Edited");
    // A message box comes and goes: the dialog is activated again and keeps the edit.
    prompts.answer(Prompts::Cancel);
    form->ButtonSave->click();
    EXPECT_TRUE(form->isVisible());
    // The scripted prompts may open no real window, so the activation that follows a closed
    // message box is sent by hand. Hiding and showing the form then tries the other way in which a
    // refill could overwrite the edit.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(form.get(), &activate);
    form->hide();
    form->show();
    EXPECT_EQ(form->EditArtist->text(), "Edited");

    // Reload shows what the analyser holds, without reading the changed file again.
    write(file, read(fixture("no-tag.mp3")));
    form->ButtonReload->click();
    EXPECT_EQ(form->EditArtist->text(), "Tagged Artist");
    EXPECT_EQ(form->GroupBoxID3Tag->title(), "ID3-Tag (tag is present):");
}

TEST_F(ID3TagFormTest, ClearThenSaveAsksToRemoveEvenWithATrack)
{
    const QString file = copy("with-tag.mp3", dir.path());
    auto form = make(file);
    form->ButtonClear->click();
    for (QLineEdit *e : {form->EditArtist, form->EditTitle, form->EditAlbum, form->EditYear,
                         form->EditTrack, form->EditComment})
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
    EXPECT_EQ(form->ComboBoxGenre->currentText(), "<Unknown>");
    EXPECT_EQ(read(file), read(fixture("with-tag.mp3"))) << "clear writes nothing";
    // A track alone does not count as content: with the text fields empty and no genre chosen,
    // Save still offers to remove the tag.
    form->EditTrack->setText("9");

    prompts.answer(Prompts::Cancel);
    form->ButtonSave->click();
    EXPECT_EQ(prompts.last().text, "Are you sure you want to remove ID3-Tag from this file?");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->EditTrack->text(), "9");

    prompts.answer(Prompts::Yes);
    form->ButtonSave->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // Holds because the two fixtures differ by the tag alone; replacing one of them means
    // replacing both.
    EXPECT_EQ(read(file), read(fixture("no-tag.mp3")));
}

TEST_F(ID3TagFormTest, RefusedSavesKeepOrDropTheEditsAsTheyShould)
{
    const QString file = copy("with-tag.mp3", dir.path());
    auto form = make(file);
    // The track is stored in a single byte, so 300 is out of range. The single question counted
    // below shows that the number is checked before the dialog asks about writing.
    form->EditTrack->setText("300");
    prompts.clear();
    prompts.answer(Prompts::Ok);
    form->ButtonSave->click();
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().text, "Track must be a number from 0 to 255.");
    EXPECT_EQ(form->EditTrack->text(), "300");
    EXPECT_TRUE(form->isVisible());

    // Cancel on the read-only question refills: the edits are gone.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    prompts.answer(Prompts::Cancel);
    form->ButtonSave->click();
    EXPECT_TRUE(prompts.last().text.startsWith("file is readonly: " + file));
    EXPECT_EQ(form->EditTrack->text(), "5");
    EXPECT_EQ(read(file), read(fixture("with-tag.mp3")));

    // Deleting needs write access to the folder, not to the file, so mode 0444 does not prevent
    // it. Unlike the read-only refusal above, the save of a missing file keeps the edits.
    ASSERT_TRUE(QFile::remove(file));
    prompts.answer(Prompts::Ok);
    form->EditArtist->setText("Kept");
    form->ButtonSave->click();
    EXPECT_EQ(prompts.last().text, "file not exists: " + file);
    EXPECT_EQ(form->EditArtist->text(), "Kept");
}

TEST_F(ID3TagFormTest, EditsRefuseWhatTheTagCannotHold)
{
    const QByteArray body = read(fixture("no-tag.mp3"));
    const QString file = dir.filePath("c.mp3");
    // Exactly 30 characters, the full width of an ID3v1 comment. ID3v1.1 puts the track into the
    // last of these bytes when the one before it is zero. Here that byte is '!', so the final 'X'
    // must be read as text and not as track 88.
    const QByteArray thirty = "thirty characters of comment!X";
    write(file, body + tag("T", "A", "", "", thirty, 'X', 12));
    auto form = make(file);
    EXPECT_EQ(form->EditComment->text(), QString::fromLatin1(thirty)) << "never cut when filled";

    // The tag's own artist "A" has to go first, as it would take up one of the 30 places.
    form->EditArtist->clear();
    form->EditArtist->setFocus();
    QTest::keyClicks(form->EditArtist, QString(35, 'a'));
    EXPECT_EQ(form->EditArtist->text(), QString(30, 'a'));
    form->EditTitle->clear();
    // Omega is not in Windows-1252 and is dropped; e acute is, so it stays, as does the "b" typed
    // after the refusal.
    typeText(form->EditTitle, QStringLiteral("a\u03A9b\u00E9"));
    EXPECT_EQ(form->EditTitle->text(), QStringLiteral("ab\u00E9"));
    form->EditYear->clear();
    QTest::keyClicks(form->EditYear, "123456");
    EXPECT_EQ(form->EditYear->text(), "1234");
}

TEST_F(ID3TagFormTest, EditsFollowTheTagsCodePage)
{
    // A Windows-1251 tag read with "detect": Cyrillic is typed and saved, e acute is refused.
    const QString file = dir.filePath("k.mp3");
    // In Windows-1251 the bytes CA E8 ED EE are the four letters of the title expected below.
    write(file, read(fixture("no-tag.mp3")) + tag("\xCA\xE8\xED\xEE", "A", "", "", "", 0, 12));
    // Built directly, because make() has no parameter for the code page.
    TID3TagForm form("Song", file, prompts, nullptr, true, CodePage::detecting());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.EditTitle->text(), QStringLiteral(u"\u041A\u0438\u043D\u043E"));
    form.EditArtist->clear();
    typeText(form.EditArtist, QStringLiteral(u"\u0426\u00E9\u043E\u0439"));
    EXPECT_EQ(form.EditArtist->text(), QStringLiteral(u"\u0426\u043E\u0439"));
    prompts.answer(Prompts::Yes);
    form.ButtonSave->click();
    // The artist starts at byte 33 of the tag, after the 3 bytes "TAG" and the 30 of the title. D6
    // EE E9 are the three Cyrillic letters that were accepted. The length 4 is given explicitly so
    // that the closing zero is compared as well.
    EXPECT_EQ(read(file).right(128).mid(33, 4), QByteArray("\xD6\xEE\xE9\0", 4));
}

TEST_F(ID3TagFormTest, ASongNameTheTagCannotHoldCanBeMendedButNotSaved)
{
    const QString file = copy("no-tag.mp3", dir.path());
    auto form = make(file, QStringLiteral("\u03A9mega - Song"));
    // Text filled in from the song name is not filtered as typing is, so the omega gets into the
    // box.
    EXPECT_EQ(form->EditArtist->text(), QStringLiteral("\u03A9mega "));
    form->EditArtist->setFocus();
    form->EditArtist->end(false);
    // The new "x" is accepted although the text already holds a character the tag cannot store;
    // the second omega is refused. Otherwise the user could not go on editing such a name.
    typeText(form->EditArtist, QStringLiteral("x\u03A9"));
    EXPECT_EQ(form->EditArtist->text(), QStringLiteral("\u03A9mega x")) << "no second omega";

    prompts.answer(Prompts::Ok);
    form->ButtonSave->click();
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().text,
              "Artist holds at most 30 characters of the Windows-1252 code page.");
    EXPECT_EQ(read(file), read(fixture("no-tag.mp3")));

    form->EditArtist->home(false);
    // With the omega deleted, the rest fits the code page and the same Save goes through.
    QTest::keyClick(form->EditArtist, Qt::Key_Delete);
    EXPECT_EQ(form->EditArtist->text(), "mega x");
    prompts.answer(Prompts::Yes);
    form->ButtonSave->click();
    EXPECT_EQ(read(file).right(128).mid(33, 7), QByteArray("mega x\0", 7));
}

TEST_F(ID3TagFormTest, EditProtectionDisablesOnlySave)
{
    auto form = make(fixture("with-tag.mp3"), "Song", false);
    EXPECT_TRUE(form->EditArtist->isEnabled());
    EXPECT_TRUE(form->ComboBoxGenre->isEnabled());
    EXPECT_FALSE(form->ButtonSave->isEnabled());
    // click() does nothing on a disabled button, so no question may have been asked.
    form->ButtonSave->click();
    EXPECT_EQ(prompts.count(), 0);
}

TEST_F(ID3TagFormTest, CancelAndEscapeCloseWithCancel)
{
    auto form = make(fixture("with-tag.mp3"));
    EXPECT_TRUE(form->ButtonCancel->hasFocus());
    form->ButtonCancel->click();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_FALSE(form->isVisible());
    form = make(fixture("with-tag.mp3"));
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

// Runs the dialog probe on a file as "nobody" (as root every file is writable), or as the
// unprivileged user the tests already run as.
std::string probeDialog(const QString &file, const QStringList &answers)
{
    QStringList command;
    // Root has to drop its rights first, so setpriv becomes the program and the probe one of its
    // arguments. For any other user the probe itself stands first in the list.
    if (::geteuid() == 0)
        command << "setpriv"
                << "--reuid=nobody"
                << "--regid=nogroup"
                << "--clear-groups"
                << "--";
    // The build tree may lie where nobody cannot reach.
    const QString program = runnableByEveryone(QStringLiteral(VPLINQ_BIN_DIR "/tags_dialog_probe"));
    EXPECT_FALSE(program.isEmpty());
    command << program << file << answers;
    QProcess p;
    // start() takes the arguments by reference, so it sees the list after takeFirst() has removed
    // the program, whichever argument is evaluated first.
    p.start(command.takeFirst(), command);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
}

// Builds the expected output in the probe's form, with a line break after the last line too.
std::string lines(const QStringList &l)
{
    return (l.join('\n') + '\n').toStdString();
}

TEST_F(ID3TagFormTest, ReadOnlyFilesAsAUserWithoutWriteAccess)
{
    const QByteArray dirPath = QFile::encodeName(dir.path());
    // QTemporaryDir starts with access for its owner alone. 0755 lets the probe's user enter and
    // read, but not create or replace files there.
    ASSERT_EQ(::chmod(dirPath.constData(), 0755), 0);
    const bool root = ::geteuid() == 0;
    // Sets the mode after copying, so the fixture's own mode plays no part. The copy belongs to
    // whoever runs the test; under root that makes it another user's file for the probe.
    const auto withMode = [&](const char *as, mode_t mode) {
        const QString file = copy("with-tag.mp3", dir.path(), QLatin1String(as));
        EXPECT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
        return file;
    };

    // The user's own read-only file, in a folder the user cannot write: written in place.
    const QString own = withMode("own.mp3", 0444);
    if (root) {
        // Gives the file to the account the probe runs as. The number must match the user and
        // group that probeDialog() names to setpriv, since a file's mode can be changed by its
        // owner or by root alone.
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
    } else {
        // The file is the user's own already, so taking write access from the folder is enough to
        // reach the same situation. The mode is put back after the probe, as the temporary folder
        // could not be emptied without it.
        ASSERT_EQ(::chmod(dirPath.constData(), 0555), 0);
    }
    // One "yes" lifts the read-only mode and the other allows the write, which is why the file
    // ends with mode 644.
    EXPECT_EQ(probeDialog(own, {"yes", "yes"}),
              lines({"question: file is readonly: " + own,
                     "question: Are you sure you want to write ID3-Tag to this file?",
                     "closed: yes", "artist: Probe Artist", "mode: 644"}));
    ::chmod(dirPath.constData(), 0755);
    EXPECT_EQ(read(own).right(128).mid(33, 12), "Probe Artist");
    if (!root)
        GTEST_SKIP() << "files of another user need root to be made";

    // Another user's files: the mode cannot be changed, the file cannot be opened for writing.
    const QString theirsReadOnly = withMode("theirs-ro.mp3", 0444);
    // The "ok" closes the warning. The dialog then stays open with the file's own artist, so the
    // typed one is discarded.
    EXPECT_EQ(probeDialog(theirsReadOnly, {"yes", "ok"}),
              lines({"question: file is readonly: " + theirsReadOnly,
                     "warning: Can't remove readonly-attr from file: " + theirsReadOnly,
                     "closed: no", "artist: Tagged Artist", "mode: 444"}));
    const QString theirs = withMode("theirs.mp3", 0644);
    // Mode 644 does not count as read-only, even though this user may not write, so the first
    // question is skipped and the failure appears at the write itself.
    EXPECT_EQ(probeDialog(theirs, {"yes", "ok"}),
              lines({"question: Are you sure you want to write ID3-Tag to this file?",
                     "warning: Error writing ID3-Tag to file: " + theirs, "closed: no",
                     "artist: Tagged Artist", "mode: 644"}));
    EXPECT_EQ(read(theirsReadOnly), read(fixture("with-tag.mp3")));
    EXPECT_EQ(read(theirs), read(fixture("with-tag.mp3")));
}

} // namespace
