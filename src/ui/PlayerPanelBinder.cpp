/*
 * Connects the player panel's controls to the playback controller in both directions. User actions
 * go straight to controller commands; the controller answers with stateChanged, and refresh()
 * copies its whole state back into the controls. Controls whose change signals lead to the
 * controller are updated with these signals blocked, otherwise a refresh would look like user
 * input and loop back. The panel and the controller are held by reference, so both must outlive
 * the binder's use of them.
 */
#include "ui/PlayerPanelBinder.h"

#include "player/PlaybackController.h"
#include "ui/LevelBar.h"
#include "ui/PlayerMainPanel.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QToolTip>

namespace {

// Skips an unchanged text, which spares the label a layout update and a repaint on most refreshes.
// With repaintNow the label is drawn before the call returns instead of at the next pass of the
// event loop.
void setText(QLabel *label, const QString &text, bool repaintNow = false)
{
    if (label->text() == text)
        return;
    label->setText(text);
    if (repaintNow)
        label->repaint();
}

// Each change tells screen readers; refresh() runs many times a second.
void setAccessibleText(QWidget *widget, const QString &name, const QString &description)
{
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

} // namespace

PlayerPanelBinder::PlayerPanelBinder(PlayerMainPanel &panel, PlaybackController &controller,
                                     QObject *parent)
    : QObject(parent), m_panel(panel), m_controller(controller)
{
    PlaybackController *c = &controller;
    connect(c, &PlaybackController::stateChanged, this, &PlayerPanelBinder::refresh);
    connect(panel.ButtonPlay, &QToolButton::clicked, c, &PlaybackController::play);
    connect(panel.ButtonPause, &QToolButton::clicked, c, &PlaybackController::pause);
    connect(panel.ButtonStop, &QToolButton::clicked, c, &PlaybackController::stop);
    connect(panel.ButtonBack, &QToolButton::clicked, c, &PlaybackController::back);
    connect(panel.ButtonNext, &QToolButton::clicked, c, &PlaybackController::next);
    // toggled also fires when code changes the check state, which is why refresh() blocks it.
    connect(panel.ButtonRandom, &QToolButton::toggled, c, &PlaybackController::setRandom);
    connect(panel.ButtonSong, &QToolButton::clicked, c, &PlaybackController::songButtonClick);
    connect(panel.PeakButtonClear, &QToolButton::clicked, c, &PlaybackController::resetPeaks);

    QScrollBar *bar = panel.ScrollBar;
    // Pressing the thumb already reports a position, so the controller hears of the scroll before
    // the first movement.
    connect(bar, &QScrollBar::sliderPressed, c, [c, bar] {
        c->scrollTrack(bar->sliderPosition());
        showSeekTime(*bar);
    });
    connect(bar, &QScrollBar::sliderMoved, c, [c, bar](int position) {
        c->scrollTrack(position);
        showSeekTime(*bar);
    });
    connect(bar, &QScrollBar::sliderReleased, c, [c, bar] { c->scrollEnd(bar->sliderPosition()); });
    // A click on an arrow or beside the thumb moves the bar and ends the scroll there, as a
    // release of the thumb does.
    connect(bar, &QScrollBar::actionTriggered, c, [c, bar](int action) {
        // Dragging arrives as SliderMove and is left to the handlers above. For the other actions
        // Qt has already updated sliderPosition() when this signal comes, but not yet value(), so
        // the position is what must be read.
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
            c->scrollEnd(bar->sliderPosition());
    });
    connect(bar, &QScrollBar::valueChanged, c, &PlaybackController::scrollChange);

    // Dragging, the wheel and the keys all change the value (refresh() changes it with the
    // signals blocked); the tip beside the slider follows it.
    QSlider *volume = panel.VolumeSlider;
    connect(volume, &QSlider::valueChanged, c, [c, volume](int percent) {
        c->setVolume(percent);
        QToolTip::showText(volume->mapToGlobal(QPoint(volume->width(), 0)),
                           PlayerMainPanel::volumeHint(percent), volume);
    });
    // Shows the controller's present state at once rather than at its next change.
    refresh();
}

// Fills the style option by hand, as the scroll bar's own initStyleOption() is protected, and asks
// the style where it draws the thumb. The tip is centred on that thumb at the bar's top edge, and
// its time comes from the slider position, not the value.
void PlayerPanelBinder::showSeekTime(QScrollBar &bar)
{
    // While the thumb is held, a tip above it shows the time a release jumps to.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.pageStep = bar.pageStep();
    option.singleStep = bar.singleStep();
    const QRect thumb = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                    QStyle::SC_ScrollBarSlider, &bar);
    QToolTip::showText(bar.mapToGlobal(QPoint(thumb.center().x(), 0)),
                       PlaybackController::timeText(bar.sliderPosition()), &bar);
}

void PlayerPanelBinder::refresh()
{
    const PlayerPanelState &s = m_controller.state();
    PlayerMainPanel &p = m_panel;
    p.ButtonPlay->setEnabled(s.playEnabled);
    p.ButtonPause->setEnabled(s.pauseEnabled);
    p.ButtonStop->setEnabled(s.stopEnabled);
    p.ButtonBack->setEnabled(s.backEnabled);
    p.ButtonNext->setEnabled(s.nextEnabled);
    if (p.ButtonRandom->isChecked() != s.randomDown) {
        // Without the block, setChecked() would emit toggled and call setRandom() with the state
        // just read.
        const QSignalBlocker block(p.ButtonRandom);
        p.ButtonRandom->setChecked(s.randomDown);
    }

    // The song button shows no hint; the name it was given stays in its accessible description.
    // When nothing plays for a reason, the line says it after the song, and so does the tip.
    QString caption = s.songCaption;
    if (!s.songProblem.isEmpty()) {
        // A button takes a single ampersand as a mnemonic mark, so it is doubled here: "A & B"
        // becomes "A && B" and shows as "A & B". The tool tip and the description get the text as
        // it is.
        const QString problem =
            QString(s.songProblem).replace(QLatin1Char('&'), QStringLiteral("&&"));
        caption = caption.isEmpty() ? problem : caption + QStringLiteral(" \u2014 ") + problem;
    }
    if (p.ButtonSong->text() != caption)
        p.ButtonSong->setText(caption);
    if (p.ButtonSong->toolTip() != s.songProblem)
        p.ButtonSong->setToolTip(s.songProblem);
    QString description = s.songHint;
    // A hint "x" and a problem "y" give "x: y"; without a hint the problem stands alone.
    if (!s.songProblem.isEmpty())
        description += (description.isEmpty() ? QString() : QStringLiteral(": ")) + s.songProblem;
    setAccessibleText(p.ButtonSong, caption.isEmpty() ? QStringLiteral("current song") : caption,
                      description);
    p.ButtonSong->setEnabled(s.songEnabled);

    setText(p.LabelNow, s.labelNow);
    setText(p.LabelRem, s.labelRem);
    setText(p.LabelTotal, s.labelTotal);
    setText(p.LabelInfo, s.labelInfo);

    {
        // Covers the range as well as the value, since a smaller maximum can pull the value down
        // and would send valueChanged to scrollChange().
        const QSignalBlocker block(p.ScrollBar);
        // The range goes first because setValue() clamps to it: position 5000 under an old maximum
        // of 1000 would end up at 1000.
        if (p.ScrollBar->maximum() != s.scrollMaximum)
            p.ScrollBar->setRange(0, s.scrollMaximum);
        // While the user holds the thumb, playback must not pull it away.
        if (!p.ScrollBar->isSliderDown() && p.ScrollBar->value() != s.scrollPosition)
            p.ScrollBar->setValue(s.scrollPosition);
    }
    setText(p.ScrollPosLabel, s.scrollPosLabel, true);

    if (p.VolumeSlider->value() != s.volume) {
        // Only the signal is held back; the slider still redraws itself at the new value.
        const QSignalBlocker block(p.VolumeSlider);
        p.VolumeSlider->setValue(s.volume);
    }
    // The hint has its own remembered volume. After a drag the slider already equals the state, so
    // the comparison above finds no change, yet the hint still shows the old percentage.
    if (s.volume != m_hintVolume) {
        m_hintVolume = s.volume;
        p.VolumeSlider->setToolTip(PlayerMainPanel::volumeHint(s.volume));
    }
    p.VolumeSlider->setEnabled(s.volumeEnabled);

    p.PeakLeft->setLevel(s.peakLeft.position, s.peakLeft.maximum);
    p.PeakRight->setLevel(s.peakRight.position, s.peakRight.maximum);
}
