#pragma once

#include "settings/SettingsFile.h"

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

class PanelSizes;
class QTimer;
class QWidget;

// The window state the window starts in, read once at start-up and fixed for the run: the
// geometry from the stored layout, how the window is first shown, and in the tray state the
// notification-area icon, the missing taskbar entry and minimize hiding the window.
class StartState : public QObject
{
    Q_OBJECT

public:
    // The smallest window the stored layout may ask for (less only on a smaller screen).
    static constexpr int MinimumWidth = 200;
    static constexpr int MinimumHeight = 150;

    // window is the main window; sizes its panel sizes. Both outlive this object.
    StartState(QWidget &window, PanelSizes &sizes, QObject *parent = nullptr);

    // What a click on the tray icon does to a window in this condition. A left click hides a
    // window that is shown and shows one that is not; a minimized window counts as not shown
    // (hiding it would change nothing the user can see). A right click shows and raises.
    enum class TrayClick { Nothing, Hide, ShowAndRaise, Raise };
    static TrayClick trayClick(QSystemTrayIcon::ActivationReason reason, bool visible,
                               bool minimized);

    WindowState state() const { return m_state; }
    // The "state" value as read from the settings at start-up: 0 to 4; any other value starts as
    // full screen (4) does, but keeps the play list's design width.
    void setState(int value)
    {
        m_state = windowStateOf(value);
        m_designWidth = value < 0 || value > int(WindowState::FullScreen);
    }
    // Maximized and full-screen starts keep the stored layout as it is at exit.
    bool keepsLayout() const
    {
        return m_state == WindowState::Maximized || m_state == WindowState::FullScreen;
    }

    // Then: position and size from stored (screen-centred when center), kept on the work area
    // of the screen and within its size, the play list's
    // width (its design width stored back when the key is missing or negative), and the tray
    // icon with trayTip in the tray state; without a tray host that state is a normal window.
    void apply(bool center, StoredLayout &stored, const QString &trayTip);
    // Shows the window in the start state.
    void show();
    // Another copy, or the desktop, asked this one to come to the front (also out of the tray).
    void restoreFromOtherCopy();

    // The window's own events: shown or activated, and a change of its state.
    void updateTaskbarEntry();
    void windowStateChanged();

    QSystemTrayIcon *tray() const { return m_tray; }
    void setTrayTip(const QString &tip);
    // At exit.
    void removeTrayIcon();

private:
    void addTrayIcon(const QString &tip);
    // In the tray state, while a tray is there: minimizing hides the window, and the window has
    // no taskbar entry of its own.
    bool hidesInTray() const;
    // Hides the window into the tray; should the tray host go away meanwhile, the window
    // comes back, or it could not be reached at all.
    void hideInTray();
    void watchTrayHost();

    QWidget &m_window;
    PanelSizes &m_sizes;
    WindowState m_state = WindowState::Normal;
    bool m_designWidth = false; // a state outside 0 to 4: full screen without its width step
    QPointer<QSystemTrayIcon> m_tray;
    QTimer *m_trayWatch = nullptr; // while hidden in the tray: is the tray host still there?
};
