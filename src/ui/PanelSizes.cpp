/*
 * Works out panel sizes from captions and from stored numbers, and places children that no layout
 * manages. The fit methods measure captions, keep the result for PanelFolds to restore to, and
 * apply it at once where the panel is not folded. The width and height of the two splitter panes
 * live in members until layOutOnce pushes them into the laid-out splitters; after that the getters
 * read the visible widgets. Resize events of the command row and the memo panel arrive through the
 * event filter.
 */
#include "ui/PanelSizes.h"

#include "ui/CaptionFit.h"
#include "ui/CollapseButton.h"
#include "ui/MainFormControls.h"
#include "ui/PanelTree.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolButton>

#include <algorithm>

PanelSizes::PanelSizes(QWidget &window, MainFormControls &c, QObject *parent)
    : QObject(parent), m_window(window), m_c(c)
{
    m_c.ButtonPanel->installEventFilter(this); // ButtonPanel_OnResize
    m_c.MemoPanel->installEventFilter(this);   // MemoPanel_OnResize
    CaptionFit::follow({m_c.ButtonExit, m_c.ButtonOpen, m_c.ButtonAdd, m_c.ButtonAddDir,
                        m_c.ButtonSave, m_c.ButtonSelect, m_c.ButtonID3Tag, m_c.ButtonPassword,
                        m_c.ButtonOptions, m_c.ButtonAbout},
                       [this] { fitCommandRow(); });
    CaptionFit::follow({m_c.ButtonSelNone, m_c.ButtonSelInvert, m_c.ButtonSelAll},
                       [this] { fitToolColumn(); });
    CaptionFit::follow({m_c.PanelLeftCaption, m_c.PanelRightCaption}, [this] { fitCaptions(); });
}

void PanelSizes::fitCaptions()
{
    // Starts again from the design height, so a smaller font can shrink the titles too.
    m_captionHeight = PanelTree::CaptionHeight;
    for (const QLabel *caption : {m_c.PanelLeftCaption, m_c.PanelRightCaption})
        m_captionHeight = std::max(m_captionHeight, CaptionFit::labelHeight(*caption));
    // A folded title keeps its thin strip; it shows its text at this height again.
    for (QLabel *caption : {m_c.PanelLeftCaption, m_c.PanelRightCaption})
        if (!caption->text().isEmpty())
            caption->setFixedHeight(m_captionHeight);
}

void PanelSizes::fitCommandRow()
{
    // The row shares its width equally: the window may not get so narrow that the widest
    // caption no longer fits its tenth.
    int widest = 0;
    int height = 43;
    for (const QToolButton *b : {m_c.ButtonExit, m_c.ButtonOpen, m_c.ButtonAdd, m_c.ButtonAddDir,
                                 m_c.ButtonSave, m_c.ButtonSelect, m_c.ButtonID3Tag,
                                 m_c.ButtonPassword, m_c.ButtonOptions, m_c.ButtonAbout}) {
        widest = std::max(widest, CaptionFit::toolButtonWidth(*b));
        height = std::max(height, CaptionFit::toolButtonHeight(*b));
    }
    // The inverse of ButtonPanel_OnResize: with a widest caption of 60 and a fold button 12 wide
    // this gives 621, and there (621 - 12 - 5 - 4) / 10 is 60 again.
    m_c.ButtonPanel->setMinimumWidth(10 * widest + 4 + m_c.ButtonPanelFlatButton->width() + 5);
    // The buttons take the first one's height (the row's resize rule); the panel is 6 higher.
    m_c.ButtonExit->resize(m_c.ButtonExit->width(), height);
    m_c.ButtonPanel1->resize(m_c.ButtonPanel1->width(), height + 2);
    m_buttonPanelHeight = height + 6;
    // A folded row keeps its strip; the new height waits in the member for toggle.
    if (!m_c.ButtonPanel1->isHidden()) {
        m_c.ButtonPanel->setFixedHeight(m_buttonPanelHeight);
        m_c.ButtonPanelFlatButton->setFixedHeight(m_buttonPanelHeight - 7);
    }
    // Called directly, as the new button height must reach the row even when the panel's own size
    // did not change.
    ButtonPanel_OnResize();
}

void PanelSizes::fitToolColumn()
{
    int widest = 24;
    for (QToolButton *b : {m_c.ButtonSelNone, m_c.ButtonSelInvert, m_c.ButtonSelAll})
        widest = std::max(widest, CaptionFit::toolButtonWidth(*b));
    for (QToolButton *b : {m_c.ButtonSelNone, m_c.ButtonSelInvert, m_c.ButtonSelAll})
        b->setFixedWidth(widest);
    // 24 + 5 is the design 29; a caption needing 32 makes the column 37.
    m_toolColumnWidth = std::max(PanelTree::ToolColumnWidth, widest + 5);
    if (!m_c.ItemsPanel1->isHidden()) {
        m_c.ItemsPanel->setFixedWidth(m_toolColumnWidth);
        m_c.ItemsPanelFlatButton->setFixedWidth(m_toolColumnWidth - 2);
    }
}

int PanelSizes::rightPanelWidth() const
{
    return m_laidOut ? m_c.PanelRight->width() : m_rightPanelWidth;
}

void PanelSizes::setRightPanelWidth(int width)
{
    QSplitter *splitter = m_c.Splitter;
    const int total = std::max(splitter->width(), m_window.width());
    // Within the window, whatever the settings file said.
    width = std::clamp(width, 0, total);
    m_rightPanelWidth = width;
    // With a total of 1000, a width of 304 and a handle of 3 the left half gets 693. It is given
    // at least 100, its minimum width.
    splitter->setSizes({std::max(100, total - width - splitter->handleWidth()), width});
    m_c.PanelRight->resize(width, m_c.PanelRight->height());
}

int PanelSizes::memoHeight() const
{
    if (m_c.MemoPanel->isHidden() || !m_laidOut)
        return m_memoPanelHeight;
    return m_c.MemoPanel->height();
}

void PanelSizes::setMemoHeight(int height)
{
    // Within the window, whatever the settings file said.
    height = std::clamp(height, 0, std::max(m_c.Splitter1->height(), m_window.height()));
    m_memoPanelHeight = height;
    // A splitter not yet laid out may be lower than the memo; the extra 100 keeps the upper share
    // above zero.
    const int total = std::max(m_c.Splitter1->height(), height + 100);
    m_c.Splitter1->setSizes({total - height, height});
    m_c.MemoPanel->resize(m_c.MemoPanel->width(), height);
}

void PanelSizes::layOutOnce()
{
    if (m_laidOut)
        return;
    // The client area's column, which holds the splitters.
    m_c.Splitter->parentWidget()->layout()->activate();
    setRightPanelWidth(m_rightPanelWidth);
    if (!m_c.MemoFlatButton->isChecked())
        setMemoHeight(m_memoPanelHeight);
    // Set last: from here on the getters report the widgets' own sizes.
    m_laidOut = true;
}

void PanelSizes::ButtonPanel_OnResize()
{
    m_c.ButtonPanel1->resize(m_c.ButtonPanel->width() - m_c.ButtonPanelFlatButton->width() - 5,
                             m_c.ButtonPanel1->height());
    // For a panel 586 wide: 586 - 12 - 5 = 569, and (569 - 4) / 10 = 56. The remainder of the
    // division stays free at the right end.
    const int w = (m_c.ButtonPanel1->width() - 4) / 10;
    QToolButton *row[] = {m_c.ButtonExit,    m_c.ButtonOpen,   m_c.ButtonAdd,    m_c.ButtonAddDir,
                          m_c.ButtonSave,    m_c.ButtonSelect, m_c.ButtonID3Tag, m_c.ButtonPassword,
                          m_c.ButtonOptions, m_c.ButtonAbout};
    row[0]->resize(w, row[0]->height());
    // Each button starts where the one before it ends, so the loop must run from left to right.
    for (std::size_t i = 1; i < std::size(row); ++i)
        row[i]->setGeometry(row[i - 1]->x() + w, 1, w, row[0]->height());
}

void PanelSizes::MemoPanel_OnResize()
{
    QFrame *panel = m_c.MemoPanel;
    // 78 gives 71; the collapsed 12 would give 5 and is held at 6.
    m_c.MemoFlatButton->setFixedHeight(std::max(6, panel->height() - 7));
    m_c.Memo->setGeometry(17, 3, panel->width() - 19, panel->height() - 6);
}

bool PanelSizes::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_c.ButtonPanel)
            ButtonPanel_OnResize();
        else if (watched == m_c.MemoPanel)
            MemoPanel_OnResize();
    }
    return QObject::eventFilter(watched, event);
}
