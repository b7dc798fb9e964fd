#include "ui/LevelBar.h"

#include <QPainter>

#include <algorithm>

LevelBar::LevelBar(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    setFixedSize(213, 9);
}

void LevelBar::setLevel(int position, int maximum)
{
    maximum = std::max(0, maximum);
    position = std::clamp(position, 0, maximum);
    if (position == m_position && maximum == m_maximum)
        return;
    m_position = position;
    m_maximum = maximum;
    repaint();
}

void LevelBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    if (m_maximum <= 0 || m_position <= 0)
        return;
    const int w = int(qint64(width()) * m_position / m_maximum);
    p.fillRect(QRect(0, 0, w, height()), palette().color(QPalette::Highlight));
}
