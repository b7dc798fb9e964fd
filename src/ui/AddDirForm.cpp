/*
 * Asks for a folder, a file mask and four options, and turns the state of the widgets into a plain
 * Request. The constructor builds and connects the widgets and fills in the starting values.
 * Browsing only rewrites the folder field; Add checks that field and accepts the dialog. request()
 * reads the live widgets, so the caller must call it while the form still exists.
 */
#include "ui/AddDirForm.h"
#include "base/FileNames.h"

#include "base/Prompts.h"
#include "ui/ImageList.h"
#include "ui/ScreenReaderNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// Returns the widget in its own type, so that creating, naming and assigning fit into one
// expression.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// prompts is kept by reference, for the folder choice and the error message, and must outlive the
// dialog.
TAddDirForm::TAddDirForm(Prompts &prompts, const QString &lastPlaylist,
                         const QString &programFolder, bool useId3Tags, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_prompts(prompts)
{
    setObjectName(QStringLiteral("AddDirForm"));
    setWindowTitle(QStringLiteral("Add directory..."));

    Label1 =
        named(new QLabel(QStringLiteral("Add contens of this directoryfolder:"), this), "Label1");
    EditDir = named(new QLineEdit(this), "EditDir");
    Label1->setBuddy(EditDir); // screen readers name the field by it
    EditDir->setMinimumWidth(360);
    ButtonBrowseDir = named(new QPushButton(QStringLiteral("..."), this), "ButtonBrowseDir");
    // Push buttons in a QDialog are auto-default and would take Return while focused; with this
    // off, Return on the browse button goes to the default button instead.
    ButtonBrowseDir->setAutoDefault(false);
    ButtonBrowseDir->setAccessibleName(QStringLiteral("choose the directoryfolder"));
    CheckBoxRecursiv =
        named(new QCheckBox(QStringLiteral("recursiv (incl. all subdirectories)"), this),
              "CheckBoxRecursiv");
    Label2 = named(new QLabel(QStringLiteral("Filtermask:"), this), "Label2");
    ComboBoxFilter = named(new QComboBox(this), "ComboBoxFilter");
    ScreenReaderNames::nameByLabel(ComboBoxFilter);
    // The list only offers suggestions: other masks can be typed, and request() cleans up what was
    // entered.
    ComboBoxFilter->setEditable(true);
    ComboBoxFilter->setMaxVisibleItems(10);
    ScreenReaderNames::label(Label2, ComboBoxFilter);
    ComboBoxFilter->addItems({QStringLiteral("*.mp*"), QStringLiteral("*.mp1"),
                              QStringLiteral("*.mp2"), QStringLiteral("*.mp3"),
                              QStringLiteral("*.*")});
    CheckBoxID3Tags = named(new QCheckBox(QStringLiteral("for songnames read ID3-Tag's"), this),
                            "CheckBoxID3Tags");
    CheckBoxClear =
        named(new QCheckBox(QStringLiteral("clear avaible songlist before adding songs"), this),
              "CheckBoxClear");
    CheckBoxSort =
        named(new QCheckBox(QStringLiteral("sort avaible songlist after adding songs"), this),
              "CheckBoxSort");
    ButtonAdd = named(new QPushButton(QStringLiteral("&Add to avaible songs"), this), "ButtonAdd");
    ButtonCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "ButtonCancel");
    // Return in the folder field presses Add.
    ButtonAdd->setDefault(true);
    ButtonAdd->setIcon(ImageList::buttons().icon(ImageList::Ok));
    ButtonCancel->setIcon(ImageList::buttons().icon(ImageList::Cancel));

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(EditDir, 1, 0);
    grid->addWidget(ButtonBrowseDir, 1, 1);
    grid->addWidget(CheckBoxRecursiv, 2, 0, 1, 2);
    grid->addWidget(Label2, 3, 0, 1, 2);
    grid->addWidget(ComboBoxFilter, 4, 0, 1, 2);
    grid->addWidget(CheckBoxID3Tags, 5, 0, 1, 2);
    grid->addWidget(CheckBoxClear, 6, 0, 1, 2);
    grid->addWidget(CheckBoxSort, 7, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonAdd);
    buttons->addWidget(ButtonCancel);
    grid->addLayout(buttons, 8, 0, 1, 2);
    // The layout holds the dialog at its size hint: it follows larger fonts, but the user cannot
    // resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(ButtonBrowseDir, &QPushButton::clicked, this, &TAddDirForm::ButtonBrowseDir_OnClick);
    connect(ButtonAdd, &QPushButton::clicked, this, &TAddDirForm::ButtonAdd_OnClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The folder keeps its letter case: names here are case-sensitive.
    const QFileInfo last(lastPlaylist);
    // absolutePath() drops the file name: /music/rock/a.m3u starts the field in /music/rock. An
    // empty name, or a playlist that is gone, leaves the program folder as passed in.
    EditDir->setText(!lastPlaylist.isEmpty() && last.isFile()
                         ? FileNames::withTrailingSlash(last.absolutePath())
                         : programFolder);
    // The clear and sort boxes are not set here and start unchecked, which agrees with the
    // defaults in Request.
    CheckBoxRecursiv->setChecked(true);
    ComboBoxFilter->setCurrentText(QStringLiteral("*.mp*"));
    CheckBoxID3Tags->setChecked(useId3Tags);
}

TAddDirForm::Request TAddDirForm::request() const
{
    Request r;
    // Taken exactly as typed, unlike the mask: blanks can belong to a folder's name, and
    // ButtonAdd_OnClick tested this same untrimmed text.
    r.folder = EditDir->text();
    r.mask = ComboBoxFilter->currentText().trimmed();
    // A mask of blanks alone is empty after trimming and so means every file as well.
    if (r.mask.isEmpty())
        r.mask = QStringLiteral("*.*");
    r.readTags = CheckBoxID3Tags->isChecked();
    r.recursive = CheckBoxRecursiv->isChecked();
    r.clearFirst = CheckBoxClear->isChecked();
    r.sortAfter = CheckBoxSort->isChecked();
    return r;
}

void TAddDirForm::ButtonBrowseDir_OnClick()
{
    const std::optional<QString> chosen =
        m_prompts.directory(QStringLiteral("Chose directory:"), EditDir->text());
    // No choice, or an empty one, leaves the field as it was.
    if (chosen && !chosen->isEmpty())
        EditDir->setText(FileNames::withTrailingSlash(*chosen));
}

void TAddDirForm::ButtonAdd_OnClick()
{
    const QString folder = EditDir->text();
    // The path of a plain file fails isDir() too. A relative path is looked up from the process's
    // working directory.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        accept();
        return;
    }
    // The dialog stays open after the message with its entries kept, so the folder can be
    // corrected.
    m_prompts.error(QStringLiteral("Error"), QStringLiteral("Sourcedirectory not found..."));
}

void TAddDirForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // this-> is needed: the new local variable screen is already in scope within its own
    // initializer and hides the method. With no screen at all the dialog stays where it is.
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // While Cancel has the focus it takes Return as an auto-default button, so Return straight
    // after opening adds nothing.
    ButtonCancel->setFocus();
}
