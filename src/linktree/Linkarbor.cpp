#include "linkarbor/Linkarbor.h"

#include "LinkTreeReader.h"
#include "LinkTreeWriter.h"
#include "LinkarborDelegate.h"
#include "LinkarborItem.h"
#include "LinkarborPrivate.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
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
    return QMessageBox::question(parent, TLinkarbor::tr("Confirm"), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

constexpr Qt::ItemFlags NodeFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;

} // namespace

// ---- nodes

TLinkarborItem *TLinkarborPrivate::NewNode(const TLinkNode &node, const QString &fileUrl,
                                           std::shared_ptr<TNodeData> *made)
{
    auto *item = new TLinkarborItem;
    item->setText(0, node.Name);
    item->setFlags(NodeFlags);
    auto data = TNodeData::Attach(item, node, fileUrl);
    if (made)
        *made = std::move(data);
    return item;
}

QTreeWidgetItem *TLinkarborPrivate::AddNode(const TLinkNode &node, QTreeWidgetItem *parent,
                                            const QString &fileUrl)
{
    if (!parent)
        parent = q->Selected();
    // Links hold no children: an entry aimed at a link goes after the link's last sibling.
    QTreeWidgetItem *host = IsLink(parent) ? parent->parent() : parent;
    std::shared_ptr<TNodeData> data;
    TLinkarborItem *item = NewNode(node, fileUrl, &data);
    // The icon goes on before the node is in the view: a change to a shown node makes the view
    // lay itself out.
    ApplyImages(item, node.Kind);
    Adding = true;
    if (host)
        host->addChild(item);
    else
        q->addTopLevelItem(item);
    Adding = false;
    SelectLater(item, data);
    Changed();
    return item;
}

void TLinkarborPrivate::SelectLater(QTreeWidgetItem *node, const std::shared_ptr<TNodeData> &data)
{
    if (!q->isVisible()) {
        q->SetSelected(node);
        return;
    }
    PendingSelection.Set(node, data);
    if (SelectionPosted)
        return;
    SelectionPosted = true;
    QMetaObject::invokeMethod(
        q, [this] { ApplyPendingSelection(); }, Qt::QueuedConnection);
}

void TLinkarborPrivate::ApplyPendingSelection()
{
    SelectionPosted = false;
    if (QTreeWidgetItem *node = PendingSelection.Get())
        q->SetSelected(node);
    PendingSelection.Clear();
}

void TLinkarborPrivate::Changed()
{
    Q_EMIT q->modified();
}

void TLinkarborPrivate::DeleteNodes(const QList<QTreeWidgetItem *> &nodes)
{
    // Leaves first, each the first child of its parent: it leaves its parent's list in constant
    // time, and nothing is taken out of the tree again (Qt walks the subtree of a node taken).
    for (QTreeWidgetItem *top : nodes) {
        QTreeWidgetItem *node = top;
        while (node) {
            if (node->childCount() > 0) {
                node = node->child(0);
                continue;
            }
            QTreeWidgetItem *parent = node == top ? nullptr : node->parent();
            delete node;
            node = parent;
        }
    }
}

void TLinkarborPrivate::RemoveAll()
{
    PendingSelection.Clear();
    DragPending = false;
    PlainForm = false;
    DeleteNodes(q->invisibleRootItem()->takeChildren());
    q->SetSelected(nullptr);
}

void TLinkarborPrivate::ScheduleAdoption()
{
    if (AdoptionPosted)
        return;
    AdoptionPosted = true;
    QMetaObject::invokeMethod(
        q,
        [this] {
            AdoptionPosted = false;
            AdoptPlainItems();
        },
        Qt::QueuedConnection);
}

void TLinkarborPrivate::AdoptPlainItems()
{
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < q->topLevelItemCount(); ++i)
        pending.append(q->topLevelItem(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        TLinkarbor::LinkData(item);
        for (int i = 0; i < item->childCount(); ++i)
            pending.append(item->child(i));
    }
}

// ---- construction

TLinkarbor::TLinkarbor(QWidget *parent)
    : QTreeWidget(parent), d(std::make_unique<TLinkarborPrivate>(this))
{
    d->Confirm = AskWithMessageBox;
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line with a small icon. Without this, selecting (and so scrolling to) a
    // node far down lays out the text of every row above it.
    setUniformRowHeights(true);
    // Renamed in place with F2 or a slow second click, as Qt's views do.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setItemDelegate(new TLinkarborDelegate(
        [this](const QModelIndex &index, const QString &name) {
            d->Rename(itemFromIndex(index), name);
        },
        this));
    // Drags are started and settled here, not by the item view's own machinery.
    setDragEnabled(false);
    setDropIndicatorShown(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    connect(this, &QAbstractItemView::iconSizeChanged, this, [this] { d->RefreshImages(); });
    connect(this, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *node) { d->Activated(node); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this] {
        // The host or the user chose another node: a selection still to come is void.
        if (!d->Selecting)
            d->PendingSelection.Clear();
    });
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &where, int first, int last) {
                if (d->Adding)
                    return;
                for (int row = first; row <= last; ++row) {
                    QTreeWidgetItem *item = itemFromIndex(model()->index(row, 0, where));
                    if (TNodeData::IsPlain(item)) {
                        d->ScheduleAdoption();
                        return;
                    }
                }
            });
}

TLinkarbor::~TLinkarbor()
{
    // Qt's own clear deletes every subtree recursively.
    TLinkarborPrivate::DeleteNodes(invisibleRootItem()->takeChildren());
}

QTreeWidgetItem *TLinkarbor::AddFolder(const QString &name, const QString &url, qint32 value,
                                       TLocationType location, QTreeWidgetItem *parent)
{
    return d->AddNode(TLinkNode{name, value, TKind::FolderType, url, location}, parent);
}

QTreeWidgetItem *TLinkarbor::AddBookMark(const QString &url, const QString &name, qint32 value,
                                         TLocationType location, QTreeWidgetItem *parent)
{
    return d->AddNode(TLinkNode{name.isEmpty() ? url : name, value, TKind::LinkType, url, location},
                      parent);
}

void TLinkarbor::ClearNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    TLinkarborPrivate::ReleaseData(node);
    d->Changed();
}

void TLinkarborPrivate::ReleaseData(QTreeWidgetItem *node)
{
    QList<QTreeWidgetItem *> pending{node};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        TNodeData::Release(item);
        for (int i = 0; i < item->childCount(); ++i)
            pending.append(item->child(i));
    }
}

void TLinkarbor::ClearTree()
{
    const bool had = topLevelItemCount() > 0;
    d->RemoveAll();
    if (had)
        d->Changed();
}

// ---- the tree file

bool TLinkarbor::ReadJavaScript(const QString &fileName)
{
    d->RemoveAll();
    // Opened without blocking and checked on the open descriptor: opening a FIFO would wait for
    // a writer, and reading a device might never end.
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        d->Error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        d->Error = tr("Not a regular file");
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        d->Error = file.errorString();
        return false;
    }
    return d->Read(file);
}

bool TLinkarbor::ReadJavaScript(QIODevice &device)
{
    d->RemoveAll();
    return d->Read(device);
}

bool TLinkarborPrivate::Read(QIODevice &device)
{
    Error.clear();
    PlainForm = false;
    if (!device.isReadable()) {
        Error = TLinkarbor::tr("The tree file is not open for reading");
        return false;
    }
    // One byte more than the limit tells a file that is too large.
    QByteArray bytes = device.read(TLinkarbor::MaxFileSize + 1);
    if (auto *file = qobject_cast<QFileDevice *>(&device);
        file && file->error() != QFileDevice::NoError) {
        Error = file->errorString();
        return false;
    }
    QString limitError;
    if (bytes.size() > TLinkarbor::MaxFileSize) {
        // The lines within the limit are read; a line cut by it is not.
        bytes.truncate(TLinkarbor::MaxFileSize);
        bytes.truncate(qMax(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r')) + 1);
        limitError = TLinkarbor::tr("The tree file is larger than %1 MiB")
                         .arg(TLinkarbor::MaxFileSize >> 20);
    }

    TLinkTreeReader reader;
    bool ok = reader.Read(bytes, TLinkarbor::MaxNodes);
    if (!ok)
        Error = reader.ErrorString();
    PlainForm = !reader.Escaped();

    // The nodes are put together apart from the view and handed to it in one piece: adding them
    // one by one to a shown tree costs a relayout per node.
    using TForm = TLinkTreeReader::TEntry::TForm;
    struct TPlace
    {
        QTreeWidgetItem *Node = nullptr;
        int Depth = 0;
    };
    QHash<int, TPlace> folders;
    QTreeWidgetItem *root = nullptr;
    TPlace last;
    for (const auto &entry : reader.Entries()) {
        TLinkarborItem *item = nullptr;
        int depth = 0;
        if (entry.Form == TForm::Root) {
            item = NewNode(
                TLinkNode{entry.Name, 0, TKind::FolderType, entry.Url, TLocationType::TOFRAME});
            root = item;
            folders.insert(0, {root, 0});
        } else {
            // An undefined parent falls back to the node read last, as the selected node would
            // send it: into that folder, or beside that link.
            const int level = entry.Form == TForm::Folder ? entry.ParentLevel : entry.Level;
            TPlace parent = folders.value(level, last);
            if (IsLink(parent.Node))
                parent = {parent.Node->parent(), parent.Depth - 1};
            depth = parent.Depth + 1;
            if (entry.Form == TForm::Folder && depth > TLinkarbor::MaxDepth) {
                ok = false;
                Error = TLinkarbor::tr("Line %1 nests folders deeper than %2 levels")
                            .arg(entry.Line)
                            .arg(TLinkarbor::MaxDepth);
                break;
            }
            if (entry.Form == TForm::Folder) {
                item = NewNode(
                    TLinkNode{entry.Name, 0, TKind::FolderType, entry.Url, TLocationType::TOFRAME});
                folders.insert(entry.Level, {item, depth});
            } else {
                item = NewNode(TLinkNode{entry.Name.isEmpty() ? entry.Url : entry.Name, 0,
                                         TKind::LinkType, entry.Url, entry.Location},
                               entry.Url);
            }
            parent.Node->addChild(item);
        }
        ApplyImages(item, entry.Form == TForm::Link ? TKind::LinkType : TKind::FolderType);
        last = {item, depth};
    }
    if (ok && !limitError.isEmpty()) {
        ok = false;
        Error = limitError;
    }
    if (root) {
        q->addTopLevelItem(root);
        // Bounded by MaxDepth: the view lays out expanded levels recursively.
        q->expandAll();
        q->SetSelected(last.Node);
    }
    return ok;
}

bool TLinkarbor::WriteJavaScript(const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        d->Error = file.errorString();
        return false;
    }
    if (!d->Write(file))
        return false;
    // commit() may report success after a buffered write failed (a full disk) and put an empty
    // file in place of the old one: the data must be out and checked first.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        d->Error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        d->Error = file.errorString();
        return false;
    }
    return true;
}

bool TLinkarbor::WriteJavaScript(QIODevice &device)
{
    return d->Write(device);
}

bool TLinkarborPrivate::Write(QIODevice &device)
{
    Error.clear();
    AdoptPlainItems();
    TLinkTreeWriter writer(PlainForm);
    // (node, level), depth first; children are pushed in reverse to come out in tree order.
    QList<std::pair<QTreeWidgetItem *, int>> pending;
    auto pushChildren = [&pending](QTreeWidgetItem *node, int level) {
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.append({node->child(i), level});
    };
    const int topCount = q->topLevelItemCount();
    if (topCount == 1 && !IsLink(q->topLevelItem(0))) {
        const TLinkNode root = DataOf(q->topLevelItem(0));
        writer.AddRoot(root.Name, root.Url);
        pushChildren(q->topLevelItem(0), 1);
    } else if (topCount > 0) {
        // The file needs one root folder: an unnamed one holds the top-level nodes, so none of
        // them is lost.
        writer.AddRoot(QString(), QString());
        for (int i = topCount - 1; i >= 0; --i)
            pending.append({q->topLevelItem(i), 1});
    }
    while (!pending.isEmpty()) {
        const auto [node, level] = pending.takeLast();
        const auto data = TNodeData::Of(node);
        const TLinkNode link = data ? data->Link : DataOf(node);
        if (link.Kind == TKind::LinkType) {
            writer.AddLink(level, link.Location, link.Name, link.Url, data->UrlInFileForm());
        } else {
            // Deeper folders would not read back; the writer's indentation also grows with the
            // square of the depth.
            if (level > TLinkarbor::MaxDepth) {
                Error = TLinkarbor::tr("The tree nests folders deeper than %1 levels")
                            .arg(TLinkarbor::MaxDepth);
                return false;
            }
            writer.AddFolder(level, link.Name, link.Url);
            pushChildren(node, level + 1);
        }
    }
    const QByteArray text = writer.Text();
    if (device.write(text) != text.size()) {
        Error = device.errorString();
        return false;
    }
    return true;
}

QString TLinkarbor::ErrorString() const
{
    return d->Error;
}

// ---- editing

void TLinkarbor::ModifyItem(QTreeWidgetItem *node, const QString &url, const QString &name,
                            qint32 value, TLocationType location)
{
    if (!LinkData(node))
        return;
    const auto record = TNodeData::Of(node);
    d->UndoNode.Set(node);
    d->Saved = record->Link;
    d->SavedFileUrl = record->FileUrl;
    TLinkNode &link = record->Link;
    link.Name = name;
    link.Value = value;
    link.Url = url;
    link.Location = location;
    node->setText(0, name);
    d->Changed();
}

void TLinkarbor::UndoLast()
{
    QTreeWidgetItem *node = d->UndoNode.Get();
    if (!node)
        return;
    const auto record = TNodeData::Of(node);
    // The saved record may come from a deleted node of the other kind; a folder must not turn
    // into a link (or back) and lose its children or images.
    TLinkNode restored = d->Saved;
    restored.Kind = record->Link.Kind;
    const bool changed = record->Link != restored || node->text(0) != restored.Name;
    record->Link = restored;
    node->setText(0, restored.Name);
    viewport()->update();
    if (changed)
        d->Changed();
}

bool TLinkarbor::NodeDelete(QTreeWidgetItem *node)
{
    if (!node)
        node = Selected();
    if (!node)
        return false;
    d->Saved = DataOf(node);
    const auto record = TNodeData::Of(node);
    d->SavedFileUrl = record ? record->FileUrl : QString();
    if (node == topLevelItem(0))
        return false;
    TLinkarborPrivate::TNodeRef ref;
    ref.Set(node);
    if (d->Saved.Kind != TKind::LinkType) {
        if (!d->Confirm || !d->Confirm(this, tr("Are you sure you want to delete this folder? ")))
            return false;
        // The question runs an event loop; the node may be gone by now.
        if (ref.Item && !ref.Get())
            return false;
    }
    TLinkarborPrivate::ReleaseData(node);
    if (QTreeWidgetItem *parent = node->parent())
        parent->removeChild(node);
    else
        takeTopLevelItem(indexOfTopLevelItem(node));
    TLinkarborPrivate::DeleteNodes({node});
    d->Changed();
    return true;
}

void TLinkarbor::DoPaste()
{
    if (d->Saved.Kind != TKind::LinkType)
        return;
    const TLinkNode &saved = d->Saved;
    // A link deleted from a read tree keeps its url in the file's form.
    d->AddNode(TLinkNode{saved.Name.isEmpty() ? saved.Url : saved.Name, saved.Value,
                         TKind::LinkType, saved.Url, saved.Location},
               Selected(), d->SavedFileUrl);
}

void TLinkarborPrivate::Rename(QTreeWidgetItem *node, const QString &name)
{
    const TLinkNode *link = TLinkarbor::LinkData(node);
    if (!link || link->Name == name)
        return;
    q->ModifyItem(node, link->Url, name, link->Value, link->Location);
}

void TLinkarborPrivate::Activated(QTreeWidgetItem *node)
{
    if (const TLinkNode *link = TLinkarbor::LinkData(node); link && link->Kind == TKind::LinkType)
        Q_EMIT q->linkActivated(node, link->Url);
}

// ---- dragging

void TLinkarbor::TreeViewMouseDown(QObject *, Qt::MouseButton button, Qt::KeyboardModifiers, int x,
                                   int y)
{
    if (button != Qt::LeftButton)
        return;
    QTreeWidgetItem *node = itemAt(x, y);
    d->DragNode.Set(node);
    // Only links move; the drag itself starts once the pointer has moved far enough.
    d->DragPending = IsLink(node);
    d->PressPos = QPoint(x, y);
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
    if (!target || !d->IsOnItem(target, QPoint(x, y)))
        return;
    QTreeWidgetItem *node = d->DragNode.Get();
    if (!node || node == target || !IsLink(node))
        return;
    for (QTreeWidgetItem *up = target->parent(); up; up = up->parent())
        if (up == node)
            return;
    d->MoveNode(node, target);
    d->Changed();
}

void TLinkarborPrivate::MoveNode(QTreeWidgetItem *node, QTreeWidgetItem *target)
{
    const bool wasSelected = q->Selected() == node;
    if (QTreeWidgetItem *parent = node->parent())
        parent->removeChild(node);
    else
        q->takeTopLevelItem(q->indexOfTopLevelItem(node));

    if (!IsLink(target)) {
        target->addChild(node);
        target->setExpanded(true);
    } else if (QTreeWidgetItem *parent = target->parent()) {
        parent->insertChild(parent->indexOfChild(target), node);
    } else {
        q->insertTopLevelItem(q->indexOfTopLevelItem(target), node);
    }
    if (wasSelected)
        q->SetSelected(node);
}

const TLinkNode &TLinkarbor::Saved() const
{
    return d->Saved;
}

QTreeWidgetItem *TLinkarbor::UndoNode() const
{
    return d->UndoNode.Get();
}

QTreeWidgetItem *TLinkarbor::DragNode() const
{
    return d->DragNode.Get();
}

bool TLinkarbor::IsDragPending() const
{
    return d->DragPending;
}

QString TLinkarbor::DragMimeType()
{
    return QStringLiteral("application/x-linkarbor-link");
}

// ---- node data

TLinkNode *TLinkarbor::LinkData(QTreeWidgetItem *node)
{
    if (!node)
        return nullptr;
    bool plain = false;
    if (const auto record = TNodeData::Of(node, &plain); !plain)
        return record ? &record->Link : nullptr;
    // A plain item of another's making becomes a folder named by its text.
    auto *tree = qobject_cast<TLinkarbor *>(node->treeWidget());
    if (!tree)
        return nullptr;
    TLinkNode folder;
    folder.Name = node->text(0);
    const auto record = TNodeData::Attach(node, folder);
    node->setFlags(node->flags() | NodeFlags);
    tree->d->ApplyImages(node);
    return &record->Link;
}

int TLinkarbor::ImageIndex(QTreeWidgetItem *node)
{
    const TLinkNode *data = LinkData(node);
    return !data ? -1 : data->Kind == TKind::LinkType ? 2 : 0;
}

int TLinkarbor::SelectedImageIndex(QTreeWidgetItem *node)
{
    const int index = ImageIndex(node);
    return index < 0 ? -1 : index + 1;
}

// ---- selection

QTreeWidgetItem *TLinkarbor::Selected() const
{
    if (QTreeWidgetItem *pending = d->PendingSelection.Get())
        return pending;
    const QList<QTreeWidgetItem *> items = selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

void TLinkarbor::SetSelected(QTreeWidgetItem *node)
{
    d->PendingSelection.Clear();
    d->Selecting = true;
    if (node) {
        setCurrentItem(node);
    } else {
        clearSelection();
        setCurrentItem(nullptr);
    }
    d->Selecting = false;
}

// ---- images

QList<QIcon> TLinkarbor::Images() const
{
    return d->Images;
}

void TLinkarbor::SetImages(const QList<QIcon> &images)
{
    d->Images = images;
    d->RefreshImages();
}

QIcon TLinkarborPrivate::ImageAt(int index) const
{
    return index < Images.size() ? Images.at(index) : QIcon();
}

void TLinkarborPrivate::SetImageAt(int index, const QIcon &image)
{
    while (Images.size() <= index)
        Images.append(QIcon());
    Images[index] = image;
    RefreshImages();
}

QIcon TLinkarbor::folderImage() const
{
    return d->ImageAt(0);
}

void TLinkarbor::setFolderImage(const QIcon &image)
{
    d->SetImageAt(0, image);
}

QIcon TLinkarbor::selectedFolderImage() const
{
    return d->ImageAt(1);
}

void TLinkarbor::setSelectedFolderImage(const QIcon &image)
{
    d->SetImageAt(1, image);
}

QIcon TLinkarbor::linkImage() const
{
    return d->ImageAt(2);
}

void TLinkarbor::setLinkImage(const QIcon &image)
{
    d->SetImageAt(2, image);
}

QIcon TLinkarbor::selectedLinkImage() const
{
    return d->ImageAt(3);
}

void TLinkarbor::setSelectedLinkImage(const QIcon &image)
{
    d->SetImageAt(3, image);
}

void TLinkarborPrivate::RefreshImages()
{
    FolderIcon = QIcon();
    LinkIcon = QIcon();
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < q->topLevelItemCount(); ++i)
        pending.append(q->topLevelItem(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        if (TNodeData::Of(item))
            ApplyImages(item);
        for (int i = 0; i < item->childCount(); ++i)
            pending.append(item->child(i));
    }
}

QIcon TLinkarborPrivate::Image(int index) const
{
    if (index >= 0 && index < Images.size() && !Images.at(index).isNull())
        return Images.at(index);
    QStyle *style = q->style();
    switch (index) {
    case 0:
        return style->standardIcon(QStyle::SP_DirClosedIcon, nullptr, q);
    case 1:
        return style->standardIcon(QStyle::SP_DirOpenIcon, nullptr, q);
    default:
        return style->standardIcon(QStyle::SP_FileLinkIcon, nullptr, q);
    }
}

QIcon TLinkarborPrivate::ComposedIcon(int imageIndex, int selectedImageIndex) const
{
    // The view draws an icon's Selected mode for a selected row: that carries the selected
    // image index.
    const int extent = q->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, q);
    const QSize size = q->iconSize().isValid() ? q->iconSize() : QSize(extent, extent);
    QIcon icon;
    icon.addPixmap(Image(imageIndex).pixmap(size), QIcon::Normal);
    icon.addPixmap(Image(selectedImageIndex).pixmap(size), QIcon::Selected);
    return icon;
}

void TLinkarborPrivate::ApplyImages(QTreeWidgetItem *item)
{
    ApplyImages(item, IsLink(item) ? TKind::LinkType : TKind::FolderType);
}

void TLinkarborPrivate::ApplyImages(QTreeWidgetItem *item, TKind kind)
{
    // Every node of a kind shares one icon: decoding the images once per node would make large
    // trees slow.
    const bool link = kind == TKind::LinkType;
    QIcon &icon = link ? LinkIcon : FolderIcon;
    if (icon.isNull())
        icon = link ? ComposedIcon(2, 3) : ComposedIcon(0, 1);
    item->setIcon(0, icon);
}

// ---- events

bool TLinkarborPrivate::IsOnItem(QTreeWidgetItem *item, const QPoint &pos) const
{
    // Only the icon and the label count; the rest of the row is empty space.
    QStyleOptionViewItem option;
    q->initViewItemOption(&option);
    option.rect = q->visualItemRect(item);
    option.text = item->text(0);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.icon = item->icon(0);
    if (!option.icon.isNull())
        option.features |= QStyleOptionViewItem::HasDecoration;
    QStyle *style = q->style();
    const QRect icon = option.icon.isNull()
                           ? QRect()
                           : style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, q);
    QRect label = style->subElementRect(QStyle::SE_ItemViewItemText, &option, q);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, q) + 1;
    label.setWidth(
        qMin(label.width(), q->fontMetrics().horizontalAdvance(option.text) + 2 * margin));
    return icon.contains(pos) || label.contains(pos);
}

void TLinkarborPrivate::StartDrag()
{
    DragPending = false;
    auto *mime = new QMimeData;
    mime->setData(TLinkarbor::DragMimeType(), QByteArray());
    auto *drag = new QDrag(q);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void TLinkarbor::mousePressEvent(QMouseEvent *event)
{
    d->ApplyPendingSelection();
    QTreeWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    TreeViewMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y());
}

void TLinkarbor::mouseMoveEvent(QMouseEvent *event)
{
    if (d->DragPending && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - d->PressPos).manhattanLength() >=
            QApplication::startDragDistance()) {
        d->StartDrag();
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void TLinkarbor::mouseReleaseEvent(QMouseEvent *event)
{
    d->DragPending = false;
    QTreeWidget::mouseReleaseEvent(event);
}

void TLinkarbor::keyPressEvent(QKeyEvent *event)
{
    d->ApplyPendingSelection();
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier &&
        state() != QAbstractItemView::EditingState) {
        if (Selected())
            NodeDelete(nullptr);
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

bool TLinkarborPrivate::IsOwnDrag(const QDropEvent *event) const
{
    return event->source() == q && event->mimeData() &&
           event->mimeData()->hasFormat(TLinkarbor::DragMimeType());
}

void TLinkarbor::startDrag(Qt::DropActions)
{
    // Links are dragged by StartDrag alone; the item view's drag is never started.
}

void TLinkarbor::dragEnterEvent(QDragEnterEvent *event)
{
    bool accept = false;
    const QPoint pos = event->position().toPoint();
    TreeViewDragOver(this, event->source(), pos.x(), pos.y(), accept);
    if (accept && d->IsOwnDrag(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TLinkarbor::dragMoveEvent(QDragMoveEvent *event)
{
    bool accept = false;
    const QPoint pos = event->position().toPoint();
    TreeViewDragOver(this, event->source(), pos.x(), pos.y(), accept);
    if (accept && d->IsOwnDrag(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TLinkarbor::dropEvent(QDropEvent *event)
{
    // Only our own link drag is settled, and only it hears of a move: a drag source that sees a
    // move removes what it dragged.
    if (!d->IsOwnDrag(event)) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    TreeViewDragDrop(this, event->source(), pos.x(), pos.y());
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TLinkarbor::changeEvent(QEvent *event)
{
    QTreeWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        d->RefreshImages();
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
    d->Confirm = prompt ? std::move(prompt) : TConfirmPrompt(AskWithMessageBox);
}
