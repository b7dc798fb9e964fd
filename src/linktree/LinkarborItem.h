#pragma once

#include <QTreeWidgetItem>

// A node made by the tree. Its clone gets records of its own: sharing one would tie two nodes'
// data together. Cloning walks the subtree without recursing.
class TLinkarborItem : public QTreeWidgetItem
{
public:
    TLinkarborItem() = default;

    QTreeWidgetItem *clone() const override;
};
