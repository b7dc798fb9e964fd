#pragma once

#include "linkarbor/LinkNode.h"
#include "linkarbor/linkarbor_export.h"

#include <QTreeWidgetItem>

#include <memory>

// A tree node that owns its link data. The data is held by the only strong reference, so a
// weak reference to it tells whether the node (and its data) still exists.
class LINKARBOR_EXPORT TLinkarborItem : public QTreeWidgetItem
{
public:
    static constexpr int ItemType = QTreeWidgetItem::UserType + 0x4c41;

    explicit TLinkarborItem(const TLinkNode &data);

    QTreeWidgetItem *clone() const override;

    TLinkNode *LinkData() const { return FData.get(); }
    std::weak_ptr<TLinkNode> WeakLinkData() const { return FData; }
    void ReleaseLinkData() { FData.reset(); }

    int ImageIndex() const { return FImageIndex; }
    int SelectedImageIndex() const { return FSelectedImageIndex; }
    void SetImageIndexes(int imageIndex, int selectedImageIndex);

private:
    std::shared_ptr<TLinkNode> FData;
    int FImageIndex = -1;
    int FSelectedImageIndex = -1;
};
