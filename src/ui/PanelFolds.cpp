/*
 * Collapses panels to a thin strip and brings them back. A button click or a double click on a
 * panel ends in toggle, which reads the present state from the widgets, an inner part's hidden
 * flag or a caption's empty text, and then writes sizes, visibility and the button's checked state
 * together. Restored sizes that depend on the font come from PanelSizes. At start-up runStored
 * replays the stored folds through the same toggle, and collapsed reads the buttons back.
 */
#include "ui/PanelFolds.h"

#include "player/PlaybackController.h"
#include "settings/SettingsFile.h"
#include "ui/CollapseButton.h"
#include "ui/MainFormControls.h"
#include "ui/PanelSizes.h"
#include "ui/PlayerMainPanel.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>

// runStored uses a fold's number as its index in the stored layout, so the two counts must agree.
static_assert(PanelFolds::Count == StoredLayout::CollapseCount);

namespace {

void toggleCaption(QLabel *panel, CollapseButton *button, int height)
{
    // The empty text marks a folded title, and the tooltip is the copy it comes back from.
    const bool collapse = !panel->text().isEmpty();
    panel->setText(collapse ? QString() : panel->toolTip());
    panel->setFixedHeight(collapse ? 10 : height);
    button->setFixedHeight(collapse ? 6 : 17);
    button->setChecked(collapse);
}

void toggleStrip(QFrame *strip, QWidget *inner, CollapseButton *button, int height,
                 int buttonHeight)
{
    // isHidden tells whether the part itself was hidden, so this also works before the window is
    // shown, when isVisible would be false.
    const bool collapse = !inner->isHidden();
    inner->setVisible(!collapse);
    strip->setFixedHeight(collapse ? 8 : height);
    button->setFixedHeight(collapse ? 6 : buttonHeight);
    button->setChecked(collapse);
}

} // namespace

PanelFolds::PanelFolds(MainFormControls &c, PanelSizes &sizes, PlaybackController &playback,
                       QObject *parent)
    : QObject(parent), m_c(c), m_sizes(sizes), m_playback(playback)
{
    PlayerMainPanel *p = c.PlayerMainPanel_;
    // In the order of the Fold values, since an entry's index is cast to a Fold below.
    m_entries = {{
        {c.ButtonPanelFlatButton, c.ButtonPanel, "the button panel"},
        {c.LeftTitleFlatButton, c.PanelLeftCaption, "the title of the avaible songs"},
        {c.RightTitleFlatButton, c.PanelRightCaption, "the title of the play list"},
        {c.ItemsPanelFlatButton, c.ItemsPanel, "the tool column"},
        {c.MemoFlatButton, c.MemoPanel, "the memo panel"},
        {p->SongFlatButton, p->SongPanel, "the song panel"},
        {p->PeakFlatButton, p->PeakPanel, "the peak level panel"},
        {p->PosFlatButton, p->PosPanel, "the position panel"},
        {p->PlayerFlutButton, p->PlayerPanel, "the player panel"},
    }};
    for (int i = 0; i < Count; ++i) {
        const Entry &e = m_entries[std::size_t(i)];
        e.panel->installEventFilter(this); // a double click on the panel toggles it too
        // setChecked does not emit clicked, so toggle can set the button without calling itself
        // again.
        connect(e.button, &QToolButton::clicked, this, [this, i] { toggle(Fold(i)); });
    }
}

void PanelFolds::toggle(Fold fold)
{
    PlayerMainPanel *p = m_c.PlayerMainPanel_;
    switch (fold) {
    case ButtonPanel: {
        const bool collapse = !m_c.ButtonPanel1->isHidden();
        m_c.ButtonPanel1->setVisible(!collapse);
        m_c.ButtonPanel->setFixedHeight(collapse ? 12 : m_sizes.buttonPanelHeight());
        // At the design height of 49 the button comes back 42 high.
        m_c.ButtonPanelFlatButton->setFixedHeight(collapse ? 6 : m_sizes.buttonPanelHeight() - 7);
        m_c.ButtonPanelFlatButton->setChecked(collapse);
        break;
    }
    case LeftTitle:
        toggleCaption(m_c.PanelLeftCaption, m_c.LeftTitleFlatButton, m_sizes.captionHeight());
        break;
    case RightTitle:
        toggleCaption(m_c.PanelRightCaption, m_c.RightTitleFlatButton, m_sizes.captionHeight());
        break;
    case ItemsPanel: {
        const bool collapse = !m_c.ItemsPanel1->isHidden();
        m_c.ItemsPanel1->setVisible(!collapse);
        m_c.ItemsPanel2->setVisible(!collapse);
        m_c.ItemsPanel->setFixedWidth(collapse ? 8 : m_sizes.toolColumnWidth());
        m_c.ItemsPanelFlatButton->setFixedWidth(collapse ? 6 : m_sizes.toolColumnWidth() - 2);
        m_c.ItemsPanelFlatButton->setChecked(collapse);
        break;
    }
    case Memo:
        toggleMemo();
        break;
    case Song:
        toggleStrip(p->SongPanel, p->ButtonSong, p->SongFlatButton, 21, 20);
        p->fitHeight();
        break;
    case Peak:
        toggleStrip(p->PeakPanel, p->PeakPanel2, p->PeakFlatButton, 26, 24);
        p->fitHeight();
        // toggleStrip has just set the button, so checked here means newly collapsed.
        if (p->PeakFlatButton->isChecked())
            m_playback.peakPanelCollapsed();
        else
            m_playback.peakPanelRestored();
        break;
    case Pos:
        toggleStrip(p->PosPanel, p->PosPanel2, p->PosFlatButton, 32, 32);
        p->fitHeight();
        m_playback.setPosPanelExpanded(!p->PosFlatButton->isChecked());
        break;
    case Player:
        toggleStrip(p->PlayerPanel, p->PlayerPanel2, p->PlayerFlutButton, p->playerStripHeight(),
                    p->playerStripHeight() - 2);
        p->fitHeight();
        break;
    }
}

void PanelFolds::toggleMemo()
{
    const bool collapse = !m_c.Memo->isHidden();
    QFrame *panel = m_c.MemoPanel;
    if (collapse) {
        // Kept before the panel shrinks, as this is the height to restore.
        m_sizes.setMemoExpandedHeight(m_sizes.memoHeight());
        m_c.Memo->hide();
        // The minimum drops from 20 first, or the splitter would not let the panel go down to 12.
        panel->setMinimumHeight(12);
        m_sizes.setMemoHeight(12);
        panel->setFixedHeight(12);
    } else {
        panel->setMinimumHeight(20);
        // Lifts the fixed height of 12; without this the panel could not grow again.
        panel->setMaximumHeight(QWIDGETSIZE_MAX);
        m_sizes.setMemoHeight(m_sizes.memoExpandedHeight());
        m_c.Memo->show();
    }
    m_c.MemoFlatButton->setChecked(collapse);
}

void PanelFolds::runStored(const StoredLayout &layout)
{
    // toggle flips, so this expects the panels to be restored when it starts; a panel already
    // folded would open.
    for (int i = 0; i < Count; ++i)
        if (layout.collapsedOrDefault(i))
            toggle(Fold(i));
}

std::array<bool, PanelFolds::Count> PanelFolds::collapsed() const
{
    std::array<bool, Count> down{};
    for (std::size_t i = 0; i < down.size(); ++i)
        down[i] = m_entries[i].button->isChecked();
    return down;
}

bool PanelFolds::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < Count; ++i) {
            if (watched == m_entries[std::size_t(i)].panel) {
                toggle(Fold(i));
                // Consumed, so the panel does not handle the double click as well.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
