#include "FormRig.h"

#include "AccessibleNames.h"

#include "songs/SongLists.h"
#include "ui/AboutForm.h"
#include "ui/AddDirForm.h"
#include "ui/CollapseButton.h"
#include "ui/ID3TagForm.h"
#include "ui/ImageList.h"
#include "ui/LevelBar.h"
#include "ui/PlayerMainPanel.h"
#include "ui/SaveHtmlForm.h"
#include "ui/SelGroupForm.h"
#include "ui/SettingsForm.h"
#include "ui/SongListView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

namespace {

// The initializer does the work: it registers the environment during static initialization, before
// the tests are run, so the theme is gone before the first window is built. GoogleTest takes
// ownership of the object and deletes it.
const auto *const noTheme = ::testing::AddGlobalTestEnvironment(new NoIconTheme);

// Renders at one fixed size and mode so that two icons can be compared with ==. An icon without a
// picture gives a null image.
QImage face(const QIcon &icon, QIcon::State state = QIcon::Off)
{
    return icon.pixmap(16, 16, QIcon::Normal, state).toImage();
}

// One pixel that isn't fully transparent is enough. A null image and a completely transparent one
// both count as drawing nothing, so an icon that merely exists does not pass.
bool drawsSomething(const QIcon &icon, QIcon::State state = QIcon::Off)
{
    const QImage image = face(icon, state);
    if (image.isNull())
        return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

using WindowLookTest = FormRig;

TEST_F(WindowLookTest, EveryPictureOfTheImageListDrawsWithoutAnIconTheme)
{
    // With a theme active, an icon could come from the theme and hide a missing picture of our
    // own.
    ASSERT_TRUE(QIcon::themeName().isEmpty());
    for (int i = 0; i < ImageList::Count; ++i) {
        const auto picture = ImageList::Picture(i);
        EXPECT_TRUE(drawsSomething(ImageList::buttons().icon(picture))) << "picture " << i;
        EXPECT_EQ(face(ImageList::buttons().icon(picture)), face(ImageList::fallback(picture)))
            << "picture " << i;
    }
}

TEST_F(WindowLookTest, NoButtonShowsAnEmptyFace)
{
    auto form = makeForm();
    int checked = 0;
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) {
        // The collapse bars are plain strips; the song button shows the song's name.
        if (qobject_cast<CollapseButton *>(b) || b == form->PlayerMainPanel_->ButtonSong)
            continue;
        // A tool button set to text only has no visible icon, so its text must not be empty
        // instead.
        const auto *tool = qobject_cast<QToolButton *>(b);
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonTextOnly) {
            EXPECT_FALSE(b->text().isEmpty()) << b->objectName().toStdString();
            continue;
        }
        // Counts only the buttons whose icon is examined. The lower bound below, 10 + 4 + 1 + 5 +
        // 1 + 1 = 22, keeps the test from passing when the loop finds few or no buttons.
        ++checked;
        EXPECT_TRUE(drawsSomething(b->icon())) << b->objectName().toStdString();
    }
    // ten commands, four transfers, the group button, five transports, random, clear peaks
    EXPECT_GE(checked, 22);

    // The toggles show one picture up and another down.
    for (QAbstractButton *toggle :
         {static_cast<QAbstractButton *>(form->ButtonPassword),
          static_cast<QAbstractButton *>(form->PlayerMainPanel_->ButtonRandom)}) {
        EXPECT_TRUE(drawsSomething(toggle->icon(), QIcon::On))
            << toggle->objectName().toStdString();
        // QIcon falls back to the picture of the other state when one has none, so drawing
        // something for On proves little. Only a difference between the two faces shows that a
        // separate picture exists.
        EXPECT_NE(face(toggle->icon(), QIcon::On), face(toggle->icon(), QIcon::Off))
            << toggle->objectName().toStdString();
        // A disabled toggle looks disabled in either state.
        for (const auto state : {QIcon::Off, QIcon::On})
            EXPECT_NE(toggle->icon().pixmap(16, QIcon::Disabled, state).toImage(),
                      face(toggle->icon(), state))
                << toggle->objectName().toStdString();
    }
    // Ties the unchecked state to the right picture; the comparisons above would also pass with
    // the two swapped.
    EXPECT_EQ(face(form->ButtonPassword->icon(), QIcon::Off),
              face(ImageList::buttons().icon(ImageList::ProtectUp)));
    EXPECT_EQ(face(form->ButtonSelGroup->icon()), face(form->ButtonSelect->icon()));
}

// A collapse bar is a plain strip framed in the mid colour: the button colour while its panel is
// shown, the dark one while it is folded away, whatever the pointer does.
TEST_F(WindowLookTest, CollapseBarsShowWhetherTheirPanelIsFolded)
{
    auto form = makeForm();
    CollapseButton *bar = form->MemoFlatButton;
    const QPalette &colours = bar->palette();
    // If the palette gave both roles the same colour, the fill could not tell a folded panel from
    // a shown one.
    ASSERT_NE(colours.color(QPalette::Button).rgb(), colours.color(QPalette::Dark).rgb());
    for (const bool folded : {false, true}) {
        SCOPED_TRACE(folded);
        bar->setChecked(folded);
        const QImage image = bar->grab().toImage();
        const QColor fill = colours.color(folded ? QPalette::Dark : QPalette::Button);
        // The fill is sampled at the centre and the frame at the middle of each side. For an image
        // 8 wide and 100 high that is (4, 50) for the fill, and x 0 and 7, y 0 and 99 for the
        // frame.
        const QPoint middle(image.width() / 2, image.height() / 2);
        EXPECT_EQ(image.pixel(middle), fill.rgb());
        for (const QPoint edge : {QPoint(0, middle.y()), QPoint(image.width() - 1, middle.y()),
                                  QPoint(middle.x(), 0), QPoint(middle.x(), image.height() - 1)})
            EXPECT_EQ(image.pixel(edge), colours.color(QPalette::Mid).rgb());
    }
}

// A folded panel's bar is a strip a few pixels wide: its hint says which panel it brings back.
TEST_F(WindowLookTest, CollapseBarsNameTheirPanelInTheirHint)
{
    write(programDir() + "Memo.txt", "memo\r\n");
    auto form = makeForm();
    PlayerMainPanel *p = form->PlayerMainPanel_;
    const std::pair<CollapseButton *, const char *> bars[] = {
        {form->ButtonPanelFlatButton, "the button panel"},
        {form->LeftTitleFlatButton, "the title of the avaible songs"},
        {form->RightTitleFlatButton, "the title of the play list"},
        {form->ItemsPanelFlatButton, "the tool column"},
        {form->MemoFlatButton, "the memo panel"},
        {p->SongFlatButton, "the song panel"},
        {p->PeakFlatButton, "the peak level panel"},
        {p->PosFlatButton, "the position panel"},
        {p->PlayerFlutButton, "the player panel"},
    };
    prompts.answerMessagesWith(Prompts::Ok); // the level meter finds no sound output here
    for (const auto &[bar, panel] : bars) {
        SCOPED_TRACE(panel);
        const QString folded = QStringLiteral("show ") + panel;
        const QString shown = QStringLiteral("fold ") + panel;
        // "flatpeakpanel" defaults to on: the level meter starts folded.
        const bool startsFolded = bar == p->PeakFlatButton;
        EXPECT_EQ(bar->toolTip(), startsFolded ? folded : shown);
        bar->click();
        EXPECT_EQ(bar->toolTip(), startsFolded ? shown : folded);
        bar->click();
        EXPECT_EQ(bar->toolTip(), startsFolded ? folded : shown);
    }
}

TEST_F(WindowLookTest, ListsScrollSidewaysOnlyOverRowsAndShowTheirSortColumn)
{
    auto form = makeForm();
    SongListView *queue = form->ListViewRight;
    // Both columns together are wider than the list; while it is empty there is nothing to see.
    ASSERT_LT(queue->viewport()->width(), queue->header()->length());
    EXPECT_FALSE(queue->horizontalScrollBar()->isVisible());
    form->songLists().playList().append("Song", "/m/song.mp3");
    EXPECT_TRUE(QTest::qWaitFor([&] { return queue->horizontalScrollBar()->isVisible(); }));
    form->songLists().playList().clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !queue->horizontalScrollBar()->isVisible(); }));

    QHeaderView *header = form->ListViewLeft->header();
    for (const char *name : {"b", "a"})
        form->songLists().available().append(name, QStringLiteral("/m/%1.mp3").arg(name));
    form->songLists().flush();
    EXPECT_FALSE(header->isSortIndicatorShown());
    const QImage unsorted = header->viewport()->grab().toImage();
    const auto clickHeader = [&](int section) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    for (int click = 0; click < 2; ++click) { // a second click sorts ascending again
        clickHeader(SongListModel::FileNameColumn);
        EXPECT_TRUE(header->isSortIndicatorShown());
        EXPECT_EQ(header->sortIndicatorSection(), SongListModel::FileNameColumn);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }
    EXPECT_EQ(form->songLists().available().at(0).songName, "a");
    // The mark shows in the part of the header that is in view (the columns are wider).
    clickHeader(SongListModel::SongNameColumn);
    ASSERT_LT(header->viewport()->width(), header->sectionSize(SongListModel::SongNameColumn));
    EXPECT_NE(header->viewport()->grab().toImage(), unsorted);
    // A song added at the end may be out of order: the indicator goes.
    form->songLists().available().append("0", "/m/0.mp3");
    form->songLists().flush();
    EXPECT_FALSE(header->isSortIndicatorShown());
}

TEST_F(WindowLookTest, DialogButtonsShowTheirPictures)
{
    const QImage ok = face(ImageList::buttons().icon(ImageList::Ok));
    const QImage cancel = face(ImageList::buttons().icon(ImageList::Cancel));
    TAboutForm about(prompts);
    EXPECT_EQ(face(about.ButtonOk->icon()), ok);
    TAddDirForm addDir(prompts, {}, programDir(), true);
    EXPECT_EQ(face(addDir.ButtonAdd->icon()), ok);
    EXPECT_EQ(face(addDir.ButtonCancel->icon()), cancel);
    TSaveHtmlForm html(prompts, root.filePath("songs.html"));
    EXPECT_EQ(face(html.ButtonSave->icon()), ok);
    EXPECT_EQ(face(html.ButtonCancel->icon()), cancel);
    // The editor's Save shows the main window's Save picture.
    TID3TagForm tag("Song", VPLINQ_FIXTURES "/tags/with-tag.mp3", prompts, nullptr, true);
    EXPECT_EQ(face(tag.ButtonSave->icon()), face(ImageList::buttons().icon(ImageList::Save)));
    EXPECT_EQ(face(tag.ButtonCancel->icon()), cancel);
}

TEST_F(WindowLookTest, GaugeIsNavyAndTheWindowHasItsDesignFont)
{
    auto form = makeForm();
    EXPECT_EQ(form->Gauge->palette().color(QPalette::Highlight), QColor(0, 0, 128));
    // The empty part of the gauge has the window's own background colour, so only the navy part
    // stands out.
    EXPECT_EQ(form->Gauge->palette().color(QPalette::Base),
              form->Gauge->palette().color(QPalette::Window));
    // pixelSize() returns -1 for a font sized in points, so this also requires the size to be set
    // in pixels.
    EXPECT_EQ(form->font().pixelSize(), 11);
}

TEST_F(WindowLookTest, EveryControlOfTheMainWindowHasAnAccessibleName)
{
    write(programDir() + "Memo.txt", "memo\r\n");
    auto form = makeForm();
    form->SearchPanelLeft->show(); // the search strips too, as they are while searching
    form->SearchPanelRight->show();
    AccessibleNames::expectAllNamed(form.get(), 30);

    // Reads the name through the accessibility interface, as a screen reader would, rather than
    // from a widget property. Names and hints differ: "add selected songs" leaves out the shortcut
    // that the tool tip shows.
    auto name = [](QObject *o) {
        return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name);
    };
    EXPECT_EQ(name(form->ButtonAddSel), "add selected songs");
    EXPECT_EQ(name(form->ButtonSelNone), "select none");
    EXPECT_EQ(name(form->ButtonOpen), "Open");
    EXPECT_EQ(name(form->ListViewLeft), "avaible songs");
    EXPECT_EQ(name(form->SearchEditRight), "search in play this songs");
    // The hints stay as they are.
    EXPECT_EQ(form->ButtonAddSel->toolTip(), "add selected songs [Strg+F9]");

    // Collapse buttons say what they do next.
    EXPECT_EQ(name(form->MemoFlatButton), "collapse the memo panel");
    // Each click folds or unfolds the panel, and the name must follow at once, without waiting for
    // events. The second click brings the panel back to where it began.
    form->MemoFlatButton->click();
    EXPECT_EQ(name(form->MemoFlatButton), "expand the memo panel");
    form->MemoFlatButton->click();
    EXPECT_EQ(name(form->MemoFlatButton), "collapse the memo panel");
    // "flatpeakpanel" defaults to on: collapsed at start.
    EXPECT_EQ(name(form->PlayerMainPanel_->PeakFlatButton), "expand the peak level panel");
}

TEST_F(WindowLookTest, LevelBarsAndThePositionBarExposeTheirValues)
{
    auto form = makeForm();
    LevelBar *bar = form->PlayerMainPanel_->PeakLeft;
    bar->setLevel(7, 20);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(bar);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->text(QAccessible::Name), "left peak level");
    QAccessibleValueInterface *value = iface->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->currentValue().toInt(), 7);
    EXPECT_EQ(value->maximumValue().toInt(), 20);

    QScrollBar *position = form->PlayerMainPanel_->ScrollBar;
    {
        // The blocker lives only in this inner block, so the signals of the bar work again after
        // it.
        const QSignalBlocker quiet(position); // no song: the controller would reset it
        // The range comes first because setValue clamps to the current one: under Qt's default of
        // 0 to 99, 250 would be stored as 99.
        position->setRange(0, 1000);
        position->setValue(250);
    }
    QAccessibleInterface *pos = QAccessible::queryAccessibleInterface(position);
    EXPECT_EQ(pos->text(QAccessible::Name), "position");
    ASSERT_TRUE(pos->valueInterface());
    EXPECT_EQ(pos->valueInterface()->currentValue().toInt(), 250);
}

TEST_F(WindowLookTest, EveryControlOfTheDialogsHasAnAccessibleName)
{
    TAboutForm about(prompts);
    about.show(); // what lies on top of what shows only on the screen
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    AccessibleNames::expectAllNamed(&about, 3); // two links and OK
    about.hide();
    TAddDirForm addDir(prompts, {}, programDir(), true);
    AccessibleNames::expectAllNamed(&addDir, 8); // with the mask combo's own field
    TSaveHtmlForm html(prompts, root.filePath("songs.html"));
    AccessibleNames::expectAllNamed(&html, 4);
    TID3TagForm tag("Song", VPLINQ_FIXTURES "/tags/with-tag.mp3", prompts, nullptr, true);
    AccessibleNames::expectAllNamed(&tag, 10); // six fields, the genre, four buttons
    // Every tab at once: hidden tabs are on the bus too.
    TSelGroupForm group(prompts);
    AccessibleNames::expectAllNamed(&group, 30); // three tabs, eight combos with their fields

    auto form = makeForm();
    bool opened = false;
    QTimer::singleShot(0, form.get(), [&] {
        auto *settings = qobject_cast<TSettingsForm *>(QApplication::activeModalWidget());
        ASSERT_TRUE(settings);
        opened = true;
        AccessibleNames::expectAllNamed(settings, 50); // five tabs
        settings->reject();
    });
    form->ButtonOptions->click();
    EXPECT_TRUE(opened);
}

// The combo boxes are named by their labels, what the field holds is their value; the field
// inside a box that can be typed in is named by the same label.
TEST_F(WindowLookTest, FieldsAreNamedByTheirLabels)
{
    auto name = [](QObject *o) {
        return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name);
    };
    auto value = [](QObject *o) {
        return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Value);
    };
    TSelGroupForm group(prompts);
    EXPECT_EQ(name(group.ComboBoxTagYear), "Year:");
    EXPECT_EQ(name(group.ComboBoxTagYear->lineEdit()), "Year:");
    EXPECT_EQ(value(group.ComboBoxTagYear), "*");
    EXPECT_EQ(name(group.ComboBoxTagGenre), "Genre:");
    EXPECT_EQ(name(group.ComboBoxSongname->lineEdit()), "filtermask for songnames:");
    TAddDirForm addDir(prompts, {}, programDir(), true);
    EXPECT_EQ(name(addDir.ComboBoxFilter->lineEdit()), "Filtermask:");
    EXPECT_EQ(value(addDir.ComboBoxFilter), "*.mp*");
}

// Also on a dialog made after the window: its hints stay as long as the window's.
TEST_F(WindowLookTest, HintsStayFiveSecondsInDialogsToo)
{
    auto form = makeForm();
    TAboutForm about(prompts, form.get());
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    for (QWidget *w :
         {static_cast<QWidget *>(about.Label3), static_cast<QWidget *>(form->ButtonOpen)}) {
        ASSERT_FALSE(w->toolTip().isEmpty());
        QHelpEvent hint(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(w, &hint);
        EXPECT_EQ(w->toolTipDuration(), 5000) << w->objectName().toStdString();
    }
    QToolTip::hideText();
}

TEST_F(WindowLookTest, AboutButtonOpensTheAboutDialogModally)
{
    auto form = makeForm();
    QString caption;
    bool modal = false;
    // Queued before the click, because click() does not return while the dialog is open. The timer
    // fires in the dialog's own event loop, reads what is needed and presses OK, which lets the
    // click below return. The results are copied to locals since the dialog is gone by then.
    QTimer::singleShot(0, form.get(), [&] {
        auto *about = qobject_cast<TAboutForm *>(QApplication::activeModalWidget());
        ASSERT_TRUE(about);
        caption = about->windowTitle();
        modal = about->isModal();
        about->ButtonOk->click();
    });
    form->ButtonAbout->click();
    EXPECT_EQ(caption, "About...");
    EXPECT_TRUE(modal);
    // It is freed when it closes.
    EXPECT_TRUE(form->findChildren<TAboutForm *>().isEmpty());
}

TEST_F(WindowLookTest, WithoutTrayMinimizingKeepsTheWindowReachable)
{
    // State 2 without a notification area is a normal window: minimize never hides it.
    write(programDir() + "VPlinq.ini", "[Main]\r\nstate=2\r\n");
    auto form = makeForm();
    // A precondition: with a tray present, state 2 hides the window on minimize and the
    // expectations below would not apply.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    form->showMinimized();
    // The second round handles what the first one queued, so a delayed hide would have happened
    // before the checks.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Qt still reports a minimized window as visible; only a hidden one returns false here. Both
    // checks together mean minimized but not hidden.
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isMinimized());
}

} // namespace
