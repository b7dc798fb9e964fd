#include "PlaylistFixtures.h"

#include <QProcess>

namespace {

struct ToolRun
{
    int exitCode = -1;
    QByteArray out, err;
};

ToolRun tool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(VPLINQ_BIN_DIR "/vplinq-playlist"), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

TEST(PlaylistTool, ReadAndConvert)
{
    TempTree tree;
    const QString tagged = tree.song("m/t.mp3");
    const QString plain = tree.song("m/p.mp3", "cbr128-stereo-44k.mp3");
    const QString list = tree.file("m/l.m3u", "#EXTM3U\r\n#EXTINF:5,Given\r\nt.mp3\r\np.mp3\r\n");

    ToolRun r = tool({"read", list});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.out, "Given\t" + tagged.toUtf8() + "\np\t" + plain.toUtf8() + "\n");
    r = tool({"read", "--tags", list});
    EXPECT_EQ(r.out,
              kTaggedName.toUtf8() + "\t" + tagged.toUtf8() + "\np\t" + plain.toUtf8() + "\n");

    const QString pls = tree.path("out/x.pls");
    ASSERT_TRUE(QDir().mkpath(tree.path("out")));
    EXPECT_EQ(tool({"convert", list, pls}).exitCode, 0);
    EXPECT_EQ(tool({"read", pls}).out,
              "Given\t" + tagged.toUtf8() + "\np\t" + plain.toUtf8() + "\n");
    const QString m3u = tree.path("out/x.m3u");
    EXPECT_EQ(tool({"convert", "--tags", list, m3u}).exitCode, 0);
    QFile f(m3u);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "#EXTM3U\r\n#EXTINF:003," + kTaggedName.toUtf8() + "\r\n" +
                               tagged.toUtf8() + "\r\n#EXTINF:003,p\r\n" + plain.toUtf8() + "\r\n");
    const QString html = tree.path("out/x.html");
    EXPECT_EQ(tool({"convert", list, html}).exitCode, 0);
    EXPECT_TRUE(QFileInfo(html).isFile());

    EXPECT_EQ(tool({"read", tree.path("none.m3u")}).exitCode, 1);
    EXPECT_EQ(tool({"convert", list, tree.path("no/dir/x.pls")}).exitCode, 1);
    EXPECT_EQ(tool({"frobnicate"}).exitCode, 2);
}

// Asked for, the usage goes to stdout with success; after a mistake it goes to stderr.
TEST(PlaylistTool, HelpOnStdoutUsageErrorsOnStderr)
{
    ToolRun r = tool({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("usage: vplinq-playlist read [--tags] FILE\n"))
        << r.out.constData();
    EXPECT_TRUE(r.err.isEmpty());
    for (const QStringList &args : {QStringList{}, QStringList{"read"}, QStringList{"help"}}) {
        r = tool(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith("usage: vplinq-playlist")) << r.err.constData();
    }
}

} // namespace
