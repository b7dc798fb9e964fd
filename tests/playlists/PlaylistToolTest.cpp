/*
 * Runs the vplinq-playlist program as a child process and checks its exit code, standard output
 * and standard error. The tests build songs and playlists in a temporary tree where they need
 * them, pass argument lists to tool() and compare the ToolRun it returns. A successful read prints
 * one line per song: the name, a tab and the full path.
 */
#include "PlaylistFixtures.h"

#include <QProcess>
#include <QUrl>

namespace {

struct ToolRun
{
    // Starts at -1, a value none of the tests expect, so a run that was never filled in cannot
    // pass for success.
    int exitCode = -1;
    QByteArray out, err;
};

ToolRun tool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(VPLINQ_BIN_DIR "/vplinq-playlist"), args);
    // The limit is 30 seconds. EXPECT is used because the ASSERT macros need a function that
    // returns void.
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

TEST(PlaylistTool, ReadAndConvert)
{
    TempTree tree;
    const QString tagged = tree.song("m/t.mp3");
    const QString plain = tree.song("m/p.mp3", "cbr128-stereo-44k.mp3");
    // Only t.mp3 has an #EXTINF line; p.mp3 has none and so is listed under its file name, "p".
    const QString list = tree.file("m/l.m3u", "#EXTM3U\r\n#EXTINF:5,Given\r\nt.mp3\r\np.mp3\r\n");

    ToolRun r = tool({"read", list});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.out, "Given\t" + tagged.toUtf8() + "\np\t" + plain.toUtf8() + "\n");
    // With --tags the name from the song's tag replaces "Given", while p.mp3 keeps its file name.
    r = tool({"read", "--tags", list});
    EXPECT_EQ(r.out,
              kTaggedName.toUtf8() + "\t" + tagged.toUtf8() + "\np\t" + plain.toUtf8() + "\n");

    const QString pls = tree.path("out/x.pls");
    ASSERT_TRUE(QDir().mkpath(tree.path("out")));
    EXPECT_EQ(tool({"convert", list, pls}).exitCode, 0);
    EXPECT_EQ(tool({"read", pls}).out,
              "Given\t" + tagged.toUtf8() + "\np\t" + plain.toUtf8() + "\n");
    const QString m3u = tree.path("out/x.m3u");
    // The time is the measured three seconds, not the 5 that the source list claims for t.mp3.
    EXPECT_EQ(tool({"convert", "--tags", list, m3u}).exitCode, 0);
    QFile f(m3u);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "#EXTM3U\r\n#EXTINF:003," + kTaggedName.toUtf8() + "\r\n" +
                               tagged.toUtf8() + "\r\n#EXTINF:003,p\r\n" + plain.toUtf8() + "\r\n");
    const QString html = tree.path("out/x.html");
    EXPECT_EQ(tool({"convert", list, html}).exitCode, 0);
    EXPECT_TRUE(QFileInfo(html).isFile());

    // Exit code 1 means that a file could not be read or written, 2 that the command line was
    // wrong.
    EXPECT_EQ(tool({"read", tree.path("none.m3u")}).exitCode, 1);
    EXPECT_EQ(tool({"convert", list, tree.path("no/dir/x.pls")}).exitCode, 1);
    EXPECT_EQ(tool({"frobnicate"}).exitCode, 2);
}

TEST(PlaylistTool, ReadsPlaylistsAsOtherPlayersWriteThem)
{
    TempTree tree;
    const QString a = tree.song(QString::fromUtf8("m/sp ace/café.mp3"), "cbr128-stereo-44k.mp3");
    const QString b = tree.song("m/b.mp3", "cbr128-stereo-44k.mp3");
    // The URLs are percent-encoded, so "sp ace" becomes "sp%20ace"; the tool must print the
    // decoded local path.
    const QByteArray ua = QUrl::fromLocalFile(a).toEncoded(),
                     ub = QUrl::fromLocalFile(b).toEncoded();
    const QByteArray fa = a.toUtf8(), fb = b.toUtf8();
    struct Case
    {
        const char *file;
        QByteArray text;
        QByteArray out;
    };
    // In unordered.pls entry 2 comes out first because Title2 is the first line, although File1
    // precedes File2. In iptv.m3u the comma inside the quoted group-title does not start the name,
    // and the later comma in "Attributes, too" belongs to it.
    const Case cases[] = {
        {"uris.m3u", ua + "\n" + ub + "\n",
         QString::fromUtf8("café").toUtf8() + "\t" + fa + "\nb\t" + fb + "\n"},
        {"untitled.pls",
         "[playlist]\nNumberOfEntries=2\nFile1=" + fa + "\nLength1=3\nFile2=" + fb +
             "\nLength2=3\nVersion=2\n",
         QString::fromUtf8("café").toUtf8() + "\t" + fa + "\nb\t" + fb + "\n"},
        {"unordered.pls",
         "[playlist]\nTitle2=Two\nFile1=" + fa + "\nFile2=" + fb + "\nTitle1=One\n",
         "Two\t" + fb + "\nOne\t" + fa + "\n"},
        {"iptv.m3u",
         "#EXTM3U\n#EXTINF:3.25,Decimal\n" + ua +
             "\n#EXTINF:-1 tvg-id=\"b\" group-title=\"x, y\",Attributes, too\n" + fb + "\n",
         "Decimal\t" + fa + "\nAttributes, too\t" + fb + "\n"},
    };
    for (const Case &c : cases) {
        const ToolRun r = tool({"read", tree.file(QLatin1String(c.file), c.text)});
        EXPECT_EQ(r.exitCode, 0) << c.file << r.err.constData();
        EXPECT_EQ(r.out, c.out) << c.file;
    }
}

// Asked for, the usage goes to stdout with success; after a mistake it goes to stderr.
TEST(PlaylistTool, HelpOnStdoutUsageErrorsOnStderr)
{
    ToolRun r = tool({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("usage: vplinq-playlist read [--tags] FILE\n"))
        << r.out.constData();
    EXPECT_TRUE(r.err.isEmpty());
    // No command, a command without its file, and "help" without dashes all count as mistakes.
    for (const QStringList &args : {QStringList{}, QStringList{"read"}, QStringList{"help"}}) {
        r = tool(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith("usage: vplinq-playlist")) << r.err.constData();
    }
}

} // namespace
