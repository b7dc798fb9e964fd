// Creating and releasing nodes, and the images they show.
#include "TestTree.h"
#include "TreeRows.h"
#include "linkarbor/Linkarbor.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace {

using L = TLocationType;

TEST(LinkarborTree, AddsCarryTheirDataImagesAndBecomeSelected)
{
    TLinkarbor tree;
    // The negative value shows that the number is stored as given, with no clamping.
    QTreeWidgetItem *folder = tree.AddFolder("Name", "url", -5, L::TOBROWSER, nullptr);
    EXPECT_EQ(*TLinkarbor::LinkData(folder),
              (TLinkNode{"Name", -5, TKind::FolderType, "url", L::TOBROWSER}));
    // Images come in pairs, normal then selected: 0 and 1 for a folder, 2 and 3 for a link.
    EXPECT_EQ(TLinkarbor::ImageIndex(folder), 0);
    EXPECT_EQ(TLinkarbor::SelectedImageIndex(folder), 1);
    EXPECT_EQ(tree.Selected(), folder);

    QTreeWidgetItem *link = tree.AddBookMark("http://x", "Link", 9, L::LOCAL, nullptr);
    EXPECT_EQ(link->parent(), folder) << "an add without parent goes into the selected folder";
    EXPECT_EQ(*TLinkarbor::LinkData(link),
              (TLinkNode{"Link", 9, TKind::LinkType, "http://x", L::LOCAL}));
    EXPECT_EQ(TLinkarbor::ImageIndex(link), 2);
    EXPECT_EQ(TLinkarbor::SelectedImageIndex(link), 3);
    EXPECT_EQ(tree.Selected(), link);
}

TEST(LinkarborTree, BookMarkWithoutNameIsNamedByItsUrl)
{
    TLinkarbor tree;
    // The empty name is replaced in the stored data as well as in the shown text, so the two stay
    // equal.
    QTreeWidgetItem *link = tree.AddBookMark("pages/a.html", "", 0, L::LOCAL, nullptr);
    EXPECT_EQ(TLinkarbor::LinkData(link)->Name, "pages/a.html");
    EXPECT_EQ(link->text(0), "pages/a.html");
}

TEST(LinkarborTree, AnEntryAimedAtALinkGoesAfterTheLinksLastSibling)
{
    TLinkarbor tree;
    QTreeWidgetItem *root = tree.AddFolder("r", "", 0, L::LOCAL, nullptr);
    QTreeWidgetItem *first = tree.AddBookMark("1", "first", 0, L::LOCAL, root);
    tree.AddBookMark("2", "second", 0, L::LOCAL, root);
    QTreeWidgetItem *folder = tree.AddFolder("f", "", 0, L::LOCAL, first);
    QTreeWidgetItem *link = tree.AddBookMark("3", "third", 0, L::LOCAL, first);
    // A link never takes children. Both entries aimed at first land in root instead, and at its
    // end, at indexes 2 and 3, rather than directly after first at index 1.
    EXPECT_EQ(first->childCount(), 0);
    ASSERT_EQ(root->childCount(), 4);
    EXPECT_EQ(root->child(2), folder);
    EXPECT_EQ(root->child(3), link);

    // A top-level link has no parent: the new entry goes to the top level.
    tree.SetSelected(nullptr);
    QTreeWidgetItem *top = tree.AddBookMark("t", "top", 0, L::LOCAL, nullptr);
    QTreeWidgetItem *beside = tree.AddFolder("beside", "", 0, L::LOCAL, top);
    EXPECT_EQ(tree.indexOfTopLevelItem(beside), 2);
}

TEST(LinkarborTree, WithNothingSelectedAnAddMakesATopLevelNode)
{
    TLinkarbor tree;
    tree.AddFolder("one", "", 0, L::LOCAL, nullptr);
    // The add above selected its folder, so the selection has to be dropped for the next add to
    // reach the top level.
    tree.SetSelected(nullptr);
    QTreeWidgetItem *two = tree.AddFolder("two", "", 0, L::LOCAL, nullptr);
    EXPECT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(1), two);
}

TEST(LinkarborTree, ClearTreeReleasesEveryNodesData)
{
    TTestTree tree;
    QTreeWidgetItem *root = tree.AddFolder("r", "", 0, L::LOCAL, nullptr);
    QTreeWidgetItem *sub = tree.AddFolder("s", "", 0, L::LOCAL, root);
    QTreeWidgetItem *link = tree.AddBookMark("u", "l", 0, L::LOCAL, sub);
    tree.SetSelected(nullptr);
    tree.AddFolder("second top", "", 0, L::LOCAL, nullptr);
    // An undo record and a pending drag of a cleared node are void.
    TTestTree::ModifyAndPress(tree, link);

    tree.ClearTree();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(tree.Selected(), nullptr);
    EXPECT_EQ(tree.UndoNode(), nullptr);
    EXPECT_EQ(tree.DragNode(), nullptr);

    // The emptied tree is usable again, and the new folder takes index 0.
    QTreeWidgetItem *fresh = tree.AddFolder("new", "", 0, L::LOCAL, nullptr);
    EXPECT_EQ(tree.topLevelItem(0), fresh);
}

TEST(LinkarborTree, ClearNodeReleasesASubtreeAndLeavesTheNodes)
{
    TLinkarbor tree;
    QTreeWidgetItem *root = tree.AddFolder("r", "", 0, L::LOCAL, nullptr);
    QTreeWidgetItem *sub = tree.AddFolder("s", "", 0, L::LOCAL, root);
    QTreeWidgetItem *link = tree.AddBookMark("u", "l", 0, L::LOCAL, sub);
    // A null node is accepted and does nothing.
    tree.ClearNode(nullptr);
    tree.ClearNode(sub);
    // Data goes for the whole subtree, sub and the link below it, while the parent keeps its own
    // and the tree items themselves stay in place.
    EXPECT_EQ(TLinkarbor::LinkData(sub), nullptr);
    EXPECT_EQ(TLinkarbor::LinkData(link), nullptr);
    EXPECT_NE(TLinkarbor::LinkData(root), nullptr);
    EXPECT_EQ(root->childCount(), 1);
    // A node without data still behaves as a folder for later adds and deletes.
    EXPECT_EQ(tree.AddBookMark("v", "m", 0, L::LOCAL, sub)->parent(), sub);
}

// Draws the icon at 16 by 16 in the given mode. The conversion to one fixed format makes pixel
// colors comparable whatever format the platform's pixmaps use.
QImage ImageOf(const QIcon &icon, QIcon::Mode mode)
{
    return icon.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The pixmap is larger than both icon sizes tested, 16 and 32, because QIcon scales a pixmap down
// but not up. One flat color keeps the sampled pixel the same after scaling.
QIcon Solid(Qt::GlobalColor color)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(color);
    return QIcon(pixmap);
}

TEST(LinkarborTree, ShowsTheHostsImagesByIndexAndTheStylesWithoutThem)
{
    TLinkarbor tree;
    tree.setIconSize(QSize(16, 16));
    QTreeWidgetItem *folder = tree.AddFolder("f", "", 0, L::LOCAL, nullptr);
    QTreeWidgetItem *link = tree.AddBookMark("u", "l", 0, L::LOCAL, folder);
    // Before the host sets images, nodes already have icons from the style.
    EXPECT_FALSE(folder->icon(0).isNull());
    EXPECT_FALSE(link->icon(0).isNull());

    const QList<Qt::GlobalColor> colors = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QList<QIcon> images;
    for (Qt::GlobalColor color : colors)
        images.append(Solid(color));
    tree.SetImages(images);
    // The list index picks the image: red and green, 0 and 1, are the folder's normal and selected
    // ones, blue and yellow, 2 and 3, the link's. Nodes that existed before SetImages are updated
    // too. Pixel 8,8 is the middle of the icon.
    EXPECT_EQ(ImageOf(folder->icon(0), QIcon::Normal).pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(ImageOf(folder->icon(0), QIcon::Selected).pixelColor(8, 8), QColor(Qt::green));
    EXPECT_EQ(ImageOf(link->icon(0), QIcon::Normal).pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(ImageOf(link->icon(0), QIcon::Selected).pixelColor(8, 8), QColor(Qt::yellow));

    // Nodes made after the assignment use the images too.
    QTreeWidgetItem *later = tree.AddBookMark("w", "later", 0, L::LOCAL, folder);
    EXPECT_EQ(ImageOf(later->icon(0), QIcon::Normal).pixelColor(8, 8), QColor(Qt::blue));

    // A new icon size gives every node its images at that size.
    tree.setIconSize(QSize(32, 32));
    // The icons held only the old size, so nodes made earlier must have theirs rebuilt as well.
    for (QTreeWidgetItem *node : {folder, link, later})
        EXPECT_TRUE(node->icon(0).availableSizes().contains(QSize(32, 32)));
    // An empty list takes the host's images away again, so the folder may no longer show red.
    tree.SetImages({});
    EXPECT_NE(ImageOf(folder->icon(0), QIcon::Normal).pixelColor(8, 8), QColor(Qt::red))
        << "without images of its own the tree shows the style's again";
}

} // namespace
