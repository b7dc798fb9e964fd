#include "linkarbor/LinkarborItem.h"

TLinkarborItem::TLinkarborItem(const TLinkNode &data)
    : QTreeWidgetItem(ItemType), FData(std::make_shared<TLinkNode>(data))
{
    setText(0, data.Name);
}

QTreeWidgetItem *TLinkarborItem::clone() const
{
    // A clone gets a record of its own; sharing one would tie two nodes' data together.
    auto *copy = new TLinkarborItem(FData ? *FData : TLinkNode{});
    copy->setText(0, text(0));
    copy->setIcon(0, icon(0));
    copy->SetImageIndexes(FImageIndex, FSelectedImageIndex);
    for (int i = 0; i < childCount(); ++i)
        copy->addChild(child(i)->clone());
    return copy;
}

void TLinkarborItem::SetImageIndexes(int imageIndex, int selectedImageIndex)
{
    FImageIndex = imageIndex;
    FSelectedImageIndex = selectedImageIndex;
}
