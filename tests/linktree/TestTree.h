#pragma once

#include "linkarbor/Linkarbor.h"

// The tree with its protected handlers and state in reach, as a subclass of a host's would have
// them.
class TTestTree : public TLinkarbor
{
public:
    using TLinkarbor::DragNode;
    using TLinkarbor::IsDragPending;
    using TLinkarbor::Saved;
    using TLinkarbor::TLinkarbor;
    using TLinkarbor::TreeViewDragDrop;
    using TLinkarbor::TreeViewDragOver;
    using TLinkarbor::TreeViewMouseDown;
    using TLinkarbor::UndoNode;

    // Changes the node (so it is the undo node) and presses the left button on it.
    static void ModifyAndPress(TTestTree &tree, QTreeWidgetItem *node)
    {
        const TLinkNode link = *LinkData(node);
        tree.ModifyItem(node, link.Url, link.Name, link.Value, link.Location);
        tree.scrollToItem(node);
        const QPoint at = tree.visualItemRect(node).center();
        tree.TreeViewMouseDown(&tree, Qt::LeftButton, {}, at.x(), at.y());
    }
};
