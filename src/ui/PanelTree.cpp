/*
 * Creates the main window's widgets and arranges them, leaving the pointers in MainFormControls
 * for the other classes. build sets up a central column with the command row over a horizontal
 * splitter, then fills the halves: at the left a title, the available songs beside the tool column
 * and the memo underneath, at the right a title, the play list and the player panel. Most parts
 * sit in layouts; the command buttons and the memo do not, and PanelSizes places them on resize.
 */
#include "ui/PanelTree.h"

#include "songs/SongLists.h"
#include "ui/CollapseButton.h"
#include "ui/MainFormControls.h"
#include "ui/PlayerMainPanel.h"
#include "ui/SongListView.h"
#include "ui/ToolButtons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

QFrame *frame(const char *name, QWidget *parent, int shape = QFrame::NoFrame)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameStyle(shape);
    return f;
}

QToolButton *commandButton(const char *name, const QString &caption, const QString &hint,
                           QWidget *parent)
{
    QToolButton *b = makeToolButton(name, caption, hint, parent);
    // A click leaves the keyboard focus where it was, for example in a list or a search field.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A song list over its (hidden) search strip, in a frame of their own named after the side
// ("Left", "Right"); the column is returned for what else goes below the list.
QVBoxLayout *listWithSearch(const QString &side, QWidget *parent, QFrame *&panel,
                            SongListView *&view, QFrame *&searchPanel, QLineEdit *&searchEdit)
{
    // The temporary behind qPrintable lives until the call ends, and frame copies the name into a
    // QString, so nothing points at it later.
    panel = frame(qPrintable(QStringLiteral("ListView%1Panel").arg(side)), parent);
    auto *listColumn = new QVBoxLayout(panel);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    view = new SongListView(panel);
    view->setObjectName(QStringLiteral("ListView") + side);
    listColumn->addWidget(view, 1);
    searchPanel = frame(qPrintable(QStringLiteral("SearchPanel") + side), panel);
    searchPanel->setFixedHeight(26);
    searchEdit = new QLineEdit(searchPanel);
    searchEdit->setObjectName(QStringLiteral("SearchEdit") + side);
    // A hidden widget takes no room in the layout, so the list reaches to the bottom until the
    // strip is shown.
    searchPanel->hide();
    listColumn->addWidget(searchPanel);
    return listColumn;
}

// Builds a list title. The text has to end in a character that can be dropped, here the colon:
// setAccessibleNames cuts the last character off the tooltip to name the lists.
QLabel *caption(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setToolTip(text); // the hint keeps the caption while it is collapsed
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Keeps the text clear of the collapse button, which lies on the label from 2 to 14.
    l->setIndent(16);
    l->setFixedHeight(PanelTree::CaptionHeight);
    return l;
}

} // namespace

// Must run before PanelSizes and PanelFolds are constructed, as both use the widgets in their
// constructors. The splitter comes before the halves because they take c.Splitter as their parent.
void PanelTree::build(QMainWindow &window, MainFormControls &c, SongLists &lists)
{
    auto *central = new QWidget(&window);
    central->setObjectName(QStringLiteral("Client"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    window.setCentralWidget(central);

    buildButtonRow(window, c);
    column->addWidget(c.ButtonPanel);

    c.Splitter = new QSplitter(Qt::Horizontal, central);
    c.Splitter->setObjectName(QStringLiteral("Splitter"));
    c.Splitter->setHandleWidth(3);
    // Dragging the handle cannot shrink a half to nothing; it stops at the minimum width of 100.
    c.Splitter->setChildrenCollapsible(false);
    column->addWidget(c.Splitter, 1);

    buildLeftHalf(c, lists);
    buildRightHalf(c, lists);
    c.Splitter->addWidget(c.PanelLeft);
    c.Splitter->addWidget(c.PanelRight);
    // Extra width goes to the left half, and the play list keeps its own when the window grows.
    // The indexes follow the order of the addWidget calls.
    c.Splitter->setStretchFactor(0, 1);
    c.Splitter->setStretchFactor(1, 0);
}

// Builds the command row without a layout. The sizes here are the design ones, and
// PanelSizes::ButtonPanel_OnResize spreads the buttons over the real width.
void PanelTree::buildButtonRow(QMainWindow &window, MainFormControls &c)
{
    c.ButtonPanel = frame("ButtonPanel", &window, QFrame::Panel | QFrame::Raised);
    c.ButtonPanel->setFixedHeight(ButtonPanelHeight);
    c.ButtonPanelFlatButton =
        new CollapseButton(QStringLiteral("ButtonPanelFlatButton"), 12, 42, c.ButtonPanel);
    c.ButtonPanelFlatButton->move(2, 3);
    c.ButtonPanel1 = frame("ButtonPanel1", c.ButtonPanel);
    c.ButtonPanel1->setGeometry(15, 2, 569, 45);
    // The letters after the ampersands are the Alt keys and differ across the ten captions: E, O,
    // A, D, S, L, T, P, I, B. A new caption needs a free one.
    c.ButtonExit = commandButton("ButtonExit", QStringLiteral("&Exit"),
                                 QStringLiteral("close Vorlix-Plinq [Alt+F4]"), c.ButtonPanel1);
    c.ButtonOpen = commandButton("ButtonOpen", QStringLiteral("&Open"), QStringLiteral("open [F2]"),
                                 c.ButtonPanel1);
    c.ButtonAdd = commandButton("ButtonAdd", QStringLiteral("&Add"), QStringLiteral("add [F3]"),
                                c.ButtonPanel1);
    c.ButtonAddDir = commandButton("ButtonAddDir", QStringLiteral("Add &dir"),
                                   QStringLiteral("add directorycontens [F4]"), c.ButtonPanel1);
    c.ButtonSave = commandButton("ButtonSave", QStringLiteral("&Save"),
                                 QStringLiteral("save as file... [F5]"), c.ButtonPanel1);
    c.ButtonSelect = commandButton("ButtonSelect", QStringLiteral("Se&lect"),
                                   QStringLiteral("select songs"), c.ButtonPanel1);
    c.ButtonID3Tag = commandButton("ButtonID3Tag", QStringLiteral("ID3-&Tag"),
                                   QStringLiteral("ID3-Tag Editor [F8]"), c.ButtonPanel1);
    c.ButtonPassword =
        commandButton("ButtonPassword", QStringLiteral("&Protect"),
                      QStringLiteral("activate/deactivate protection [F9]"), c.ButtonPanel1);
    c.ButtonPassword->setCheckable(true);
    c.ButtonOptions = commandButton("ButtonOptions", QStringLiteral("Opt&ions"),
                                    QStringLiteral("configure the settings [F10]"), c.ButtonPanel1);
    c.ButtonAbout = commandButton("ButtonAbout", QStringLiteral("A&bout..."),
                                  QStringLiteral("about Vorlix-Plinq [F1]"), c.ButtonPanel1);
    // Only the first button is placed: the others take their x from their left neighbour and their
    // height from this one in ButtonPanel_OnResize.
    c.ButtonExit->setGeometry(2, 1, 56, 43);
}

void PanelTree::buildLeftHalf(MainFormControls &c, SongLists &lists)
{
    c.PanelLeft = frame("PanelLeft", c.Splitter);
    c.PanelLeft->setMinimumWidth(100);
    auto *column = new QVBoxLayout(c.PanelLeft);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    c.PanelLeftCaption = caption("PanelLeftCaption", QStringLiteral("avaible songs:"), c.PanelLeft);
    c.LeftTitleFlatButton =
        new CollapseButton(QStringLiteral("LeftTitleFlatButton"), 12, 17, c.PanelLeftCaption);
    // The button is a child of the label and not in a layout, so it still fits when the label
    // shrinks to 10: 2 + 6 is 8.
    c.LeftTitleFlatButton->move(2, 2);
    column->addWidget(c.PanelLeftCaption);

    c.Splitter1 = new QSplitter(Qt::Vertical, c.PanelLeft);
    c.Splitter1->setObjectName(QStringLiteral("Splitter1"));
    c.Splitter1->setHandleWidth(3);
    c.Splitter1->setChildrenCollapsible(false);
    column->addWidget(c.Splitter1, 1);

    auto *middle = new QWidget(c.Splitter1);
    auto *row = new QHBoxLayout(middle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    QVBoxLayout *listColumn = listWithSearch(QStringLiteral("Left"), middle, c.ListViewLeftPanel,
                                             c.ListViewLeft, c.SearchPanelLeft, c.SearchEditLeft);
    c.ListViewLeft->setSelectionMode(QAbstractItemView::ExtendedSelection);
    c.ListViewLeft->setSongModel(&lists.available(), &lists.availableSelection());
    c.ListViewLeft->header()->setSectionsClickable(true);
    // Goes into the same column under the search strip, which is why listWithSearch returns its
    // layout.
    c.GaugePanel = frame("GaugePanel", c.ListViewLeftPanel);
    c.GaugePanel->setFixedHeight(17);
    c.Gauge = new QProgressBar(c.GaugePanel);
    c.Gauge->setObjectName(QStringLiteral("Gauge"));
    c.Gauge->setRange(0, 100);
    c.Gauge->setTextVisible(true);
    auto *gaugeRow = new QHBoxLayout(c.GaugePanel);
    gaugeRow->setContentsMargins(0, 0, 0, 0);
    gaugeRow->addWidget(c.Gauge);
    c.GaugePanel->hide();
    listColumn->addWidget(c.GaugePanel);
    row->addWidget(c.ListViewLeftPanel, 1);

    c.ItemsPanel = frame("ItemsPanel", middle);
    c.ItemsPanel->setFixedWidth(ToolColumnWidth);
    auto *tools = new QVBoxLayout(c.ItemsPanel);
    // One pixel at each side: 29 - 2 leaves the 27 of the collapse button.
    tools->setContentsMargins(1, 0, 1, 0);
    tools->setSpacing(2);
    c.ItemsPanelFlatButton =
        new CollapseButton(QStringLiteral("ItemsPanelFlatButton"), 27, 17, c.ItemsPanel);
    tools->addWidget(c.ItemsPanelFlatButton, 0, Qt::AlignHCenter);
    // ItemsPanel1 and ItemsPanel2 are separate from ItemsPanel so that a fold can hide the
    // contents and leave the collapse button showing.
    c.ItemsPanel1 = frame("ItemsPanel1", c.ItemsPanel);
    auto *transfer = new QVBoxLayout(c.ItemsPanel1);
    transfer->setContentsMargins(0, 0, 0, 0);
    transfer->setSpacing(2);
    // The key stands after a space and a bracket because setAccessibleNames cuts the hint there:
    // this one becomes "add selected songs".
    c.ButtonAddSel = commandButton("ButtonAddSel", {},
                                   QStringLiteral("add selected songs [Strg+F9]"), c.ItemsPanel1);
    c.ButtonRemoveSel = commandButton(
        "ButtonRemoveSel", {}, QStringLiteral("remove selected song [Strg+F10]"), c.ItemsPanel1);
    c.ButtonAddAll = commandButton("ButtonAddAll", {}, QStringLiteral("add all songs [Strg+F11]"),
                                   c.ItemsPanel1);
    c.ButtonRemoveAll = commandButton("ButtonRemoveAll", {},
                                      QStringLiteral("remove all songs [Strg+F12]"), c.ItemsPanel1);
    for (QToolButton *b : {c.ButtonAddSel, c.ButtonRemoveSel, c.ButtonAddAll, c.ButtonRemoveAll}) {
        b->setFixedSize(24, 25);
        transfer->addWidget(b, 0, Qt::AlignHCenter);
    }
    tools->addWidget(c.ItemsPanel1);
    tools->addStretch(1);
    c.ItemsPanel2 = frame("ItemsPanel2", c.ItemsPanel);
    // Four buttons of 25 with three gaps of 2 need 106, so 108 holds them.
    c.ItemsPanel2->setFixedHeight(108);
    auto *selection = new QVBoxLayout(c.ItemsPanel2);
    selection->setContentsMargins(0, 0, 0, 0);
    selection->setSpacing(2);
    c.ButtonSelNone = commandButton("ButtonSelNone", QStringLiteral("-.-"),
                                    QStringLiteral("select none [Strg+F1]"), c.ItemsPanel2);
    c.ButtonSelInvert = commandButton("ButtonSelInvert", QStringLiteral("+.+"),
                                      QStringLiteral("invert selection [Strg+F2]"), c.ItemsPanel2);
    c.ButtonSelAll = commandButton("ButtonSelAll", QStringLiteral("*.*"),
                                   QStringLiteral("select all [Strg+F3]"), c.ItemsPanel2);
    c.ButtonSelGroup = commandButton("ButtonSelGroup", {}, QStringLiteral("select group [Strg+F4]"),
                                     c.ItemsPanel2);
    for (QToolButton *b : {c.ButtonSelNone, c.ButtonSelInvert, c.ButtonSelAll, c.ButtonSelGroup}) {
        // Only the group button has no text here, so it alone shows a picture.
        b->setToolButtonStyle(b->text().isEmpty() ? Qt::ToolButtonIconOnly
                                                  : Qt::ToolButtonTextOnly);
        // A starting width: fitToolColumn widens the three captioned buttons when the font needs
        // it.
        b->setFixedSize(24, 25);
        selection->addWidget(b, 0, Qt::AlignHCenter);
    }
    tools->addWidget(c.ItemsPanel2);
    row->addWidget(c.ItemsPanel);

    c.MemoPanel = frame("MemoPanel", c.Splitter1, QFrame::Panel | QFrame::Raised);
    // toggleMemo lowers this to 12 for folding and puts 20 back.
    c.MemoPanel->setMinimumHeight(20);
    c.MemoFlatButton = new CollapseButton(QStringLiteral("MemoFlatButton"), 12, 71, c.MemoPanel);
    c.MemoFlatButton->move(2, 3);
    // In no layout: MemoPanel_OnResize places the memo beside its button.
    c.Memo = new QPlainTextEdit(c.MemoPanel);
    c.Memo->setObjectName(QStringLiteral("Memo"));
    c.Memo->setReadOnly(true);
    c.Memo->setFrameStyle(QFrame::NoFrame);
    c.Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    c.Memo->setFocusPolicy(Qt::NoFocus);

    c.Splitter1->addWidget(middle);
    c.Splitter1->addWidget(c.MemoPanel);
    // Extra height goes to the list, and the memo keeps its own.
    c.Splitter1->setStretchFactor(0, 1);
    c.Splitter1->setStretchFactor(1, 0);
}

// Stacks the title, the play list and the player panel in one column. The width is left to the
// outer splitter.
void PanelTree::buildRightHalf(MainFormControls &c, SongLists &lists)
{
    c.PanelRight = frame("PanelRight", c.Splitter);
    c.PanelRight->setMinimumWidth(100);
    auto *column = new QVBoxLayout(c.PanelRight);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    c.PanelRightCaption =
        caption("PanelRightCaption", QStringLiteral("play this songs:"), c.PanelRight);
    c.RightTitleFlatButton =
        new CollapseButton(QStringLiteral("RightTitleFlatButton"), 12, 17, c.PanelRightCaption);
    c.RightTitleFlatButton->move(2, 2);
    column->addWidget(c.PanelRightCaption);

    listWithSearch(QStringLiteral("Right"), c.PanelRight, c.ListViewRightPanel, c.ListViewRight,
                   c.SearchPanelRight, c.SearchEditRight);
    c.ListViewRight->setSelectionMode(QAbstractItemView::SingleSelection);
    c.ListViewRight->setSongModel(&lists.playList(), &lists.playListSelection());
    c.ListViewRight->header()->setSectionsClickable(false);
    column->addWidget(c.ListViewRightPanel, 1);

    c.PlayerMainPanel_ = new PlayerMainPanel(c.PanelRight);
    column->addWidget(c.PlayerMainPanel_);

    // Last, because both views must exist before either can be given the pair; each list is also
    // its own partner.
    c.ListViewLeft->setDragPartners({c.ListViewLeft, c.ListViewRight});
    c.ListViewRight->setDragPartners({c.ListViewLeft, c.ListViewRight});
}
