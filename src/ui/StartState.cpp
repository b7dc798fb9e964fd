#include "ui/StartState.h"

#include "ui/PanelSizes.h"
#include "ui/PanelTree.h"
#include "ui/TaskbarEntry.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <algorithm>

StartState::StartState(QWidget &window, PanelSizes &sizes, QObject *parent)
    : QObject(parent), m_window(window), m_sizes(sizes)
{
}

void StartState::apply(bool center, StoredLayout &stored, const QString &trayTip)
{
    // The stored numbers come from a file: the window is sized and placed on the work area of
    // the screen they point to (the primary one when none), whatever they say, in arithmetic that
    // cannot overflow. What is used is what the exit writes back.
    const int storedLeft = stored.left.value_or(StoredLayout::DefaultLeft);
    const int storedTop = stored.top.value_or(StoredLayout::DefaultTop);
    QScreen *on = QGuiApplication::screenAt(QPoint(storedLeft, storedTop));
    if (!on || center)
        on = QGuiApplication::primaryScreen();
    const QRect screen = on ? on->availableGeometry() : QRect(0, 0, 1024, 768);
    if (m_state != WindowState::FullScreen) {
        const auto within = [](qint64 value, qint64 low, qint64 high) {
            return int(std::clamp(value, low, std::max(low, high)));
        };
        // Never below what the panels need, even where that exceeds a small screen.
        if (m_window.layout())
            m_window.layout()->activate();
        const QSize least = m_window.minimumSize().expandedTo(QSize(0, 0));
        const int width =
            std::max(least.width(), within(stored.width.value_or(screen.width() - 120),
                                           std::min(MinimumWidth, screen.width()), screen.width()));
        const int height = std::max(
            least.height(), within(stored.height.value_or(screen.height() - 100),
                                   std::min(MinimumHeight, screen.height()), screen.height()));
        int left =
            within(storedLeft, screen.left(), qint64(screen.left()) + screen.width() - width);
        int top = within(storedTop, screen.top(), qint64(screen.top()) + screen.height() - height);
        if (center) {
            left = screen.left() + (screen.width() - width) / 2;
            top = screen.top() + (screen.height() - height) / 2;
        }
        m_window.move(left, top);
        m_window.resize(width, height);
        if (!stored.splitter1 || *stored.splitter1 < 0) {
            m_sizes.setRightPanelWidth(PanelTree::RightPanelDesignWidth);
            stored.splitter1 = PanelTree::RightPanelDesignWidth;
        } else {
            m_sizes.setRightPanelWidth(*stored.splitter1);
        }
    }
    if (m_state == WindowState::Tray) {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            addTrayIcon(trayTip);
        else
            m_state = WindowState::Normal; // no notification area: a normal window
    } else if (m_state == WindowState::FullScreen) {
        m_sizes.setRightPanelWidth(m_designWidth
                                       ? PanelTree::RightPanelDesignWidth
                                       : (screen.width() - PanelTree::ToolColumnWidth) / 2);
    }
}

void StartState::show()
{
    switch (m_state) {
    case WindowState::Normal:
    case WindowState::Tray:
        m_window.show();
        break;
    case WindowState::Minimized:
        m_window.showMinimized();
        break;
    case WindowState::Maximized:
        m_window.showMaximized();
        break;
    case WindowState::FullScreen:
        m_window.showFullScreen(); // the design state: no border, whole screen
        break;
    }
}

void StartState::restoreFromOtherCopy()
{
    if (m_window.isMinimized())
        m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    if (!m_window.isVisible())
        m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

void StartState::addTrayIcon(const QString &tip)
{
    m_tray = new QSystemTrayIcon(&m_window);
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = m_window.style()->standardIcon(QStyle::SP_MediaPlay);
    m_tray->setIcon(icon);
    m_tray->setToolTip(tip);
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                QWidget &w = m_window;
                switch (trayClick(reason, w.isVisible(), w.isMinimized())) {
                case TrayClick::Nothing:
                    return;
                case TrayClick::Hide:
                    hideInTray();
                    return;
                case TrayClick::ShowAndRaise:
                    w.showNormal();
                    break;
                case TrayClick::Raise:
                    break;
                }
                w.raise();
                w.activateWindow();
            });
    m_tray->show();
    m_trayWatch = new QTimer(this);
    m_trayWatch->setInterval(1000);
    connect(m_trayWatch, &QTimer::timeout, this, &StartState::watchTrayHost);
}

void StartState::hideInTray()
{
    m_window.hide();
    if (m_trayWatch)
        m_trayWatch->start();
}

void StartState::watchTrayHost()
{
    if (m_window.isVisible()) {
        m_trayWatch->stop();
        return;
    }
    // There is no signal for it: asked once a second while the window is hidden.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_trayWatch->stop();
    m_window.showNormal();
    m_window.raise();
    m_window.activateWindow();
}

StartState::TrayClick StartState::trayClick(QSystemTrayIcon::ActivationReason reason, bool visible,
                                            bool minimized)
{
    const bool shown = visible && !minimized;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return shown ? TrayClick::Hide : TrayClick::ShowAndRaise;
    case QSystemTrayIcon::Context:
        return shown ? TrayClick::Raise : TrayClick::ShowAndRaise;
    default:
        return TrayClick::Nothing;
    }
}

void StartState::setTrayTip(const QString &tip)
{
    if (m_tray)
        m_tray->setToolTip(tip);
}

void StartState::removeTrayIcon()
{
    if (m_trayWatch)
        m_trayWatch->stop();
    if (m_tray) {
        m_tray->hide();
        delete m_tray;
    }
}

bool StartState::hidesInTray() const
{
    // Asked at the moment: a tray host may come and go while the program runs.
    return m_state == WindowState::Tray && m_tray && QSystemTrayIcon::isSystemTrayAvailable();
}

void StartState::updateTaskbarEntry()
{
    // Only in the tray state: the other states leave the entry to the window manager. Set on
    // every show, since hiding unmaps the window and the window manager forgets its state.
    if (m_state == WindowState::Tray)
        TaskbarEntry::setSkipped(&m_window, hidesInTray());
}

void StartState::windowStateChanged()
{
    if (!m_window.isMinimized() || m_state != WindowState::Tray)
        return;
    if (hidesInTray()) {
        // Minimizing hides the window; the icon brings it back.
        QTimer::singleShot(0, this, &StartState::hideInTray);
    } else {
        // The tray has gone: minimize as usual, with a taskbar entry to come back from.
        updateTaskbarEntry();
    }
}
