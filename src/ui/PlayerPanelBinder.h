#pragma once

#include <QObject>

class PlaybackController;
class PlayerMainPanel;
class QScrollBar;

// Copies the playback controller's state into the player panel's widgets, and forwards the
// panel's clicks, toggles and scroll bar events to the controller. Both must outlive it.
class PlayerPanelBinder : public QObject
{
    Q_OBJECT

public:
    PlayerPanelBinder(PlayerMainPanel &panel, PlaybackController &controller,
                      QObject *parent = nullptr);

    // Copies the whole state now (also run on every stateChanged).
    void refresh();

    // The tip with the time the position bar's thumb stands at.
    static void showSeekTime(QScrollBar &bar);

private:
    PlayerMainPanel &m_panel;
    PlaybackController &m_controller;
    int m_hintVolume = -1; // the volume the slider's tip was made for
};
