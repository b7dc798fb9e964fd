// Changing with undo, deleting with confirmation, pasting back.
#include "TestTree.h"
#include "TreeRows.h"
#include "linkarbor/Linkarbor.h"

#include <QApplication>
#include <QBuffer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using L = TLocationType;

// A root holding a folder "Sub" (with one link inside) and a link "Home".
class LinkarborEdit : public ::testing::Test
{
public:
    // Public, like the fields, because the removal lambdas reach them through a LinkarborEdit
    // reference. One test also calls it again to rebuild the tree and refresh the node pointers.
    void SetUp() override
    {
        Root = Tree.AddFolder("Root", "r.html", 1, L::LOCAL, nullptr);
        Sub = Tree.AddFolder("Sub", "s.html", 2, L::TOBROWSER, Root);
        Inner = Tree.AddBookMark("in.html", "Inner", 3, L::TOFRAME, Sub);
        Home = Tree.AddBookMark("home.html", "Home", 4, L::TOBROWSER, Root);
        // Replaces the message box, so no test with this fixture waits for a user. Answer is read
        // when the question comes, so a test can change it between deletions.
        Tree.SetConfirmPrompt([this](QWidget *parent, const QString &text) {
            Questions.append(text);
            EXPECT_EQ(parent, &Tree);
            return Answer;
        });
    }

    TTestTree Tree;
    QTreeWidgetItem *Root = nullptr;
    QTreeWidgetItem *Sub = nullptr;
    QTreeWidgetItem *Inner = nullptr;
    QTreeWidgetItem *Home = nullptr;
    QStringList Questions;
    bool Answer = false;
};

TEST_F(LinkarborEdit, UndoRestoresTheChangedEntryAgainAndAgain)
{
    Tree.ModifyItem(Home, "new.html", "New", 40, L::LOCAL);
    EXPECT_EQ(*TLinkarbor::LinkData(Home),
              (TLinkNode{"New", 40, TKind::LinkType, "new.html", L::LOCAL}));
    EXPECT_EQ(Home->text(0), "New");
    EXPECT_EQ(TLinkarbor::ImageIndex(Home), 2);

    const TLinkNode before{"Home", 4, TKind::LinkType, "home.html", L::TOBROWSER};
    // The second round tells restoring from swapping: an undo that exchanged the two records would
    // bring "New" back.
    for (int i = 0; i < 2; ++i) {
        Tree.UndoLast();
        EXPECT_EQ(*TLinkarbor::LinkData(Home), before) << "undo " << i + 1;
        EXPECT_EQ(Home->text(0), "Home");
    }
}

TEST_F(LinkarborEdit, ModifyWithoutNodeChangesNothing)
{
    Tree.ModifyItem(Sub, "x", "X", 0, L::LOCAL);
    const TLinkNode saved = Tree.Saved();
    // A null node must leave both halves of the undo state alone, the saved record and the node it
    // belongs to.
    Tree.ModifyItem(nullptr, "y", "Y", 0, L::LOCAL);
    EXPECT_EQ(Tree.Saved(), saved);
    EXPECT_EQ(Tree.UndoNode(), Sub);
}

TEST_F(LinkarborEdit, UndoNeverTouchesARemovedNode)
{
    struct Case
    {
        const char *what;
        std::function<void(LinkarborEdit &)> remove;
    };
    const QList<Case> cases = {
        {"deleted", [](LinkarborEdit &t) { EXPECT_TRUE(t.Tree.NodeDelete(t.Home)); }},
        {"cleared", [](LinkarborEdit &t) { t.Tree.ClearTree(); }},
        {"read anew",
         [](LinkarborEdit &t) {
             QBuffer buffer;
             // The new tree holds a link with the same name and address as the removed one, so an
             // undo that looked its target up by content would be caught.
             buffer.setData("foldersTree = gFld(\"Other\",\"\")\r\n"
                            "   insDoc(foldersTree,gLnk(1,\"Home\",\"home.html\"))\r\n");
             buffer.open(QIODevice::ReadOnly);
             EXPECT_TRUE(t.Tree.ReadJavaScript(buffer));
         }},
    };
    for (const Case &c : cases) {
        // Drops the tree from the previous round, or from the fixture's own SetUp in the first, so
        // that each case starts with a single root.
        Tree.ClearTree();
        LinkarborEdit::SetUp();
        Tree.ModifyItem(Home, "changed.html", "Changed", 0, L::LOCAL);
        c.remove(*this);
        EXPECT_EQ(Tree.UndoNode(), nullptr) << c.what;
        // Taken after the removal, so the comparison shows only what UndoLast does.
        const QList<TTreeRow> rows = TreeRows(Tree);
        Tree.UndoLast();
        EXPECT_EQ(TreeRows(Tree), rows) << c.what;
    }
}

TEST_F(LinkarborEdit, UndoKeepsTheKindWhenTheSavedRecordIsAnotherNodes)
{
    Tree.ModifyItem(Sub, "x", "X", 0, L::LOCAL);
    ASSERT_TRUE(Tree.NodeDelete(Home)); // the saved record now holds the deleted link
    // The undo node is still Sub while the saved record is Home's. Name and other data are copied
    // over, but taking the link kind too would turn a folder with a child into a link.
    Tree.UndoLast();
    EXPECT_EQ(TLinkarbor::LinkData(Sub)->Kind, TKind::FolderType);
    EXPECT_EQ(TLinkarbor::LinkData(Sub)->Name, "Home");
    EXPECT_EQ(Sub->childCount(), 1);
}

TEST_F(LinkarborEdit, DeletedLinkGoesAtOnceAndPastesBackIntoTheSelectedFolder)
{
    // A copy, because the node's own record may not outlive the deletion below.
    const TLinkNode home = *TLinkarbor::LinkData(Home);
    EXPECT_TRUE(Tree.NodeDelete(Home));
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(Root->childCount(), 1);
    EXPECT_EQ(Tree.Saved(), home);

    Tree.SetSelected(Sub);
    Tree.DoPaste();
    ASSERT_EQ(Sub->childCount(), 2);
    EXPECT_EQ(*TLinkarbor::LinkData(Sub->child(1)), home);
    // The pasted link becomes the selection, so the next paste starts from a link and goes into
    // that link's parent, raising Sub from two children to three.
    EXPECT_EQ(Tree.Selected(), Sub->child(1));

    // Beside a selected link, and again: the saved record stays.
    Tree.DoPaste();
    EXPECT_EQ(Sub->childCount(), 3);
}

TEST_F(LinkarborEdit, DeletingAFolderAsksFirst)
{
    Answer = false;
    EXPECT_FALSE(Tree.NodeDelete(Sub));
    EXPECT_EQ(Questions, QStringList{"Are you sure you want to delete this folder? "});
    EXPECT_EQ(Root->childCount(), 2);
    // The record is saved before the question is asked, so even a refused deletion replaces what
    // was saved earlier.
    EXPECT_EQ(Tree.Saved().Name, "Sub");
    Tree.SetSelected(Root);
    Tree.DoPaste();
    EXPECT_EQ(Root->childCount(), 2) << "a folder is never pasted back";

    Answer = true;
    const auto inner = TLinkarbor::LinkData(Inner);
    ASSERT_NE(inner, nullptr);
    Tree.SetSelected(Sub);
    EXPECT_TRUE(Tree.NodeDelete(nullptr)) << "without a node the selected one goes";
    // The count includes the refused attempt above. Inner goes with its folder, which leaves the
    // rows Root and Home.
    EXPECT_EQ(Questions.size(), 2);
    EXPECT_EQ(TreeRows(Tree).size(), 2);
}

TEST_F(LinkarborEdit, RootAndNothingAreNeverDeleted)
{
    EXPECT_FALSE(Tree.NodeDelete(Root));
    EXPECT_TRUE(Questions.isEmpty());
    // Refusing the root comes without a question, yet its record is still saved.
    EXPECT_EQ(Tree.Saved().Name, "Root");
    EXPECT_EQ(Tree.topLevelItemCount(), 1);

    Tree.SetSelected(nullptr);
    EXPECT_FALSE(Tree.NodeDelete(nullptr));
    EXPECT_EQ(TreeRows(Tree).size(), 4);
}

TEST_F(LinkarborEdit, PasteBeforeAnySaveDoesNothing)
{
    Tree.SetSelected(Sub);
    // A folder is selected, so the only thing lacking is a saved record; building the tree does
    // not create one.
    Tree.DoPaste();
    EXPECT_EQ(TreeRows(Tree).size(), 4);
}

TEST(LinkarborDefaultPrompt, AsksWithAMessageBox)
{
    // A plain tree without SetConfirmPrompt, so the built-in question is used.
    TLinkarbor tree;
    QTreeWidgetItem *root = tree.AddFolder("Root", "", 0, L::LOCAL, nullptr);
    QTreeWidgetItem *sub = tree.AddFolder("Sub", "", 0, L::LOCAL, root);
    QString asked;
    // Must be queued before NodeDelete, which blocks while the box is open. The timer fires inside
    // the box's own event loop and answers it from there.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        // Clicking No closes the box and lets NodeDelete return false, with the folder still in
        // place.
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(tree.NodeDelete(sub));
    EXPECT_EQ(asked, "Are you sure you want to delete this folder? ");
    EXPECT_EQ(root->childCount(), 1);
}

} // namespace
