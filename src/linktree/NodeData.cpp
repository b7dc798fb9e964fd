/*
 * Keeps an item's record as a shared pointer in one data role of column 0, where three states
 * matter: no value (a plain item), a null pointer (released) and a record. Attach writes the last,
 * Release turns it into the second.
 */
#include "NodeData.h"

#include <QTreeWidgetItem>
#include <QVariant>

namespace {
constexpr int DataRole = Qt::UserRole + 0x4c41;
}

std::shared_ptr<TNodeData> TNodeData::Of(const QTreeWidgetItem *item, bool *plain)
{
    const QVariant value = item ? item->data(0, DataRole) : QVariant();
    if (plain)
        *plain = item && !value.isValid();
    // An unset role also converts to a null pointer, so only the plain flag tells it from a
    // released one.
    return value.value<std::shared_ptr<TNodeData>>();
}

std::shared_ptr<TNodeData> TNodeData::Attach(QTreeWidgetItem *item, const TLinkNode &link,
                                             const QString &fileUrl)
{
    auto data = std::make_shared<TNodeData>(TNodeData{link, fileUrl});
    item->setData(0, DataRole, QVariant::fromValue(data));
    return data;
}

void TNodeData::Release(QTreeWidgetItem *item)
{
    // An empty record, not none: a node without any is a plain item still to be adopted.
    if (Of(item))
        item->setData(0, DataRole, QVariant::fromValue(std::shared_ptr<TNodeData>()));
}

bool TNodeData::IsPlain(const QTreeWidgetItem *item)
{
    return item && !item->data(0, DataRole).isValid();
}
