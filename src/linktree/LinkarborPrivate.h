#pragma once

#include "NodeData.h"
#include "linkarbor/Linkarbor.h"

#include <QIcon>
#include <QList>
#include <QPoint>
#include <QString>

#include <memory>

class TLinkarborItem;

// The state behind TLinkarbor's d-pointer, so that the library can grow without breaking the
// programs built against it.
class TLinkarborPrivate
{
public:
    // A node reference that goes stale when the node or its link data goes.
    struct TNodeRef
    {
        QTreeWidgetItem *Item = nullptr;
        std::weak_ptr<TNodeData> Data;
        QTreeWidgetItem *Get() const { return Data.expired() ? nullptr : Item; }
        void Set(QTreeWidgetItem *node) { Set(node, TNodeData::Of(node)); }
        void Set(QTreeWidgetItem *node, const std::shared_ptr<TNodeData> &data)
        {
            Item = data ? node : nullptr;
            Data = data;
        }
        void Clear() { Set(nullptr); }
    };

    explicit TLinkarborPrivate(TLinkarbor *tree) : q(tree) {}

    static TLinkarborItem *NewNode(const TLinkNode &data, const QString &fileUrl = QString(),
                                   std::shared_ptr<TNodeData> *made = nullptr);
    QTreeWidgetItem *AddNode(const TLinkNode &data, QTreeWidgetItem *parent,
                             const QString &fileUrl = QString());
    bool Read(QIODevice &device);
    bool Write(QIODevice &device);
    static void ReleaseData(QTreeWidgetItem *node);
    // Deletes nodes taken out of the tree, with their subtrees, one node at a time: Qt deletes
    // a subtree recursively.
    static void DeleteNodes(const QList<QTreeWidgetItem *> &nodes);
    void RemoveAll();
    void MoveNode(QTreeWidgetItem *node, QTreeWidgetItem *target);
    void Rename(QTreeWidgetItem *node, const QString &name);
    void Activated(QTreeWidgetItem *node);
    // Plain items put in by other means become folders named by their text.
    void AdoptPlainItems();
    void ScheduleAdoption();
    // Selecting a node of a shown tree lays the whole view out at once; after many adds it is
    // done once, when control returns to the event loop.
    void SelectLater(QTreeWidgetItem *node, const std::shared_ptr<TNodeData> &data);
    void ApplyPendingSelection();
    void Changed();

    void ApplyImages(QTreeWidgetItem *item);
    void ApplyImages(QTreeWidgetItem *item, TKind kind);
    void RefreshImages();
    QIcon Image(int index) const;
    QIcon ComposedIcon(int imageIndex, int selectedImageIndex) const;
    QIcon ImageAt(int index) const;
    void SetImageAt(int index, const QIcon &image);
    bool IsOwnDrag(const QDropEvent *event) const;
    bool IsOnItem(QTreeWidgetItem *item, const QPoint &pos) const;
    void StartDrag();

    TLinkarbor *q;
    TNodeRef DragNode;
    TNodeRef UndoNode;
    TLinkNode Saved;
    QString SavedFileUrl; // the saved record's url as a tree file held it
    TNodeRef PendingSelection;
    bool SelectionPosted = false;
    bool Selecting = false;
    bool AdoptionPosted = false;
    bool Adding = false; // the node being inserted is the tree's own
    QList<QIcon> Images;
    // Built on first use: the folder's and the link's icon (normal and selected mode).
    QIcon FolderIcon;
    QIcon LinkIcon;
    TLinkarbor::TConfirmPrompt Confirm;
    QString Error;
    QPoint PressPos;
    bool DragPending = false;
    // The tree came from a file of the old form: saved in that form while it can hold the tree.
    bool PlainForm = false;
};
