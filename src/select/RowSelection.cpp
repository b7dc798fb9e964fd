#include "select/RowSelection.h"

#include <QItemSelectionModel>
#include <QSignalBlocker>

#include <algorithm>

namespace RowSelection {

std::vector<char> flags(const QItemSelectionModel &selection, int rows)
{
    std::vector<char> f(std::size_t(std::max(rows, 0)), 0);
    for (const QItemSelectionRange &range : selection.selection()) {
        const int top = std::max(range.top(), 0);
        const int bottom = std::min(range.bottom(), rows - 1);
        if (top <= bottom)
            std::fill(f.begin() + top, f.begin() + bottom + 1, char(1));
    }
    return f;
}

namespace {

// Appends one whole-row range per run of rows for which take(row) holds.
template <class Take>
void addRuns(QItemSelection &out, const QAbstractItemModel &model, int rows, Take take)
{
    const int lastColumn = std::max(model.columnCount() - 1, 0);
    int r = 0;
    while (r < rows) {
        if (!take(r)) {
            ++r;
            continue;
        }
        const int first = r;
        while (r < rows && take(r))
            ++r;
        out.append(QItemSelectionRange(model.index(first, 0), model.index(r - 1, lastColumn)));
    }
}

} // namespace

void replace(QItemSelectionModel &selection, const std::vector<char> &wanted)
{
    const QAbstractItemModel *model = selection.model();
    if (!model)
        return;
    const int rows = model->rowCount();
    const std::vector<char> before = flags(selection, rows);
    const auto on = [&wanted](int r) {
        return std::size_t(r) < wanted.size() && wanted[std::size_t(r)] != 0;
    };
    const auto was = [&before](int r) { return before[std::size_t(r)] != 0; };
    bool overlap = false; // rows selected before and after
    for (int r = 0; r < rows && !overlap; ++r)
        overlap = on(r) && was(r);
    QItemSelection now, added, removed;
    addRuns(now, *model, rows, on);
    // Without overlap every row selected now is a newly selected one (inverting, or selecting
    // into an empty selection): share the ranges instead of making them twice.
    if (overlap)
        addRuns(added, *model, rows, [&](int r) { return on(r) && !was(r); });
    else
        added = now;
    addRuns(removed, *model, rows, [&](int r) { return was(r) && !on(r); });
    if (added.isEmpty() && removed.isEmpty())
        return;
    {
        // Clearing first and selecting into the empty selection keeps Qt on its quick paths.
        const QSignalBlocker quiet(&selection);
        selection.clearSelection();
        if (!now.isEmpty())
            selection.select(now, QItemSelectionModel::Select);
    }
    Q_EMIT selection.selectionChanged(added, removed);
}

} // namespace RowSelection
