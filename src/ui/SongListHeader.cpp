/*
 * Narrows each section's rectangle to the viewport and leaves the painting itself to QHeaderView.
 */
#include "ui/SongListHeader.h"

SongListHeader::SongListHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter); // as a tree view's own header
}

void SongListHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const QRect shown = rect & viewport()->rect();
    // A section wholly out of view has an empty intersection and keeps its full rectangle.
    QHeaderView::paintSection(painter, shown.isEmpty() ? rect : shown, logicalIndex);
}
