#pragma once

#include "songs/SongEntry.h"

#include <QTreeView>

#include <functional>

class QMimeData;
class SongListModel;

// A report-style song list: two columns, whole-row selection, no editing in place. Drops are
// accepted only from the song lists given to setDragPartners(); what a drop does is the owner's
// business (onDrop), so Qt never moves or removes rows on its own.
class SongListView : public QTreeView
{
    Q_OBJECT

public:
    explicit SongListView(QWidget *parent = nullptr);

    void setSongModel(SongListModel *model, QItemSelectionModel *selection);
    void setDragPartners(QList<SongListView *> partners) { m_partners = std::move(partners); }
    // Automatic dragging on or off ("dragdrop").
    void setDragging(bool on);
    // Hot tracking paints the row under the mouse in its own colour (between the list's and the
    // selection's); hovering never selects.
    void setHotTrack(bool on);
    bool hotTrack() const { return m_hotTrack; }
    // The row painted as hot, -1 for none.
    int hotRow() const { return m_hotRow; }
    // The colour a hot row is painted in.
    QColor hotTrackColor() const;
    void setGridLines(bool on);
    bool gridLines() const { return m_gridLines; }

    // The entry drawn in bold as the one playing; NoSong marks nothing. An id, not a row, so
    // drawing a row costs no search and the mark stays with its entry when rows move.
    void setMarkedSong(SongId id);
    SongId markedSong() const { return m_markedSong; }
    // The row of the marked entry, -1 for none (set with the model).
    std::function<int()> markedRow;

    // source: the list the drag came from; row: the entry under the drop point, -1 for none.
    std::function<void(SongListView *source, int row)> onDrop;
    // Local files and folders dropped from outside (text/uri-list); unset refuses them.
    std::function<void(const QStringList &paths, int row)> onFileDrop;
    // The local paths a drag carries, in its order; empty when it carries none.
    static QStringList localPaths(const QMimeData *mime);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;

private:
    SongListView *partnerOf(const QObject *source) const;
    bool acceptsFiles(const QDropEvent *event) const;
    void setHotRow(int row);

    QList<SongListView *> m_partners;
    SongListModel *m_songs = nullptr;
    SongId m_markedSong = NoSong;
    bool m_hotTrack = false;
    bool m_gridLines = false;
    int m_hotRow = -1;
};
