// Large trees in a shown TLinkarbor (offscreen unless QT_QPA_PLATFORM says else).
// Usage: bench_linktree [--runs N] [--adds M] [--file tree.js]... [nodes...]
//   (default: 5 runs, 20000 adds, reads of 10000 and 100000 nodes)
// --file reads that file into the shown tree N times and tells what the read said.
// Adds: M AddBookMark calls into a folder of a shown tree, with the folder given and with no
// parent (the selected node sends each one beside the link added before), against a bare
// QTreeWidget adding the same items (the baseline), each until the pending layout and paint are
// done.
// Reads: a tree file of that many nodes (a folder every tenth node, folders nested up to four
// levels, names of some length), read N times each (median, range):
//   hidden - ReadJavaScript into a tree that is not shown
//   shown  - ReadJavaScript into the shown tree, until the pending layout and paint are done
#include "linkarbor/Linkarbor.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QByteArray MakeTree(int nodes)
{
    TLinkarbor tree;
    QTreeWidgetItem *root =
        tree.AddFolder(QStringLiteral("Bookmarks"), QStringLiteral("start.html"), 0,
                       TLocationType::TOFRAME, nullptr);
    QList<QTreeWidgetItem *> folders{root}; // folders.at(d - 1): the open folder at depth d
    for (int i = 1; i < nodes; ++i) {
        if (i % 10 == 0) {
            // Up to the top now and then, else one deeper (at most four).
            if (i % 70 == 0 || folders.size() >= 4)
                folders.resize(1);
            folders.append(tree.AddFolder(QStringLiteral("Folder %1 of the collection").arg(i),
                                          QStringLiteral("folders/%1.html").arg(i), 0,
                                          TLocationType::TOFRAME, folders.last()));
        } else {
            tree.AddBookMark(QStringLiteral("http://www.example.org/pages/%1/index.html").arg(i),
                             QStringLiteral("Link number %1").arg(i), 0, TLocationType(i % 3),
                             folders.last());
        }
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!tree.WriteJavaScript(out))
        std::abort();
    return out.data();
}

int Runs = 5;

// Median and range of the runs, in seconds.
struct TFigure
{
    double Median, Low, High;
};

TFigure Time(const std::function<void()> &prepare, const std::function<void()> &run)
{
    std::vector<double> seconds;
    for (int i = 0; i < Runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    return {seconds[seconds.size() / 2], seconds.front(), seconds.back()};
}

void Print(const char *what, int count, const char *unit, const TFigure &f)
{
    std::printf("%-22s %7d %-5s  median %.3f s  (%.3f-%.3f)\n", what, count, unit, f.Median, f.Low,
                f.High);
    std::fflush(stdout);
}

// Lets the view lay out and paint what its posted events hold.
void Settle(QTreeWidget &tree)
{
    QApplication::processEvents();
    tree.viewport()->repaint();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    QStringList files;
    int adds = 20000;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs" && i + 1 < argc)
            Runs = std::max(1, QByteArray(argv[++i]).toInt());
        else if (QByteArray(argv[i]) == "--adds" && i + 1 < argc)
            adds = QByteArray(argv[++i]).toInt();
        else if (QByteArray(argv[i]) == "--file" && i + 1 < argc)
            files.append(QString::fromLocal8Bit(argv[++i]));
        else
            sizes.append(QByteArray(argv[i]).toInt());
    }
    if (sizes.isEmpty() && files.isEmpty())
        sizes = {10000, 100000};

    if (adds > 0) {
        std::unique_ptr<QTreeWidget> bare;
        QTreeWidgetItem *bareRoot = nullptr;
        Print("adds, bare QTreeWidget", adds, "items",
              Time(
                  [&] {
                      bare = std::make_unique<QTreeWidget>();
                      bare->setHeaderHidden(true);
                      bare->resize(400, 600);
                      bare->show();
                      bareRoot = new QTreeWidgetItem(bare.get(), {QStringLiteral("Bookmarks")});
                      bareRoot->setExpanded(true);
                      Settle(*bare);
                  },
                  [&] {
                      for (int i = 0; i < adds; ++i)
                          bareRoot->addChild(
                              new QTreeWidgetItem({QStringLiteral("Link number %1").arg(i)}));
                      Settle(*bare);
                  }));
        bare.reset();
        std::unique_ptr<TLinkarbor> tree;
        QTreeWidgetItem *root = nullptr;
        const auto prepare = [&] {
            tree = std::make_unique<TLinkarbor>();
            tree->resize(400, 600);
            tree->show();
            root = tree->AddFolder(QStringLiteral("Bookmarks"), QString(), 0,
                                   TLocationType::TOFRAME, nullptr);
            root->setExpanded(true);
            Settle(*tree);
        };
        for (const bool given : {true, false})
            Print(given ? "adds, parent given" : "adds, parent none", adds, "links",
                  Time(prepare, [&] {
                      for (int i = 0; i < adds; ++i)
                          tree->AddBookMark(QStringLiteral("http://www.example.org/%1.html").arg(i),
                                            QStringLiteral("Link number %1").arg(i), 0,
                                            TLocationType::TOBROWSER, given ? root : nullptr);
                      Settle(*tree);
                  }));
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    TLinkarbor shown;
    shown.resize(400, 600);
    shown.show();
    TLinkarbor hidden;
    for (const QString &path : files) {
        bool ok = false;
        const TFigure figure = Time([] {},
                                    [&] {
                                        ok = shown.ReadJavaScript(path);
                                        Settle(shown);
                                    });
        int nodes = 0;
        for (QTreeWidgetItemIterator it(&shown); *it; ++it)
            ++nodes;
        Print("read, shown, file", nodes, "nodes", figure);
        std::printf("  %s: %s\n", qPrintable(path),
                    ok ? "read" : qPrintable("refused: " + shown.ErrorString()));
        shown.ClearTree();
    }
    for (const int nodes : sizes) {
        const QString path = dir.filePath(QStringLiteral("tree%1.js").arg(nodes));
        const QByteArray bytes = MakeTree(nodes);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        file.close();
        Print("read, hidden", nodes, "nodes",
              Time([] {},
                   [&] {
                       if (!hidden.ReadJavaScript(path))
                           std::abort();
                   }));
        Print("read, shown", nodes, "nodes",
              Time([] {},
                   [&] {
                       if (!shown.ReadJavaScript(path))
                           std::abort();
                       Settle(shown);
                   }));
        hidden.ClearTree();
        shown.ClearTree();
    }
    return 0;
}
