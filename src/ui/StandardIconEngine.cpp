/*
 * Puts off asking a style for a standard icon until something needs it, then passes each request
 * on to that icon. Painting, measuring and the null test all go through real(), which fetches the
 * icon once and keeps it.
 */
#include "ui/StandardIconEngine.h"

#include <QApplication>

StandardIconEngine::StandardIconEngine(const QStyle *style, QStyle::StandardPixmap which)
    : m_style(style), m_which(which)
{
}

const QIcon &StandardIconEngine::real()
{
    // A separate flag, not a test for a null icon, so a style that has no such icon is asked only
    // once.
    if (!m_made) {
        m_made = true;
        // The pointer turns null if the style is deleted first; the application's style then
        // stands in.
        const QStyle *style = m_style ? m_style.data() : QApplication::style();
        m_icon = style->standardIcon(m_which);
    }
    return m_icon;
}

void StandardIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                               QIcon::State state)
{
    real().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize StandardIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return real().actualSize(size, mode, state);
}

QPixmap StandardIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return real().pixmap(size, mode, state);
}

QList<QSize> StandardIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return real().availableSizes(mode, state);
}

QIconEngine *StandardIconEngine::clone() const
{
    auto *copy = new StandardIconEngine(m_style, m_which);
    // An icon already fetched goes along, so the copy need not ask the style again.
    copy->m_icon = m_icon;
    copy->m_made = m_made;
    return copy;
}

bool StandardIconEngine::isNull()
{
    return real().isNull();
}
