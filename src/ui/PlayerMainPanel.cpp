/*
 * Builds the player panel from four fixed-height strips in a column and keeps its geometry right
 * when fonts, widths or strip heights change. The constructor creates the controls with neutral
 * values and leaves the transport buttons, the song button and the volume slider disabled; it
 * connects no playback command. Box layouts place the strips and the transport row, while the
 * position strip is laid out by hand on every resize. A change in a strip's height must be
 * followed by fitHeight(), because the panel's own height is fixed too.
 */
#include "ui/PlayerMainPanel.h"

#include "ui/CaptionFit.h"
#include "ui/CollapseButton.h"
#include "ui/LevelBar.h"
#include "ui/SeekBarStyle.h"
#include "ui/ToolButtons.h"

#include <QHBoxLayout>
#include <QLabel>

#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace {

// The fixed height keeps the column layout from stretching a strip, and fitHeight() relies on it
// when it adds the strips up.
QFrame *strip(const char *name, int height, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFixedHeight(height);
    return f;
}

// The font size is in pixels, so the text matches the pixel geometry the constructor gives the
// labels whatever the screen's DPI.
QLabel *label(const char *name, const QString &text, const QString &hint, int pixelSize, bool bold,
              QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setToolTip(hint);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(Qt::darkBlue));
    l->setPalette(p);
    return l;
}

QFrame *colourStrip(const char *name, const QColor &colour, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    // Without this a plain child frame would not paint the palette's window colour and the strip
    // would stay invisible.
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, colour);
    f->setPalette(p);
    return f;
}

// The size is only the starting size; fitTransports() enlarges it where a caption needs more room.
// The button stays disabled until a state from the controller enables it.
QToolButton *transport(const char *name, const QString &caption, const QString &hint,
                       QWidget *parent)
{
    QToolButton *b = makeToolButton(name, caption, hint, parent);
    b->setFixedSize(44, 42);
    b->setEnabled(false);
    return b;
}

} // namespace

// Creates the strips from top to bottom. Children are made before the layouts and callbacks that
// use them, and fitHeight() comes last because it reads the height of all four strips.
PlayerMainPanel::PlayerMainPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PlayerMainPanel"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    auto *column = new QVBoxLayout(this);
    // One pixel on each side leaves room for the raised frame line; the top and bottom pixels are
    // the 2 that fitHeight() adds.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    SongPanel = strip("SongPanel", 21, this);
    SongFlatButton = new CollapseButton(QStringLiteral("SongFlatButton"), 12, 20, SongPanel);
    ButtonSong = new QToolButton(SongPanel);
    ButtonSong->setObjectName(QStringLiteral("ButtonSong"));
    ButtonSong->setAutoRaise(true);
    ButtonSong->setEnabled(false);
    ButtonSong->setFixedHeight(20);
    // It fills the strip beside its collapse button, so the button stays at the left edge.
    ButtonSong->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(11);
        f.setUnderline(true);
        ButtonSong->setFont(f);
        QPalette p = ButtonSong->palette();
        p.setColor(QPalette::ButtonText, QColor(Qt::darkBlue));
        ButtonSong->setPalette(p);
    }
    auto *songRow = new QHBoxLayout(SongPanel);
    songRow->setContentsMargins(0, 0, 0, 0);
    songRow->setSpacing(2);
    songRow->addWidget(SongFlatButton, 0, Qt::AlignLeft | Qt::AlignTop);
    songRow->addWidget(ButtonSong, 1, Qt::AlignTop);

    PeakPanel = strip("PeakPanel", 26, this);
    PeakFlatButton = new CollapseButton(QStringLiteral("PeakFlatButton"), 12, 24, PeakPanel);
    // This frame has no layout, so the meter and the reset button keep their fixed places when the
    // panel gets wider.
    PeakPanel2 = new QFrame(PeakPanel);
    PeakPanel2->setObjectName(QStringLiteral("PeakPanel2"));
    PeakPanel3 = new QFrame(PeakPanel2);
    PeakPanel3->setObjectName(QStringLiteral("PeakPanel3"));
    PeakPanel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PeakPanel3->setLineWidth(1);
    PeakPanel3->setGeometry(0, 1, 220, 24);
    // From the right edge: maroon 8, red 13, yellow 20; green fills the rest (177 at 220 wide).
    Panel8 = colourStrip("Panel8", QColor(0x00, 0x80, 0x00), PeakPanel3);
    Panel7 = colourStrip("Panel7", QColor(0xff, 0xff, 0x00), PeakPanel3);
    Panel6 = colourStrip("Panel6", QColor(0xff, 0x00, 0x00), PeakPanel3);
    Panel5 = colourStrip("Panel5", QColor(0x80, 0x00, 0x00), PeakPanel3);
    // The strips join without a gap inside the one-pixel frame: 1 + 177 = 178, 178 + 20 = 198, 198
    // + 13 = 211, 211 + 8 = 219, which leaves the last of the 220 pixels to the frame. Change one
    // width and the next x must move with it.
    Panel8->setGeometry(1, 1, 177, 22);
    Panel7->setGeometry(178, 1, 20, 22);
    Panel6->setGeometry(198, 1, 13, 22);
    Panel5->setGeometry(211, 1, 8, 22);
    // Created after the colour strips, because later siblings are stacked on top; made earlier,
    // the bars would be hidden behind the colours.
    PeakLeft = new LevelBar(QStringLiteral("PeakLeft"), PeakPanel3);
    PeakRight = new LevelBar(QStringLiteral("PeakRight"), PeakPanel3);
    PeakLeft->move(3, 2);
    PeakRight->move(3, 13);
    PeakButtonClear = new QToolButton(PeakPanel2);
    PeakButtonClear->setObjectName(QStringLiteral("PeakButtonClear"));
    PeakButtonClear->setToolTip(QStringLiteral("reset peaks"));
    PeakButtonClear->setAutoRaise(true);
    PeakButtonClear->setGeometry(224, 2, 22, 22);
    auto *peakRow = new QHBoxLayout(PeakPanel);
    peakRow->setContentsMargins(0, 0, 0, 0);
    peakRow->setSpacing(2);
    peakRow->addWidget(PeakFlatButton, 0, Qt::AlignLeft | Qt::AlignTop);
    peakRow->addWidget(PeakPanel2, 1);

    PosPanel = strip("PosPanel", 32, this);
    PosFlatButton = new CollapseButton(QStringLiteral("PosFlatButton"), 12, 32, PosPanel);
    PosPanel2 = new QFrame(PosPanel);
    PosPanel2->setObjectName(QStringLiteral("PosPanel2"));
    // Starting geometry only: layoutPosPanel() replaces it, and the places of the controls that
    // depend on the width, at each resize.
    PosPanel2->setGeometry(14, 0, 275, 32);
    LabelNow = label("LabelNow", QStringLiteral("-"), QStringLiteral("now"), 11, false, PosPanel2);
    LabelRem =
        label("LabelRem", QStringLiteral("-"), QStringLiteral("remaining"), 11, false, PosPanel2);
    LabelTotal =
        label("LabelTotal", QStringLiteral("-"), QStringLiteral("total"), 11, false, PosPanel2);
    LabelInfo = label("LabelInfo", QStringLiteral("-"), QString(), 8, true, PosPanel2);
    LabelInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ScrollBar = new QScrollBar(Qt::Horizontal, PosPanel2);
    ScrollBar->setObjectName(QStringLiteral("ScrollBar"));
    ScrollBar->setFocusPolicy(Qt::NoFocus);
    ScrollBar->setSingleStep(10); // milliseconds
    ScrollBar->setPageStep(20);
    // An empty range gives the thumb nowhere to go until the binder sets the track's maximum.
    ScrollBar->setRange(0, 0);
    auto *seekStyle = new SeekBarStyle;
    // setStyle() does not take ownership, so the scroll bar is made the parent and deletes the
    // style with itself.
    seekStyle->setParent(ScrollBar);
    ScrollBar->setStyle(seekStyle);
    ScrollPosLabel = label("ScrollPosLabel", QStringLiteral("0%"), QString(), 8, true, PosPanel2);
    LabelNow->setGeometry(2, 1, 60, 14);
    LabelRem->setGeometry(64, 1, 60, 14);
    LabelTotal->setGeometry(126, 1, 60, 14);
    LabelInfo->setGeometry(190, 1, 77, 14);
    // Bit rate and sample rate, at their widest: 77 wide in the design font, wider in a font
    // that would cut the first digit.
    CaptionFit::follow({LabelInfo}, [this] {
        const QFontMetrics fm = LabelInfo->fontMetrics();
        QChar widest = QLatin1Char('0');
        for (char d = '1'; d <= '9'; ++d)
            if (fm.horizontalAdvance(QLatin1Char(d)) > fm.horizontalAdvance(widest))
                widest = QLatin1Char(d);
        // With 8 as the widest digit the sample reads "888 KB / 88888 Hz", so a text of up to
        // three and five digits fits without measuring each new one.
        const QString sample =
            QStringLiteral("%1 KB / %2 Hz").arg(QString(3, widest), QString(5, widest));
        // The right edge stays put and the label grows to the left. In the starting geometry the
        // edge is 190 + 77 - 1 = 266; a needed width of 90 then gives x = 266 + 1 - 90 = 177.
        const int right = LabelInfo->geometry().right();
        const int width = std::max(77, CaptionFit::labelWidth(*LabelInfo, {sample}) + 1);
        LabelInfo->setGeometry(right + 1 - width, LabelInfo->y(), width, LabelInfo->height());
    });
    ScrollBar->setGeometry(2, 18, 248, 10);
    ScrollPosLabel->setGeometry(254, 16, 30, 14);

    PlayerPanel = strip("PlayerPanel", 44, this);
    PlayerFlutButton = new CollapseButton(QStringLiteral("PlayerFlutButton"), 12, 42, PlayerPanel);
    PlayerPanel2 = new QFrame(PlayerPanel);
    PlayerPanel2->setObjectName(QStringLiteral("PlayerPanel2"));
    ButtonPlay = transport("ButtonPlay", QStringLiteral("Play"),
                           QStringLiteral("start playing [Strg+P]"), PlayerPanel2);
    ButtonPause = transport("ButtonPause", QStringLiteral("Pause"),
                            QStringLiteral("pause playing [Strg+A]"), PlayerPanel2);
    ButtonStop = transport("ButtonStop", QStringLiteral("Stop"),
                           QStringLiteral("stop playing [Strg+S]"), PlayerPanel2);
    ButtonBack = transport("ButtonBack", QStringLiteral("Back"),
                           QStringLiteral("previous song [Strg+B]"), PlayerPanel2);
    ButtonNext = transport("ButtonNext", QStringLiteral("Next"),
                           QStringLiteral("next song [Strg+N]"), PlayerPanel2);
    ButtonRandom = new QToolButton(PlayerPanel2);
    ButtonRandom->setObjectName(QStringLiteral("ButtonRandom"));
    ButtonRandom->setToolTip(QStringLiteral("random"));
    ButtonRandom->setCheckable(true);
    ButtonRandom->setAutoRaise(true);
    ButtonRandom->setFixedSize(22, 21);
    // Upright, so it fits beside the buttons in the strip's height; wheel and arrow keys move it
    // in steps of 1, Page Up/Down in steps of 10.
    VolumeSlider = new QSlider(Qt::Vertical, PlayerPanel2);
    VolumeSlider->setObjectName(QStringLiteral("VolumeSlider"));
    VolumeSlider->setAccessibleName(QStringLiteral("volume"));
    VolumeSlider->setRange(0, 100);
    VolumeSlider->setSingleStep(1);
    VolumeSlider->setPageStep(10);
    // Nothing is connected to the slider yet, so this start value reaches no handler.
    VolumeSlider->setValue(100);
    VolumeSlider->setToolTip(volumeHint(100));
    VolumeSlider->setFixedSize(20, 40);
    VolumeSlider->setEnabled(false);
    auto *transportRow = new QHBoxLayout(PlayerPanel2);
    // One pixel above and below the 42 high buttons makes up the strip's 44; fitTransports() adds
    // the same 2.
    transportRow->setContentsMargins(0, 1, 0, 1);
    transportRow->setSpacing(1);
    for (QToolButton *b : {ButtonPlay, ButtonPause, ButtonStop, ButtonBack, ButtonNext})
        transportRow->addWidget(b);
    transportRow->addSpacing(6);
    transportRow->addWidget(ButtonRandom, 0, Qt::AlignVCenter);
    transportRow->addSpacing(4);
    transportRow->addWidget(VolumeSlider, 0, Qt::AlignVCenter);
    // Takes up the spare width, so the controls stay together at the left.
    transportRow->addStretch(1);
    // The callback touches the player strip, its collapse button and, through fitHeight(), all the
    // other strips, so it is registered only once these exist.
    CaptionFit::follow({ButtonPlay, ButtonPause, ButtonStop, ButtonBack, ButtonNext},
                       [this] { fitTransports(); });
    auto *playerRow = new QHBoxLayout(PlayerPanel);
    playerRow->setContentsMargins(0, 0, 0, 0);
    playerRow->setSpacing(1);
    playerRow->addWidget(PlayerFlutButton, 0, Qt::AlignLeft | Qt::AlignTop);
    playerRow->addWidget(PlayerPanel2, 1);

    for (QFrame *s : {SongPanel, PeakPanel, PosPanel, PlayerPanel})
        column->addWidget(s);
    column->addStretch(0);
    fitHeight();
}

// Works in two passes: the first finds one height for all five buttons, the second gives each
// button its own width at that height. If one caption needs 47 pixels, all five become 47 high and
// the strip 49.
void PlayerMainPanel::fitTransports()
{
    // 44 x 42 in the design font; wider or taller only where a caption would be cut.
    const std::array transports{ButtonPlay, ButtonPause, ButtonStop, ButtonBack, ButtonNext};
    int height = 42;
    for (QToolButton *b : transports)
        height = std::max(height, CaptionFit::toolButtonHeight(*b));
    for (QToolButton *b : transports)
        b->setFixedSize(std::max(44, CaptionFit::toolButtonWidth(*b)), height);
    // Stored even while the strip is collapsed, so that playerStripHeight() gives the current
    // value when it is restored.
    m_playerStripHeight = height + 2;
    // A hidden inner panel means a collapsed strip, which must keep its small height. isHidden()
    // is used because isVisible() would also be false while the window itself is not shown yet.
    if (!PlayerPanel2->isHidden()) {
        PlayerPanel->setFixedHeight(m_playerStripHeight);
        PlayerFlutButton->setFixedHeight(height);
        fitHeight();
    }
}

// Only %1 is replaced and the last percent sign stays, so 40 gives "volume 40%".
QString PlayerMainPanel::volumeHint(int percent)
{
    return QStringLiteral("volume %1%").arg(percent);
}

// Sums the current heights, so a collapsed strip counts with its reduced one. With the design
// heights this is 21 + 26 + 32 + 44 + 2 = 125.
void PlayerMainPanel::fitHeight()
{
    setFixedHeight(SongPanel->height() + PeakPanel->height() + PosPanel->height() +
                   PlayerPanel->height() + 2);
}

// PosPanel2 and its controls are in no layout, so they have to be moved here.
void PlayerMainPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    layoutPosPanel();
}

// With a collapse button 12 wide, PosPanel2 starts at 12 + 2 = 14, as in the constructor.
void PlayerMainPanel::layoutPosPanel()
{
    // The position strip stretches with the panel; the labels and the scroll bar follow its width.
    PosPanel2->setGeometry(PosFlatButton->width() + 2, 0,
                           PosPanel->width() - PosFlatButton->width() - 2, PosPanel->height());
    // Uses the label's present width, which the caption fitting may have raised, and keeps 8
    // pixels free at the right: at 275 wide and a 77 wide label, x is 190.
    LabelInfo->move(PosPanel2->width() - LabelInfo->width() - 8, LabelInfo->y());
    // The 32 pixels at the right are for the percent label. The floor of 20 applies once PosPanel2
    // is narrower than 54 (54 - 2 - 32 = 20) and keeps the width from turning negative.
    ScrollBar->resize(std::max(20, PosPanel2->width() - ScrollBar->x() - 32), ScrollBar->height());
    // Must follow the resize above, since it reads the bar's new width.
    ScrollPosLabel->move(ScrollBar->x() + ScrollBar->width() + 4, ScrollPosLabel->y());
}
