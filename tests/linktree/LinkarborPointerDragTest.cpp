// Drags with the pointer, through QDrag and the platform's drag loop, with every drag setting a
// host can give the tree (Designer shows dragEnabled and dragDropMode). DragTestMain picks a
// platform whose drags are real.
#include "TreeRows.h"
#include "linkarbor/Linkarbor.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

using L = TLocationType;
using TMode = QAbstractItemView::DragDropMode;

struct TDragSetting
{
    const char *Name;
    std::function<void(TLinkarbor &)> Apply;
};

const QList<TDragSetting> DragSettings = {
    {"as built", [](TLinkarbor &) {}},
    {"dragEnabled", [](TLinkarbor &t) { t.setDragEnabled(true); }},
    {"NoDragDrop", [](TLinkarbor &t) { t.setDragDropMode(TMode::NoDragDrop); }},
    {"DragOnly", [](TLinkarbor &t) { t.setDragDropMode(TMode::DragOnly); }},
    {"DropOnly", [](TLinkarbor &t) { t.setDragDropMode(TMode::DropOnly); }},
    {"DragDrop", [](TLinkarbor &t) { t.setDragDropMode(TMode::DragDrop); }},
    {"InternalMove", [](TLinkarbor &t) { t.setDragDropMode(TMode::InternalMove); }},
    {"InternalMove, move by default",
     [](TLinkarbor &t) {
         t.setDragDropMode(TMode::InternalMove);
         t.setDefaultDropAction(Qt::MoveAction);
         t.setDragDropOverwriteMode(true);
     }},
};

// A window with the tree (Root: folder A with link one, folder B with links two and three) and a
// line edit beside it that takes any text drop; each test builds it once per drag setting.
class LinkarborPointerDrag : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(QApplication::platformName(), "offscreen") << "drags need a real drag loop";
    }

    // A fresh window whose tree has the drag setting applied.
    void Build(const TDragSetting &setting)
    {
        Holder = std::make_unique<QWidget>();
        QWidget &window = *Holder;
        Tree = new TLinkarbor(&window);
        Stranger = new QLineEdit(&window);
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(Tree);
        layout->addWidget(Stranger);
        Root = Tree->AddFolder("Root", "r.html", 0, L::LOCAL, nullptr);
        A = Tree->AddFolder("A", "a.html", 0, L::LOCAL, Root);
        One = Tree->AddBookMark("1", "one", 0, L::LOCAL, A);
        B = Tree->AddFolder("B", "b.html", 0, L::LOCAL, Root);
        Two = Tree->AddBookMark("2", "two", 0, L::LOCAL, B);
        Three = Tree->AddBookMark("3", "three", 0, L::LOCAL, B);
        Tree->expandAll();
        setting.Apply(*Tree);
        window.resize(600, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        Before = TreeRows(*Tree);
    }

    QPoint LabelOf(QTreeWidgetItem *node) const
    {
        const QRect row = Tree->visualItemRect(node);
        return Tree->viewport()->mapTo(Holder.get(), QPoint(row.left() + 24, row.center().y()));
    }

    QPoint BelowEveryItem() const
    {
        return Tree->viewport()->mapTo(Holder.get(), QPoint(40, Tree->viewport()->height() - 5));
    }

    QPoint InStranger() const { return Stranger->mapTo(Holder.get(), Stranger->rect().center()); }

    // Runs the steps one by one from zero-time timers, each step arming the next before it
    // runs: a step that starts a drag (and with it the drag's own event loop) finds the rest of
    // the steps running inside that loop.
    void RunSteps(const QList<std::function<void()>> &steps)
    {
        qsizetype next = 0;
        std::function<void()> runNext = [&] {
            if (next == steps.size())
                return;
            const std::function<void()> step = steps.at(next++);
            QTimer::singleShot(0, Holder.get(), runNext);
            step();
        };
        QTimer::singleShot(0, Holder.get(), runNext);
        ASSERT_TRUE(QTest::qWaitFor([&] { return next == steps.size(); }));
        QCoreApplication::sendPostedEvents();
    }

    std::function<void()> Move(const QPoint &to)
    {
        return [this, to] { QTest::mouseMove(Holder->windowHandle(), to); };
    }

    std::function<void()> Press(const QPoint &at)
    {
        return [this, at] { QTest::mousePress(Holder->windowHandle(), Qt::LeftButton, {}, at); };
    }

    std::function<void()> Release(const QPoint &at)
    {
        return [this, at] { QTest::mouseRelease(Holder->windowHandle(), Qt::LeftButton, {}, at); };
    }

    // Press at from, move well past the drag distance, then to to and let go there.
    void PointerDrag(const QPoint &from, const QPoint &to)
    {
        const QPoint step(QApplication::startDragDistance() + 5, 0);
        RunSteps({Press(from), Move(from + step), Move(from + 2 * step), Move(to + QPoint(0, 1)),
                  Move(to), Release(to)});
    }

    // A drag that the test itself runs from source, let go over to; the action it ended with.
    Qt::DropAction ForeignDrag(QObject *source, QMimeData *mime, const QPoint &to)
    {
        Qt::DropAction result = Qt::ActionMask;
        const auto exec = [&] {
            auto *drag = new QDrag(source);
            drag->setMimeData(mime);
            result = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
        };
        RunSteps({Press(InStranger()), exec, Move(to + QPoint(0, 1)), Move(to), Release(to)});
        return result;
    }

    std::unique_ptr<QWidget> Holder;
    TLinkarbor *Tree = nullptr;
    QLineEdit *Stranger = nullptr;
    QTreeWidgetItem *Root, *A, *One, *B, *Two, *Three;
    QList<TTreeRow> Before;
};

TEST_F(LinkarborPointerDrag, FoldersAndTheRootStayWhereverTheyAreDropped)
{
    for (const TDragSetting &setting : DragSettings) {
        SCOPED_TRACE(setting.Name);
        ASSERT_NO_FATAL_FAILURE(Build(setting));
        struct Case
        {
            const char *what;
            QTreeWidgetItem *from;
            std::function<QPoint()> to;
        };
        const QList<Case> cases = {
            {"root onto a folder", Root, [&] { return LabelOf(B); }},
            {"root onto a link", Root, [&] { return LabelOf(Two); }},
            {"root below every item", Root, [&] { return BelowEveryItem(); }},
            {"folder onto a folder", A, [&] { return LabelOf(B); }},
            {"folder onto a link", B, [&] { return LabelOf(One); }},
            {"folder below every item", A, [&] { return BelowEveryItem(); }},
            {"folder onto the line edit", B, [&] { return InStranger(); }},
            {"root onto the line edit", Root, [&] { return InStranger(); }},
        };
        for (const Case &c : cases) {
            PointerDrag(LabelOf(c.from), c.to());
            // Stops at the first loss: the nodes of the later cases may be gone.
            ASSERT_EQ(TreeRows(*Tree), Before) << c.what;
            EXPECT_TRUE(Stranger->text().isEmpty()) << c.what;
        }
    }
}

TEST_F(LinkarborPointerDrag, LinksMoveWithinTheTreeAndNowhereElse)
{
    for (const TDragSetting &setting : DragSettings) {
        SCOPED_TRACE(setting.Name);
        ASSERT_NO_FATAL_FAILURE(Build(setting));
        PointerDrag(LabelOf(One), LabelOf(B));
        ASSERT_EQ(TreeRows(*Tree).size(), Before.size());
        EXPECT_EQ(One->parent(), B);
        EXPECT_EQ(B->indexOfChild(One), 2) << "a drop on a folder makes the link its last entry";
        EXPECT_EQ(A->childCount(), 0);

        PointerDrag(LabelOf(Three), LabelOf(Two));
        EXPECT_EQ(B->indexOfChild(Three), 0) << "a drop on a link puts it just before that link";
        EXPECT_EQ(B->indexOfChild(Two), 1);

        const QList<TTreeRow> moved = TreeRows(*Tree);
        ASSERT_EQ(moved.size(), Before.size());
        for (const auto &[what, to] : {std::pair{"onto the line edit", InStranger()},
                                       std::pair{"below every item", BelowEveryItem()}}) {
            PointerDrag(LabelOf(Two), to);
            ASSERT_EQ(TreeRows(*Tree), moved) << what;
            EXPECT_TRUE(Stranger->text().isEmpty()) << what;
        }
    }
}

TEST_F(LinkarborPointerDrag, DropsOfOtherDragsAreRefusedAndReportNoMove)
{
    for (const TDragSetting &setting : DragSettings) {
        SCOPED_TRACE(setting.Name);
        ASSERT_NO_FATAL_FAILURE(Build(setting));
        TLinkarbor other;
        auto textDrop = [] {
            auto *mime = new QMimeData;
            mime->setText("dropped text");
            return mime;
        };
        auto linkDrop = [] {
            auto *mime = new QMimeData;
            mime->setData(TLinkarbor::DragMimeType(), QByteArray());
            return mime;
        };
        EXPECT_EQ(ForeignDrag(Stranger, textDrop(), LabelOf(B)), Qt::IgnoreAction);
        EXPECT_EQ(ForeignDrag(&other, linkDrop(), LabelOf(A)), Qt::IgnoreAction);
        // The tree itself as the source, but not with its link drag.
        EXPECT_EQ(ForeignDrag(Tree, textDrop(), LabelOf(A)), Qt::IgnoreAction);
        EXPECT_EQ(TreeRows(*Tree), Before);
    }
}

} // namespace
