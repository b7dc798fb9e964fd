#pragma once

#include <QHeaderView>

// The column header of a song list. Its columns are wider than the list, and a style draws a
// section's sort mark at the section's far edge: each section is drawn in the part of it that
// is in view, so the mark of a sorted column shows at the list's edge instead of beyond it.
class SongListHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit SongListHeader(QWidget *parent = nullptr);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};
