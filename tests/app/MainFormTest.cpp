/*
 * Runs the real main window against a temporary program folder and current folder. A typical test
 * writes VPlinq.ini or other files first, builds and shows the form, works its buttons and lists,
 * closes it, and reads the settings file back. The order matters: settings are read while the form
 * starts, and the layout is written when it closes. Message boxes go to scripted prompts, so an
 * expected one gets its answer before the step that raises it, and the count shows whether others
 * appeared. Work that finishes in the event loop is waited for, not assumed done.
 */
#include "ui/MainForm.h"

#include "player/MPEGPlayer.h"
#include "settings/IniFile.h"
#include "settings/Protection.h"
#include "ui/CollapseButton.h"
#include "ui/PlayerMainPanel.h"
#include "ui/SongListView.h"

#include "ScriptedPrompts.h"
#include "TestWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the layout passes that resizes and visibility changes have posted.
void settleLayouts()
{
    // A layout pass can resize child widgets, whose own layouts then post new requests. One round
    // would leave nested panels at their old sizes, so the rounds are repeated.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// The folders and the prompts belong to the fixture, while the forms are locals of the test
// bodies. A form is therefore gone before the prompts it was given and before its folders are
// deleted, and no test sees the files of another.
class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on half-made
        // folders.
        ASSERT_TRUE(root.isValid());
        // The decoder library lives beside the program, as it does after a build.
        ASSERT_TRUE(TestWindow::makeProgramFolder(programDir(), QStringLiteral(VPLINQ_BIN_DIR)));
        ASSERT_TRUE(QDir().mkpath(cwdDir()));
    }

    // Ends in a slash, so file names are appended directly; cwdDir() has none and its users add
    // it.
    QString programDir() const { return root.filePath("prog") + "/"; }
    QString cwdDir() const { return root.filePath("cwd"); }
    QString programIni() const { return programDir() + "VPlinq.ini"; }

    // Replaces the whole file. The bytes go out as given, without text mode, so the line ends in a
    // test are the ones on disk. A failed ASSERT leaves only this helper, not the test that called
    // it.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // ASSERT needs a function returning void, so a failed open is noted with EXPECT and an empty
    // array comes back.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // With show false the form is only constructed: the first activation has not run, so neither
    // the decoder library nor a playlist has been loaded through it. With show true it returns
    // after the activation, with the layouts settled, so sizes can be compared at once.
    std::unique_ptr<TMainForm> makeForm(bool show = true)
    {
        auto form = TestWindow::create(root, programDir(), cwdDir(), prompts);
        if (show) {
            // The first activation runs from the event loop.
            EXPECT_TRUE(TestWindow::showUntilActivated(*form));
            settleLayouts();
        }
        return form;
    }

    QTemporaryDir root;
    ScriptedPrompts prompts;
};

TEST_F(MainFormTest, ShowsBothListsTheMemoAndTheDesignState)
{
    // The memo panel appears only when this file exists in the program folder, so it has to be
    // there before the form is made.
    write(programDir() + "Memo.txt", "Welcome\r\nto the jukebox\r\n");
    auto form = makeForm();
    EXPECT_EQ(form->windowTitle(), "Vorlix-Plinq");
    EXPECT_TRUE(form->firstActivationDone());
    EXPECT_EQ(form->PanelLeftCaption->text(), "avaible songs:");
    EXPECT_EQ(form->PanelRightCaption->text(), "play this songs:");
    for (SongListView *list : {form->ListViewLeft, form->ListViewRight}) {
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), "Songname");
        EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), "Filename");
        EXPECT_EQ(list->header()->sectionSize(0), 400);
        EXPECT_EQ(list->header()->sectionSize(1), 450);
    }
    EXPECT_EQ(form->ListViewLeft->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(form->ListViewRight->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(form->MemoPanel->isVisible());
    EXPECT_EQ(form->Memo->toPlainText(), "Welcome\nto the jukebox\n");
    EXPECT_TRUE(form->Memo->isReadOnly());
    EXPECT_EQ(form->PanelRight->width(), 304);
    // "flatpeakpanel" defaults to on: the peak strip starts collapsed.
    EXPECT_TRUE(form->PlayerMainPanel_->PeakFlatButton->isChecked());
    EXPECT_FALSE(form->PlayerMainPanel_->PeakPanel2->isVisible());
    // The strips from top to bottom: song 21, collapsed peak 8, position 32, player 44, and 2 more
    // for the panel itself, 107 in all.
    EXPECT_EQ(form->PlayerMainPanel_->height(), 21 + 8 + 32 + 44 + 2);
    // Both lists are empty, so there is nothing to play or to step to.
    for (QToolButton *b : {form->PlayerMainPanel_->ButtonPlay, form->PlayerMainPanel_->ButtonBack,
                           form->PlayerMainPanel_->ButtonNext})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(form->PlayerMainPanel_->ButtonRandom->isChecked());
    EXPECT_EQ(prompts.count(), 0);
}

TEST_F(MainFormTest, WithoutMemoFileTheMemoPanelStaysHidden)
{
    auto form = makeForm();
    EXPECT_FALSE(form->MemoPanel->isVisible());
}

TEST_F(MainFormTest, ReadsSettingsFromTheCurrentFolderFirst)
{
    // The two files disagree on Random, and on is also the default. An unchecked button therefore
    // proves that the current folder's file was used, and that section and key are matched without
    // regard to case or surrounding blanks.
    write(programIni(), "[Playing]\r\nRandom=1\r\n");
    write(cwdDir() + "/VPlinq.ini", "[playing]\r\n  random =  0 \r\n");
    auto form = makeForm();
    EXPECT_EQ(form->settingsFileName(), QDir(cwdDir()).absoluteFilePath("VPlinq.ini"));
    EXPECT_FALSE(form->PlayerMainPanel_->ButtonRandom->isChecked());
    // every other key keeps its default
    EXPECT_TRUE(form->settings().autostart);
    EXPECT_TRUE(form->settings().dragDrop);
}

TEST_F(MainFormTest, AppliesListAndWindowSettings)
{
    // Numbers may be hexadecimal: 0x3C is 60 and 0x1F4 is 500. Colours keep red in the lowest
    // byte, so 255 is pure red. The negative mainbackgrd is a system colour with 0x0F in its low
    // byte; taken as a plain colour it would give the dark red (15, 0, 0) ruled out at the end.
    write(programIni(),
          "[Main]\r\nleft=0x3C\r\ntop=40\r\nwidth=700\r\nheight=0x1F4\r\nsplitter1=250\r\n"
          "dragdrop=yes\r\nleftlisttitles=0\r\nrightlistheaders=0\r\nflatItemsPanel=1\r\n"
          "[Style]\r\nmainbackgrd=-2147483633\r\nleftlistbackgrd=255\r\n");
    auto form = makeForm();
    EXPECT_EQ(form->pos(), QPoint(60, 40));
    EXPECT_EQ(form->size(), QSize(700, 500));
    EXPECT_EQ(form->PanelRight->width(), 250);
    EXPECT_TRUE(form->ListViewLeft->dragEnabled()); // not a number: the default, on
    // The title and the column headers are separate settings: the left list loses its title but
    // keeps its headers, the right list loses its headers.
    EXPECT_FALSE(form->PanelLeftCaption->isVisible());
    EXPECT_TRUE(form->ListViewLeft->header()->isVisible());
    EXPECT_FALSE(form->ListViewRight->header()->isVisible());
    EXPECT_TRUE(form->ItemsPanelFlatButton->isChecked());
    EXPECT_EQ(form->ItemsPanel->width(), 8);
    EXPECT_EQ(form->ListViewLeft->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_NE(form->palette().color(QPalette::Window),
              QColor(0x0F, 0, 0)); // system colour not applied
}

TEST_F(MainFormTest, CenterIgnoresTheStoredPosition)
{
    // The form is not shown, so the position is the one computed at construction, before a window
    // manager could move it. On a work area of 800 by 800 it would be (100, 200).
    write(programIni(), "[Main]\r\ncenter=1\r\nleft=5\r\ntop=5\r\nwidth=600\r\nheight=400\r\n");
    auto form = makeForm(false);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(form->pos(), QPoint((screen.width() - 600) / 2, (screen.height() - 400) / 2));
}

TEST_F(MainFormTest, ClosingWritesOnlyTheLayoutKeysAndKeepsEveryOtherLine)
{
    // The file mixes lines that closing must change (Random, width, flatpeakpanel) with lines it
    // must leave alone: a comment, a key outside the layout, unchanged positions and a font value
    // that cannot be read.
    const QByteArray original =
        "; my settings\r\n[Playing]\r\nAutostart=0\r\nRandom = 1\r\n\r\n"
        "[Main]\r\nleft=60\r\ntop=50\r\nwidth=640\r\nheight=480\r\n"
        "flatpeakpanel=1\r\nsplitter1=304\r\n\r\n[Style]\r\nmainfont=broken\r\n";
    write(programIni(), original);
    auto form = makeForm();
    form->PlayerMainPanel_->ButtonRandom->setChecked(false);
    // The handler toggles. The file starts the strip collapsed, so one call opens it and the
    // stored 1 has to become 0.
    form->PeakFlatButton_OnClick(); // restore the peak strip
    form->resize(660, 480);
    ASSERT_TRUE(form->close());

    const QByteArray written = read(programIni());
    IniFile ini(programIni());
    ASSERT_TRUE(ini.load());
    // The default of -1 tells a key that is missing from one stored as 0. This matters for
    // splitter2 and the fold keys below, which the original file does not have and closing adds.
    EXPECT_EQ(ini.readInteger("Main", "width", -1), 660);
    EXPECT_EQ(ini.readInteger("Main", "height", -1), 480);
    EXPECT_EQ(ini.readBool("Main", "flatpeakpanel", true), false);
    EXPECT_EQ(ini.readBool("Playing", "Random", true), false);
    EXPECT_EQ(ini.readInteger("Main", "splitter2", -1), 82);
    for (const char *key :
         {"flatButtonPanel", "flatPanelLeftCaption", "flatPanelRightCaption", "flatItemsPanel",
          "flatmemo", "flatsongpanel", "flatpospanel", "flatplayerpanel"})
        EXPECT_EQ(ini.readInteger("Main", key, -1), 0) << key;
    // Untouched lines keep their bytes.
    for (const QByteArray &line :
         {QByteArray("; my settings\r\n"), QByteArray("Autostart=0\r\n"), QByteArray("left=60\r\n"),
          QByteArray("top=50\r\n"), QByteArray("splitter1=304\r\n"),
          QByteArray("[Style]\r\nmainfont=broken\r\n")})
        EXPECT_TRUE(written.contains(line)) << line.toStdString();
    EXPECT_FALSE(written.contains("width=640"));
    // The last playlist is stored only when AutoopenPlaylistSave asks for it, so its key must not
    // turn up in a file without that setting.
    EXPECT_FALSE(written.contains("AutoopenPlaylist"));
    EXPECT_EQ(prompts.count(), 0);
}

TEST_F(MainFormTest, ClosingStoresEachPanelsFoldUnderItsOwnKey)
{
    // Panel i folds in round k when bit k of i + 1 is set, so any two keys differ in some round
    // and a key written for another panel shows.
    write(programDir() + "Memo.txt", "memo");
    const char *keys[] = {
        "flatButtonPanel", "flatPanelLeftCaption", "flatPanelRightCaption", "flatItemsPanel",
        "flatmemo",        "flatsongpanel",        "flatpeakpanel",         "flatpospanel",
        "flatplayerpanel"};
    // Four rounds are enough because the highest number, 9, is 1001 in binary. Panel 0 has number
    // 1 and folds in round 0 only; panel 8 has number 9 and folds in rounds 0 and 3.
    for (int round = 0; round < 4; ++round) {
        // Written anew each round so that no fold carries over from the round before. A file has
        // to exist, since closing without one stores nothing.
        write(programIni(), "[Main]\r\nleft=60\r\n");
        auto form = makeForm();
        auto *p = form->PlayerMainPanel_;
        // Must stay in the order of keys: the same index picks the button here and the key it is
        // stored under.
        QToolButton *buttons[] = {
            form->ButtonPanelFlatButton, form->LeftTitleFlatButton, form->RightTitleFlatButton,
            form->ItemsPanelFlatButton,  form->MemoFlatButton,      p->SongFlatButton,
            p->PeakFlatButton,           p->PosFlatButton,          p->PlayerFlutButton};
        for (int i = 0; i < 9; ++i) {
            // The peak strip starts folded by default, so a button is clicked only when its state
            // differs from the wanted one; clicking regardless would turn that strip the wrong
            // way.
            const bool fold = ((i + 1) >> round) & 1;
            if (buttons[i]->isChecked() != fold)
                buttons[i]->click();
            ASSERT_EQ(buttons[i]->isChecked(), fold) << keys[i];
        }
        ASSERT_TRUE(form->close());
        IniFile ini(programIni());
        ASSERT_TRUE(ini.load());
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(ini.readBool("Main", keys[i], false), bool(((i + 1) >> round) & 1))
                << keys[i] << " in round " << round;
    }
}

TEST_F(MainFormTest, ClosingWhileMaximizedOrMinimizedKeepsTheStoredGeometry)
{
    const QByteArray geometry = "left=60\r\ntop=50\r\nwidth=640\r\nheight=480\r\n";
    for (Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowMinimized}) {
        write(programIni(), "[Main]\r\n" + geometry + "flatmemo=0\r\n");
        auto form = makeForm();
        form->move(10, 12); // stored if the window counted as normal at close
        form->setWindowState(state);
        // The change of state may take effect only after a turn of the event loop. Closing earlier
        // could still find a normal window, and the moved position would be stored.
        QTRY_VERIFY(form->windowState() & state);
        ASSERT_TRUE(form->close());
        const QByteArray written = read(programIni());
        // The four lines are searched for as one block, so a changed value, a changed order or a
        // line put between them fails.
        EXPECT_TRUE(written.contains(geometry)) << "state " << int(state) << ":\n"
                                                << written.toStdString();
    }
}

TEST_F(MainFormTest, ExitStoresTheLastPlaylistOnlyWithAutoopenPlaylistSave)
{
    const QString list = root.filePath("list.m3u");
    write(list, VPLINQ_FIXTURES "/mpeg/both-tags.mp3\r\n");
    for (bool save : {false, true}) {
        write(programIni(),
              QByteArray("[Playing]\r\nAutoopenPlaylistSave=") + (save ? "1" : "0") + "\r\n");
        // makeForm() passes no command line, so the form is built here from its options, shown and
        // waited for by hand.
        TMainForm::Options o = TestWindow::options(root, programDir(), cwdDir(), prompts);
        o.arguments = {list};
        TMainForm form(o);
        form.showForStartState();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(form.firstActivationDone());
        // The list has to be loaded before closing, or there would be no last playlist to store
        // and the case with saving on would fail.
        QTRY_COMPARE(form.songLists().available().count(), 1);
        ASSERT_TRUE(form.close());
        IniFile ini(programIni());
        ASSERT_TRUE(ini.load());
        // value_or turns a missing key into an empty text, so without saving both a missing and an
        // empty entry pass.
        EXPECT_EQ(ini.readString("Playing", "AutoopenPlaylist").value_or(QString()),
                  save ? QDir::cleanPath(list) : QString())
            << "AutoopenPlaylistSave=" << save;
    }
}

TEST_F(MainFormTest, MaximizedAndFullScreenStartsWriteNothing)
{
    // 7 lies outside 0 to 4 and starts as full screen does. In these states the file must stay the
    // same to the byte, even though a button and a fold were changed.
    for (const char *state : {"3", "4", "7"}) {
        const QByteArray original = QByteArray("[Main]\r\nstate=") + state + "\r\n";
        write(programIni(), original);
        auto form = makeForm();
        form->PlayerMainPanel_->ButtonRandom->setChecked(false);
        form->MemoFlatButton_OnClick();
        ASSERT_TRUE(form->close());
        EXPECT_EQ(read(programIni()), original) << "state " << state;
    }
}

// Closing updates a settings file that is there but does not create one here, neither in the
// program folder nor in the current one. The case of a program folder that cannot be written to,
// where the user's own file is created, is tested further down.
TEST_F(MainFormTest, NoSettingsFileMeansNothingIsWritten)
{
    auto form = makeForm();
    ASSERT_TRUE(form->close());
    EXPECT_FALSE(QFileInfo::exists(programIni()));
    EXPECT_FALSE(QFileInfo::exists(cwdDir() + "/VPlinq.ini"));
}

TEST_F(MainFormTest, ProtectedExitKeepsTheWindowOpen)
{
    const QByteArray original = "[Main]\r\nwidth=640\r\n";
    write(programIni(), original);
    auto form = makeForm();
    form->protection().setActive(true);
    prompts.answer(Prompts::Ok);
    // The refusal must come before anything is written, so besides the window staying open the
    // file is compared with its original.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().title, "Not allowed...");
    EXPECT_EQ(prompts.last().text, "Need first to deactivate the pw-protection.");
    EXPECT_EQ(read(programIni()), original);
    form->protection().setActive(false);
    EXPECT_TRUE(form->close());
}

TEST_F(MainFormTest, CollapseHandlersFoldAndRestorePanels)
{
    write(programDir() + "Memo.txt", "memo");
    auto form = makeForm();
    auto *p = form->PlayerMainPanel_;

    // The peak strip is already collapsed at the start, so three calls collapse all four: 4 times
    // 8 plus 2 is 34.
    form->SongFlatButton_OnClick();
    form->PosFlatButton_OnClick();
    form->PlayerFlatButton_OnClick();
    EXPECT_EQ(p->height(), 34); // all four strips collapsed
    // A collapsed strip shows nothing but its button, still at the strip's left edge.
    const auto buttonsAtTheLeftEdge = [&] {
        settleLayouts();
        for (QWidget *b : {(QWidget *)p->SongFlatButton, (QWidget *)p->PeakFlatButton,
                           (QWidget *)p->PosFlatButton, (QWidget *)p->PlayerFlutButton})
            EXPECT_LE(b->x(), 2) << b->objectName().toStdString();
    };
    buttonsAtTheLeftEdge();
    // A second call opens the player strip again, from 8 to 44, while the other three stay at 8.
    form->PlayerFlatButton_OnClick();
    EXPECT_EQ(p->height(), 8 + 8 + 8 + 44 + 2);
    EXPECT_FALSE(p->PlayerFlutButton->isChecked());
    form->SongFlatButton_OnClick();
    form->PeakFlatButton_OnClick();
    form->PosFlatButton_OnClick();
    buttonsAtTheLeftEdge();
    EXPECT_GT(p->ButtonSong->width(), p->width() / 2); // the song name has the strip's width

    form->LeftTitleFlatButton_OnClick();
    EXPECT_TRUE(form->PanelLeftCaption->text().isEmpty());
    EXPECT_EQ(form->PanelLeftCaption->height(), 10);
    form->LeftTitleFlatButton_OnClick();
    EXPECT_EQ(form->PanelLeftCaption->text(), "avaible songs:");

    // The memo comes back at the height it was dragged to.
    QList<int> sizes = form->Splitter1->sizes();
    const int total = sizes[0] + sizes[1];
    // The sum of both parts stays as it was, so the splitter only moves the border and does not
    // have to rescale the sizes.
    form->Splitter1->setSizes({total - 140, 140});
    settleLayouts();
    // The height is measured and not taken as 140, because the splitter may adjust a requested
    // size to the limits of its widgets.
    const int dragged = form->MemoPanel->height();
    form->MemoFlatButton_OnClick();
    settleLayouts();
    EXPECT_EQ(form->MemoPanel->height(), 12);
    EXPECT_FALSE(form->Memo->isVisible());
    form->MemoFlatButton_OnClick();
    settleLayouts();
    EXPECT_EQ(form->MemoPanel->height(), dragged);
    EXPECT_TRUE(form->Memo->isVisible());
}

TEST_F(MainFormTest, CommandButtonsShareTheRowEqually)
{
    auto form = makeForm();
    form->ButtonPanel->resize(592, form->ButtonPanel->height());
    QApplication::processEvents();
    // Of the 592 pixels 575 go to the inner panel. Ten buttons share them at 575 / 10 = 57 each,
    // and the 5 pixels left over widen none of them.
    EXPECT_EQ(form->ButtonPanel1->width(), 575);
    QToolButton *row[] = {form->ButtonExit,   form->ButtonOpen,     form->ButtonAdd,
                          form->ButtonAddDir, form->ButtonSave,     form->ButtonSelect,
                          form->ButtonID3Tag, form->ButtonPassword, form->ButtonOptions,
                          form->ButtonAbout};
    for (std::size_t i = 0; i < std::size(row); ++i) {
        EXPECT_EQ(row[i]->width(), 57) << i;
        if (i > 0) {
            EXPECT_EQ(row[i]->x(), row[i - 1]->x() + 57);
        }
    }
    EXPECT_EQ(form->ButtonExit->text(), "&Exit");
    EXPECT_EQ(form->ButtonExit->toolTip(), "close Vorlix-Plinq [Alt+F4]");
    EXPECT_EQ(form->ButtonAddDir->toolTip(), "add directorycontens [F4]");
}

TEST_F(MainFormTest, ListChangesDriveThePlayerButtonsThroughTheViews)
{
    write(root.filePath("a.mp3"), "x");
    auto form = makeForm();
    SongLists &lists = form->songLists();
    // The last argument is false, so the name is not taken from tags; the file holds a single byte
    // and no song data.
    lists.addSongEntry(SongLists::Target::Available, root.filePath("a.mp3"), {}, false);
    // The entry reaches the views with the next commit of appended rows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->PlayerMainPanel_->ButtonNext->isEnabled(); }));
    // Next is enabled by a song in the available list alone, while Play needs a selected row in
    // the play list.
    EXPECT_FALSE(form->PlayerMainPanel_->ButtonPlay->isEnabled());

    form->ListViewLeft->selectAll();
    // The first list is the one dropped on, the second the one the songs come from. The row that
    // arrives is selected at once, which is what enables Play.
    form->ListView_OnDragDrop(form->ListViewRight, form->ListViewLeft, -1);
    EXPECT_EQ(lists.playList().count(), 1);
    EXPECT_EQ(lists.selectedPlayListRow(), 0);
    EXPECT_TRUE(form->PlayerMainPanel_->ButtonPlay->isEnabled());
}

TEST_F(MainFormTest, FilesDroppedFromAFileManagerArriveInTheListTheyFellOn)
{
    ASSERT_TRUE(QDir().mkpath(root.filePath("drop")));
    write(root.filePath("drop/a.mp3"), "x");
    write(root.filePath("drop/b.mp3"), "x");
    auto form = makeForm();
    SongLists &lists = form->songLists();
    // Plays the part of the desktop: the enter event has to be accepted before the drop is sent.
    // Both go to the viewport, the widget a scrolling view receives drags on, and the mime data
    // stays alive in the lambda until both are handled.
    const auto drop = [](SongListView *view, const QList<QUrl> &urls) {
        QMimeData mime;
        mime.setUrls(urls);
        const QPoint at = view->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view->viewport(), &dropped);
        EXPECT_TRUE(dropped.isAccepted());
    };
    // A dropped folder stands for the songs in it, so one address brings two entries.
    drop(form->ListViewLeft, {QUrl::fromLocalFile(root.filePath("drop"))});
    EXPECT_TRUE(QTest::qWaitFor([&] { return lists.available().count() == 2; }));
    // One local file is enough for the drop to be accepted; the web address beside it is passed
    // over, and the count stays at 1.
    drop(form->ListViewRight, {QUrl::fromLocalFile(root.filePath("drop/b.mp3")),
                               QUrl(QStringLiteral("https://example.org/c.mp3"))});
    EXPECT_TRUE(QTest::qWaitFor([&] { return lists.playList().count() == 1; }));
    EXPECT_EQ(lists.playList().at(0).fileName, root.filePath("drop/b.mp3"));

    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/c.mp3"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &remote, Qt::LeftButton, {});
    QCoreApplication::sendEvent(form->ListViewRight->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted()) << "only local files are taken";
}

TEST_F(MainFormTest, KeepQueueBringsThePlayListBackAfterARestart)
{
    write(programIni(), "[Linux]\r\nkeepqueue=1\r\n");
    write(root.filePath("a.mp3"), "x");
    write(root.filePath("b.mp3"), "x");
    {
        // This form lives in its own block so that it is closed and destroyed, with the queue
        // written, before the second one reads the file.
        auto form = makeForm();
        form->songLists().playList().append("A", root.filePath("a.mp3"));
        form->songLists().playList().append("B", root.filePath("b.mp3"));
        form->songLists().selectInPlayList(1);
        ASSERT_TRUE(form->close());
    }
    EXPECT_TRUE(QFileInfo::exists(programDir() + "VPlinq-queue.m3u"));
    auto again = makeForm();
    SongLists &lists = again->songLists();
    ASSERT_EQ(lists.playList().count(), 2);
    EXPECT_EQ(lists.playList().at(0).songName, "A");
    EXPECT_EQ(lists.selectedPlayListRow(), 1);
    EXPECT_EQ(lists.currentSong(), NoSong) << "playing never starts by itself";
}

TEST_F(MainFormTest, WithoutKeepQueueNoQueueFileIsWritten)
{
    // The settings file exists but has no keepqueue, so this shows that the queue is not kept
    // unless asked for.
    write(programIni(), "[Main]\r\n");
    auto form = makeForm();
    form->songLists().playList().append("A", root.filePath("a.mp3"));
    ASSERT_TRUE(form->close());
    EXPECT_FALSE(QFileInfo::exists(programDir() + "VPlinq-queue.m3u"));
}

TEST_F(MainFormTest, ThePlayingSongIsMarkedInThePlayListAndNamedInTheTitle)
{
    auto form = makeForm();
    // The sound goes to a raw file, so the test plays without needing a sound device.
    form->MPEGPlayer->SetOutFilename(root.filePath("out.raw"));
    form->MPEGPlayer->SetOutputDevice(TOutputDevice::pcmfile);
    SongLists &lists = form->songLists();
    // An entry above the playing one, removed later: the playing song then moves from row 1 to row
    // 0 and the mark has to follow it.
    lists.playList().append("Other", root.filePath("none.mp3"));
    lists.playList().append("Artist - Title",
                            QStringLiteral(VPLINQ_FIXTURES "/playback/tone-full-3s.mp3"));
    // markedRow is itself a callable that the list is given, so it is checked to be set before it
    // is called.
    ASSERT_TRUE(form->ListViewRight->markedRow);
    EXPECT_EQ(form->ListViewRight->markedRow(), -1);
    lists.selectInPlayList(1);
    ASSERT_TRUE(form->PlayerMainPanel_->ButtonPlay->isEnabled());
    form->PlayerMainPanel_->ButtonPlay->click();
    ASSERT_TRUE(form->PlayerMainPanel_->ButtonSong->isEnabled());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Artist - Title \u2014 Vorlix-Plinq"));
    EXPECT_EQ(form->ListViewRight->markedRow(), 1);
    lists.playList().removeAt(0);
    EXPECT_EQ(form->ListViewRight->markedRow(), 0) << "the mark follows the entry";
    form->PlayerMainPanel_->ButtonStop->click();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Vorlix-Plinq"));
    EXPECT_EQ(form->ListViewRight->markedRow(), -1);
}

} // namespace

namespace {

// Makes a folder unwritable for this process: permissions for a normal user; root needs the
// immutable attribute. Returns false when neither works here.
bool lockFolder(const QString &dir)
{
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    // Tries to create a file instead of reading the permission bits, because root may write in
    // spite of them. The probe is removed at once, while the folder still allows it.
    auto writable = [&dir] {
        QFile probe(dir + "/.probe");
        const bool ok = probe.open(QIODevice::WriteOnly);
        if (ok)
            probe.remove();
        return ok;
    };
    if (!writable())
        return true;
    QProcess::execute("chattr", {"+i", dir});
    return !writable();
}

void unlockFolder(const QString &dir)
{
    // The attribute goes first, since a folder marked immutable refuses a change of its
    // permissions. For a folder locked by permissions alone this call has nothing to undo. Without
    // unlocking, the temporary folder could not be emptied at the end of the test.
    QProcess::execute("chattr", {"-i", dir});
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(MainFormTest, AnInstalledProgramKeepsItsLayoutInTheUsersOwnFile)
{
    // Locked before the form is made, because the settings file is chosen at start-up.
    if (!lockFolder(programDir()))
        GTEST_SKIP() << "cannot make a folder unwritable here";
    const QString userIni = root.filePath("config/VPlinq/VPlinq.ini");
    {
        auto form = makeForm();
        EXPECT_EQ(form->settingsFileName(), userIni);
        form->MemoFlatButton->click();
        ASSERT_TRUE(form->close());
    }
    EXPECT_TRUE(QFileInfo(userIni).isFile());
    EXPECT_FALSE(QFileInfo::exists(programIni()));
    auto again = makeForm();
    // The second form has read its settings by now, so the folder can be opened again for the
    // clean-up.
    unlockFolder(programDir());
    EXPECT_TRUE(again->MemoFlatButton->isChecked()) << "the fold was remembered";
    // Qt's permission flags use one hexadecimal digit per class of user, so 0x0077 covers the
    // group and all others.
    EXPECT_EQ(QFileInfo(QFileInfo(userIni).absolutePath()).permissions() & 0x0077, 0)
        << "the folder is the user's alone";
}

TEST_F(MainFormTest, UnwritableSettingsAreReportedOnceAndTheWindowStillCloses)
{
    const QByteArray original = "[Main]\r\nwidth=640\r\n";
    write(programIni(), original);
    auto form = makeForm();
    form->resize(700, 500);
    // Here the folder is locked only after start-up, so the form has already settled on the
    // program folder's file and first meets the failure while closing.
    if (!lockFolder(programDir()))
        GTEST_SKIP() << "cannot make a folder unwritable here";
    prompts.answer(Prompts::Ok);
    // The result is kept and checked after unlocking, so that a failed check cannot leave the
    // folder locked.
    const bool closed = form->close();
    unlockFolder(programDir());
    EXPECT_TRUE(closed);
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Error);
    EXPECT_TRUE(prompts.last().text.contains(programIni())) << prompts.last().text.toStdString();
    EXPECT_EQ(read(programIni()), original);
}

} // namespace

namespace {

TEST_F(MainFormTest, FirstActivationLoadsTheDecoderLibrary)
{
    auto form = makeForm();
    EXPECT_TRUE(form->MPEGPlayer->IsLoaded());
    // The library is looked for in the program folder, where the fixture has put it, and the path
    // keeps its closing slash.
    EXPECT_EQ(form->MPEGPlayer->PathToDLL(), programDir());
    EXPECT_EQ(prompts.count(), 0);
}

TEST_F(MainFormTest, WithoutTheDecoderLibraryTheProgramGoesOn)
{
    ASSERT_TRUE(QFile::remove(programDir() + "libmpegdll.so"));
    // The library is loaded at the first activation, which runs inside makeForm(), so the answer
    // has to be ready before that call.
    prompts.answer(Prompts::Ok);
    auto form = makeForm();
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Error);
    EXPECT_EQ(prompts.last().text, "Can't load MPEG library");
    EXPECT_FALSE(form->MPEGPlayer->IsLoaded());
    EXPECT_NE(form->analyser(), nullptr); // adding songs still reads tags
    EXPECT_TRUE(form->close());
}

TEST_F(MainFormTest, SongsAreNamedFromTheirTagsThroughTheSharedAnalyser)
{
    auto form = makeForm();
    ASSERT_NE(form->analyser(), nullptr);
    SongLists &lists = form->songLists();
    const QString tagged = QStringLiteral(VPLINQ_FIXTURES "/mpeg/both-tags.mp3");
    const QString untagged = QStringLiteral(VPLINQ_FIXTURES "/mpeg/cbr128-stereo-44k.mp3");
    // The last argument decides whether tags are read. With true the tag's artist and title win
    // over the given name, with false the given name stays. A file without tags and without a
    // given name is called after its file name, less the extension.
    lists.addSongEntry(SongLists::Target::Available, tagged, "given", true);
    lists.addSongEntry(SongLists::Target::Available, tagged, "given", false);
    lists.addSongEntry(SongLists::Target::Available, untagged, "", true);
    ASSERT_EQ(lists.available().count(), 3);
    EXPECT_EQ(lists.available().at(0).songName, "Band - Both Tags");
    EXPECT_EQ(lists.available().at(1).songName, "given");
    EXPECT_EQ(lists.available().at(2).songName, "cbr128-stereo-44k");
    EXPECT_EQ(prompts.count(), 0);
}

} // namespace

namespace {

TEST_F(MainFormTest, CommandLinePlaylistIsReadAtTheFirstActivation)
{
    // A path with a blank, given unquoted: two arguments that join into one name.
    ASSERT_TRUE(QDir().mkpath(root.filePath("My Music")));
    const QString list = root.filePath("My Music/list.m3u");
    // The first song takes its name from the line above it, the second has no such line, and the
    // third does not exist and is left out without a message. Three entries therefore give two
    // rows.
    write(list, "#EXTM3U\r\n#EXTINF:3,Given Title\r\n" VPLINQ_FIXTURES
                "/mpeg/cbr128-stereo-44k.mp3\r\n" VPLINQ_FIXTURES
                "/mpeg/id3v1-only.mp3\r\nmissing.mp3\r\n");
    TMainForm::Options o = TestWindow::options(root, programDir(), cwdDir(), prompts);
    o.arguments = list.split(' ');
    // Makes sure that the blank in "My Music" is the only one in the path; a temporary folder with
    // a blank of its own would give more pieces.
    ASSERT_EQ(o.arguments.size(), 2);
    TMainForm form(o);
    form.showForStartState();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(form.firstActivationDone());
    SongLists &lists = form.songLists();
    QTRY_COMPARE(lists.available().count(), 2);
    EXPECT_EQ(lists.available().at(0).songName, "Given Title");
    EXPECT_EQ(lists.available().at(1).fileName, VPLINQ_FIXTURES "/mpeg/id3v1-only.mp3");
    EXPECT_EQ(form.ListViewLeft->model()->rowCount(), 2);
    EXPECT_TRUE(form.PlayerMainPanel_->ButtonNext->isEnabled());
    EXPECT_EQ(prompts.count(), 0);
}

TEST_F(MainFormTest, SongsOpenedFromAFileManagerAreAddedAtTheFirstActivation)
{
    // One argument per song, as a file manager starts the program, or a single song.
    const QString a = VPLINQ_FIXTURES "/mpeg/cbr128-stereo-44k.mp3";
    const QString b = VPLINQ_FIXTURES "/mpeg/id3v1-only.mp3";
    // Two arguments that each name a song must not be joined with a blank as the parts of one path
    // are. The single song checks that a lone argument is not taken for a playlist.
    for (const QStringList &arguments : {QStringList{a, b}, QStringList{b}}) {
        TMainForm::Options o = TestWindow::options(root, programDir(), cwdDir(), prompts);
        o.arguments = arguments;
        TMainForm form(o);
        form.showForStartState();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(form.firstActivationDone());
        SongLists &lists = form.songLists();
        QTRY_COMPARE(lists.available().count(), arguments.size());
        for (int i = 0; i < arguments.size(); ++i)
            EXPECT_EQ(lists.available().at(i).fileName, arguments[i]);
        EXPECT_TRUE(lists.playList().isEmpty());
    }
    EXPECT_EQ(prompts.count(), 0);
}

TEST_F(MainFormTest, AutoOpenPlaylistRelativeToTheProgramFolder)
{
    ASSERT_TRUE(QDir().mkpath(programDir() + "lists"));
    write(programDir() + "lists/a.m3u", VPLINQ_FIXTURES "/mpeg/both-tags.mp3\r\n");
    // The setting reads \lists\a.m3u: backslashes count as folder separators, and the leading one
    // means the program folder, not the root of the file system.
    write(programIni(), "[Playing]\r\nAutoopenPlaylist=\\lists\\a.m3u\r\n");
    auto form = makeForm();
    QTRY_COMPARE(form->songLists().available().count(), 1);
    EXPECT_EQ(form->songLists().available().at(0).fileName, VPLINQ_FIXTURES "/mpeg/both-tags.mp3");
}

} // namespace
