#pragma once

#include <QTreeView>

#include <functional>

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

    // source: the list the drag came from; row: the entry under the drop point, -1 for none.
    std::function<void(SongListView *source, int row)> onDrop;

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
    void setHotRow(int row);

    QList<SongListView *> m_partners;
    bool m_hotTrack = false;
    bool m_gridLines = false;
    int m_hotRow = -1;
};
