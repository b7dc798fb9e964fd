#pragma once

#include <QStringList>

class QObject;

// Walks the accessibility tree that screen readers see under a window or dialog and lists what
// they would meet without a proper name: every control a user can click, focus or drag (the line
// edit inside an editable combo box is a field of its own) that has no name, a name of symbols
// only ("..."), or, for a combo box, its value as its name; and any text read twice because two
// labels with the same text lie on top of each other.
namespace AccessibleNames {

struct Report
{
    int controls = 0;    // clickable, focusable or draggable controls met
    QStringList unnamed; // "objectName (class, role): what is wrong"
};

Report check(QObject *root);

// Fails the running test when a control has no proper name, or when fewer controls than expected
// were found (a walk that met nothing checks nothing).
void expectAllNamed(QObject *root, int atLeastControls);

} // namespace AccessibleNames
