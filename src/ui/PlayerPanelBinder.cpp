#include "ui/PlayerPanelBinder.h"

#include "ui/LevelBar.h"
#include "ui/PlayerMainPanel.h"
#include "player/PlaybackController.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

void setText(QLabel *label, const QString &text, bool repaintNow = false)
{
    if (label->text() == text)
        return;
    label->setText(text);
    if (repaintNow)
        label->repaint();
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
    connect(panel.ButtonRandom, &QToolButton::toggled, c, &PlaybackController::setRandom);
    connect(panel.ButtonSong, &QToolButton::clicked, c, &PlaybackController::songButtonClick);
    connect(panel.PeakButtonClear, &QToolButton::clicked, c, &PlaybackController::resetPeaks);

    QScrollBar *bar = panel.ScrollBar;
    connect(bar, &QScrollBar::sliderPressed, c,
            [c, bar] { c->scrollTrack(bar->sliderPosition()); });
    connect(bar, &QScrollBar::sliderMoved, c, &PlaybackController::scrollTrack);
    connect(bar, &QScrollBar::sliderReleased, c, [c, bar] { c->scrollEnd(bar->sliderPosition()); });
    // A click on an arrow or beside the thumb moves the bar and ends the scroll there, as a
    // release of the thumb does.
    connect(bar, &QScrollBar::actionTriggered, c, [c, bar](int action) {
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
            c->scrollEnd(bar->sliderPosition());
    });
    connect(bar, &QScrollBar::valueChanged, c, &PlaybackController::scrollChange);
    refresh();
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
        const QSignalBlocker block(p.ButtonRandom);
        p.ButtonRandom->setChecked(s.randomDown);
    }

    // The song button shows no hint; the name it was given stays in its accessible description.
    p.ButtonSong->setText(s.songCaption);
    p.ButtonSong->setAccessibleName(s.songCaption.isEmpty() ? QStringLiteral("current song")
                                                            : s.songCaption);
    p.ButtonSong->setAccessibleDescription(s.songHint);
    p.ButtonSong->setEnabled(s.songEnabled);

    setText(p.LabelNow, s.labelNow);
    setText(p.LabelRem, s.labelRem);
    setText(p.LabelTotal, s.labelTotal);
    setText(p.LabelInfo, s.labelInfo);

    {
        const QSignalBlocker block(p.ScrollBar);
        if (p.ScrollBar->maximum() != s.scrollMaximum)
            p.ScrollBar->setRange(0, s.scrollMaximum);
        if (!p.ScrollBar->isSliderDown() && p.ScrollBar->value() != s.scrollPosition)
            p.ScrollBar->setValue(s.scrollPosition);
    }
    setText(p.ScrollPosLabel, s.scrollPosLabel, true);

    p.PeakLeft->setLevel(s.peakLeft.position, s.peakLeft.maximum);
    p.PeakRight->setLevel(s.peakRight.position, s.peakRight.maximum);
}
