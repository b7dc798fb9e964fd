#pragma once

#include <QAccessibleWidget>

// A widget that only decorates (a shadow, an ornamental picture): a screen reader passes over it,
// it has no name and is not shown on the accessibility bus.
class DecorationAccessible : public QAccessibleWidget
{
public:
    explicit DecorationAccessible(QWidget *widget);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
};
