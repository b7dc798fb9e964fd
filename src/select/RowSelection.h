#pragma once

#include <vector>

class QItemSelectionModel;

// Whole-row selections of a flat list as one flag per row. replace() sets a selection of any
// shape with one selectionChanged() that carries exactly the rows that changed: Qt's own diff of
// two selections compares every range with every other, which takes seconds for a list of many
// short runs.
namespace RowSelection {

std::vector<char> flags(const QItemSelectionModel &selection, int rows);
void replace(QItemSelectionModel &selection, const std::vector<char> &wanted);

} // namespace RowSelection
