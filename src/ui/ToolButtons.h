#pragma once

#include "ui/StandardIconEngine.h"

#include <QStyle>
#include <QToolButton>

// A flat button of the main window: picture above caption (picture only without one), named as
// the rest of the system finds it.
inline QToolButton *makeToolButton(const char *name, const QString &caption, const QString &hint,
                                   QStyle::StandardPixmap icon, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setIcon(icon < QStyle::SP_CustomBase ? StandardIconEngine::icon(parent->style(), icon)
                                            : parent->style()->standardIcon(icon));
    b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    return b;
}
