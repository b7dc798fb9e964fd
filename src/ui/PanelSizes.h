#pragma once

#include <QObject>

struct MainFormControls;
class QWidget;

// The sizes the window's panels take: the play list's width and the memo's height over the two
// splitters (kept as numbers until the window is first laid out, since splitter sizes only hold
// once the splitters have their real size), and the resize rules of the command row and the
// memo panel.
class PanelSizes : public QObject
{
    Q_OBJECT

public:
    // window is the main window, c its built panel tree; both outlive this object.
    PanelSizes(QWidget &window, MainFormControls &c, QObject *parent = nullptr);

    int rightPanelWidth() const;
    void setRightPanelWidth(int width);
    int memoHeight() const;
    void setMemoHeight(int height);
    // The memo's height to come back to while it is collapsed.
    int memoExpandedHeight() const { return m_memoExpandedHeight; }
    void setMemoExpandedHeight(int height) { m_memoExpandedHeight = height; }

    // The tool column's width while it is restored: its design width, or wider where the font
    // needs it for the selection buttons' captions.
    int toolColumnWidth() const { return m_toolColumnWidth; }
    // The command row's height while it is restored: its design 49, or more where the buttons'
    // pictures and captions need it.
    int buttonPanelHeight() const { return m_buttonPanelHeight; }
    // The list titles' height while they are shown: 21, or more where the font needs it.
    int captionHeight() const { return m_captionHeight; }

    // At the first show: the kept sizes go into the laid-out splitters.
    void layOutOnce();

    // The ten command buttons share the row equally.
    void ButtonPanel_OnResize();
    void MemoPanel_OnResize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitCommandRow();
    void fitToolColumn();
    void fitCaptions();

    QWidget &m_window;
    MainFormControls &m_c;
    int m_memoExpandedHeight = 78;
    int m_memoPanelHeight = 78;
    int m_rightPanelWidth = 304;
    int m_toolColumnWidth = 29;
    int m_buttonPanelHeight = 49;
    int m_captionHeight = 21;
    bool m_laidOut = false;
};
