/*
 * Presents a widget as a Graphic that answers every text query with nothing and adds invisible to
 * its usual state.
 */
#include "ui/DecorationAccessible.h"

DecorationAccessible::DecorationAccessible(QWidget *widget)
    : QAccessibleWidget(widget, QAccessible::Graphic)
{
}

QString DecorationAccessible::text(QAccessible::Text) const
{
    return {};
}

QAccessible::State DecorationAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.invisible = true;
    return s;
}
