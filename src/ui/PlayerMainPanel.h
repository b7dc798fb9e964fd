#pragma once

#include <QFrame>

class CollapseButton;
class LevelBar;
class QLabel;
class QPushButton;
class QScrollBar;
class QSlider;
class QToolButton;

// The player panel at the bottom of the play list: four strips from top to bottom, each with its
// collapse button — the song button, the level bars, the position labels and scroll bar, and the
// transport buttons with the volume slider after them.
class PlayerMainPanel : public QFrame
{
    Q_OBJECT

public:
    explicit PlayerMainPanel(QWidget *parent = nullptr);

    // Height of the four strips + 2, as after every collapse or restore.
    void fitHeight();
    // The transport strip's height while it is restored: its design 44, or more where the
    // buttons' pictures and captions need it.
    int playerStripHeight() const { return m_playerStripHeight; }

    QFrame *SongPanel;
    CollapseButton *SongFlatButton;
    QToolButton *ButtonSong;

    QFrame *PeakPanel;
    CollapseButton *PeakFlatButton;
    QFrame *PeakPanel2;
    QFrame *PeakPanel3; // lowered frame: the colour strips with the two bars over them
    QFrame *Panel5;     // maroon, at the right edge
    QFrame *Panel6;     // red
    QFrame *Panel7;     // yellow
    QFrame *Panel8;     // green, the rest
    LevelBar *PeakLeft;
    LevelBar *PeakRight;
    QToolButton *PeakButtonClear;

    QFrame *PosPanel;
    CollapseButton *PosFlatButton;
    QFrame *PosPanel2;
    QLabel *LabelNow;
    QLabel *LabelRem;
    QLabel *LabelTotal;
    QLabel *LabelInfo;
    QScrollBar *ScrollBar;
    QLabel *ScrollPosLabel;

    QFrame *PlayerPanel;
    CollapseButton *PlayerFlutButton;
    QFrame *PlayerPanel2;
    QToolButton *ButtonPlay;
    QToolButton *ButtonPause;
    QToolButton *ButtonStop;
    QToolButton *ButtonBack;
    QToolButton *ButtonNext;
    QToolButton *ButtonRandom;
    QSlider *VolumeSlider; // percent, 0..100; disabled while the library offers no volume

    // The volume slider's hint for a volume in percent.
    static QString volumeHint(int percent);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPosPanel();
    void fitTransports();

    int m_playerStripHeight = 44;
};
