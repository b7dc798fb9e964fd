#pragma once

#include <QObject>

#include <array>

class CollapseButton;
struct MainFormControls;
class PanelSizes;
class PlaybackController;
struct StoredLayout;

// The nine panels the user folds away and brings back: a click on a panel's collapse button, or
// a double click on the panel, collapses or restores it; the button's down state is its stored
// "flat..." key. The one table of them, in the order of those keys, is here.
class PanelFolds : public QObject
{
    Q_OBJECT

public:
    enum Fold {
        ButtonPanel,
        LeftTitle,
        RightTitle,
        ItemsPanel,
        Memo,
        Song,
        Peak,
        Pos,
        Player,
    };
    static constexpr int Count = 9;

    struct Entry
    {
        CollapseButton *button;
        QWidget *panel;   // a double click on it toggles too
        const char *name; // what the button folds, for screen readers
    };

    // c is the built panel tree; the peak and position strips tell playback when they fold.
    PanelFolds(MainFormControls &c, PanelSizes &sizes, PlaybackController &playback,
               QObject *parent = nullptr);

    const std::array<Entry, Count> &entries() const { return m_entries; }

    // Collapses the panel when it is restored, restores it when it is collapsed.
    void toggle(Fold fold);
    // Start-up: every fold stored as collapsed runs once.
    void runStored(const StoredLayout &layout);
    // The buttons' down states, for the exit.
    std::array<bool, Count> collapsed() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggleMemo();

    MainFormControls &m_c;
    PanelSizes &m_sizes;
    PlaybackController &m_playback;
    std::array<Entry, Count> m_entries;
};
