#include "ui/PanelSizes.h"

#include "ui/CollapseButton.h"
#include "ui/MainFormControls.h"

#include <QEvent>
#include <QFrame>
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
    m_laidOut = true;
}

void PanelSizes::ButtonPanel_OnResize()
{
    m_c.ButtonPanel1->resize(m_c.ButtonPanel->width() - m_c.ButtonPanelFlatButton->width() - 5,
                             m_c.ButtonPanel1->height());
    const int w = (m_c.ButtonPanel1->width() - 4) / 10;
    QToolButton *row[] = {m_c.ButtonExit,    m_c.ButtonOpen,   m_c.ButtonAdd,    m_c.ButtonAddDir,
                          m_c.ButtonSave,    m_c.ButtonSelect, m_c.ButtonID3Tag, m_c.ButtonPassword,
                          m_c.ButtonOptions, m_c.ButtonAbout};
    row[0]->resize(w, row[0]->height());
    for (std::size_t i = 1; i < std::size(row); ++i)
        row[i]->setGeometry(row[i - 1]->x() + w, 1, w, row[0]->height());
}

void PanelSizes::MemoPanel_OnResize()
{
    QFrame *panel = m_c.MemoPanel;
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
