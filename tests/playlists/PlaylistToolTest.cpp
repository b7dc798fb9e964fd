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

TEST(PlaylistTool, TheID3v2RuleNamesSongsWithoutAnID3v1Tag)
{
    TempTree tree;
    const QString v2 = tree.song("m/v2.mp3", "id3v2-only-latin1.mp3");
    QByteArray v1(128, '\0');
    v1.replace(0, 3, "TAG").replace(3, 8, "V1 Title").replace(33, 7, "V1 Band");
    QFile source(v2);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString both = tree.file("m/both.mp3", source.readAll() + v1);
    const QString list = tree.file("m/l.m3u", "v2.mp3\r\nboth.mp3\r\n");
    const QByteArray fromV2 = QStringLiteral(u"Caf\u00e9 Band - Latin Title").toUtf8();
    const auto lines = [&](const QByteArray &first, const QByteArray &second) {
        return first + "\t" + v2.toUtf8() + "\n" + second + "\t" + both.toUtf8() + "\n";
    };
    const std::pair<QStringList, QByteArray> cases[] = {
        {{"read", "--tags", list}, lines(fromV2, "V1 Band - V1 Title")},
        {{"read", "--tags", "--id3v2", "1", list}, lines(fromV2, "V1 Band - V1 Title")},
        {{"read", "--tags", "--id3v2", "0", list}, lines("v2", "V1 Band - V1 Title")},
        {{"read", "--id3v2", "2", "--tags", list}, lines(fromV2, fromV2)},
    };
    for (const auto &[args, out] : cases) {
        const ToolRun r = tool(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_EQ(r.out, out) << qPrintable(args.join(' '));
    }
    for (const QStringList &bad : {QStringList{"read", "--id3v2", "3", list},
                                   QStringList{"read", list, "--id3v2"}})
        EXPECT_EQ(tool(bad).exitCode, 2) << qPrintable(bad.join(' '));
}

} // namespace
