/*
 * Drives the real selection dialog with clicks and keys and checks its texts, its visible parts,
 * its result and the options it hands over. Open shows one dialog with scripted prompts for the
 * length of a block. The tab shown last is remembered across dialogs, which is state the tests
 * share, so Open puts it back to the first tab when it ends. The tests need a platform on which
 * windows can be shown and take the focus.
 */
#include "ScriptedPrompts.h"

#include "mpeg/Genres.h"
#include "ui/SelGroupForm.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Shows the dialog as the main window does (modal), without blocking the test.
struct Open
{
    Open()
    {
        // open() returns at once, unlike exec(). Waiting for the window matters, since visibility
        // and focus are tested right afterwards.
        form.open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    ~Open()
    {
        // Leave the next test the first tab, as at program start.
        TSelGroupForm reset(prompts);
        reset.Page->setCurrentIndex(0);
        reset.reject();
    }
    // Must stay above form, which is built with it and, being declared later, is destroyed first.
    ScriptedPrompts prompts;
    TSelGroupForm form{prompts};
};

TEST(SelGroupForm, OpensWithTheDefaults)
{
    Open d;
    TSelGroupForm &f = d.form;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Select group"));
    // At least its design size; taller here, where all seven tag masks show at once.
    EXPECT_GE(f.width(), 361);
    EXPECT_GE(f.height(), 273);
    EXPECT_EQ(f.Page->count(), 3);
    EXPECT_EQ(f.Page->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(f.Page->tabText(1), QStringLiteral("Items"));
    EXPECT_EQ(f.Page->tabText(2), QStringLiteral("ID3-Tag mask"));
    EXPECT_EQ(f.Page->currentIndex(), 0);

    // The captions are compared letter for letter, so a text changed in the dialog has to be
    // changed here as well.
    const struct
    {
        QCheckBox *box;
        const char *caption;
        bool on;
    } checks[] = {
        {f.CheckBoxOnlyDuplicates, "only select duplicates", false},
        {f.CheckBoxDupSongname, "songname", true},
        {f.CheckBoxDupWholeSongname, "whole wort", false},
        {f.CheckBoxDupCaseSensitive, "casesenstive", false},
        {f.CheckBoxDupFilename, "filename", true},
        {f.CheckBoxDupWholeFilename, "whole wort", false},
        {f.CheckBoxDupIgnoreSpecials, "ignore specials chars", true},
        {f.CheckBoxDupIgnoreNrs, "ignore nummerics", false},
        {f.CheckBoxClear, "clear active selection before starting select a group", true},
        {f.CheckBoxSongnameCaseSensitive, "casesensitive", false},
        {f.CheckBoxFilenameCaseSensitive, "casesensitive", false},
    };
    for (const auto &c : checks) {
        EXPECT_EQ(c.box->text(), QString::fromUtf8(c.caption)) << c.box->objectName().toStdString();
        EXPECT_EQ(c.box->isChecked(), c.on) << c.box->objectName().toStdString();
    }
    EXPECT_TRUE(f.RadioButtonID3TagIgnore->isChecked());
    EXPECT_EQ(f.RadioButtonID3TagIgnore->text(), QStringLiteral("ignore ID3-Tag (faster)"));
    EXPECT_EQ(f.RadioButtonID3TagWithoutHeader->text(),
              QStringLiteral("only songs whit no ID3-Tag header"));
    for (QComboBox *box :
         {f.ComboBoxSongname, f.ComboBoxFilename, f.ComboBoxTagArtist, f.ComboBoxTagTitle,
          f.ComboBoxTagAlbum, f.ComboBoxTagYear, f.ComboBoxTagTrack, f.ComboBoxTagComment}) {
        EXPECT_TRUE(box->isEditable());
        EXPECT_EQ(box->currentText(), QStringLiteral("*"));
        ASSERT_EQ(box->count(), 2);
        EXPECT_EQ(box->itemText(1), QStringLiteral("<none>"));
    }
    QComboBox *genre = f.ComboBoxTagGenre;
    EXPECT_FALSE(genre->isEditable());
    EXPECT_EQ(genre->maxVisibleItems(), 15);
    // One entry for each genre and one more for "*".
    ASSERT_EQ(genre->count(), Genres::Count + 1);
    EXPECT_EQ(genre->currentText(), QStringLiteral("*"));
    // Compares neighbours, so the whole list is in order if no pair is reversed. Case is ignored,
    // and the "*" entry takes part as well.
    for (int i = 1; i < genre->count(); ++i)
        EXPECT_LE(genre->itemText(i - 1).compare(genre->itemText(i), Qt::CaseInsensitive), 0);
    EXPECT_GE(genre->findText(QStringLiteral("Classic Rock")), 0);

    EXPECT_EQ(f.ButtonSelectNow->text(), QStringLiteral("&Select now"));
    EXPECT_EQ(f.ButtonCancel->text(), QStringLiteral("&Cancel"));
    // The test of the Enter key below relies on this focus.
    EXPECT_EQ(f.focusWidget(), f.ButtonCancel);

    // An untouched dialog has to give the same options as a default-built GroupSelectOptions.
    const GroupSelectOptions o = f.options();
    const GroupSelectOptions defaults;
    EXPECT_EQ(o.duplicates, defaults.duplicates);
    EXPECT_EQ(o.songnameMask, QStringLiteral("*"));
    EXPECT_EQ(o.tagGenre, QStringLiteral("*"));
    EXPECT_EQ(o.id3, GroupSelectOptions::Id3Mode::Ignore);
}

TEST(SelGroupForm, OnlyDuplicatesShowsItsOptionsAndHidesTheMaskTabs)
{
    Open d;
    TSelGroupForm &f = d.form;
    EXPECT_FALSE(f.GroupBoxCheck->isVisible());
    EXPECT_TRUE(f.Page->isTabVisible(1) && f.Page->isTabVisible(2));
    f.CheckBoxOnlyDuplicates->click();
    EXPECT_TRUE(f.GroupBoxCheck->isVisible());
    // Neither mask tab may remain, in keeping with the run, which ignores masks in duplicate mode.
    EXPECT_FALSE(f.Page->isTabVisible(1) || f.Page->isTabVisible(2));
    EXPECT_TRUE(f.options().duplicates);
    f.CheckBoxOnlyDuplicates->click();
    EXPECT_FALSE(f.GroupBoxCheck->isVisible());
    EXPECT_TRUE(f.Page->isTabVisible(1) && f.Page->isTabVisible(2));
}

TEST(SelGroupForm, WarnsWhenDuplicatesHaveNothingToLookFor)
{
    Open d;
    TSelGroupForm &f = d.form;
    f.CheckBoxOnlyDuplicates->click();
    // Both boxes start checked, so these clicks switch them off and leave nothing to compare.
    f.CheckBoxDupSongname->click();
    f.CheckBoxDupFilename->click();
    // Has to be scripted before the click, because the question is asked and answered while the
    // click is being handled.
    d.prompts.answer(Prompts::Ok);
    QTest::mouseClick(f.ButtonSelectNow, Qt::LeftButton);
    ASSERT_EQ(d.prompts.count(), 1);
    EXPECT_EQ(d.prompts.last().icon, Prompts::Icon::Warning);
    EXPECT_EQ(d.prompts.last().text,
              QStringLiteral("Not given what to look for: songname or filename?"));
    EXPECT_EQ(d.prompts.last().buttons, Prompts::Buttons(Prompts::Ok));
    EXPECT_TRUE(f.isVisible()) << "the dialog stays open";

    // One of the two names is enough: the dialog now closes as accepted, and the count of
    // questions stays at 1.
    f.CheckBoxDupFilename->click();
    QTest::mouseClick(f.ButtonSelectNow, Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(d.prompts.count(), 1);
}

TEST(SelGroupForm, EnterPressesTheFocusedButtonElseSelectNow)
{
    {
        // Each block has a dialog of its own, which is gone at the closing brace before the next
        // one opens.
        Open d;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(d.form.result(), QDialog::Rejected) << "Cancel has the focus at opening";
        // Rejected is also the result of a dialog that is still open, so only this shows that it
        // has closed.
        EXPECT_FALSE(d.form.isVisible());
    }
    {
        Open d;
        // A check box does not take Enter for itself here, so the key reaches "Select now" and the
        // dialog is accepted.
        d.form.CheckBoxClear->setFocus();
        QTest::keyClick(d.form.CheckBoxClear, Qt::Key_Return);
        EXPECT_EQ(d.form.result(), QDialog::Accepted);
    }
    {
        Open d;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(d.form.result(), QDialog::Rejected);
    }
}

TEST(SelGroupForm, TheTabShownLastOpensNextTimeAlsoAfterCancel)
{
    {
        Open d;
        d.form.Page->setCurrentIndex(2);
        QTest::mouseClick(d.form.ButtonCancel, Qt::LeftButton);
        EXPECT_EQ(TSelGroupForm::rememberedTab(), 2);
        ScriptedPrompts prompts;
        // The remembered tab is read when a dialog is built, so it shows before the dialog is
        // opened.
        TSelGroupForm next(prompts);
        EXPECT_EQ(next.Page->currentIndex(), 2);
        // Opened first because QDialog treats closing as a rejection only while it is visible.
        next.open();
        next.Page->setCurrentIndex(1);
        next.close(); // the close box
        EXPECT_EQ(TSelGroupForm::rememberedTab(), 1);
        TSelGroupForm third(prompts);
        EXPECT_EQ(third.Page->currentIndex(), 1);
    }
    // The dialog of the block was declared first and so is destroyed last; its reset to the first
    // tab has the final word.
    EXPECT_EQ(TSelGroupForm::rememberedTab(), 0);
}

TEST(SelGroupForm, OptionsAreReadFromTheControls)
{
    Open d;
    TSelGroupForm &f = d.form;
    // The blanks must come back unchanged: the dialog passes on what was typed, and trimming is
    // left to the rules.
    f.ComboBoxSongname->setCurrentText(QStringLiteral(" beat "));
    f.CheckBoxFilenameCaseSensitive->setChecked(true);
    f.RadioButtonID3TagFilter->setChecked(true);
    f.ComboBoxTagTrack->setCurrentText(QStringLiteral("05"));
    // This box is not editable, so the call only has an effect if "Rock" is one of its entries.
    f.ComboBoxTagGenre->setCurrentText(QStringLiteral("Rock"));
    f.CheckBoxClear->setChecked(false);
    const GroupSelectOptions o = f.options();
    EXPECT_EQ(o.songnameMask, QStringLiteral(" beat "));
    EXPECT_TRUE(o.filenameCaseSensitive);
    EXPECT_EQ(o.id3, GroupSelectOptions::Id3Mode::Filter);
    EXPECT_EQ(o.tagTrack, QStringLiteral("05"));
    EXPECT_EQ(o.tagGenre, QStringLiteral("Rock"));
    EXPECT_FALSE(o.clearSelection);
}

} // namespace

namespace {

// The genre list opens 15 lines high, not from the top of the screen to the bottom.
TEST(SelGroupForm, TheGenreListShowsFifteenLines)
{
    Open d;
    // The box has to be on the current tab, or its popup would belong to a hidden widget.
    d.form.Page->setCurrentWidget(d.form.TabID3tag);
    QComboBox *genre = d.form.ComboBoxTagGenre;
    genre->showPopup();
    QAbstractItemView *list = genre->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    const int row = list->sizeHintForRow(0);
    // Guards the division below against a row height of 0 or the -1 that Qt gives for an empty
    // list.
    ASSERT_GT(row, 0);
    // The integer division counts whole lines, so a few spare pixels do not matter as long as they
    // are fewer than one line.
    EXPECT_EQ(list->viewport()->height() / row, 15);
    genre->hidePopup();
}

} // namespace
