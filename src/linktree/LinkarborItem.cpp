/*
 * Deep-copies a node: CloneOne builds a childless copy with its own record, and clone() joins such
 * copies into the same tree shape.
 */
#include "LinkarborItem.h"

#include "NodeData.h"

#include <QList>

#include <utility>

namespace {

QTreeWidgetItem *CloneOne(const QTreeWidgetItem *item)
{
    // The copy constructor copies the values, the shared record among them, but no children.
    QTreeWidgetItem *copy = dynamic_cast<const TLinkarborItem *>(item)
                                ? new TLinkarborItem
                                : new QTreeWidgetItem(item->type());
    // Carries over three roles only, so a value under another, such as a font or check state, is
    // not copied here.
    for (int column = 0; column < item->columnCount(); ++column)
        for (const int role : {int(Qt::DisplayRole), int(Qt::DecorationRole), int(Qt::ToolTipRole)})
            copy->setData(column, role, item->data(column, role));
    copy->setFlags(item->flags());
    if (const auto data = TNodeData::Of(item))
        TNodeData::Attach(copy, data->Link, data->FileUrl);
    return copy;
}

} // namespace

QTreeWidgetItem *TLinkarborItem::clone() const
{
    QTreeWidgetItem *top = CloneOne(this);
    // Pairs a source whose children are still uncopied with the copy that will receive them.
    QList<std::pair<const QTreeWidgetItem *, QTreeWidgetItem *>> pending{{this, top}};
    while (!pending.isEmpty()) {
        // Taking the last pair affects only which parent comes next; siblings keep their order
        // because one pass adds them by index.
        const auto [from, to] = pending.takeLast();
        for (int i = 0; i < from->childCount(); ++i) {
            QTreeWidgetItem *copy = CloneOne(from->child(i));
            to->addChild(copy);
            pending.append(
                std::pair<const QTreeWidgetItem *, QTreeWidgetItem *>(from->child(i), copy));
        }
    }
    return top;
}
