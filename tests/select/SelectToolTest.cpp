/*
 * Runs the built vplinq-playlist program as a child process and checks its "select" subcommand
 * from outside, by exit code, standard output and standard error. One temporary tree holds three
 * songs and an M3U list that names them, plus a fourth entry whose file the test does not create.
 * The same list is then put through runs with different options, and each output is compared with
 * whole lines of song name, tab and file path in list order.
 */
#include "../playlists/PlaylistFixtures.h"

#include <QProcess>

namespace {

struct ToolRun
{
    int exitCode = -1;
    QByteArray out, err;
};

ToolRun tool(QStringList args)
{
    args.prepend(QStringLiteral("select"));
    QProcess p;
    p.start(QStringLiteral(VPLINQ_BIN_DIR "/vplinq-playlist"), args);
    // False after 30 seconds or when the program can't be started. EXPECT only records the
    // failure, so the function still returns a result.
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

TEST(SelectTool, PrintsTheSelectedSongsInListOrder)
{
    TempTree tree;
    const QString a = tree.song("rock/Song One.mp3");
    const QString b = tree.song("pop/song-one.MP3", "cbr128-stereo-44k.mp3");
    const QString c = tree.song("pop/Other.mp3", "cbr128-stereo-44k.mp3");
    const QString list = tree.file("l.m3u", "#EXTM3U\r\n#EXTINF:1,Song One\r\nrock/Song One.mp3\r\n"
                                            "pop/song-one.MP3\r\npop/Other.mp3\r\n"
                                            "#EXTINF:1,Gone\r\ngone.mp3\r\n");
    const auto line = [](const char *name, const QString &file) {
        return QByteArray(name) + '\t' + file.toUtf8() + '\n';
    };

    ToolRun r = tool({"--duplicates", list});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    // "Song One" and "song-one" count as the same song name; only the later entry is printed.
    EXPECT_EQ(r.out, line("song-one", b));

    // With tags the first is named from its tag ("Band - Only Version One"): no song-name
    // duplicate is left.
    EXPECT_EQ(tool({"--tags", "--duplicates", list}).out, "");
    EXPECT_EQ(tool({"--tags", "--duplicates", "--no-songname", list}).out, line("song-one", b));

    EXPECT_EQ(tool({list}).out, line("Song One", a) + line("song-one", b) + line("Other", c));
    // With case respected, "ONE" fits neither "One" nor "one".
    EXPECT_EQ(tool({"--songname-mask", "ONE", "--songname-case", list}).out, "");
    EXPECT_EQ(tool({"--filename-mask", "/POP/", list}).out, line("song-one", b) + line("Other", c));
    EXPECT_EQ(tool({"--id3", "with", list}).out, line("Song One", a));
    EXPECT_EQ(tool({"--id3", "without", list}).out, line("song-one", b) + line("Other", c));
    EXPECT_EQ(tool({"--id3", "filter", "--track", "07", "--genre", "jazz", list}).out,
              line("Song One", a));
    EXPECT_EQ(tool({"--id3", "filter", "--genre", "Rock", list}).out, "");

    r = tool({"--duplicates", "--no-songname", "--no-filename", list});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("Not given what to look for: songname or filename?"));
    EXPECT_EQ(r.out, "");
    for (const QStringList &wrong :
         {QStringList{"--artist", "x", list}, QStringList{"--id3", "with", "--title", "x", list},
          QStringList{"--duplicates", "--songname-mask", "x", list},
          QStringList{"--duplicates", "--id3", "with", list}, QStringList{"--whole-songname", list},
          QStringList{"--id3", "some", list},
          QStringList{"--id3", "filter", "--genre", "Rocks", list}, QStringList{"--songname-mask"},
          QStringList{"--frob", list}, QStringList{list, list}, QStringList{}})
        EXPECT_EQ(tool(wrong).exitCode, 2) << wrong.join(' ').toStdString();
    // The arguments are well formed here, so a list that can't be read gives 1, not the 2 of wrong
    // usage.
    EXPECT_EQ(tool({tree.path("none.m3u")}).exitCode, 1);
}

} // namespace
