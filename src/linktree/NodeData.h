#pragma once

#include "linkarbor/LinkNode.h"

#include <QString>

#include <memory>

class QTreeWidgetItem;

// What a tree node carries: its link data, and the url as a tree file held it. The record sits in
// a data role of the item, so any QTreeWidgetItem can carry one; the item holds the only strong
// reference, so a weak reference tells whether the node (and its data) still exists.
class TNodeData
{
public:
    TLinkNode Link;
    // Written back unchanged while the url is unchanged: it is already in the file's form.
    QString FileUrl;

    bool UrlInFileForm() const { return !FileUrl.isNull() && Link.Url == FileUrl; }

    // plain: set to whether the item never had a record.
    static std::shared_ptr<TNodeData> Of(const QTreeWidgetItem *item, bool *plain = nullptr);
    // Gives the item a record of its own (replacing any it had).
    static std::shared_ptr<TNodeData> Attach(QTreeWidgetItem *item, const TLinkNode &link,
                                             const QString &fileUrl = QString());
    // Leaves an empty record: the node stands without data.
    static void Release(QTreeWidgetItem *item);
    // Whether the item never had a record (one put in by other means than the tree's).
    static bool IsPlain(const QTreeWidgetItem *item);
};
