#pragma once

#include <QStringList>

class QObject;

// Walks the accessibility tree that screen readers see under a window or dialog and lists every
// control a user can click or focus that has no accessible name.
namespace AccessibleNames {

struct Report
{
    int controls = 0;    // clickable or focusable controls met
    QStringList unnamed; // "objectName (class, role)" of those without a name
};

Report check(QObject *root);

// Fails the running test when a control has no name, or when fewer controls than expected were
// found (a walk that met nothing checks nothing).
void expectAllNamed(QObject *root, int atLeastControls);

} // namespace AccessibleNames
