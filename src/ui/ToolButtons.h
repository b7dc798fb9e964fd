#pragma once

#include <QToolButton>

// A flat button of the main window: picture above caption (picture only without one), named as
// the rest of the system finds it. The pictures come from the window's image list.
inline QToolButton *makeToolButton(const char *name, const QString &caption, const QString &hint,
                                   QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    return b;
}
