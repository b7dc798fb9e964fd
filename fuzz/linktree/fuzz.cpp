// Tree files of arbitrary bytes: the reader must never crash, and whatever it reads must write
// out as a file that reads back to the same tree and writes out the same again.
#include "linkarbor/Linkarbor.h"

#include <QApplication>
#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray WriteTree(TLinkarbor &tree)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!tree.WriteJavaScript(out))
        std::abort();
    return out.data();
}

bool ReadTree(TLinkarbor &tree, const QByteArray &bytes)
{
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    return tree.ReadJavaScript(in);
}

TLinkarbor *Tree = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (Tree)
        return 0;
    if (!qApp) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_linktree";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives for the whole run
    }
    // One tree for the whole run; a first read sets up the style's and fonts' caches, which are
    // kept for the process and would otherwise look like a leak of the first input.
    Tree = new TLinkarbor;
    ReadTree(*Tree,
             "foldersTree = gFld(\"r\",\"\")\r\n   insDoc(foldersTree,gLnk(0,\"l\",\"u\"))\r\n");
    Tree->ClearTree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    LLVMFuzzerInitialize(nullptr, nullptr);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    TLinkarbor *tree = Tree;
    ReadTree(*tree, bytes);
    const QByteArray written = WriteTree(*tree);
    if (!ReadTree(*tree, written)) {
        std::fprintf(stderr, "written file does not read back: %s\n",
                     qPrintable(tree->ErrorString()));
        std::abort();
    }
    if (WriteTree(*tree) != written) {
        std::fprintf(stderr, "tree changed on the way through its own file\n");
        std::abort();
    }
    return 0;
}
