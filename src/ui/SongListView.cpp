/*
 * Sets up a tree view as a flat list of rows and adds its own row painting, hover tracking and
 * drop handling. The mark, the hot row and the grid lines are kept as state whose setters repaint
 * the viewport; drawRow() reads that state for each row. Drag enter, move and drop share the tests
 * partnerOf() and acceptsFiles(), and an accepted drop ends in onDrop or onFileDrop without
 * changing rows here. setSongModel() has to run before markedRow is called.
 */
#include "ui/SongListView.h"

#include "songs/SongListModel.h"
#include "ui/SongListHeader.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

SongListView::SongListView(QWidget *parent) : QTreeView(parent)
{
    // Replaced first, so that the header settings at the end of the constructor reach this header
    // and not the default one.
    setHeader(new SongListHeader(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
}

void SongListView::setSongModel(SongListModel *model, QItemSelectionModel *selection)
{
    setModel(model);
    // setModel() installs a selection model of its own, so the given one must come after it, and
    // it must belong to the same model or Qt refuses it.
    setSelectionModel(selection);
    m_songs = model;
    // Looked up on each call, so the row is current even after entries have moved.
    markedRow = [this] { return m_songs->rowOf(m_markedSong); };
    // The header has sections to resize only once the model is set.
    header()->resizeSection(SongListModel::SongNameColumn, SongListModel::SongNameWidth);
    header()->resizeSection(SongListModel::FileNameColumn, SongListModel::FileNameWidth);
    // The columns are wider than the list: an empty list has nothing to scroll to.
    const auto scrollOnlyRows = [this] {
        setHorizontalScrollBarPolicy(m_songs->rowCount() > 0 ? Qt::ScrollBarAsNeeded
                                                             : Qt::ScrollBarAlwaysOff);
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, scrollOnlyRows);
    connect(model, &QAbstractItemModel::rowsRemoved, this, scrollOnlyRows);
    connect(model, &QAbstractItemModel::modelReset, this, scrollOnlyRows);
    // Rows already in the model send no signal, so the policy is set once by hand.
    scrollOnlyRows();
}

void SongListView::setMarkedSong(SongId id)
{
    if (id == m_markedSong)
        return;
    m_markedSong = id;
    viewport()->update();
}

void SongListView::setDragging(bool on)
{
    setDragEnabled(on);
}

void SongListView::setHotTrack(bool on)
{
    m_hotTrack = on;
    // Without mouse tracking, move events arrive only while a button is held down.
    setMouseTracking(on);
    viewport()->setAttribute(Qt::WA_Hover, on);
    // Forgotten here, so that switching hot tracking on again does not paint an old row.
    if (!on)
        m_hotRow = -1;
    viewport()->update();
}

QColor SongListView::hotTrackColor() const
{
    // A third of the way from the list's colour to the selection's: plainly not selected.
    const QColor base = palette().color(QPalette::Base);
    const QColor high = palette().color(QPalette::Highlight);
    // Per channel: a base of 1.0 and a highlight of 0.4 give 1.0 - 0.6 / 3 = 0.8.
    return QColor::fromRgbF(base.redF() + (high.redF() - base.redF()) / 3,
                            base.greenF() + (high.greenF() - base.greenF()) / 3,
                            base.blueF() + (high.blueF() - base.blueF()) / 3);
}

void SongListView::setHotRow(int row)
{
    if (row == m_hotRow)
        return;
    m_hotRow = row;
    viewport()->update();
}

void SongListView::mouseMoveEvent(QMouseEvent *event)
{
    // Below the last row indexAt() is invalid and its row is -1, which clears the hot row.
    if (m_hotTrack)
        setHotRow(indexAt(event->position().toPoint()).row());
    QTreeView::mouseMoveEvent(event);
}

bool SongListView::viewportEvent(QEvent *event)
{
    // Leaving the rows (also for the header or a scroll bar) ends the hot row.
    if (event->type() == QEvent::Leave)
        setHotRow(-1);
    return QTreeView::viewportEvent(event);
}

void SongListView::setGridLines(bool on)
{
    m_gridLines = on;
    viewport()->update();
}

SongListView *SongListView::partnerOf(const QObject *source) const
{
    // A drag from another program has a null source and so finds no partner.
    for (SongListView *p : m_partners)
        if (p == source)
            return p;
    return nullptr;
}

QStringList SongListView::localPaths(const QMimeData *mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

bool SongListView::acceptsFiles(const QDropEvent *event) const
{
    // A source within this program that is not a partner is refused here, even when its data
    // carries file URLs.
    return onFileDrop && !event->source() && !localPaths(event->mimeData()).isEmpty();
}

void SongListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (partnerOf(event->source()) || acceptsFiles(event)) {
        // Set before accepting, so that a proposed Move is answered with Copy.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void SongListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (partnerOf(event->source()) || acceptsFiles(event)) {
        QTreeView::dragMoveEvent(event); // draws the drop indicator, autoscrolls
        // The base class may have ignored the event or chosen another action, so both are set
        // after its call.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void SongListView::dropEvent(QDropEvent *event)
{
    SongListView *source = partnerOf(event->source());
    // A partner's drop goes to onDrop even if it also carries file URLs.
    if (!source && acceptsFiles(event)) {
        // Paths and row are taken out now, because the queued call runs after the event is gone.
        const QStringList paths = localPaths(event->mimeData());
        const int row = indexAt(event->position().toPoint()).row();
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // Qt paints the drop indicator only in the dragging state. QTreeView::dropEvent(), which
        // would reset that state, is not called, so it is done here and the repaint removes the
        // indicator.
        setState(NoState);
        viewport()->update();
        // The file manager waits for the drop to return: the files are added from the loop.
        QMetaObject::invokeMethod(
            this, [this, paths, row] { onFileDrop(paths, row); }, Qt::QueuedConnection);
        return;
    }
    if (!source) {
        event->ignore();
        return;
    }
    const int row = indexAt(event->position().toPoint()).row();
    // Copy, never Move: a Move would make the source view delete the dragged rows itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setState(NoState);
    viewport()->update();
    // Called directly, while the source's drag is still running, unlike the queued file drop.
    if (onDrop)
        onDrop(source, row);
}

void SongListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // The style's own hover look is faint or missing (Fusion); the hot row gets its own colour.
    opt.state &= ~QStyle::State_MouseOver;
    // Filled before the base class draws, so the text lands on top; a selected row keeps its
    // selection colour.
    if (m_hotTrack && index.row() == m_hotRow &&
        !selectionModel()->isSelected(index.siblingAtColumn(0)))
        painter->fillRect(option.rect, hotTrackColor());
    if (m_markedSong != NoSong && m_songs && m_songs->idAt(index.row()) == m_markedSong)
        opt.font.setBold(true);
    QTreeView::drawRow(painter, opt, index);
    if (m_gridLines) {
        // Saved and restored so that the grid pen does not carry over to the next row.
        painter->save();
        painter->setPen(palette().color(QPalette::Mid));
        const QRect r = option.rect;
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        // Starts left of the viewport by the scrolled distance: with an offset of 50 and widths
        // 300 and 200, the lines fall at x = 249 and 449. Logical indexes serve as visual order
        // because sections cannot be moved.
        int x = -header()->offset();
        for (int c = 0; c < header()->count(); ++c) {
            x += header()->sectionSize(c);
            painter->drawLine(x - 1, r.top(), x - 1, r.bottom());
        }
        painter->restore();
    }
}
