/*
 * Shows a tree of folders and links, reads and writes it as a JavaScript tree file, and lets the
 * user edit it and drag links about. Each node carries a TLinkNode record, and the loops and edits
 * work on that record while the label and icon are kept in step with it. Edits and deletions leave
 * the earlier record in FSaved, from which UndoLast and DoPaste draw. References to nodes that
 * outlive a call go through TNodeRef, so records have to be released before their nodes are
 * deleted. A link drag runs from mouse press through StartDrag to dropEvent, which ends in
 * MoveNode.
 */
#include "linkarbor/Linkarbor.h"

#include "linkarbor/LinkTreeReader.h"
#include "linkarbor/LinkTreeWriter.h"
#include "linkarbor/LinkarborItem.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QHash>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QSaveFile>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

const QString TLinkarbor::DeleteFolderQuestion =
    QStringLiteral("Are you sure you want to delete this folder? ");
// Marks a drag as ours. Its data is empty, because the dragged node is remembered in FDragNode.
const QString TLinkarbor::DragMimeType = QStringLiteral("application/x-linkarbor-link");

namespace {

// A null node, or one without link data, counts as no link, so callers can pass a parent without
// checking it first.
bool IsLink(QTreeWidgetItem *node)
{
    const TLinkNode *data = TLinkarbor::LinkData(node);
    return data && data->Kind == TKind::LinkType;
}

// What the tree knows of a node, also for one without link data.
TLinkNode DataOf(QTreeWidgetItem *node)
{
    if (const TLinkNode *data = TLinkarbor::LinkData(node))
        return *data;
    TLinkNode data;
    data.Name = node->text(0);
    return data;
}

bool AskWithMessageBox(QWidget *parent, const QString &text)
{
    // No is the default button, so pressing Enter without a choice deletes nothing.
    return QMessageBox::question(parent, QStringLiteral("Confirm"), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

} // namespace

void TLinkarbor::TNodeRef::Set(QTreeWidgetItem *node)
{
    // Nodes of a foreign type have no record to watch and are stored as null.
    Item = node && node->type() == TLinkarborItem::ItemType ? static_cast<TLinkarborItem *>(node)
                                                            : nullptr;
    // The weak pointer does not keep the record alive. It expires once the record is released,
    // which shows that the raw Item pointer must no longer be used.
    Data = Item ? Item->WeakLinkData() : std::weak_ptr<TLinkNode>();
}

TLinkarbor::TLinkarbor(QWidget *parent) : QTreeWidget(parent), FConfirm(AskWithMessageBox)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Drags are started and settled here, not by the item view's own machinery.
    setDragEnabled(false);
    setDropIndicatorShown(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // The icons are drawn at a fixed pixel size, so a new icon size means building them again.
    connect(this, &QAbstractItemView::iconSizeChanged, this, &TLinkarbor::RefreshImages);
}

TLinkarbor::~TLinkarbor() = default;

// Makes a node that belongs to no tree yet; the caller has to add it. The image indexes are 0 and
// 1 for a folder, 2 and 3 for a link, normal state first. ApplyImages tells links by the 2.
TLinkarborItem *TLinkarbor::NewNode(const TLinkNode &node)
{
    auto *item = new TLinkarborItem(node);
    if (node.Kind == TKind::FolderType)
        item->SetImageIndexes(0, 1);
    else
        item->SetImageIndexes(2, 3);
    return item;
}

// A null parent stands for the selected node, and without a selection the entry goes to the top
// level. The new node becomes the selected one, so calls without a parent follow on from each
// other: after a folder, the first link lands in it, and the second, aimed at the first, lands
// beside it.
TLinkarborItem *TLinkarbor::AddNode(const TLinkNode &node, QTreeWidgetItem *parent)
{
    if (!parent)
        parent = Selected();
    // Links hold no children: an entry aimed at a link goes after the link's last sibling.
    QTreeWidgetItem *host = IsLink(parent) ? parent->parent() : parent;
    TLinkarborItem *item = NewNode(node);
    if (host)
        host->addChild(item);
    else
        addTopLevelItem(item);
    ApplyImages(item);
    // The node has to be in the tree by now, as only a node of this view can be made current.
    SetSelected(item);
    return item;
}

QTreeWidgetItem *TLinkarbor::AddFolder(const QString &name, const QString &url, qint32 value,
                                       TLocationType location, QTreeWidgetItem *parent)
{
    return AddNode(TLinkNode{name, value, TKind::FolderType, url, location}, parent);
}

QTreeWidgetItem *TLinkarbor::AddBookMark(const QString &url, const QString &name, qint32 value,
                                         TLocationType location, QTreeWidgetItem *parent)
{
    // A link without a name shows its URL as the label.
    return AddNode(TLinkNode{name.isEmpty() ? url : name, value, TKind::LinkType, url, location},
                   parent);
}

// Releases the records of the node and of everything below it, but leaves the items in place. The
// caller deletes them afterwards.
void TLinkarbor::ClearNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // Iterative, so a deep tree cannot exhaust the stack.
    QList<QTreeWidgetItem *> pending{node};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        if (item->type() == TLinkarborItem::ItemType)
            static_cast<TLinkarborItem *>(item)->ReleaseLinkData();
        for (int i = 0; i < item->childCount(); ++i)
            pending.append(item->child(i));
    }
}

void TLinkarbor::ClearTree()
{
    // Records go before the items, so that stored node references expire before clear() frees what
    // they point to.
    for (int i = 0; i < topLevelItemCount(); ++i)
        ClearNode(topLevelItem(i));
    clear();
    // The pressed node is gone, so a further mouse move must not start a drag with it.
    FDragPending = false;
}

bool TLinkarbor::ReadJavaScript(const QString &fileName)
{
    // The old tree goes first, so a file that cannot be opened leaves an empty tree.
    ClearTree();
    // Opened without blocking and checked on the open descriptor: opening a FIFO would wait for
    // a writer, and reading a device might never end.
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        FError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        FError = QStringLiteral("Not a regular file");
        return false;
    }
    QFile file;
    // On success the QFile owns the descriptor and closes it. On failure it is still ours to
    // close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        FError = file.errorString();
        return false;
    }
    return ReadJavaScript(file);
}

bool TLinkarbor::ReadJavaScript(QIODevice &device)
{
    // Callers can come here directly, so the tree is cleared again; after the file name overload
    // this finds it already empty.
    ClearTree();
    FError.clear();
    if (!device.isReadable()) {
        FError = QStringLiteral("The tree file is not open for reading");
        return false;
    }
    const QByteArray bytes = device.readAll();
    // readAll returns what it got and reports no failure itself, so a file device is asked for its
    // error. Without this, a broken read would pass for a short file.
    if (auto *file = qobject_cast<QFileDevice *>(&device);
        file && file->error() != QFileDevice::NoError) {
        FError = file->errorString();
        return false;
    }

    TLinkTreeReader reader;
    // The result is kept for the end: entries gathered before a failure are still shown, and the
    // caller gets false with the reader's message.
    const bool ok = reader.Read(bytes);
    // The nodes are put together apart from the view and handed to it in one piece: adding them
    // one by one to a shown tree, each made current, costs a relayout per node.
    using TForm = TLinkTreeReader::TEntry::TForm;
    // Maps a level to the folder last read at that level, with the root at 0. A later folder
    // replaces an earlier one, just as assigning aux1 again does in the script: after folders A
    // and B at level 1, a link into level 1 goes to B.
    QHash<int, QTreeWidgetItem *> folders;
    TLinkarborItem *root = nullptr;
    QTreeWidgetItem *last = nullptr;
    // The loop counts on a Root entry coming first, because folders and links fall back on root
    // and last, which are null until then.
    for (const auto &entry : reader.Entries()) {
        TLinkarborItem *item = nullptr;
        switch (entry.Form) {
        case TForm::Root:
            item = NewNode(
                TLinkNode{entry.Name, 0, TKind::FolderType, entry.Url, TLocationType::TOFRAME});
            root = item;
            folders.insert(0, root);
            break;
        case TForm::Folder:
            // An undefined parent variable puts the folder under the root.
            item = NewNode(
                TLinkNode{entry.Name, 0, TKind::FolderType, entry.Url, TLocationType::TOFRAME});
            folders.value(entry.ParentLevel, root)->addChild(item);
            folders.insert(entry.Level, item);
            break;
        // A link's Level is that of the folder holding it, while a folder has its own Level and a
        // separate ParentLevel.
        case TForm::Link: {
            // An undefined parent falls back to the node read last (beside it, when a link).
            QTreeWidgetItem *parent = folders.value(entry.Level, last);
            item = NewNode(TLinkNode{entry.Name.isEmpty() ? entry.Url : entry.Name, 0,
                                     TKind::LinkType, entry.Url, entry.Location});
            (IsLink(parent) ? parent->parent() : parent)->addChild(item);
            break;
        }
        }
        ApplyImages(item);
        last = item;
    }
    if (root) {
        // Expanding and selecting work only on nodes the view holds, so both follow this call. The
        // node read last ends up selected.
        addTopLevelItem(root);
        expandAll();
        SetSelected(last);
    }
    if (!ok)
        FError = reader.ErrorString();
    return ok;
}

// QSaveFile writes to a temporary file and replaces the target in commit, so each early return
// leaves an existing file as it was.
bool TLinkarbor::WriteJavaScript(const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        FError = file.errorString();
        return false;
    }
    // The overload has already set FError.
    if (!WriteJavaScript(file))
        return false;
    if (!file.commit()) {
        FError = file.errorString();
        return false;
    }
    return true;
}

bool TLinkarbor::WriteJavaScript(QIODevice &device)
{
    FError.clear();
    TLinkTreeWriter writer;
    // (node, level), depth first; children are pushed in reverse to come out in tree order.
    QList<std::pair<QTreeWidgetItem *, int>> pending;
    auto pushChildren = [&pending](QTreeWidgetItem *node, int level) {
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.append({node->child(i), level});
    };
    // An empty tree adds no lines and still counts as a success.
    const int topCount = topLevelItemCount();
    // A single top-level folder becomes the root itself and its children start at level 1. A
    // single link cannot be the root, so it takes the branch below.
    if (topCount == 1 && !IsLink(topLevelItem(0))) {
        const TLinkNode root = DataOf(topLevelItem(0));
        writer.AddRoot(root.Name, root.Url);
        pushChildren(topLevelItem(0), 1);
    } else if (topCount > 0) {
        // The file needs one root folder: an unnamed one holds the top-level nodes, so none of
        // them is lost.
        writer.AddRoot(QString(), QString());
        for (int i = topCount - 1; i >= 0; --i)
            pending.append({topLevelItem(i), 1});
    }
    // A folder's whole content has to be written before its next sibling, because that sibling
    // assigns the same auxN again. With A holding x, followed by B, the stack gives A, x, B, so x
    // is written while aux1 still means A.
    while (!pending.isEmpty()) {
        const auto [node, level] = pending.takeLast();
        const TLinkNode link = DataOf(node);
        if (link.Kind == TKind::LinkType) {
            writer.AddLink(level, link.Location, link.Name, link.Url);
        } else {
            // Nodes without link data also come here and are written as folders under their label,
            // provided a default record is not a link.
            writer.AddFolder(level, link.Name, link.Url);
            pushChildren(node, level + 1);
        }
    }
    // A device may take fewer bytes than offered, which counts as a failure too.
    if (device.write(writer.Text()) != writer.Text().size()) {
        FError = device.errorString();
        return false;
    }
    return true;
}

// Changes all of the record but its Kind, after storing the old one for UndoLast. There is one
// step of undo, as the next change overwrites it. A node without link data is left alone.
void TLinkarbor::ModifyItem(QTreeWidgetItem *node, const QString &url, const QString &name,
                            qint32 value, TLocationType location)
{
    TLinkNode *link = LinkData(node);
    if (!link)
        return;
    FUndoNode.Set(node);
    // This copy has to be taken before the fields below are overwritten.
    FSaved = *link;
    link->Name = name;
    link->Value = value;
    link->Url = url;
    link->Location = location;
    // The label is stored apart from the record and has to be set along with it.
    node->setText(0, name);
}

// Puts FSaved back into the node changed last, or does nothing if that node is gone. FSaved is not
// exchanged with the current values, so a second call does not redo the change.
void TLinkarbor::UndoLast()
{
    TLinkarborItem *node = FUndoNode.Get();
    if (!node)
        return;
    TLinkNode *link = node->LinkData();
    // The saved record may come from a deleted node of the other kind; a folder must not turn
    // into a link (or back) and lose its children or images.
    const TKind kind = link->Kind;
    *link = FSaved;
    link->Kind = kind;
    node->setText(0, FSaved.Name);
    viewport()->update();
}

// Deletes the given node, or the selected one for null, with all its children. Returns false if
// there is nothing to delete, the node is the first at the top level, or the user declines. Links
// go without a question.
bool TLinkarbor::NodeDelete(QTreeWidgetItem *node)
{
    if (!node)
        node = Selected();
    if (!node)
        return false;
    // Stored ahead of the checks below, so FSaved changes even if the deletion does not go
    // through. DoPaste can bring back a deleted link from it.
    FSaved = DataOf(node);
    if (node == topLevelItem(0))
        return false;
    if (FSaved.Kind != TKind::LinkType) {
        // The reference has to be taken before the question, while the node is known to exist.
        TNodeRef ref;
        ref.Set(node);
        if (!FConfirm || !FConfirm(this, DeleteFolderQuestion))
            return false;
        // The question runs an event loop; the node may be gone by now.
        if (ref.Item && !ref.Get())
            return false;
    }
    // Releasing the records first makes references to this node or its children expire. Deleting
    // the item then takes it out of the tree together with its children.
    ClearNode(node);
    delete node;
    return true;
}

// Adds a new link from FSaved at the selection. FSaved stays filled, so pasting again adds another
// copy. A saved folder is ignored, since the record knows nothing of its children.
void TLinkarbor::DoPaste()
{
    if (FSaved.Kind != TKind::LinkType)
        return;
    AddBookMark(FSaved.Url, FSaved.Name, FSaved.Value, FSaved.Location, Selected());
}

void TLinkarbor::TreeViewMouseDown(QObject *, Qt::MouseButton button, Qt::KeyboardModifiers, int x,
                                   int y)
{
    if (button != Qt::LeftButton)
        return;
    // The position is in viewport coordinates. A press on empty space gives null, which also
    // clears the node remembered from an earlier press.
    QTreeWidgetItem *node = itemAt(x, y);
    FDragNode.Set(node);
    // Only links move; the drag itself starts once the pointer has moved far enough.
    FDragPending = IsLink(node);
    FPressPos = QPoint(x, y);
}

void TLinkarbor::TreeViewDragOver(QObject *, QObject *source, int, int, bool &accept)
{
    // Only drags within this tree are settled here.
    accept = source == this;
}

void TLinkarbor::TreeViewDragDrop(QObject *, QObject *source, int x, int y)
{
    if (source != this)
        return;
    QTreeWidgetItem *target = itemAt(x, y);
    if (!target || !IsOnItem(target, QPoint(x, y)))
        return;
    // The node may have been deleted while the drag ran, so it is looked up again through its
    // reference.
    QTreeWidgetItem *node = FDragNode.Get();
    if (!node || node == target || !IsLink(node))
        return;
    // A node cannot move below itself: taking it out would take the target along.
    for (QTreeWidgetItem *up = target->parent(); up; up = up->parent())
        if (up == node)
            return;
    MoveNode(node, target);
}

// Moves a node to the end of a folder, or to the place just before a link. The target must not be
// the node itself or lie below it, which TreeViewDragDrop checks.
void TLinkarbor::MoveNode(QTreeWidgetItem *node, QTreeWidgetItem *target)
{
    // Taking the node out of the tree drops its selection, so this is noted first.
    const bool wasSelected = Selected() == node;
    if (QTreeWidgetItem *parent = node->parent())
        parent->removeChild(node);
    else
        takeTopLevelItem(indexOfTopLevelItem(node));

    if (!IsLink(target)) {
        target->addChild(node);
        target->setExpanded(true);
    } else if (QTreeWidgetItem *parent = target->parent()) {
        // The index is looked up after the removal, which may have shifted it. With a, b, c,
        // moving a onto c first leaves b, c, so c is at 1 and the result is b, a, c.
        parent->insertChild(parent->indexOfChild(target), node);
    } else {
        insertTopLevelItem(indexOfTopLevelItem(target), node);
    }
    if (wasSelected)
        SetSelected(node);
}

// The type is checked before the cast, as a plain QTreeWidgetItem has no record. Callers have to
// expect null.
TLinkNode *TLinkarbor::LinkData(QTreeWidgetItem *node)
{
    if (!node || node->type() != TLinkarborItem::ItemType)
        return nullptr;
    return static_cast<TLinkarborItem *>(node)->LinkData();
}

int TLinkarbor::ImageIndex(QTreeWidgetItem *node)
{
    if (!node || node->type() != TLinkarborItem::ItemType)
        return -1;
    return static_cast<TLinkarborItem *>(node)->ImageIndex();
}

int TLinkarbor::SelectedImageIndex(QTreeWidgetItem *node)
{
    if (!node || node->type() != TLinkarborItem::ItemType)
        return -1;
    return static_cast<TLinkarborItem *>(node)->SelectedImageIndex();
}

QTreeWidgetItem *TLinkarbor::Selected() const
{
    const QList<QTreeWidgetItem *> items = selectedItems();
    // Single selection mode leaves at most one item in the list.
    return items.isEmpty() ? nullptr : items.first();
}

void TLinkarbor::SetSelected(QTreeWidgetItem *node)
{
    if (node) {
        setCurrentItem(node);
    } else {
        // Current item and selection are separate states in Qt, so both are cleared.
        clearSelection();
        setCurrentItem(nullptr);
    }
}

QTreeWidgetItem *TLinkarbor::UndoNode() const
{
    return FUndoNode.Get();
}

QTreeWidgetItem *TLinkarbor::DragNode() const
{
    return FDragNode.Get();
}

// The list is read by image index: 0 and 1 for a folder, 2 and 3 for a link. It may be short or
// hold null icons, for which Image falls back on the style.
void TLinkarbor::SetImages(const QList<QIcon> &images)
{
    FImages = images;
    RefreshImages();
}

void TLinkarbor::RefreshImages()
{
    // The shared icons have to be emptied first, or ApplyImages would hand out the old ones again.
    FFolderIcon = QIcon();
    FLinkIcon = QIcon();
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < topLevelItemCount(); ++i)
        pending.append(topLevelItem(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        if (item->type() == TLinkarborItem::ItemType)
            ApplyImages(static_cast<TLinkarborItem *>(item));
        for (int i = 0; i < item->childCount(); ++i)
            pending.append(item->child(i));
    }
}

// Prefers the icon set by the user of the class and otherwise takes one from the style. The two
// link indexes share one standard icon.
QIcon TLinkarbor::Image(int index) const
{
    if (index >= 0 && index < FImages.size() && !FImages.at(index).isNull())
        return FImages.at(index);
    switch (index) {
    case 0:
        return style()->standardIcon(QStyle::SP_DirClosedIcon, nullptr, this);
    case 1:
        return style()->standardIcon(QStyle::SP_DirOpenIcon, nullptr, this);
    default:
        return style()->standardIcon(QStyle::SP_FileLinkIcon, nullptr, this);
    }
}

QIcon TLinkarbor::ComposedIcon(int imageIndex, int selectedImageIndex) const
{
    // The view draws an icon's Selected mode for a selected row: that carries the selected
    // image index.
    const int extent = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    // Without an icon size of its own, the view uses the style's small icon size.
    const QSize size = iconSize().isValid() ? iconSize() : QSize(extent, extent);
    QIcon icon;
    icon.addPixmap(Image(imageIndex).pixmap(size), QIcon::Normal);
    icon.addPixmap(Image(selectedImageIndex).pixmap(size), QIcon::Selected);
    return icon;
}

void TLinkarbor::ApplyImages(TLinkarborItem *item)
{
    // Every node of a kind shares one icon: decoding the images once per node would make large
    // trees slow.
    const bool link = item->ImageIndex() == 2;
    QIcon &icon = link ? FLinkIcon : FFolderIcon;
    // The first node of a kind after a refresh builds the icon, and later ones reuse it.
    if (icon.isNull())
        icon = ComposedIcon(item->ImageIndex(), item->SelectedImageIndex());
    item->setIcon(0, icon);
}

bool TLinkarbor::IsOnItem(QTreeWidgetItem *item, const QPoint &pos) const
{
    // Only the icon and the label count; the rest of the row is empty space.
    QStyleOptionViewItem option;
    // The option is filled by hand because the style places icon and label according to the
    // features, text and icon it finds there.
    initViewItemOption(&option);
    option.rect = visualItemRect(item);
    option.text = item->text(0);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.icon = item->icon(0);
    if (!option.icon.isNull())
        option.features |= QStyleOptionViewItem::HasDecoration;
    const QRect icon =
        option.icon.isNull()
            ? QRect()
            : style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
    QRect label = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // The style may stretch the label area across the row, so it is cut to the text plus a margin
    // on both sides. A text 50 pixels wide with a margin of 3 gives at most 56.
    label.setWidth(qMin(label.width(), fontMetrics().horizontalAdvance(option.text) + 2 * margin));
    return icon.contains(pos) || label.contains(pos);
}

void TLinkarbor::StartDrag()
{
    // Cleared before exec, which returns only when the drag has ended and handles events until
    // then.
    FDragPending = false;
    auto *mime = new QMimeData;
    mime->setData(DragMimeType, QByteArray());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // The result is not needed, because dropEvent has moved the node by the time exec returns.
    drag->exec(Qt::MoveAction);
}

void TLinkarbor::mousePressEvent(QMouseEvent *event)
{
    // The base class goes first, so the selection is up to date before the drag is prepared.
    QTreeWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    TreeViewMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y());
}

void TLinkarbor::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is the sum of both axes: with a start distance of 10, a move by 6 and 4 is
    // enough. The base class does not see the move that starts a drag.
    if (FDragPending && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - FPressPos).manhattanLength() >=
            QApplication::startDragDistance()) {
        StartDrag();
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void TLinkarbor::mouseReleaseEvent(QMouseEvent *event)
{
    // A release before the distance is reached makes the press a plain click.
    FDragPending = false;
    QTreeWidget::mouseReleaseEvent(event);
}

bool TLinkarbor::IsOwnDrag(const QDropEvent *event) const
{
    // Source and format both have to match, so another kind of drag from this widget does not
    // count.
    return event->source() == this && event->mimeData() &&
           event->mimeData()->hasFormat(DragMimeType);
}

void TLinkarbor::startDrag(Qt::DropActions)
{
    // Links are dragged by StartDrag alone; the item view's drag is never started.
}

void TLinkarbor::dragEnterEvent(QDragEnterEvent *event)
{
    // TreeViewDragOver answers through this flag. The drag is taken only if IsOwnDrag agrees as
    // well.
    bool accept = false;
    const QPoint pos = event->position().toPoint();
    TreeViewDragOver(this, event->source(), pos.x(), pos.y(), accept);
    if (accept && IsOwnDrag(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Qt asks again as the pointer moves, so the answer is worked out in the same way as on entering.
void TLinkarbor::dragMoveEvent(QDragMoveEvent *event)
{
    bool accept = false;
    const QPoint pos = event->position().toPoint();
    TreeViewDragOver(this, event->source(), pos.x(), pos.y(), accept);
    if (accept && IsOwnDrag(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TLinkarbor::dropEvent(QDropEvent *event)
{
    // Only our own link drag is settled, and only it hears of a move: a drag source that sees a
    // move removes what it dragged.
    if (!IsOwnDrag(event)) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    // This may leave the tree unchanged, for instance on empty space. The drop is accepted either
    // way.
    TreeViewDragDrop(this, event->source(), pos.x(), pos.y());
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TLinkarbor::changeEvent(QEvent *event)
{
    QTreeWidget::changeEvent(event);
    // Standard icons and the small icon size come from the style, so the composed icons are out of
    // date.
    if (event->type() == QEvent::StyleChange)
        RefreshImages();
}

bool TLinkarbor::event(QEvent *event)
{
    // The base class has to run first, as its handling would otherwise override the viewport
    // setting made below.
    const bool handled = QTreeWidget::event(event);
    // The scroll area hands acceptDrops on to the viewport, where the link drag ends.
    if (event->type() == QEvent::AcceptDropsChange)
        viewport()->setAcceptDrops(true);
    return handled;
}

void TLinkarbor::SetConfirmPrompt(TConfirmPrompt prompt)
{
    // An empty prompt brings back the message box, so folder deletion keeps asking.
    FConfirm = prompt ? std::move(prompt) : TConfirmPrompt(AskWithMessageBox);
}
