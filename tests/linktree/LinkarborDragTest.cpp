// Moving links by drag and drop within one tree.
#include "TestTree.h"
#include "TreeRows.h"
#include "linkarbor/Linkarbor.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using L = TLocationType;

// Root with folders A and B and links one, two, three; shown, so rows have real geometry.
class LinkarborDrag : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Root = Tree.AddFolder("Root", "", 0, L::LOCAL, nullptr);
        A = Tree.AddFolder("A", "", 0, L::LOCAL, Root);
        One = Tree.AddBookMark("1", "one", 0, L::LOCAL, A);
        B = Tree.AddFolder("B", "", 0, L::LOCAL, Root);
        Two = Tree.AddBookMark("2", "two", 0, L::LOCAL, B);
        Three = Tree.AddBookMark("3", "three", 0, L::LOCAL, B);
        // An item under a collapsed parent has an empty visualItemRect, so the tree must be
        // expanded before a test asks LabelOf for a link's position.
        Tree.expandAll();
        Tree.resize(400, 300);
        Tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Tree));
    }

    // The point is in viewport coordinates, as the handlers and QTest calls below expect.
    // row.left() already includes the item's indentation, so one offset serves folders and links
    // alike.
    QPoint LabelOf(QTreeWidgetItem *node) const
    {
        const QRect row = Tree.visualItemRect(node);
        return QPoint(row.left() + 24, row.center().y());
    }

    // Goes through real mouse events on the viewport, where item views receive them. The release
    // is included, so no drag is left pending on return.
    void Press(QTreeWidgetItem *node, Qt::MouseButton button)
    {
        QTest::mousePress(Tree.viewport(), button, Qt::NoModifier, LabelOf(node));
        QTest::mouseRelease(Tree.viewport(), button, Qt::NoModifier, LabelOf(node));
    }

    // Press on the link, then drop at a point.
    void DragTo(QTreeWidgetItem *link, const QPoint &pos)
    {
        const QPoint from = LabelOf(link);
        Tree.TreeViewMouseDown(&Tree, Qt::LeftButton, Qt::NoModifier, from.x(), from.y());
        bool accept = false;
        // Hovering is accepted at every point passed here, even where the drop then moves nothing;
        // that decision belongs to TreeViewDragDrop.
        Tree.TreeViewDragOver(&Tree, &Tree, pos.x(), pos.y(), accept);
        EXPECT_TRUE(accept);
        Tree.TreeViewDragDrop(&Tree, &Tree, pos.x(), pos.y());
    }

    TTestTree Tree;
    QTreeWidgetItem *Root, *A, *One, *B, *Two, *Three;
};

TEST_F(LinkarborDrag, LeftPressOnALinkPreparesADragOthersDoNot)
{
    Press(One, Qt::LeftButton);
    EXPECT_EQ(Tree.DragNode(), One);
    // The drag itself waits for the pointer to move; a release ends it.
    Tree.TreeViewMouseDown(&Tree, Qt::LeftButton, {}, LabelOf(One).x(), LabelOf(One).y());
    // Needs the bare mouse-down above, since Press would have released the button and ended the
    // wait.
    EXPECT_TRUE(Tree.IsDragPending());

    Press(A, Qt::LeftButton);
    EXPECT_EQ(Tree.DragNode(), A);
    EXPECT_FALSE(Tree.IsDragPending()) << "folders are not dragged";

    Press(Two, Qt::RightButton);
    EXPECT_EQ(Tree.DragNode(), A) << "a right press changes nothing";
    EXPECT_FALSE(Tree.IsDragPending());
}

TEST_F(LinkarborDrag, DropOnAFolderAppendsOnALinkGoesBefore)
{
    DragTo(One, LabelOf(B));
    ASSERT_EQ(B->childCount(), 3);
    // Compares pointers: the drop moves the same item instead of making a copy, so the fixture's
    // pointers stay usable for the next drag.
    EXPECT_EQ(B->child(2), One);
    EXPECT_EQ(A->childCount(), 0);
    EXPECT_EQ(One->text(0), "one");
    EXPECT_EQ(TLinkarbor::ImageIndex(One), 2);

    // B now holds two, three, one; dropping three on two gives three, two, one.
    DragTo(Three, LabelOf(Two));
    EXPECT_EQ(B->indexOfChild(Three), 0);
    EXPECT_EQ(B->indexOfChild(Two), 1);

    DragTo(One, LabelOf(A));
    EXPECT_EQ(One->parent(), A);
}

TEST_F(LinkarborDrag, DropsThatMoveNothing)
{
    // One snapshot serves every case, because none of them may change the tree.
    const QList<TTreeRow> rows = TreeRows(Tree);
    const QRect row = Tree.visualItemRect(B);
    struct Case
    {
        const char *what;
        QPoint at;
    };
    // The first point lies in B's row but right of its label, so being level with a folder is not
    // enough to drop into it.
    const QList<Case> cases = {
        {"empty part of a row", QPoint(row.right() - 5, row.center().y())},
        {"below every item", QPoint(50, Tree.viewport()->height() - 5)},
        {"onto itself", LabelOf(One)},
    };
    for (const Case &c : cases) {
        DragTo(One, c.at);
        EXPECT_EQ(TreeRows(Tree), rows) << c.what;
    }

    // A press on a folder leaves no link to drag.
    Tree.TreeViewMouseDown(&Tree, Qt::LeftButton, {}, LabelOf(A).x(), LabelOf(A).y());
    // Called directly because DragTo would first press a link. B's label is a valid target, so
    // only the folder press stops the move.
    Tree.TreeViewDragDrop(&Tree, &Tree, LabelOf(B).x(), LabelOf(B).y());
    EXPECT_EQ(TreeRows(Tree), rows);
}

TEST_F(LinkarborDrag, OnlyDragsFromThisTreeAreTaken)
{
    TLinkarbor other;
    QWidget stranger;
    for (QObject *source : {static_cast<QObject *>(&other), static_cast<QObject *>(&stranger),
                            static_cast<QObject *>(nullptr)}) {
        // Starts as true so that a handler which left it untouched would fail the test.
        bool accept = true;
        Tree.TreeViewDragOver(&Tree, source, LabelOf(B).x(), LabelOf(B).y(), accept);
        EXPECT_FALSE(accept);
    }
    const QList<TTreeRow> rows = TreeRows(Tree);
    Tree.TreeViewMouseDown(&Tree, Qt::LeftButton, {}, LabelOf(One).x(), LabelOf(One).y());
    // Link and target are both valid here, which shows that the drop checks the source itself and
    // does not rely on an earlier drag-over.
    Tree.TreeViewDragDrop(&Tree, &other, LabelOf(B).x(), LabelOf(B).y());
    EXPECT_EQ(TreeRows(Tree), rows);
}

TEST_F(LinkarborDrag, ADraggedLinkThatWasDeletedIsNotMoved)
{
    Tree.TreeViewMouseDown(&Tree, Qt::LeftButton, {}, LabelOf(One).x(), LabelOf(One).y());
    // Deleting between press and drop must clear the remembered node, or the drop would work on a
    // destroyed item.
    ASSERT_TRUE(Tree.NodeDelete(One));
    EXPECT_EQ(Tree.DragNode(), nullptr);
    Tree.TreeViewDragDrop(&Tree, &Tree, LabelOf(B).x(), LabelOf(B).y());
    EXPECT_EQ(B->childCount(), 2);
}

} // namespace
