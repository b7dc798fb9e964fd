#pragma once

#include <QToolButton>

// The thin toggle at a panel's edge that folds the panel away: down while the panel is
// collapsed, up while it is restored. Its handler sets the state itself.
class CollapseButton : public QToolButton
{
    Q_OBJECT

public:
    CollapseButton(const QString &name, int width, int height, QWidget *parent);

    // What the button folds ("the memo panel"): screen readers hear "collapse ..." while the
    // panel is restored and "expand ..." while it is collapsed; the hint says "fold ..." and
    // "show ...", so the thin strip is found by pointing at it.
    void setPanelName(const QString &panel);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateTexts();

    QString m_panel;
};
