// Tree files made to hurt (too deep, too many nodes, too large, unterminated), trees deeper than
// any file may be, and writes that fail half way.
#include "TreeRows.h"
#include "linkarbor/Linkarbor.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using L = TLocationType;

// Runs the reader on bytes in memory. A false result leaves the nodes read so far in the tree and
// the reason in ErrorString, which the tests check afterwards.
bool Read(TLinkarbor &tree, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return tree.ReadJavaScript(buffer);
}

// A root, then folders each inside the one before, then a link in the deepest.
QByteArray NestedFile(int depth)
{
    // For depth 2 this gives aux1 inside foldersTree, aux2 inside aux1 and the link inside aux2.
    // That makes depth + 2 nodes: the root, the folders and the leaf. The depth must be at least
    // 1, or the link would name aux0, which no line defines.
    QByteArray bytes = "foldersTree = gFld(\"r\",\"\")\r\n";
    for (int level = 1; level <= depth; ++level) {
        const QByteArray parent =
            level == 1 ? QByteArray("foldersTree") : "aux" + QByteArray::number(level - 1);
        bytes +=
            "aux" + QByteArray::number(level) + " = insFld(" + parent + ", gFld(\"f\",\"\"))\r\n";
    }
    bytes += "insDoc(aux" + QByteArray::number(depth) + ",gLnk(0,\"leaf\",\"u\"))\r\n";
    return bytes;
}

// Nodes and the deepest level, counted without recursing.
std::pair<int, int> CountNodes(const TLinkarbor &tree)
{
    int nodes = 0;
    int deepest = -1;
    // An explicit stack of nodes with their depths, since the trees counted here can be 100000
    // levels deep. Top nodes have depth 0, and an empty tree gives 0 nodes and a deepest level of
    // -1.
    QList<std::pair<QTreeWidgetItem *, int>> pending;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        pending.append({tree.topLevelItem(i), 0});
    while (!pending.isEmpty()) {
        const auto [node, depth] = pending.takeLast();
        ++nodes;
        deepest = std::max(deepest, depth);
        for (int i = 0; i < node->childCount(); ++i)
            pending.append({node->child(i), depth + 1});
    }
    return {nodes, deepest};
}

TEST(LinkTreeHostileFile, NestingDeeperThanTheLimitStopsTheReadAndKeepsWhatWasRead)
{
    struct Case
    {
        int Depth;
        bool Ok;
        int Nodes; // kept
    };
    const int max = TLinkarbor::MaxDepth;
    // The limit counts folder levels below the root. At max levels the root, max folders and the
    // leaf are kept, which is max + 2 nodes. One level more is refused, so the root and max
    // folders remain and the leaf is never reached. A far deeper file keeps the same number.
    const QList<Case> cases = {
        {max, true, max + 2},
        {max + 1, false, max + 1},
        {30000, false, max + 1},
    };
    for (const Case &c : cases) {
        // Shown, so that expanding and laying out the read tree run as for a user.
        TLinkarbor tree;
        tree.resize(300, 400);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        EXPECT_EQ(Read(tree, NestedFile(c.Depth)), c.Ok) << c.Depth;
        // Lets postponed layout work run before the forced repaint, so that both happen while the
        // deep tree is on show.
        QApplication::processEvents();
        tree.viewport()->repaint();
        EXPECT_EQ(CountNodes(tree).first, c.Nodes) << c.Depth;
        if (!c.Ok) {
            EXPECT_TRUE(tree.ErrorString().contains(QString::number(max))) << c.Depth;
        } else {
            // The leaf lies one level below the deepest allowed folder, which itself is at depth
            // max.
            EXPECT_EQ(CountNodes(tree).second, max + 1);
        }
    }
}

TEST(LinkTreeHostileFile, TooManyNodesTooManyBytesOrNoLineEndStopTheRead)
{
    const QByteArray root = "foldersTree = gFld(\"r\",\"\")\r\n";
    const QByteArray link = "insDoc(foldersTree,gLnk(0,\"l\",\"u\"))\r\n";
    struct Case
    {
        const char *What;
        QByteArray Bytes;
        int Nodes; // kept
    };
    QByteArray padded = root + link;
    const QByteArray note = "// " + QByteArray(1000, 'x') + "\r\n";
    // Comment lines add bytes but no nodes. The loop ends with the size just over the limit, so
    // the link appended after it begins beyond the limit and must not be read, which leaves the
    // root and the first link.
    while (padded.size() <= TLinkarbor::MaxFileSize)
        padded += note;
    padded += link;
    // The root is a node too, so MaxNodes links make one node too many and the last link is
    // dropped. The last case ends inside a string of 1048576 letters, with neither a closing quote
    // nor a line end.
    const QList<Case> cases = {
        {"one node more than the limit", root + link.repeated(TLinkarbor::MaxNodes),
         TLinkarbor::MaxNodes},
        {"a link beyond the size limit", padded, 2},
        {"a string without its end",
         root + link + "insDoc(foldersTree,gLnk(0,\"" + QByteArray(1 << 20, 'a'), 2},
    };
    for (const Case &c : cases) {
        TLinkarbor tree;
        EXPECT_FALSE(Read(tree, c.Bytes)) << c.What;
        EXPECT_FALSE(tree.ErrorString().isEmpty()) << c.What;
        EXPECT_EQ(CountNodes(tree).first, c.Nodes) << c.What;
    }
    // Up to the limit it reads.
    TLinkarbor tree;
    // The root and MaxNodes - 1 links make exactly MaxNodes, the largest count that is accepted.
    EXPECT_TRUE(Read(tree, root + link.repeated(TLinkarbor::MaxNodes - 1)));
    EXPECT_EQ(CountNodes(tree).first, TLinkarbor::MaxNodes);
}

TEST(LinkTreeHostileFile, TreesDeeperThanAFileMayBeAreRefusedByTheWriterAndReleasedSafely)
{
    // Deep enough that a recursion per level would run out of stack.
    const int depth = 100000;
    // Builds a root, depth folders each inside the one before and a link at the bottom. Returns
    // the folder at half the depth, level 50000, for the test to delete.
    auto chain = [depth](TLinkarbor &tree) {
        QTreeWidgetItem *node = tree.AddFolder("r", "", 0, L::LOCAL, nullptr);
        QTreeWidgetItem *middle = nullptr;
        for (int level = 1; level <= depth; ++level) {
            node = tree.AddFolder("f", "", 0, L::LOCAL, node);
            if (level == depth / 2)
                middle = node;
        }
        tree.AddBookMark("u", "leaf", 0, L::LOCAL, node);
        return middle;
    };
    {
        TLinkarbor tree;
        // Answers the confirmation with yes, so that no dialog waits for a user.
        tree.SetConfirmPrompt([](QWidget *, const QString &) { return true; });
        QTreeWidgetItem *middle = chain(tree);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_FALSE(tree.WriteJavaScript(out));
        EXPECT_TRUE(tree.ErrorString().contains(QString::number(TLinkarbor::MaxDepth)));
        // The refusal has to come before the first byte is written, so a caller's device is not
        // left with half a tree.
        EXPECT_EQ(out.size(), 0);
        EXPECT_TRUE(tree.NodeDelete(middle));
        // Deleting the folder at level 50000 takes everything below it along. The root and levels
        // 1 to 49999 remain, which is 50000 nodes with the deepest at 49999.
        EXPECT_EQ(CountNodes(tree), std::make_pair(depth / 2, depth / 2 - 1));
        tree.ClearTree();
        EXPECT_EQ(tree.topLevelItemCount(), 0);
        chain(tree); // left to the destructor
    }
}

// Writes over a file in a child process whose file size limit stands for a full disk.
class LinkTreeFullDiskWrite : public ::testing::Test
{
protected:
    // The child's result and error text.
    std::pair<bool, QString> WriteLimited(TLinkarbor &tree, const QString &path, rlim_t limit)
    {
        // The child's error text comes back through the pipe and its result through the exit
        // status, as nothing else it changes is visible to the parent.
        int pipeFds[2];
        EXPECT_EQ(::pipe(pipeFds), 0);
        // The limit is set in a child because a process without privileges cannot raise a lowered
        // hard limit again, and the test still has files to write.
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            const rlimit size{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &size);
            // By default SIGXFSZ kills a process that writes past the limit. Ignored, it lets the
            // write fail with an error, as on a full disk, and the writer has to report that.
            std::signal(SIGXFSZ, SIG_IGN);
            const bool ok = tree.WriteJavaScript(path);
            const QByteArray error = tree.ErrorString().toUtf8();
            // The _exit after this skips the destructors and exit handlers of everything copied
            // from the parent, including the test framework's own state.
            [[maybe_unused]] const ssize_t written =
                ::write(pipeFds[1], error.data(), error.size());
            ::_exit(ok ? 0 : 1);
        }
        ::close(pipeFds[1]);
        QByteArray error;
        char buffer[256];
        // The loop ends when no write end is open any more, which is why the parent closed its own
        // first. Reading comes before waitpid, so a child with a long text cannot block on a full
        // pipe while the parent waits for it.
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            error.append(buffer, n);
        ::close(pipeFds[0]);
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status));
        // A child killed by a signal counts as a failed write, and its exit status is not looked
        // at.
        return {WIFEXITED(status) && WEXITSTATUS(status) == 0, QString::fromUtf8(error)};
    }
};

TEST_F(LinkTreeFullDiskWrite, AFailedWriteReportsAndLeavesThePreviousFileByteForByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("tree.js");
    // 22 bytes 4000 times, 88000 in all, so a shortened or partly overwritten file cannot pass for
    // the old one.
    const QByteArray previous = QByteArray("// the previous tree\r\n").repeated(4000);

    struct Case
    {
        const char *What;
        int Links;
        rlim_t Limit;
        bool Ok;
    };
    // 120 links make about 6500 bytes, over the limit of 4096. 3000 links make about 167000 bytes,
    // far over 16384 but well under the 1048576 of the case that fits.
    const QList<Case> cases = {
        {"fails while buffered", 120, 4096, false},
        {"fails in a large write", 3000, 16384, false},
        {"fits", 3000, 1 << 20, true},
    };
    for (const Case &c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(previous), previous.size());
        file.close();

        TLinkarbor tree;
        QTreeWidgetItem *root = tree.AddFolder("r", "", 0, L::LOCAL, nullptr);
        for (int i = 0; i < c.Links; ++i)
            tree.AddBookMark(QString("page/%1.html").arg(i), "link", 0, L::LOCAL, root);
        // The same tree written to memory gives the bytes a successful write must leave. It also
        // shows that a failing case really needs more room than its limit.
        QBuffer expected;
        expected.open(QIODevice::WriteOnly);
        ASSERT_TRUE(tree.WriteJavaScript(expected));
        if (!c.Ok) {
            ASSERT_GT(expected.size(), qint64(c.Limit)) << c.What;
        }

        const auto [ok, error] = WriteLimited(tree, path, c.Limit);
        EXPECT_EQ(ok, c.Ok) << c.What;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.Ok ? expected.data() : previous) << c.What;
        file.close();
        if (!c.Ok) {
            EXPECT_FALSE(error.isEmpty()) << c.What;
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"tree.js"})
            << c.What << ": no temporary file is left behind";
    }
}

} // namespace
