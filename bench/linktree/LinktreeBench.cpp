// Reading large tree files into a shown TLinkarbor (offscreen unless QT_QPA_PLATFORM says else).
// Usage: bench_linktree [--runs N] [nodes...]   (default: 5 runs of 10000 and 100000)
// For each size it writes a tree file of that many nodes (a folder every tenth node, folders
// nested up to four levels, names of some length), then times, N times each (median, range):
//   parse  - the reader alone on the file's bytes (the baseline)
//   hidden - ReadJavaScript into a tree that is not shown
//   shown  - ReadJavaScript into the shown tree, until the pending layout and paint are done
#include "linkarbor/LinkTreeReader.h"
#include "linkarbor/LinkTreeWriter.h"
#include "linkarbor/Linkarbor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QByteArray MakeTree(int nodes)
{
    TLinkTreeWriter writer;
    writer.AddRoot(QStringLiteral("Bookmarks"), QStringLiteral("start.html"));
    int depth = 1; // level of the folder that receives the next links
    for (int i = 1; i < nodes; ++i) {
        if (i % 10 == 0) {
            // Up one level now and then, else one deeper (at most four).
            const int level = (i % 70 == 0 || depth >= 4) ? 1 : depth + 1;
            writer.AddFolder(level, QStringLiteral("Folder %1 of the collection").arg(i),
                             QStringLiteral("folders/%1.html").arg(i));
            depth = level + 1;
        } else {
            writer.AddLink(depth, TLocationType(i % 3), QStringLiteral("Link number %1").arg(i),
                           QStringLiteral("http://www.example.org/pages/%1/index.html").arg(i));
        }
    }
    return writer.Text();
}

int Runs = 5;

// Median and range of the runs, in seconds.
struct TFigure
{
    double Median, Low, High;
};

TFigure Time(const std::function<void()> &run)
{
    std::vector<double> seconds;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    return {seconds[seconds.size() / 2], seconds.front(), seconds.back()};
}

void Print(const char *what, int nodes, const TFigure &f)
{
    std::printf("%-7s %7d nodes  median %.3f s  (%.3f-%.3f)\n", what, nodes, f.Median, f.Low,
                f.High);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs" && i + 1 < argc)
            Runs = std::max(1, QByteArray(argv[++i]).toInt());
        else
            sizes.append(QByteArray(argv[i]).toInt());
    }
    if (sizes.isEmpty())
        sizes = {10000, 100000};

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    TLinkarbor shown;
    shown.resize(400, 600);
    shown.show();
    TLinkarbor hidden;
    for (const int nodes : sizes) {
        const QString path = dir.filePath(QStringLiteral("tree%1.js").arg(nodes));
        const QByteArray bytes = MakeTree(nodes);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        file.close();

        Print("parse", nodes, Time([&] {
                  TLinkTreeReader reader;
                  if (!reader.Read(bytes) || reader.Entries().size() != nodes)
                      std::abort();
              }));
        Print("hidden", nodes, Time([&] {
                  if (!hidden.ReadJavaScript(path))
                      std::abort();
              }));
        Print("shown", nodes, Time([&] {
                  if (!shown.ReadJavaScript(path))
                      std::abort();
                  // The view lays out and paints once its posted events run.
                  QApplication::processEvents();
                  shown.viewport()->repaint();
              }));
        hidden.ClearTree();
        shown.ClearTree();
    }
    return 0;
}
