#pragma once

#include "linkarbor/LinkNode.h"
#include "linkarbor/linkarbor_export.h"

#include <QIcon>
#include <QList>
#include <QPoint>
#include <QTreeWidget>

#include <functional>
#include <memory>

class QIODevice;
class TLinkarborItem;

// A tree of folders and links edited in place and kept in a JavaScript tree file. Every node
// it creates owns a TLinkNode; nodes are created only through AddFolder, AddBookMark and
// ReadJavaScript. Only links can be dragged, and only within the tree they belong to: the item
// view's own drag never starts, only the tree's own link drag is accepted as a drop, and the
// item view's drag settings (dragEnabled, dragDropMode, acceptDrops) change none of this.
class LINKARBOR_EXPORT TLinkarbor : public QTreeWidget
{
    Q_OBJECT

public:
    // Asked before a folder is deleted; true means Yes. The default shows a message box.
    using TConfirmPrompt = std::function<bool(QWidget *parent, const QString &text)>;

    static const QString DeleteFolderQuestion;

    explicit TLinkarbor(QWidget *parent = nullptr);
    ~TLinkarbor() override;

    QTreeWidgetItem *AddFolder(const QString &name, const QString &url, qint32 value,
                               TLocationType location, QTreeWidgetItem *parent);
    QTreeWidgetItem *AddBookMark(const QString &url, const QString &name, qint32 value,
                                 TLocationType location, QTreeWidgetItem *parent);
    void ClearNode(QTreeWidgetItem *node);
    void ClearTree();

    // False when the file cannot be read or a line is not a tree entry; the nodes read before
    // that line stay. ErrorString() tells why. Only regular files are read (a FIFO or device
    // is refused at once). The read builds the nodes apart from the view, shows them at once
    // and selects the node read last.
    bool ReadJavaScript(const QString &fileName);
    bool ReadJavaScript(QIODevice &device);
    // False when the file cannot be written; the previous file is then left as it was.
    bool WriteJavaScript(const QString &fileName);
    bool WriteJavaScript(QIODevice &device);
    QString ErrorString() const { return FError; }

    void ModifyItem(QTreeWidgetItem *node, const QString &url, const QString &name, qint32 value,
                    TLocationType location);
    void UndoLast();
    bool NodeDelete(QTreeWidgetItem *node);
    void DoPaste();

    // Bound to the tree's own mouse and drag events; coordinates are in the viewport.
    void TreeViewMouseDown(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                           int x, int y);
    void TreeViewDragOver(QObject *sender, QObject *source, int x, int y, bool &accept);
    void TreeViewDragDrop(QObject *sender, QObject *source, int x, int y);

    // The node's link data; null for a node whose data was released or that the tree did not
    // make.
    static TLinkNode *LinkData(QTreeWidgetItem *node);
    static int ImageIndex(QTreeWidgetItem *node);
    static int SelectedImageIndex(QTreeWidgetItem *node);

    QTreeWidgetItem *Selected() const;
    void SetSelected(QTreeWidgetItem *node);

    const TLinkNode &Saved() const { return FSaved; }
    QTreeWidgetItem *UndoNode() const; // null once that node is gone
    QTreeWidgetItem *DragNode() const;
    bool IsDragPending() const { return FDragPending; }

    // Images 0 and 1 are a folder and a selected folder, 2 and 3 a link and a selected link.
    // Missing ones come from the style. Each kind's icon is built once and shared by its nodes;
    // it is built again on SetImages, a style change or a new icon size.
    QList<QIcon> Images() const { return FImages; }
    void SetImages(const QList<QIcon> &images);

    void SetConfirmPrompt(TConfirmPrompt prompt);

    // The MIME type of a link being dragged.
    static const QString DragMimeType;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // The item view's own drag would move (and so delete) folders and whole subtrees.
    void startDrag(Qt::DropActions supportedActions) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    // A node reference that goes stale when the node or its link data goes.
    struct TNodeRef
    {
        TLinkarborItem *Item = nullptr;
        std::weak_ptr<TLinkNode> Data;
        TLinkarborItem *Get() const { return Data.expired() ? nullptr : Item; }
        void Set(QTreeWidgetItem *node);
    };

    TLinkarborItem *AddNode(const TLinkNode &data, QTreeWidgetItem *parent);
    static TLinkarborItem *NewNode(const TLinkNode &data);
    void ApplyImages(TLinkarborItem *item);
    void RefreshImages();
    QIcon Image(int index) const;
    QIcon ComposedIcon(int imageIndex, int selectedImageIndex) const;
    bool IsOwnDrag(const QDropEvent *event) const;
    bool IsOnItem(QTreeWidgetItem *item, const QPoint &pos) const;
    void MoveNode(QTreeWidgetItem *node, QTreeWidgetItem *target);
    void StartDrag();

    TNodeRef FDragNode;
    TNodeRef FUndoNode;
    TLinkNode FSaved;
    QList<QIcon> FImages;
    // Built on first use: the folder's and the link's icon (normal and selected mode).
    QIcon FFolderIcon;
    QIcon FLinkIcon;
    TConfirmPrompt FConfirm;
    QString FError;
    QPoint FPressPos;
    bool FDragPending = false;
};
