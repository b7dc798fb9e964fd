/*
 * Applies fonts and colours to the main window, the two lists and the player widgets by changing
 * their palettes. Beside each palette it keeps the colour value as the settings store it, so
 * font() and background() return what was set, while the shown...() methods read the colour really
 * in use. A value that gives no colour changes no colour. The main background also reaches each
 * list that has not been given its own.
 */
#include "ui/WindowStyle.h"

#include "settings/SettingsFile.h"

namespace {

void setColorRoles(QWidget *w, std::initializer_list<QPalette::ColorRole> roles, const QColor &c)
{
    // Starts from the widget's present palette, so roles not listed keep their colours. setColor()
    // without a group covers the active, inactive and disabled looks alike.
    QPalette p = w->palette();
    for (const QPalette::ColorRole role : roles)
        p.setColor(role, c);
    w->setPalette(p);
}

} // namespace

WindowStyle::WindowStyle(const Widgets &widgets)
    : m_widgets{widgets.main, widgets.leftList, widgets.rightList}
{
    for (QWidget *w : widgets.player)
        m_player.append(w);
    m_fontColor.fill(SystemColor::WindowText);
    m_background = {SystemColor::ButtonFace, SystemColor::Window, SystemColor::Window};
}

QWidget *WindowStyle::widget(Target target) const
{
    return m_widgets[slot(target)];
}

void WindowStyle::applySettings(const Settings &s)
{
    // A setting that is absent leaves the present look alone.
    if (s.mainFont)
        setFont(Target::Main, *s.mainFont);
    if (s.mainBackground)
        setBackground(Target::Main, colorToValue(*s.mainBackground));
    if (s.leftListFont)
        setFont(Target::LeftList, *s.leftListFont);
    if (s.leftListBackground)
        setBackground(Target::LeftList, colorToValue(*s.leftListBackground));
    if (s.rightListFont)
        setFont(Target::RightList, *s.rightListFont);
    if (s.rightListBackground)
        setBackground(Target::RightList, colorToValue(*s.rightListBackground));
    if (s.playerFontColor)
        setPlayerFontColor(colorToValue(*s.playerFontColor));
}

FontValue WindowStyle::font(Target target) const
{
    QWidget *w = widget(target);
    return FontValue{w ? w->font() : QFont(), m_fontColor[slot(target)]};
}

void WindowStyle::setFont(Target target, const FontValue &value)
{
    QWidget *w = widget(target);
    if (!w)
        return;
    w->setFont(value.font);
    // The font is applied even if its colour value is not usable; the earlier colour and its
    // stored value then stay together.
    if (const auto color = colorFromValue(value.color)) {
        setColorRoles(w, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, *color);
        m_fontColor[slot(target)] = value.color;
    }
}

qint32 WindowStyle::background(Target target) const
{
    return m_background[slot(target)];
}

void WindowStyle::setBackground(Target target, qint32 value)
{
    const auto color = colorFromValue(value);
    if (!color)
        return;
    const auto paint = [&](Target t, QPalette::ColorRole role) {
        if (QWidget *w = widget(t)) {
            setColorRoles(w, {role}, *color);
            // Qt does not paint a child widget's background from its palette unless this is on.
            w->setAutoFillBackground(true);
            m_background[slot(t)] = value;
        }
    };
    // With only a main background set, both lists take it and background() reports it for them
    // too. Once the left list has its own, a later main colour reaches just the right one.
    if (target == Target::Main) {
        paint(Target::Main, QPalette::Window);
        for (const Target list : {Target::LeftList, Target::RightList})
            if (!m_ownBackground[slot(list)])
                paint(list, QPalette::Base);
        return;
    }
    paint(target, QPalette::Base);
    m_ownBackground[slot(target)] = true;
}

void WindowStyle::setPlayerFontColor(qint32 value)
{
    const auto color = colorFromValue(value);
    if (!color)
        return;
    for (QWidget *w : m_player)
        if (w)
            setColorRoles(w, {QPalette::WindowText, QPalette::ButtonText}, *color);
    m_playerFontColor = value;
}

QColor WindowStyle::shownBackground(Target target) const
{
    QWidget *w = widget(target);
    if (!w)
        return {};
    return w->palette().color(target == Target::Main ? QPalette::Window : QPalette::Base);
}

QColor WindowStyle::shownPlayerFontColor() const
{
    // With no player widget to read from, the stored value is resolved against a default palette.
    // Otherwise the first widget speaks for the rest, as they are coloured together.
    if (m_player.isEmpty() || !m_player.front())
        return resolveColor(m_playerFontColor, QPalette());
    return m_player.front()->palette().color(QPalette::ButtonText);
}
