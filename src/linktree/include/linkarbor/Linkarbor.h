#pragma once

#include "linkarbor/LinkNode.h"
#include "linkarbor/linkarbor_export.h"

#include <QIcon>
#include <QList>
#include <QTreeWidget>

#include <functional>
#include <memory>

class QIODevice;
class TLinkarborPrivate;

// A tree of folders and links, edited in place and kept in a JavaScript tree file.
//
// Nodes. Every node the tree makes (AddFolder, AddBookMark, ReadJavaScript) carries a TLinkNode,
// its link data, that lives exactly as long as the node. Plain QTreeWidgetItems put into the tree
// by other means (Qt Designer's "Edit Items...", a host's own code) become folders named by their
// text the first time the tree looks at them, at the latest when control returns to the event
// loop.
//
// Lifetimes. The QTreeWidgetItem pointers that AddFolder and AddBookMark return, and the
// TLinkNode pointers that LinkData() returns, stay valid until the node goes:
//  - ReadJavaScript and ClearTree remove every node: all earlier pointers dangle afterwards;
//  - NodeDelete, when it returns true, removes the node and its subtree;
//  - ClearNode releases the link data of a subtree (LinkData() returns null for those nodes,
//    which still stand and are written as folders named by their text).
// Drags move nodes without changing them. The undo record and a pending drag never touch a node
// that has gone.
//
// Edits through LinkData() change the record only: the label keeps its text (set it with
// setText(0, ...)), no undo record is kept and modified() is not emitted. ModifyItem does all
// three.
//
// Limits. A read accepts at most MaxFileSize bytes, MaxNodes nodes and folders nested MaxDepth
// levels below the root; beyond that it stops with false and ErrorString(), keeping the nodes read
// so far. Reading, writing, clearing and deleting never recurse per level, so deeper trees built
// through the API are written and released safely; Qt's view lays out expanded levels
// recursively, so a host that builds far deeper trees should keep them collapsed.
//
// Editing. F2 or a slow second click renames a node in place (as ModifyItem with a new name, so
// UndoLast takes it back); Delete deletes the selected node as NodeDelete does, with its question.
// Only links can be dragged, and only within the tree they belong to; Qt's own item drag never
// starts, whatever the item view's drag settings say.
//
// Signals. modified() after every change through the API (adds, ModifyItem, UndoLast, a deletion,
// DoPaste, ClearNode, ClearTree of a tree with nodes), a drag that moved a link, or a rename in
// place; never after ReadJavaScript. linkActivated() when the user activates a link (a double
// click or Enter).
class LINKARBOR_EXPORT TLinkarbor : public QTreeWidget
{
    Q_OBJECT
    // The images by index, for Qt Designer: 0 a folder, 1 a selected folder, 2 a link, 3 a
    // selected link. An image left empty comes from the style.
    Q_PROPERTY(QIcon folderImage READ folderImage WRITE setFolderImage)
    Q_PROPERTY(QIcon selectedFolderImage READ selectedFolderImage WRITE setSelectedFolderImage)
    Q_PROPERTY(QIcon linkImage READ linkImage WRITE setLinkImage)
    Q_PROPERTY(QIcon selectedLinkImage READ selectedLinkImage WRITE setSelectedLinkImage)

public:
    // Asked before a folder is deleted; true means Yes. The default shows a message box.
    using TConfirmPrompt = std::function<bool(QWidget *parent, const QString &text)>;

    static constexpr int MaxDepth = 1000;
    static constexpr int MaxNodes = 200000;
    static constexpr qint64 MaxFileSize = qint64(32) << 20;

    explicit TLinkarbor(QWidget *parent = nullptr);
    ~TLinkarbor() override;

    // With parent null the new node goes where the selected node sends it (into a selected
    // folder, beside a selected link, at top level with nothing selected); aimed at a link, it
    // goes after the link's last sibling. The new node becomes the selected node.
    QTreeWidgetItem *AddFolder(const QString &name, const QString &url, qint32 value,
                               TLocationType location, QTreeWidgetItem *parent);
    // An empty name is replaced by the url.
    QTreeWidgetItem *AddBookMark(const QString &url, const QString &name, qint32 value,
                                 TLocationType location, QTreeWidgetItem *parent);
    void ClearNode(QTreeWidgetItem *node);
    void ClearTree();

    // False when the file cannot be read, a line is not a tree entry or a limit is passed; the
    // nodes read before that stay. ErrorString() tells why. Only regular files are read (a FIFO
    // or device is refused at once). All nodes end expanded and the node read last is selected.
    bool ReadJavaScript(const QString &fileName);
    bool ReadJavaScript(QIODevice &device);
    // False when the file cannot be written (ErrorString() tells why); the previous file is then
    // left as it was, byte for byte.
    bool WriteJavaScript(const QString &fileName);
    bool WriteJavaScript(QIODevice &device);
    QString ErrorString() const;

    void ModifyItem(QTreeWidgetItem *node, const QString &url, const QString &name, qint32 value,
                    TLocationType location);
    void UndoLast();
    bool NodeDelete(QTreeWidgetItem *node);
    void DoPaste();

    // The node's link data; null for none, a node whose data was released (ClearNode), or a plain
    // item that is in no TLinkarbor.
    static TLinkNode *LinkData(QTreeWidgetItem *node);
    // 0 and 1 for a folder, 2 and 3 for a link, -1 without link data.
    static int ImageIndex(QTreeWidgetItem *node);
    static int SelectedImageIndex(QTreeWidgetItem *node);

    QTreeWidgetItem *Selected() const;
    void SetSelected(QTreeWidgetItem *node);

    // Missing or empty ones come from the style. Each kind's icon is built once and shared by its
    // nodes; it is built again on SetImages, a style change or a new icon size.
    QList<QIcon> Images() const;
    void SetImages(const QList<QIcon> &images);
    QIcon folderImage() const;
    void setFolderImage(const QIcon &image);
    QIcon selectedFolderImage() const;
    void setSelectedFolderImage(const QIcon &image);
    QIcon linkImage() const;
    void setLinkImage(const QIcon &image);
    QIcon selectedLinkImage() const;
    void setSelectedLinkImage(const QIcon &image);

    void SetConfirmPrompt(TConfirmPrompt prompt);

    // The MIME type of a link being dragged.
    static QString DragMimeType();

Q_SIGNALS:
    void modified();
    void linkActivated(QTreeWidgetItem *node, const QString &url);

protected:
    // Bound to the tree's own mouse and drag events; coordinates are in the viewport.
    void TreeViewMouseDown(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                           int x, int y);
    void TreeViewDragOver(QObject *sender, QObject *source, int x, int y, bool &accept);
    void TreeViewDragDrop(QObject *sender, QObject *source, int x, int y);

    // The saved record of undo and paste, the node the next UndoLast restores and the node a drag
    // would move (null once that node is gone), and whether a left press waits for the pointer to
    // move to start a drag.
    const TLinkNode &Saved() const;
    QTreeWidgetItem *UndoNode() const;
    QTreeWidgetItem *DragNode() const;
    bool IsDragPending() const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // The item view's own drag would move (and so delete) folders and whole subtrees.
    void startDrag(Qt::DropActions supportedActions) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend class TLinkarborPrivate;
    std::unique_ptr<TLinkarborPrivate> d;
};
