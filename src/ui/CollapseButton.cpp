#include "ui/CollapseButton.h"

CollapseButton::CollapseButton(const QString &name, int width, int height, QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(name);
    setAutoRaise(true);
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(width, height);
    setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid palette(mid); background: palette(button); }"
        "QToolButton:checked { background: palette(dark); }"));
    connect(this, &QToolButton::toggled, this, &CollapseButton::updateAccessibleName);
}

void CollapseButton::setPanelName(const QString &panel)
{
    m_panel = panel;
    updateAccessibleName();
}

void CollapseButton::updateAccessibleName()
{
    if (!m_panel.isEmpty())
        setAccessibleName((isChecked() ? QStringLiteral("expand ") : QStringLiteral("collapse ")) +
                          m_panel);
}
