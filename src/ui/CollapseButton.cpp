#include "ui/CollapseButton.h"

#include <QPainter>

CollapseButton::CollapseButton(const QString &name, int width, int height, QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(name);
    setAutoRaise(true);
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(width, height);
    connect(this, &QToolButton::toggled, this, &CollapseButton::updateTexts);
}

void CollapseButton::setPanelName(const QString &panel)
{
    m_panel = panel;
    updateTexts();
}

void CollapseButton::updateTexts()
{
    if (m_panel.isEmpty())
        return;
    setAccessibleName((isChecked() ? QStringLiteral("expand ") : QStringLiteral("collapse ")) +
                      m_panel);
    setToolTip((isChecked() ? QStringLiteral("show ") : QStringLiteral("fold ")) + m_panel);
}

void CollapseButton::paintEvent(QPaintEvent *)
{
    // A plain strip: the button colour while up, the dark one while down, framed in mid. Drawn
    // here rather than by a style sheet, which would give each of these buttons a style of its
    // own.
    QPainter painter(this);
    const QPalette &colours = palette();
    painter.fillRect(rect(), colours.color(isChecked() ? QPalette::Dark : QPalette::Button));
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
