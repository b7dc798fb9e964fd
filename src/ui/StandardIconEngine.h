#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QPointer>
#include <QStyle>

// A style's standard icon, made by the style only when it is first painted or measured: reading
// the icon theme and the pictures of twenty buttons cost a good part of the time before the
// window could first be shown, and nothing of it is needed until the first paint.
class StandardIconEngine : public QIconEngine
{
public:
    StandardIconEngine(const QStyle *style, QStyle::StandardPixmap which);

    static QIcon icon(const QStyle *style, QStyle::StandardPixmap which)
    {
        return QIcon(new StandardIconEngine(style, which));
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString key() const override { return QStringLiteral("StandardIconEngine"); }
    QIconEngine *clone() const override;
    bool isNull() override;

private:
    const QIcon &real();

    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QIcon m_icon;
    bool m_made = false;
};
