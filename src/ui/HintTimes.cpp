#include "ui/HintTimes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

HintTimes::HintTimes(QObject *parent) : QObject(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool HintTimes::eventFilter(QObject *watched, QEvent *event)
{
    // Before the widget shows its hint: one left at Qt's own duration (10 s and more for a
    // long text) gets ours.
    if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->toolTipDuration() <= 0 && !widget->toolTip().isEmpty())
            widget->setToolTipDuration(StayMs);
    }
    return QObject::eventFilter(watched, event);
}
