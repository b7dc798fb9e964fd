/*
 * Builds the dialog that describes which songs to select as a group, and returns the description
 * as GroupSelectOptions. It works in one of two modes, set by the first check box: looking for
 * duplicates, or matching masks for names and ID3 tags. Switching the mode hides the controls of
 * the other one but leaves their values alone. Select now accepts only if a duplicate search has
 * something to compare. The widgets hold the choices until options() reads them; just the index of
 * the last tab outlives the dialog, stored by done() and used by the next constructor.
 */
#include "ui/SelGroupForm.h"

#include "base/Prompts.h"
#include "mpeg/Genres.h"
#include "ui/ImageList.h"
#include "ui/ScreenReaderNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The tab shown last; kept while the program runs.
int s_lastTab = 0;

// The type of the widget is kept, so the result can go straight into a member of that class.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The caption is read as UTF-8, while the object name goes through Latin-1 and should stay plain
// ASCII.
QCheckBox *check(const char *name, const char *caption, bool on, QWidget *parent)
{
    auto *box = named(new QCheckBox(QString::fromUtf8(caption), parent), name);
    box->setChecked(on);
    return box;
}

// An editable combo box with the items "*" and "<none>", showing "*".
QComboBox *maskBox(const char *name, QWidget *parent)
{
    auto *box = named(new QComboBox(parent), name);
    ScreenReaderNames::nameByLabel(box);
    // Creates the line edit inside the box. ScreenReaderNames::label() names that line edit too,
    // so it has to be called after this.
    box->setEditable(true);
    // A typed mask is not added to the list when Enter is pressed; it exists only as the edit
    // text, which options() reads.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems({QStringLiteral("*"), QStringLiteral("<none>")});
    box->setCurrentIndex(0);
    return box;
}

} // namespace

// The index of the tab that was current when a dialog last ended, or 0 before that. It counts
// hidden tabs as well: 0 is General, 1 Items, 2 the ID3-Tag mask.
int TSelGroupForm::rememberedTab()
{
    return s_lastTab;
}

TSelGroupForm::TSelGroupForm(Prompts &prompts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_prompts(prompts)
{
    setObjectName(QStringLiteral("SelGroupForm"));
    setWindowTitle(QStringLiteral("Select group"));

    Page = named(new QTabWidget(this), "Page");
    Page->setAccessibleName(QStringLiteral("Select group"));

    // General: duplicate mode and the clearing of the selection.
    TabGeneral = named(new QWidget, "TabGeneral");
    // Starts unchecked, so each new dialog opens in mask mode with all three tabs to be seen.
    CheckBoxOnlyDuplicates =
        check("CheckBoxOnlyDuplicates", "only select duplicates", false, TabGeneral);
    // The duplicate checks are children of this box, so hiding it hides them together.
    GroupBoxCheck = named(new QGroupBox(QStringLiteral("check:"), TabGeneral), "GroupBoxCheck");
    // Songname and, below, filename start checked, so a user who only turns on the duplicate mode
    // already passes the test in ButtonSelectNow_OnClick().
    CheckBoxDupSongname = check("CheckBoxDupSongname", "songname", true, GroupBoxCheck);
    CheckBoxDupWholeSongname =
        check("CheckBoxDupWholeSongname", "whole wort", false, GroupBoxCheck);
    CheckBoxDupCaseSensitive =
        check("CheckBoxDupCaseSensitive", "casesenstive", false, GroupBoxCheck);
    CheckBoxDupFilename = check("CheckBoxDupFilename", "filename", true, GroupBoxCheck);
    CheckBoxDupWholeFilename =
        check("CheckBoxDupWholeFilename", "whole wort", false, GroupBoxCheck);
    CheckBoxDupIgnoreSpecials =
        check("CheckBoxDupIgnoreSpecials", "ignore specials chars", true, GroupBoxCheck);
    CheckBoxDupIgnoreNrs = check("CheckBoxDupIgnoreNrs", "ignore nummerics", false, GroupBoxCheck);
    CheckBoxClear = check("CheckBoxClear", "clear active selection before starting select a group",
                          true, TabGeneral);
    {
        auto *grid = new QGridLayout(GroupBoxCheck);
        grid->addWidget(CheckBoxDupSongname, 0, 0);
        grid->addWidget(CheckBoxDupWholeSongname, 0, 1);
        grid->addWidget(CheckBoxDupCaseSensitive, 0, 2);
        grid->addWidget(CheckBoxDupFilename, 1, 0);
        grid->addWidget(CheckBoxDupWholeFilename, 1, 1);
        // Spans two columns, so the long caption does not widen the first one.
        grid->addWidget(CheckBoxDupIgnoreSpecials, 2, 0, 1, 2);
        grid->addWidget(CheckBoxDupIgnoreNrs, 2, 2);
        auto *column = new QVBoxLayout(TabGeneral);
        column->addWidget(CheckBoxOnlyDuplicates);
        column->addWidget(GroupBoxCheck);
        // Takes up the free height, so CheckBoxClear stays at the bottom whether the group box is
        // shown or hidden.
        column->addStretch();
        column->addWidget(CheckBoxClear);
    }

    // Items: the two name masks.
    TabItems = named(new QWidget, "TabItems");
    ComboBoxSongname = maskBox("ComboBoxSongname", TabItems);
    CheckBoxSongnameCaseSensitive =
        check("CheckBoxSongnameCaseSensitive", "casesensitive", false, TabItems);
    ComboBoxFilename = maskBox("ComboBoxFilename", TabItems);
    CheckBoxFilenameCaseSensitive =
        check("CheckBoxFilenameCaseSensitive", "casesensitive", false, TabItems);
    {
        auto *column = new QVBoxLayout(TabItems);
        auto *songnameLabel = new QLabel(QStringLiteral("filtermask for songnames:"), TabItems);
        // A box layout, unlike QFormLayout, ties no label to a field, so the buddy is set here.
        ScreenReaderNames::label(songnameLabel, ComboBoxSongname);
        column->addWidget(songnameLabel);
        column->addWidget(ComboBoxSongname);
        column->addWidget(CheckBoxSongnameCaseSensitive);
        column->addSpacing(8);
        auto *filenameLabel = new QLabel(QStringLiteral("filtermask for filenames:"), TabItems);
        ScreenReaderNames::label(filenameLabel, ComboBoxFilename);
        column->addWidget(filenameLabel);
        column->addWidget(ComboBoxFilename);
        column->addWidget(CheckBoxFilenameCaseSensitive);
        column->addStretch();
    }

    // ID3-Tag mask: the four modes and the tag masks.
    TabID3tag = named(new QWidget, "TabID3tag");
    // The four radio buttons exclude each other only because they share the parent TabID3tag; one
    // with another parent would no longer be switched off by the rest.
    RadioButtonID3TagIgnore =
        named(new QRadioButton(QStringLiteral("ignore ID3-Tag (faster)"), TabID3tag),
              "RadioButtonID3TagIgnore");
    RadioButtonID3TagWithHeader =
        named(new QRadioButton(QStringLiteral("only songs with ID3-Tag header"), TabID3tag),
              "RadioButtonID3TagWithHeader");
    RadioButtonID3TagWithoutHeader =
        named(new QRadioButton(QStringLiteral("only songs whit no ID3-Tag header"), TabID3tag),
              "RadioButtonID3TagWithoutHeader");
    RadioButtonID3TagFilter =
        named(new QRadioButton(
                  QStringLiteral("only songs which equals to this ID3-Tag filtermask:"), TabID3tag),
              "RadioButtonID3TagFilter");
    RadioButtonID3TagIgnore->setChecked(true);
    // The seven masks show at once: the dialog grows to hold them.
    ScrollBoxTags = named(new QWidget(TabID3tag), "ScrollBoxTags");
    QWidget *tags = ScrollBoxTags;
    ComboBoxTagArtist = maskBox("ComboBoxTagArtist", tags);
    ComboBoxTagTitle = maskBox("ComboBoxTagTitle", tags);
    ComboBoxTagAlbum = maskBox("ComboBoxTagAlbum", tags);
    ComboBoxTagYear = maskBox("ComboBoxTagYear", tags);
    ComboBoxTagTrack = maskBox("ComboBoxTagTrack", tags);
    // Not editable, unlike the mask boxes: only a listed entry can be chosen.
    ComboBoxTagGenre = named(new QComboBox(tags), "ComboBoxTagGenre");
    ScreenReaderNames::nameByLabel(ComboBoxTagGenre);
    ComboBoxTagGenre->setMaxVisibleItems(15);
    // A list popup: the style's own for a box that cannot be typed in ignores the 15 lines.
    ComboBoxTagGenre->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    {
        // A sorted list: "*" and the genre names, case ignored as the list compares.
        QStringList names = Genres::names();
        // Added before the sort, so "*" takes its sorted place among the names.
        names << QStringLiteral("*");
        // The comparison must be a strict "less than", as std::sort requires. Names that differ
        // only in case count as equal and may end up in either order.
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        ComboBoxTagGenre->addItems(names);
        // Chosen by text, so it does not matter at which index the sort put it.
        ComboBoxTagGenre->setCurrentText(QStringLiteral("*"));
    }
    ComboBoxTagComment = maskBox("ComboBoxTagComment", tags);
    {
        auto *form = new QFormLayout(tags);
        form->addRow(QStringLiteral("Artist:"), ComboBoxTagArtist);
        form->addRow(QStringLiteral("Title:"), ComboBoxTagTitle);
        form->addRow(QStringLiteral("Album:"), ComboBoxTagAlbum);
        form->addRow(QStringLiteral("Year:"), ComboBoxTagYear);
        form->addRow(QStringLiteral("Track:"), ComboBoxTagTrack);
        form->addRow(QStringLiteral("Genre:"), ComboBoxTagGenre);
        form->addRow(QStringLiteral("Comment:"), ComboBoxTagComment);
        // Runs after the rows are added, since only addRow() creates the labels; before that,
        // labelForField() would give null and label() would do nothing. The genre box is left out:
        // it has no line edit to name, and the form layout has already made it its label's buddy.
        for (QComboBox *box : {ComboBoxTagArtist, ComboBoxTagTitle, ComboBoxTagAlbum,
                               ComboBoxTagYear, ComboBoxTagTrack, ComboBoxTagComment})
            ScreenReaderNames::label(qobject_cast<QLabel *>(form->labelForField(box)), box);
        // The column around it already has margins; a second set would indent the masks against
        // the radio buttons.
        form->setContentsMargins(0, 0, 0, 0);
        auto *column = new QVBoxLayout(TabID3tag);
        column->addWidget(RadioButtonID3TagIgnore);
        column->addWidget(RadioButtonID3TagWithHeader);
        column->addWidget(RadioButtonID3TagWithoutHeader);
        column->addWidget(RadioButtonID3TagFilter);
        column->addWidget(ScrollBoxTags);
        column->addStretch(1);
    }

    // The order of these calls fixes the indexes that s_lastTab stores and rememberedTab()
    // returns.
    Page->addTab(TabGeneral, QStringLiteral("General"));
    Page->addTab(TabItems, QStringLiteral("Items"));
    Page->addTab(TabID3tag, QStringLiteral("ID3-Tag mask"));

    ButtonSelectNow =
        named(new QPushButton(QStringLiteral("&Select now"), this), "ButtonSelectNow");
    ButtonCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "ButtonCancel");
    ButtonSelectNow->setIcon(ImageList::buttons().icon(ImageList::Ok));
    ButtonCancel->setIcon(ImageList::buttons().icon(ImageList::Cancel));
    // Enter presses the focused button, else Select now.
    ButtonSelectNow->setDefault(true);
    ButtonSelectNow->setAutoDefault(true);
    ButtonCancel->setAutoDefault(true);

    auto *column = new QVBoxLayout(this);
    // The stretch gives the pages all the extra height when the dialog is enlarged.
    column->addWidget(Page, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonSelectNow);
    buttons->addWidget(ButtonCancel);
    column->addLayout(buttons);

    // clicked comes from the user only: a setChecked() in code would not run the handler, which
    // then has to be called by hand, as below.
    connect(CheckBoxOnlyDuplicates, &QCheckBox::clicked, this,
            &TSelGroupForm::CheckBoxDuplicates_OnClick);
    connect(ButtonSelectNow, &QPushButton::clicked, this, &TSelGroupForm::ButtonSelectNow_OnClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Brings the pages in line with the unchecked box. It has to come after addTab(), because
    // indexOf() finds no tab before that, and before sizeHint(), so that the hidden group box is
    // not counted in the size.
    CheckBoxDuplicates_OnClick();
    // Keeps the index within the tabs there are: with three tabs, 2 stays 2 and a larger number
    // would become 2.
    Page->setCurrentIndex(std::clamp(s_lastTab, 0, Page->count() - 1));
    // Its design size, or larger where the fonts need more; it may grow, but never so small
    // that a caption is cut.
    resize(QSize(361, 273).expandedTo(sizeHint()));
}

// Shows either the duplicate checks or the two mask tabs. The check box sits on General, which is
// never hidden, so the page being looked at stays when the others go. The tabs are looked up by
// widget, so their order may change without touching this.
void TSelGroupForm::CheckBoxDuplicates_OnClick()
{
    const bool duplicates = CheckBoxOnlyDuplicates->isChecked();
    GroupBoxCheck->setVisible(duplicates);
    Page->setTabVisible(Page->indexOf(TabItems), !duplicates);
    Page->setTabVisible(Page->indexOf(TabID3tag), !duplicates);
}

void TSelGroupForm::ButtonSelectNow_OnClick()
{
    // Mask mode always passes. Duplicate mode needs songname or filename; the other checks only
    // refine these. With both off the warning appears and the dialog stays open with its settings.
    if (!CheckBoxOnlyDuplicates->isChecked() || CheckBoxDupSongname->isChecked() ||
        CheckBoxDupFilename->isChecked()) {
        accept();
        return;
    }
    m_prompts.warning(QStringLiteral("Warning"),
                      QStringLiteral("Not given what to look for: songname or filename?"));
}

// accept(), reject() and the window's close button all end up here, so the tab is remembered after
// a cancel too: cancelling on Items stores 1, and the next dialog opens there.
void TSelGroupForm::done(int result)
{
    s_lastTab = Page->currentIndex();
    QDialog::done(result);
}

void TSelGroupForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Falls back to the primary screen if the dialog has none; without any screen the position is
    // left as it is.
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // As Cancel is auto-default and now has the focus, Enter right after opening cancels instead
    // of selecting.
    ButtonCancel->setFocus();
}

// Fills all fields in either mode. With duplicates on, the masks of the hidden tabs are still
// returned as they stand, and the tag masks come along in each ID3 mode, so the reader of the
// result has to go by duplicates and id3.
GroupSelectOptions TSelGroupForm::options() const
{
    using Mode = GroupSelectOptions::Id3Mode;
    GroupSelectOptions o;
    o.duplicates = CheckBoxOnlyDuplicates->isChecked();
    o.dupSongname = CheckBoxDupSongname->isChecked();
    o.dupWholeSongname = CheckBoxDupWholeSongname->isChecked();
    o.dupCaseSensitive = CheckBoxDupCaseSensitive->isChecked();
    o.dupFilename = CheckBoxDupFilename->isChecked();
    o.dupWholeFilename = CheckBoxDupWholeFilename->isChecked();
    o.dupIgnoreSpecials = CheckBoxDupIgnoreSpecials->isChecked();
    o.dupIgnoreNrs = CheckBoxDupIgnoreNrs->isChecked();
    o.clearSelection = CheckBoxClear->isChecked();
    // The text as it stands in the field, also if Enter was never pressed; it is not trimmed, and
    // an emptied field gives an empty mask.
    o.songnameMask = ComboBoxSongname->currentText();
    o.songnameCaseSensitive = CheckBoxSongnameCaseSensitive->isChecked();
    o.filenameMask = ComboBoxFilename->currentText();
    o.filenameCaseSensitive = CheckBoxFilenameCaseSensitive->isChecked();
    // At most one radio button is checked, so the order of the tests has no effect. Ignore is what
    // remains when none of the three is on.
    o.id3 = RadioButtonID3TagWithHeader->isChecked()      ? Mode::WithTag
            : RadioButtonID3TagWithoutHeader->isChecked() ? Mode::WithoutTag
            : RadioButtonID3TagFilter->isChecked()        ? Mode::Filter
                                                          : Mode::Ignore;
    o.tagArtist = ComboBoxTagArtist->currentText();
    o.tagTitle = ComboBoxTagTitle->currentText();
    o.tagAlbum = ComboBoxTagAlbum->currentText();
    o.tagYear = ComboBoxTagYear->currentText();
    o.tagTrack = ComboBoxTagTrack->currentText();
    // A genre name from the list or "*", never free text.
    o.tagGenre = ComboBoxTagGenre->currentText();
    o.tagComment = ComboBoxTagComment->currentText();
    return o;
}
