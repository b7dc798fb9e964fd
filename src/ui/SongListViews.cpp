/*
 * Passes header clicks and drops from the two views to SongLists, which does the sorting and
 * moving. A drop returns a row that is then scrolled into view, while a changed sort comes back as
 * a signal that updates the left header's arrow.
 */
#include "ui/SongListViews.h"

#include "songs/SongLists.h"
#include "ui/MainFormControls.h"
#include "ui/SongListView.h"

#include <QApplication>
#include <QHeaderView>

SongListViews::SongListViews(MainFormControls &c, SongLists &lists, QObject *parent)
    : QObject(parent), m_c(c), m_lists(lists)
{
    // Only the left header is connected, so a click on the right one sorts nothing here.
    connect(c.ListViewLeft->header(), &QHeaderView::sectionClicked, this,
            &SongListViews::ListView_OnColumnClick);
    c.ListViewLeft->onDrop = [this](SongListView *source, int row) {
        ListView_OnDragDrop(m_c.ListViewLeft, source, row);
    };
    c.ListViewRight->onDrop = [this](SongListView *source, int row) {
        ListView_OnDragDrop(m_c.ListViewRight, source, row);
    };
    connect(&lists, &SongLists::scrollPlayListTo, this, &SongListViews::showInPlayList);
    // The header shows which column the list is sorted by, for as long as it is; sorting is
    // always ascending, also after a second click on the same header.
    connect(&lists, &SongLists::availableSortChanged, this, [this] {
        QHeaderView *header = m_c.ListViewLeft->header();
        const int column = m_lists.availableSortColumn();
        // A negative column means the list is no longer sorted, so the arrow is hidden and its
        // column left alone.
        header->setSortIndicatorShown(column >= 0);
        if (column >= 0)
            header->setSortIndicator(column, Qt::AscendingOrder);
    });
}

void SongListViews::ListView_OnColumnClick(int column)
{
    // Override cursors stack, so this one needs exactly one restore after the sort.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_lists.sortAvailable(column);
    QApplication::restoreOverrideCursor();
}

void SongListViews::ListView_OnDragDrop(SongListView *target, SongListView *source, int row)
{
    // A drag from the left list onto entry 3 of the right one becomes dropOnPlayList(&available(),
    // 3). A source other than the left list counts as the play list, and a drop below the last
    // entry passes on -1.
    SongListModel *from = source == m_c.ListViewLeft ? &m_lists.available() : &m_lists.playList();
    if (target == m_c.ListViewLeft)
        showInAvailable(m_lists.dropOnAvailable(from, row));
    else
        showInPlayList(m_lists.dropOnPlayList(from, row));
}

void SongListViews::showInAvailable(int row)
{
    if (row >= 0)
        m_c.ListViewLeft->scrollTo(m_lists.available().index(row, 0));
}

void SongListViews::showInPlayList(int row)
{
    if (row >= 0)
        m_c.ListViewRight->scrollTo(m_lists.playList().index(row, 0));
}
