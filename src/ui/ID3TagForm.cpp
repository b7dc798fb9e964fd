/*
 * Shows what the analyser reads from one song file and lets the fields of its tag be edited. The
 * constructor builds the controls, then OnCreate() loads the file into m_audio and puts m_editor
 * on top of it. The first show fills the controls through ButtonReload_OnClick(), the same path
 * the reload button and a save that asks for a refill take. Edits live only in the controls until
 * Save gathers them with edits() and passes them to m_editor, whose result decides whether the
 * dialog stays, refills or closes.
 */
#include "ui/ID3TagForm.h"

#include "base/BusyCursor.h"
#include "mpeg/FileInfoLines.h"
#include "mpeg/MPEGAudio.h"
#include "ui/ImageList.h"
#include "ui/ScreenReaderNames.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <QValidator>
#include <algorithm>
#include <functional>

namespace {

// Hands the same pointer back, so a widget can be created, named and assigned in one expression.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Refuses, as they are typed or pasted, characters the tag's code page has no byte for and
// texts longer than the field. A text put in from elsewhere that does not fit (a song name with
// other characters) may still be changed in any way that does not make it worse, so it can be
// mended; Save refuses it until then.
class TagTextValidator : public QValidator
{
public:
    // pageOf gives the code page of the tag being edited.
    using PageOf = std::function<CodePage()>;
    TagTextValidator(int capacity, PageOf pageOf, QLineEdit *edit)
        : QValidator(edit), m_capacity(capacity), m_pageOf(std::move(pageOf))
    {
        // textChanged also comes for setText(), so a text put in by a fill becomes the baseline
        // that the next keystroke is compared with.
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString &text) { m_last = text; });
    }
    // Judges a proposed text against the last one that stood in the field. With capacity 10 and a
    // filled text of 14 characters, deleting one gives 13, within max(10, 14), so it is
    // Intermediate and goes in; typing a fifteenth is Invalid and refused. After the deletion the
    // baseline is 13, so the length can only come down until the text fits. The count of
    // characters without a byte must not rise either.
    State validate(QString &input, int &) const override
    {
        const CodePage page = m_pageOf();
        if (TagEditor::fits(input, m_capacity, page))
            return Acceptable;
        const Misfit now = misfit(input, page);
        const Misfit before = misfit(m_last, page);
        return now.unencodable <= before.unencodable &&
                       now.length <= std::max<qsizetype>(m_capacity, before.length)
                   ? Intermediate
                   : Invalid;
    }

private:
    struct Misfit
    {
        qsizetype unencodable = 0;
        qsizetype length = 0;
    };
    // Measures how far a text is from fitting. Characters are counted as code points, not UTF-16
    // units: a letter followed by one character above U+FFFF has size() 3 but length 2. Each is
    // encoded on its own, because encoding the whole text would only tell that something fails,
    // not how many.
    static Misfit misfit(const QString &text, const CodePage &page)
    {
        Misfit m;
        const QList<uint> codes = text.toUcs4();
        m.length = codes.size();
        for (const uint code : codes) {
            const char32_t c = code;
            if (!page.encodeExact(QStringView(QString::fromUcs4(&c, 1))))
                ++m.unencodable;
        }
        return m;
    }

    int m_capacity;
    PageOf m_pageOf;
    QString m_last;
};

// A capacity of 0 means no validator at all. The validator is a child of the edit and goes with
// it. The field stays disabled until a fill finds the file valid.
QLineEdit *tagEdit(const char *name, int capacity, const TagTextValidator::PageOf &pageOf,
                   QWidget *parent)
{
    auto *edit = named(new QLineEdit(parent), name);
    if (capacity > 0)
        edit->setValidator(new TagTextValidator(capacity, pageOf, edit));
    edit->setEnabled(false);
    return edit;
}

} // namespace

// The controls must exist before OnCreate() runs, since it adds the genres to ComboBoxGenre. The
// window flags name the title, system menu and close button only, which leaves out minimising and
// maximising.
TID3TagForm::TID3TagForm(const QString &songName, const QString &fileName, Prompts &prompts,
                         EventPump *pump, bool saveAllowed, const CodePage &codePage,
                         ID3v2Use id3v2, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_prompts(prompts), m_pump(pump), m_saveAllowed(saveAllowed), m_codePage(codePage),
      m_id3v2(id3v2)
{
    setObjectName(QStringLiteral("ID3TagForm"));
    buildControls();
    OnCreate(songName, fileName);
}

// Defined here, where the classes that the header only declares are complete, as unique_ptr needs
// to delete them. Members go in reverse order, so m_editor is gone before the m_audio it was
// given.
TID3TagForm::~TID3TagForm() = default;

void TID3TagForm::OnCreate(const QString &songName, const QString &fileName)
{
    // Shown until the first fill.
    m_busy = std::make_unique<BusyCursor>();
    const QFileInfo info(fileName);
    // A missing file only changes the title; the load below is still attempted.
    setWindowTitle(info.exists() ? info.fileName() : QStringLiteral("?"));
    m_audio = std::make_unique<TMPEGAudio>(&m_prompts, m_pump);
    // The code page and the ID3v2 rule are set before SetFileName(), so that the load already
    // works with them.
    m_audio->SetCodePage(m_codePage);
    // The ID3v2 tag only matters for a file without an ID3v1 tag.
    m_audio->SetReadID3v2(m_id3v2 == ID3v2Use::Never ? ID3v2Use::Never : ID3v2Use::WithoutID3v1);
    m_audio->SetFileName(fileName);
    m_editor = std::make_unique<TagEditor>(*m_audio, m_prompts);
    m_editor->setSongName(songName);
    // Each item carries its genre number as data, because its row need not equal that number. The
    // fill looks the row up by this data and edits() reads it back.
    for (const TagEditor::GenreEntry &genre : TagEditor::genreList())
        ComboBoxGenre->addItem(genre.name, genre.number);
}

void TID3TagForm::buildControls()
{
    GroupBoxFileInfos =
        named(new QGroupBox(QStringLiteral("Fileinfos:"), this), "GroupBoxFileInfos");
    auto *infos = new QGridLayout(GroupBoxFileInfos);
    infos->setVerticalSpacing(2);
    // column counts caption and value pairs, not grid columns: pair 0 takes grid columns 0 and 1,
    // pair 1 takes 2 and 3. That is why the stretch below goes to columns 1 and 3, the values.
    const auto line = [&](int row, int column, const QString &caption, const char *name) {
        infos->addWidget(new QLabel(caption, GroupBoxFileInfos), row, column * 2);
        auto *value = named(new QLabel(QStringLiteral("..."), GroupBoxFileInfos), name);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        infos->addWidget(value, row, column * 2 + 1);
        return value;
    };
    LabelLength = line(0, 0, QStringLiteral("Length:"), "LabelLength");
    LabelDuration = line(1, 0, QStringLiteral("Duration:"), "LabelDuration");
    LabelVersion = line(2, 0, QStringLiteral("Version:"), "LabelVersion");
    LabelLayer = line(3, 0, QStringLiteral("Layer:"), "LabelLayer");
    LabelSampleRate = line(4, 0, QStringLiteral("Sample rate:"), "LabelSampleRate");
    LabelBitRate = line(5, 0, QStringLiteral("Bit rate:"), "LabelBitRate");
    LabelMode = line(6, 0, QStringLiteral("Mode:"), "LabelMode");
    LabelVolume = line(7, 0, QStringLiteral("Volume:"), "LabelVolume");
    LabelCopyrighted = line(0, 1, QStringLiteral("Copyrighted:"), "LabelCopyrighted");
    LabelOrginal = line(1, 1, QStringLiteral("Orginal:"), "LabelOrginal");
    LabelErrorProtection = line(2, 1, QStringLiteral("Error-Protection:"), "LabelErrorProtection");
    LabelPadding = line(3, 1, QStringLiteral("Padding:"), "LabelPadding");
    LabelModified = line(4, 1, QStringLiteral("Modified:"), "LabelModified");
    LabelValied = line(5, 1, QStringLiteral("Valied:"), "LabelValied");
    LabelFirstValidHeader =
        line(6, 1, QStringLiteral("First valid Header:"), "LabelFirstValidHeader");
    LabelFrameSize = line(7, 1, QStringLiteral("Frame size:"), "LabelFrameSize");
    infos->setColumnStretch(1, 1);
    infos->setColumnStretch(3, 1);

    GroupBoxID3Tag = named(new QGroupBox(QStringLiteral("ID3-Tag:"), this), "GroupBoxID3Tag");
    auto *tag = new QGridLayout(GroupBoxID3Tag);
    tag->setVerticalSpacing(3);
    // The validators are made before m_audio exists, so the page is asked for at each check
    // instead of being stored; until the analyser is there a default CodePage stands in.
    const auto pageOf = [this] { return m_audio ? m_audio->TagCodePage() : CodePage(); };
    EditArtist = tagEdit("EditArtist", TMPEGAudio::TextCapacity, pageOf, GroupBoxID3Tag);
    EditTitle = tagEdit("EditTitle", TMPEGAudio::TextCapacity, pageOf, GroupBoxID3Tag);
    EditAlbum = tagEdit("EditAlbum", TMPEGAudio::TextCapacity, pageOf, GroupBoxID3Tag);
    EditYear = tagEdit("EditYear", TMPEGAudio::YearCapacity, pageOf, GroupBoxID3Tag);
    // Capacity 0: the track is not checked while it is typed.
    EditTrack = tagEdit("EditTrack", 0, pageOf, GroupBoxID3Tag);
    EditComment = tagEdit("EditComment", TMPEGAudio::TextCapacity, pageOf, GroupBoxID3Tag);
    EditYear->setFixedWidth(48);
    EditTrack->setFixedWidth(48);
    ComboBoxGenre = named(new QComboBox(GroupBoxID3Tag), "ComboBoxGenre");
    ScreenReaderNames::nameByLabel(ComboBoxGenre);
    ComboBoxGenre->setEditable(false);
    ComboBoxGenre->setMaxVisibleItems(15);
    // A list popup: the style's own for a box that cannot be typed in ignores the 15 rows.
    ComboBoxGenre->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    ComboBoxGenre->setEnabled(false);
    ButtonReload = named(new QPushButton(QStringLiteral("reload"), GroupBoxID3Tag), "ButtonReload");
    ButtonClear = named(new QPushButton(QStringLiteral("clear"), GroupBoxID3Tag), "ButtonClear");
    // Enter presses the focused one of them, not Save.
    ButtonReload->setAutoDefault(true);
    ButtonClear->setAutoDefault(true);
    const auto caption = [&](const QString &text, QWidget *buddy) {
        auto *label = new QLabel(text, GroupBoxID3Tag);
        // The buddy ties the caption to its field, which also gives the field a name for assistive
        // tools.
        label->setBuddy(buddy);
        return label;
    };
    tag->addWidget(caption(QStringLiteral("Artist:"), EditArtist), 0, 0);
    tag->addWidget(EditArtist, 0, 1, 1, 5);
    tag->addWidget(caption(QStringLiteral("Title:"), EditTitle), 1, 0);
    tag->addWidget(EditTitle, 1, 1, 1, 5);
    tag->addWidget(caption(QStringLiteral("Album:"), EditAlbum), 2, 0);
    tag->addWidget(EditAlbum, 2, 1, 1, 5);
    tag->addWidget(caption(QStringLiteral("Year:"), EditYear), 3, 0);
    tag->addWidget(EditYear, 3, 1);
    tag->addWidget(caption(QStringLiteral("Track:"), EditTrack), 3, 2);
    tag->addWidget(EditTrack, 3, 3);
    tag->addWidget(caption(QStringLiteral("Genre:"), ComboBoxGenre), 3, 4);
    tag->addWidget(ComboBoxGenre, 3, 5);
    tag->addWidget(caption(QStringLiteral("Comment:"), EditComment), 4, 0);
    tag->addWidget(EditComment, 4, 1, 1, 5);
    auto *tagButtons = new QHBoxLayout;
    tagButtons->addStretch(1);
    tagButtons->addWidget(ButtonReload);
    tagButtons->addWidget(ButtonClear);
    tag->addLayout(tagButtons, 5, 0, 1, 6);
    tag->setColumnStretch(5, 1);

    ButtonSave = named(
        new QPushButton(ImageList::buttons().icon(ImageList::Save), QStringLiteral("&Save"), this),
        "ButtonSave");
    ButtonSave->setDefault(true);
    ButtonSave->setEnabled(false);
    ButtonCancel = named(new QPushButton(ImageList::buttons().icon(ImageList::Cancel),
                                         QStringLiteral("&Cancel"), this),
                         "ButtonCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonSave);
    buttons->addWidget(ButtonCancel);

    auto *column = new QVBoxLayout(this);
    column->addWidget(GroupBoxFileInfos);
    column->addWidget(GroupBoxID3Tag);
    column->addStretch(1);
    column->addLayout(buttons);

    connect(ButtonReload, &QPushButton::clicked, this, &TID3TagForm::ButtonReload_OnClick);
    connect(ButtonClear, &QPushButton::clicked, this, &TID3TagForm::ButtonClear_OnClick);
    connect(ButtonSave, &QPushButton::clicked, this, &TID3TagForm::ButtonSave_OnClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated comes only when the user picks an item, not from setCurrentIndex(), so filling the
    // box does not count as a choice.
    connect(ComboBoxGenre, &QComboBox::activated, this, [this] { m_genreChosen = true; });

    // 426 x 367 is a minimum: a size hint of 450 x 340 gives 450 x 367.
    setFixedSize(QSize(426, 367).expandedTo(sizeHint()));
    ButtonCancel->setFocus();
}

void TID3TagForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_filled)
        return;
    // The first activation fills the dialog; a later one (after a message box, a window switch)
    // must keep the edits.
    m_filled = true;
    ButtonReload_OnClick();
    // Centred after the fill, because the fill may have enlarged the window.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // With Cancel focused, pressing Enter right after opening closes the dialog instead of saving.
    ButtonCancel->setFocus();
    m_busy.reset();
}

// Puts the state of m_audio and m_editor into the controls, overwriting any unsaved edits. Besides
// the button, the first show and a save that returns Refill call it.
void TID3TagForm::ButtonReload_OnClick()
{
    const FileInfoLines lines = FileInfoLines::of(*m_audio);
    LabelLength->setText(lines.length);
    LabelDuration->setText(lines.duration);
    LabelVersion->setText(lines.version);
    LabelLayer->setText(lines.layer);
    LabelSampleRate->setText(lines.sampleRate);
    LabelBitRate->setText(lines.bitRate);
    LabelMode->setText(lines.mode);
    LabelVolume->setText(lines.volume);
    LabelCopyrighted->setText(lines.copyrighted);
    LabelOrginal->setText(lines.orginal);
    LabelErrorProtection->setText(lines.errorProtection);
    LabelPadding->setText(lines.padding);
    LabelModified->setText(lines.modified);
    LabelValied->setText(lines.valied);
    LabelFirstValidHeader->setText(lines.firstValidHeader);
    LabelFrameSize->setText(lines.frameSize);
    GroupBoxID3Tag->setTitle(lines.tagGroupCaption);

    const TagEditor::Fields f = m_editor->fill();
    EditArtist->setText(f.artist);
    EditTitle->setText(f.title);
    EditAlbum->setText(f.album);
    EditYear->setText(f.year);
    EditTrack->setText(f.track);
    EditComment->setText(f.comment);
    // findData() gives -1 for a number the list lacks, and max() turns that into row 0, so the box
    // then shows a genre that is not the one in the fields.
    ComboBoxGenre->setCurrentIndex(std::max(0, ComboBoxGenre->findData(f.genre)));
    // A fill discards an earlier pick: the genre counts as chosen again only after the user picks
    // one or presses clear.
    m_genreChosen = false;

    const bool valid = m_audio->IsValid();
    for (QWidget *w : {static_cast<QWidget *>(EditArtist), static_cast<QWidget *>(EditTitle),
                       static_cast<QWidget *>(EditAlbum), static_cast<QWidget *>(EditYear),
                       static_cast<QWidget *>(EditTrack), static_cast<QWidget *>(EditComment),
                       static_cast<QWidget *>(ComboBoxGenre)})
        w->setEnabled(valid);
    // Both conditions are needed on each fill, so a reload of a valid file cannot enable Save
    // against the protection.
    ButtonSave->setEnabled(valid && m_saveAllowed);
    // The window keeps its design size unless the texts need more room.
    layout()->activate();
    // activate() has the layout take in the new texts before sizeHint() is read. The present size
    // is part of the maximum, so the window grows but never shrinks here: 430 x 367 with a hint of
    // 410 x 380 becomes 430 x 380.
    setFixedSize(size().expandedTo(sizeHint()));
}

// Empties the controls only; the file is not touched until Save.
void TID3TagForm::ButtonClear_OnClick()
{
    for (QLineEdit *edit : {EditArtist, EditTitle, EditAlbum, EditYear, EditTrack, EditComment})
        edit->clear();
    ComboBoxGenre->setCurrentIndex(0);
    // setCurrentIndex() emits no activated, so the flag is set by hand to make the cleared genre
    // count as the user's choice.
    m_genreChosen = true;
}

// Takes a snapshot of the controls for the editor. The genre is the item's number, not its row,
// and genreChosen lets a picked genre be told from row 0 shown as a fallback.
TagEditor::Fields TID3TagForm::edits() const
{
    TagEditor::Fields f;
    f.artist = EditArtist->text();
    f.title = EditTitle->text();
    f.album = EditAlbum->text();
    f.year = EditYear->text();
    f.track = EditTrack->text();
    f.comment = EditComment->text();
    f.genre = ComboBoxGenre->currentData().toInt();
    f.genreChosen = m_genreChosen;
    return f;
}

// May be called directly as well as by the button, so it checks for itself that Save is enabled.
void TID3TagForm::ButtonSave_OnClick()
{
    // The write's reload can run pending events; a second Save then waits for this one.
    if (m_saving || !ButtonSave->isEnabled())
        return;
    m_saving = true;
    const TagEditor::SaveResult result = m_editor->save(edits());
    m_saving = false;
    // Kept leaves the dialog open with the edits as typed, Refill replaces them with the editor's
    // present fields, and Done closes the dialog as accepted.
    switch (result) {
    case TagEditor::SaveResult::Kept:
        break;
    case TagEditor::SaveResult::Refill:
        ButtonReload_OnClick();
        break;
    case TagEditor::SaveResult::Done:
        accept();
        break;
    }
}
