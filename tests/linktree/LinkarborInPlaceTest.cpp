// What a user does in the shown tree (rename in place, Delete, activating a link), the signals a
// host hears, and plain items of another's making.
#include "TestTree.h"
#include "TreeRows.h"
#include "linkarbor/Linkarbor.h"

#include <QBuffer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using L = TLocationType;

// A shown, focused tree: root with folder Sub and link Home.
class LinkarborInPlace : public ::testing::Test
{
protected:
    // gtest skips the test body when a fatal assertion fails in here, so a window that never
    // becomes active ends the test before any key is sent.
    void SetUp() override
    {
        // Each add selects the node it makes, so a test starts with Home selected.
        Root = Tree.AddFolder("Root", "", 0, L::LOCAL, nullptr);
        Sub = Tree.AddFolder("Sub", "s.html", 0, L::LOCAL, Root);
        Home = Tree.AddBookMark("home.html", "Home", 4, L::TOBROWSER, Root);
        Tree.expandAll();
        // The prompt records each question and answers no. A test can thus tell a deletion that
        // asked from one that did not, and see that a refusal keeps the node.
        Tree.SetConfirmPrompt([this](QWidget *, const QString &text) {
            Questions.append(text);
            return false;
        });
        Tree.resize(300, 300);
        Tree.show();
        Tree.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Tree));
        Tree.setFocus();
    }

    // Gives a point 24 pixels in from the left of the row's rectangle and halfway down it, in
    // viewport coordinates, which is why clicks go to Tree.viewport(). The row must be visible, as
    // visualItemRect is empty for a node under a collapsed parent.
    QPoint LabelOf(QTreeWidgetItem *node) const
    {
        const QRect row = Tree.visualItemRect(node);
        return QPoint(row.left() + 24, row.center().y());
    }

    TTestTree Tree;
    QTreeWidgetItem *Root = nullptr;
    QTreeWidgetItem *Sub = nullptr;
    QTreeWidgetItem *Home = nullptr;
    QStringList Questions;
};

TEST_F(LinkarborInPlace, F2RenamesTheNodeAndUndoTakesItBack)
{
    QSignalSpy modified(&Tree, &TLinkarbor::modified);
    Tree.SetSelected(Home);
    QTest::keyClick(&Tree, Qt::Key_F2);
    // The item view makes its editor a child of the viewport, so it can be found there by type.
    auto *editor = Tree.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr) << "F2 opens no editor";
    // Selecting the old text makes the typed letters replace it; otherwise the result could be a
    // mix of Home and Start.
    editor->selectAll();
    QTest::keyClicks(editor, "Start");
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits once control returns to the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return TLinkarbor::LinkData(Home)->Name == "Start"; }));

    // Only the name may change: value 4, the url and the location come through the rename as SetUp
    // gave them.
    EXPECT_EQ(*TLinkarbor::LinkData(Home),
              (TLinkNode{"Start", 4, TKind::LinkType, "home.html", L::TOBROWSER}));
    EXPECT_EQ(Home->text(0), "Start");
    EXPECT_EQ(modified.count(), 1);
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Tree.WriteJavaScript(file));
    // The rename reaches the written file too, where the name comes before the url.
    EXPECT_TRUE(file.data().contains("gLnk(1,\"Start\",\"home.html\")"));

    // Undo has to restore both the stored name and the shown text, which are kept separately.
    Tree.UndoLast();
    EXPECT_EQ(TLinkarbor::LinkData(Home)->Name, "Home");
    EXPECT_EQ(Home->text(0), "Home");
}

TEST_F(LinkarborInPlace, DeleteKeyDeletesLinksAtOnceAndAsksForFolders)
{
    // The prompt answers no, so the question is asked once and Root keeps both of its children.
    Tree.SetSelected(Sub);
    QTest::keyClick(&Tree, Qt::Key_Delete);
    EXPECT_EQ(Questions, QStringList{"Are you sure you want to delete this folder? "});
    EXPECT_EQ(Root->childCount(), 2);

    Tree.SetSelected(Home);
    QTest::keyClick(&Tree, Qt::Key_Delete);
    // The count is still 1 from the folder, so the link went without a question.
    EXPECT_EQ(Questions.size(), 1);
    ASSERT_EQ(Root->childCount(), 1);
    // Deleting keeps a copy of the link's data in Saved, although the node itself has left the
    // tree.
    EXPECT_EQ(Tree.Saved().Name, "Home");
}

TEST_F(LinkarborInPlace, ActivatingALinkTellsTheHostFoldersDoNot)
{
    QSignalSpy activated(&Tree, &TLinkarbor::linkActivated);
    // A double click comes after a click.
    QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, LabelOf(Home));
    QTest::mouseDClick(Tree.viewport(), Qt::LeftButton, {}, LabelOf(Home));
    ASSERT_EQ(activated.count(), 1);
    // The signal carries the node first and its url second.
    EXPECT_EQ(activated.at(0).at(0).value<QTreeWidgetItem *>(), Home);
    EXPECT_EQ(activated.at(0).at(1).toString(), "home.html");

    Tree.SetSelected(Home);
    QTest::keyClick(&Tree, Qt::Key_Return);
    // Return on the selected link counts as an activation too, which takes the count from 1 to 2.
    EXPECT_EQ(activated.count(), 2);
    Tree.SetSelected(Sub);
    QTest::keyClick(&Tree, Qt::Key_Return);
    QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, LabelOf(Sub));
    QTest::mouseDClick(Tree.viewport(), Qt::LeftButton, {}, LabelOf(Sub));
    // Neither Return nor a double click on the folder adds to the 2 signals the link gave.
    EXPECT_EQ(activated.count(), 2);
}

TEST_F(LinkarborInPlace, ModifiedFollowsEveryChangeButNotARead)
{
    QSignalSpy modified(&Tree, &TLinkarbor::modified);
    struct Case
    {
        const char *What;
        std::function<void()> Change;
    };
    // The cases share one tree and run in this order, each relying on the ones before: UndoLast
    // takes back the ModifyItem, and NodeDelete removes Root's last child, at index 3 after Sub,
    // Home and f, which is the link just added.
    const QList<Case> changes = {
        {"AddFolder", [&] { Tree.AddFolder("f", "", 0, L::LOCAL, Root); }},
        {"AddBookMark", [&] { Tree.AddBookMark("u", "l", 0, L::LOCAL, Root); }},
        {"ModifyItem", [&] { Tree.ModifyItem(Home, "x", "X", 0, L::LOCAL); }},
        {"UndoLast", [&] { Tree.UndoLast(); }},
        {"NodeDelete", [&] { Tree.NodeDelete(Root->child(Root->childCount() - 1)); }},
        {"DoPaste", [&] { Tree.DoPaste(); }},
        {"a drag",
         [&] {
             // The drag is played by calling the handlers directly, a press on Home and a drop on
             // Sub. The positions are worked out at this moment because the earlier cases have
             // added and removed rows.
             Tree.TreeViewMouseDown(&Tree, Qt::LeftButton, {}, LabelOf(Home).x(),
                                    LabelOf(Home).y());
             Tree.TreeViewDragDrop(&Tree, &Tree, LabelOf(Sub).x(), LabelOf(Sub).y());
             EXPECT_EQ(Home->parent(), Sub);
         }},
        {"ClearTree", [&] { Tree.ClearTree(); }},
    };
    for (const Case &c : changes) {
        // Clearing before each change makes the count belong to that change alone, so a change
        // that signals twice fails as surely as one that stays silent.
        modified.clear();
        c.Change();
        EXPECT_EQ(modified.count(), 1) << c.What;
    }

    // From here on Root, Sub and Home point to nodes that the last case deleted, so the rest of
    // the test uses only nodes it makes itself.
    modified.clear();
    QBuffer file;
    file.setData(
        "foldersTree = gFld(\"r\",\"\")\r\n   insDoc(foldersTree,gLnk(0,\"l\",\"u\"))\r\n");
    file.open(QIODevice::ReadOnly);
    ASSERT_TRUE(Tree.ReadJavaScript(file));
    Tree.ClearTree();
    Tree.ClearTree();
    // One signal covers three calls: reading the file gives none, the first ClearTree gives one
    // and the second finds the tree already empty.
    EXPECT_EQ(modified.count(), 1) << "only the first ClearTree changed anything";

    // A second UndoLast restores what the first did: nothing changes.
    QTreeWidgetItem *node = Tree.AddBookMark("u", "l", 0, L::LOCAL, nullptr);
    // The node goes from u and l to v and m, the first UndoLast brings back u and l, and the
    // second would set u and l again. The spy is cleared between the two so that it counts the
    // second alone.
    Tree.ModifyItem(node, "v", "m", 0, L::LOCAL);
    Tree.UndoLast();
    modified.clear();
    Tree.UndoLast();
    EXPECT_EQ(modified.count(), 0);
}

TEST_F(LinkarborInPlace, ManyAddsToTheShownTreeSelectTheLastOnce)
{
    // With no parent given, an add follows the selection. Home is selected at first, so link 0
    // goes beside it under Root, and each later link goes beside the one before.
    QTreeWidgetItem *last = nullptr;
    for (int i = 0; i < 100; ++i)
        last = Tree.AddBookMark(QString::number(i), "", 0, L::LOCAL, nullptr);
    // Selected() names the new node at once, while the view's current item may follow only when
    // events are processed, hence the wait below.
    EXPECT_EQ(Tree.Selected(), last);
    EXPECT_EQ(last->parent(), Root) << "each add went beside the link added before";
    EXPECT_TRUE(QTest::qWaitFor([&] { return Tree.currentItem() == last; }));

    // A node the host selects itself before the view caught up stays selected.
    QTreeWidgetItem *one = Tree.AddBookMark("one", "", 0, L::LOCAL, Root);
    // The add of one may still have a view update waiting. Choosing Sub now must win over it when
    // the events run.
    Tree.setCurrentItem(Sub);
    QApplication::processEvents();
    EXPECT_EQ(Tree.Selected(), Sub);
    EXPECT_NE(Tree.currentItem(), one);
}

TEST(LinkarborPlainItems, ItemsOfAnothersMakingBecomeFoldersNamedByTheirText)
{
    TTestTree tree;
    tree.AddFolder("Root", "", 0, L::LOCAL, nullptr);
    // As a form made with Designer's "Edit Items..." builds them.
    auto *plain = new QTreeWidgetItem(&tree, {"Designer folder"});
    auto *child = new QTreeWidgetItem(plain, {"Designer child"});
    QApplication::processEvents();
    EXPECT_FALSE(child->icon(0).isNull()) << "adopted once control returns to the event loop";
    // Adopted items take their text as name, an empty url and the location LOCAL, and keep their
    // depth.
    EXPECT_EQ(TreeRows(tree),
              (QList<TTreeRow>{{0, TKind::FolderType, "Root", "", L::LOCAL},
                               {0, TKind::FolderType, "Designer folder", "", L::LOCAL},
                               {1, TKind::FolderType, "Designer child", "", L::LOCAL}}));
    EXPECT_EQ(TLinkarbor::ImageIndex(plain), 0);
    tree.ModifyItem(child, "c.html", "Renamed", 0, L::LOCAL);
    EXPECT_EQ(child->text(0), "Renamed");
    // Undo works for an adopted node as for one the tree made, and brings back the text it was
    // adopted with.
    tree.UndoLast();
    EXPECT_EQ(child->text(0), "Designer child");
    // Without this flag the item view would refuse to open an editor on the node.
    EXPECT_TRUE(child->flags() & Qt::ItemIsEditable);
}

} // namespace
