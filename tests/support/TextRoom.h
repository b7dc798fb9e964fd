#pragma once

#include <QStringList>

class QWidget;

// Walks every widget a window shows — on every page of its tab widgets — and compares the size
// of each caption (labels, buttons, check boxes, radio buttons, tabs, group box titles, the
// current text of drop-down lists) with the room its widget and the style give it there, clipped
// by the parents the widget lies in.
namespace TextRoom {

struct Report
{
    int texts = 0;   // captions measured
    QStringList cut; // "objectName (class) "text": needs WxH, has WxH" of those that do not fit
};

Report check(QWidget *window);

// Fails the running test when a caption is cut, or when fewer captions than expected were
// measured (a walk that met nothing checks nothing).
void expectNothingCut(QWidget *window, int atLeastTexts);

} // namespace TextRoom
