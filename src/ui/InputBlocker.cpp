/*
 * An event filter on the whole application, which Qt asks before an event reaches its receiver:
 * input to a widget of the guarded window ends here with true, everything else goes on with false.
 */
#include "ui/InputBlocker.h"

#include <QCoreApplication>
#include <QEvent>

InputBlocker::InputBlocker(QWidget *window) : m_window(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputBlocker::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_window || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // A dialog is its own window() even when the guarded window is its parent, so its input
    // passes.
    if (widget->window() != m_window)
        return false;
    switch (event->type()) {
    // Without ignore() the sender of the close event would take it as accepted and close the
    // window.
    case QEvent::Close:
        event->ignore();
        return true;
    case QEvent::ShortcutOverride:
        // Taken by the window itself, so no shortcut of the window fires; the key press that
        // follows is swallowed below.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}
