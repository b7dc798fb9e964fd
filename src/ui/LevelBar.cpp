/*
 * Draws one level bar and reports it to screen readers. setLevel clamps and stores position and
 * maximum, announces the value while accessibility is active, then repaints; painting and the
 * accessible interface both read that stored pair. The first bar installs the factory for the
 * whole process, and the factory recognises bars by class name.
 */
#include "ui/LevelBar.h"

#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>

namespace {

// Screen readers read a bar as an indicator with its level as the value.
class LevelBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit LevelBarAccessible(LevelBar *bar) : QAccessibleWidget(bar, QAccessible::Indicator) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return bar()->position(); }
    void setCurrentValue(const QVariant &) override {} // shown, never set by the user
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    LevelBar *bar() const { return static_cast<LevelBar *>(widget()); }
};

QAccessibleInterface *levelBarAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("LevelBar") && object && object->isWidgetType())
        return new LevelBarAccessible(static_cast<LevelBar *>(object));
    return nullptr;
}

} // namespace

LevelBar::LevelBar(const QString &name, QWidget *parent) : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(levelBarAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(name);
    setFixedSize(213, 9);
}

void LevelBar::setLevel(int position, int maximum)
{
    // The maximum is fixed first because std::clamp needs a lower bound that is not above the
    // upper one: position 5 with maximum -3 becomes 0 of 0.
    maximum = std::max(0, maximum);
    position = std::clamp(position, 0, maximum);
    if (position == m_position && maximum == m_maximum)
        return;
    m_position = position;
    m_maximum = maximum;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, m_position);
        QAccessible::updateAccessibility(&changed);
    }
    repaint();
}

void LevelBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    if (m_maximum <= 0 || m_position <= 0)
        return;
    // The product is taken in 64 bits so that a large position cannot overflow int. The division
    // rounds down: 50 of 200 on 213 pixels fills 53.
    const int w = int(qint64(width()) * m_position / m_maximum);
    p.fillRect(QRect(0, 0, w, height()), palette().color(QPalette::Highlight));
}
