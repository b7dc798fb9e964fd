/*
 * Builds the dialog in which the options of an HTML playlist export are chosen, and hands them
 * back as one HtmlOptions value. Texts, check marks, numbers and list choices live in their
 * widgets; the six colours live in the three samples, which the constructor fills and the colour
 * buttons change. A click on a colour button looks up its sample, asks through m_prompts for a
 * colour and repaints the panel. Save and Cancel only end the dialog with a result, so the caller
 * has to look at that result and call options() while the dialog still exists.
 */
#include "ui/SaveHtmlForm.h"

#include "base/Prompts.h"
#include "ui/ImageList.h"
#include "ui/ScreenReaderNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Returns the pointer it was given, with its own type, so a widget can be made, named and assigned
// in one expression.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The range goes in before the value: a new QSpinBox allows 0 to 99, so a value of 150 set first
// would be cut to 99. A value outside min to max is clamped to the nearer end.
QSpinBox *spin(QWidget *parent, const char *name, int min, int max, int value)
{
    auto *box = named(new QSpinBox(parent), name);
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

using Opt = PlaylistWriter::HtmlOptions;

} // namespace

TSaveHtmlForm::TSaveHtmlForm(Prompts &prompts, const QString &targetFile, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_prompts(prompts)
{
    setObjectName(QStringLiteral("SaveHtmlForm"));
    setWindowTitle(QStringLiteral("Save Playlist as Html-Document"));
    // Source of the presets for the title, check boxes, colours and numbers. The combo boxes don't
    // follow it: their start entries are fixed by index below.
    const Opt defaults;

    // Lower case for display only; the path is not kept elsewhere here and is not part of
    // options().
    LabelFile = named(new QLabel(targetFile.toLower(), this), "LabelFile");
    PageControl = named(new QTabWidget(this), "PageControl");
    PageControl->setAccessibleName(QStringLiteral("HTML options"));

    auto *titlePage = new QWidget;
    EditTitle = named(new QLineEdit(defaults.title, titlePage), "EditTitle");
    CheckBoxCaption =
        named(new QCheckBox(QStringLiteral("show title as caption"), titlePage), "CheckBoxCaption");
    CheckBoxCaption->setChecked(defaults.showCaption);
    ComboBoxCaptionSize = named(new QComboBox(titlePage), "ComboBoxCaptionSize");
    ScreenReaderNames::nameByLabel(ComboBoxCaptionSize);
    // The order counts: options() returns the index plus 1, so H1 gives 1 and H5 gives 5. Filling
    // the empty box makes its first entry, H1, the current one.
    ComboBoxCaptionSize->addItems({QStringLiteral("H1"), QStringLiteral("H2"), QStringLiteral("H3"),
                                   QStringLiteral("H4"), QStringLiteral("H5")});
    ComboBoxCaptionAlign = named(new QComboBox(titlePage), "ComboBoxCaptionAlign");
    ScreenReaderNames::nameByLabel(ComboBoxCaptionAlign);
    // options() casts the index straight to Opt::Align, so the entries must stay in the order of
    // that enum.
    ComboBoxCaptionAlign->addItems(
        {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")});
    ComboBoxCaptionAlign->setCurrentIndex(1);
    auto *titleForm = new QFormLayout(titlePage);
    titleForm->addRow(QStringLiteral("Title:"), EditTitle);
    titleForm->addRow(CheckBoxCaption);
    titleForm->addRow(QStringLiteral("size:"), ComboBoxCaptionSize);
    titleForm->addRow(QStringLiteral("align:"), ComboBoxCaptionAlign);
    PageControl->addTab(titlePage, QStringLiteral("Title"));

    auto *colorsPage = new QWidget;
    auto *colorsGrid = new QGridLayout(colorsPage);
    // Makes one row of the Colors page: the panel and its two buttons. The buttons come in as
    // references to the member pointers, so the members are set here; sampleOf() later compares
    // against them.
    const auto addSample = [&](Sample &s, const char *panelName, const char *caption,
                               QPushButton *&textButton, const char *textName,
                               QPushButton *&backButton, const char *backName, QColor text,
                               QColor back, int row) {
        s.panel = named(new QLabel(QLatin1String(caption), colorsPage), panelName);
        s.panel->setAlignment(Qt::AlignCenter);
        // Without this the label would not fill its area with the palette's Window colour, and the
        // chosen background would not show.
        s.panel->setAutoFillBackground(true);
        s.panel->setMinimumSize(140, 28);
        s.text = text;
        s.background = back;
        paint(s);
        textButton = named(new QPushButton(QStringLiteral("Textcolor"), colorsPage), textName);
        backButton =
            named(new QPushButton(QStringLiteral("Backgroundcolor"), colorsPage), backName);
        for (QPushButton *b : {textButton, backButton}) {
            // Push buttons in a dialog are auto-default unless told otherwise; a focused colour
            // button would then take the default role from Save.
            b->setAutoDefault(false);
            // b is captured by value because the loop variable is gone by the time of a click.
            connect(b, &QPushButton::clicked, this, [this, b] { ColorButton_OnClick(b); });
        }
        colorsGrid->addWidget(s.panel, row, 0);
        colorsGrid->addWidget(textButton, row, 1);
        colorsGrid->addWidget(backButton, row, 2);
    };
    addSample(m_main, "MainColorsPanel", "main colors", MainTextcolorButton, "MainTextcolorButton",
              MainBackcolorButton, "MainBackcolorButton", defaults.mainText,
              defaults.mainBackground, 0);
    addSample(m_table, "TableColorsPanel", "table colors", TableTextcolorButton,
              "TableTextcolorButton", TableBackcolorButton, "TableBackcolorButton",
              defaults.tableText, defaults.tableBackground, 1);
    addSample(m_header, "HeaderColorPanel", "tableheader colors", HeaderTextcolorButton,
              "HeaderTextcolorButton", HeaderBackcolorButton, "HeaderBackcolorButton",
              defaults.headerText, defaults.headerBackground, 2);
    // Second pointers to the labels the samples already hold; paint() goes through the sample, so
    // both must name the same label.
    MainColorsPanel = m_main.panel;
    TableColorsPanel = m_table.panel;
    HeaderColorPanel = m_header.panel;
    PageControl->addTab(colorsPage, QStringLiteral("Colors"));

    auto *tablePage = new QWidget;
    CheckBoxShowHeader =
        named(new QCheckBox(QStringLiteral("show tableheader"), tablePage), "CheckBoxShowHeader");
    CheckBoxShowHeader->setChecked(defaults.showHeader);
    TableBorderEdit = spin(tablePage, "TableBorderEdit", 0, 32767, defaults.border);
    // A percentage, so it stays within 1 to 100 and cannot be 0.
    TableWidthEdit = spin(tablePage, "TableWidthEdit", 1, 100, defaults.width);
    TableCellspacingEdit = spin(tablePage, "TableCellspacingEdit", 0, 32767, defaults.cellspacing);
    TableCellpaddingEdit = spin(tablePage, "TableCellpaddingEdit", 0, 32767, defaults.cellpadding);
    TableAlignComboBox = named(new QComboBox(tablePage), "TableAlignComboBox");
    ScreenReaderNames::nameByLabel(TableAlignComboBox);
    TableAlignComboBox->addItems(
        {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")});
    TableAlignComboBox->setCurrentIndex(1);
    TableValignComboBox = named(new QComboBox(tablePage), "TableValignComboBox");
    ScreenReaderNames::nameByLabel(TableValignComboBox);
    // Same rule as for the alignments: the index becomes an Opt::VAlign, so "top" has to stay 0,
    // "middle" 1 and "bottom" 2.
    TableValignComboBox->addItems(
        {QStringLiteral("top"), QStringLiteral("middle"), QStringLiteral("bottom")});
    TableValignComboBox->setCurrentIndex(1);
    // Named by hand: the form row below gets a layout, not a widget, and QFormLayout then gives
    // its label no buddy.
    TableWidthEdit->setAccessibleName(QStringLiteral("Width in %"));
    auto *widthRow = new QHBoxLayout;
    widthRow->addWidget(TableWidthEdit);
    widthRow->addWidget(new QLabel(QStringLiteral("%"), tablePage));
    auto *tableForm = new QFormLayout(tablePage);
    tableForm->addRow(CheckBoxShowHeader);
    tableForm->addRow(QStringLiteral("Border:"), TableBorderEdit);
    tableForm->addRow(QStringLiteral("Width:"), widthRow);
    tableForm->addRow(QStringLiteral("Cellspacing:"), TableCellspacingEdit);
    tableForm->addRow(QStringLiteral("Cellpadding:"), TableCellpaddingEdit);
    tableForm->addRow(QStringLiteral("align:"), TableAlignComboBox);
    tableForm->addRow(QStringLiteral("valign:"), TableValignComboBox);
    PageControl->addTab(tablePage, QStringLiteral("Table"));
    PageControl->setCurrentIndex(0);

    ButtonSave = named(new QPushButton(QStringLiteral("&Save"), this), "ButtonSave");
    ButtonCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "ButtonCancel");
    ButtonSave->setDefault(true);
    ButtonSave->setIcon(ImageList::buttons().icon(ImageList::Ok));
    ButtonCancel->setIcon(ImageList::buttons().icon(ImageList::Cancel));
    connect(ButtonSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelFile);
    layout->addWidget(PageControl);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonSave);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    // Holds the dialog at the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Changes two colour roles and keeps the rest of the panel's palette. Has to run after each change
// to a sample, as nothing else carries its colours to the screen.
void TSaveHtmlForm::paint(const Sample &sample)
{
    QPalette pal = sample.panel->palette();
    pal.setColor(QPalette::Window, sample.background);
    pal.setColor(QPalette::WindowText, sample.text);
    sample.panel->setPalette(pal);
}

// Finds the sample a button belongs to and which of its two colours it changes:
// TableBackcolorButton gives &m_table with isText false. An unknown button gives null, also with
// isText false.
TSaveHtmlForm::Sample *TSaveHtmlForm::sampleOf(QPushButton *button, bool &isText)
{
    isText = button == MainTextcolorButton || button == TableTextcolorButton ||
             button == HeaderTextcolorButton;
    if (button == MainTextcolorButton || button == MainBackcolorButton)
        return &m_main;
    if (button == TableTextcolorButton || button == TableBackcolorButton)
        return &m_table;
    if (button == HeaderTextcolorButton || button == HeaderBackcolorButton)
        return &m_header;
    return nullptr;
}

void TSaveHtmlForm::ColorButton_OnClick(QPushButton *button)
{
    bool isText = false;
    Sample *sample = sampleOf(button, isText);
    if (!sample)
        return;
    // A reference into the sample, so the assignment below changes the stored colour itself.
    QColor &target = isText ? sample->text : sample->background;
    const std::optional<QColor> chosen = m_prompts.color(button->text(), target);
    if (!chosen || !chosen->isValid())
        return;
    // The colour may come in another model such as HSV. It is stored as opaque RGB, so the panel
    // shows just what options() returns through rgb().
    target = chosen->toRgb();
    target.setAlpha(255);
    paint(*sample);
}

// Reads the current state at the time of the call, whether or not the dialog was accepted.
PlaylistWriter::HtmlOptions TSaveHtmlForm::options() const
{
    Opt o;
    o.title = EditTitle->text();
    o.showCaption = CheckBoxCaption->isChecked();
    o.captionSize = ComboBoxCaptionSize->currentIndex() + 1;
    // An index of -1, which means no current entry, becomes 0, "left".
    o.captionAlign = Opt::Align(qBound(0, ComboBoxCaptionAlign->currentIndex(), 2));
    o.mainText = m_main.text.rgb();
    o.mainBackground = m_main.background.rgb();
    o.tableText = m_table.text.rgb();
    o.tableBackground = m_table.background.rgb();
    o.headerText = m_header.text.rgb();
    o.headerBackground = m_header.background.rgb();
    o.showHeader = CheckBoxShowHeader->isChecked();
    o.border = TableBorderEdit->value();
    o.width = TableWidthEdit->value();
    o.cellspacing = TableCellspacingEdit->value();
    o.cellpadding = TableCellpaddingEdit->value();
    o.tableAlign = Opt::Align(qBound(0, TableAlignComboBox->currentIndex(), 2));
    o.tableVAlign = Opt::VAlign(qBound(0, TableValignComboBox->currentIndex(), 2));
    return o;
}

void TSaveHtmlForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres on the work area, which leaves out task bars: for 1920 x 1040 at 0,0 and a dialog of
    // 400 x 300 that is (959,519) - (199,149) = (760,370).
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Cancel is auto-default like other dialog buttons, so Enter right after opening cancels,
    // although Save is the default button.
    ButtonCancel->setFocus();
}
