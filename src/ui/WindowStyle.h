#pragma once

#include "settings/FontText.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>

struct Settings;

// The style rule: which controls each font and colour of the settings file sets. Start-up and the
// settings dialog both go through it. It keeps, per control, the colour value the control was
// given (starting from its design value), so a control still showing its system colour is
// written back in the negative system-colour form. Negative values are never applied.
class WindowStyle
{
public:
    enum class Target { Main, LeftList, RightList };

    struct Widgets
    {
        QWidget *main = nullptr;
        QWidget *leftList = nullptr;
        QWidget *rightList = nullptr;
        QList<QWidget *> player; // the song button and the five player labels
    };

    explicit WindowStyle(const Widgets &widgets);

    // The fonts and colours start-up read (only those that were valid).
    void applySettings(const Settings &settings);

    FontValue font(Target target) const;
    void setFont(Target target, const FontValue &value);
    qint32 background(Target target) const;
    // The lists take the window's colour until they are given their own.
    void setBackground(Target target, qint32 value);
    qint32 playerFontColor() const { return m_playerFontColor; }
    void setPlayerFontColor(qint32 value);

    // What a target's background or the player's text colour looks like now.
    QColor shownBackground(Target target) const;
    QColor shownPlayerFontColor() const;

private:
    QWidget *widget(Target target) const;
    static std::size_t slot(Target target) { return std::size_t(target); }

    std::array<QPointer<QWidget>, 3> m_widgets;
    QList<QPointer<QWidget>> m_player;
    std::array<qint32, 3> m_fontColor{};
    std::array<qint32, 3> m_background{};
    std::array<bool, 3> m_ownBackground{}; // lists only: set for the list itself
    qint32 m_playerFontColor = SystemColor::Navy;
};
