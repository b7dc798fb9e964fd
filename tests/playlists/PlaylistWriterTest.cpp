/*
 * Checks what PlaylistWriter puts on disk as M3U, PLS, HTML and plain text, and what it leaves
 * untouched when it fails. The fixture creates real song files and offers writeLines(), which
 * configures a writer from the fixture's members, writes a list and hands back the lines. Tests
 * about results, error texts or threads set up their own writer instead. The later tests read the
 * written lists back through PlaylistReader, so the two classes are held to the same rules for
 * names, relative paths and comment lines.
 */
#include "songs/PlaylistWriter.h"
#include "songs/PlaylistReader.h"

#include "FileSizeLimit.h"
#include "PlaylistFixtures.h"
#include "ScriptedPrompts.h"
#include "Unprivileged.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <thread>

#include <QDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using Format = PlaylistWriter::Format;

// A test changes html or playTimes first and then calls writeLines(), which passes them to a new
// writer on each call. The prompts and the gauge outlive that writer, so a test can look at them
// afterwards.
class PlaylistWriterTest : public ::testing::Test
{
protected:
    // Writes entries and returns the file's lines (CR LF checked and taken off).
    QStringList writeLines(Format format, const std::vector<SongEntry> &entries,
                           const QString &name = QStringLiteral("out"))
    {
        const QString path = tree.path(name);
        PlaylistWriter writer(format);
        writer.setHtmlOptions(html);
        writer.setPlayTimes(playTimes, &prompts);
        writer.setGauge(&gauge);
        // A failed write is reported but does not stop the helper, which goes on to read whatever
        // is at the path.
        EXPECT_EQ(writer.write(path, entries), PlaylistWriter::Result::Written);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n"));
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << "every line ends in CR LF";
        bytes.chop(2);
        // Splitting an empty string gives a list with one empty string, so an empty text or HTML
        // file is turned into an empty list here. M3U and PLS are not excused: they have header
        // lines even without songs, and an empty file would show up as a mismatch.
        return bytes.isEmpty() && format != Format::M3U && format != Format::PLS
                   ? QStringList()
                   : QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    }
    // Creates the song on disk as well as the entry, because the writer leaves out songs whose
    // file does not exist.
    SongEntry entry(const QString &songName, const QString &file)
    {
        return SongEntry{NoSong, songName,
                         tree.song(file, QStringLiteral("cbr128-stereo-44k.mp3"))};
    }

    TempTree tree;
    ScriptedPrompts prompts;
    RecordingGauge gauge;
    PlaylistWriter::HtmlOptions html;
    // While this is off, the M3U lines carry a plain 0 as the time; when on, the time has three
    // digits, such as 003.
    bool playTimes = false;
};

TEST_F(PlaylistWriterTest, FormatByExtension)
{
    // Case does not matter, and only the last extension of the file name itself counts:
    // "dir.m3u/a" has none and "a.m3u.txt" ends in .txt, so both are text. Unknown extensions fall
    // back to text too.
    const std::pair<const char *, Format> cases[] = {
        {"a.m3u", Format::M3U},      {"a.M3U", Format::M3U},   {"a.pls", Format::PLS},
        {"a.htm", Format::HTML},     {"a.HTML", Format::HTML}, {"a.TXT", Format::Text},
        {"a.lst", Format::Text},     {"a", Format::Text},      {"dir.m3u/a", Format::Text},
        {"a.m3u.txt", Format::Text},
    };
    for (const auto &[name, format] : cases)
        EXPECT_EQ(PlaylistWriter::formatFor(QString::fromUtf8(name)), format) << name;
}

TEST_F(PlaylistWriterTest, EmptyLists)
{
    // The PLS count and version lines come after the entries, so an empty list still has them.
    // Plain text has no header, which leaves its file empty.
    EXPECT_EQ(writeLines(Format::PLS, {}),
              (QStringList{"[playlist]", "NumberOfEntries=0", "Version=2"}));
    EXPECT_EQ(writeLines(Format::M3U, {}), QStringList{"#EXTM3U"});
    EXPECT_EQ(writeLines(Format::Text, {}), QStringList());
}

TEST_F(PlaylistWriterTest, MissingFilesAreLeftOutPlsKeepsPositions)
{
    std::vector<SongEntry> entries{entry("One", "1.mp3"), entry("Two", "2.mp3"),
                                   entry("Three", "3.mp3")};
    // The entry stays in the list while its file goes, which is the state the writer has to cope
    // with.
    ASSERT_TRUE(QFile::remove(entries[1].fileName));
    // PLS numbers follow the position in the list, so the third song stays File3 after the second
    // is dropped. NumberOfEntries is likewise the length of the list, 3, and not the two songs
    // written.
    EXPECT_EQ(writeLines(Format::PLS, entries),
              (QStringList{"[playlist]", "File1=" + entries[0].fileName, "Title1=One",
                           "File3=" + entries[2].fileName, "Title3=Three", "NumberOfEntries=3",
                           "Version=2"}));
    EXPECT_EQ(writeLines(Format::M3U, entries),
              (QStringList{"#EXTM3U", "#EXTINF:0,One", entries[0].fileName, "#EXTINF:0,Three",
                           entries[2].fileName}));
    EXPECT_EQ(writeLines(Format::Text, entries), (QStringList{"One", "Three"}));
    // Entry 0 of 3 is 0 %, entry 2 is 100 %.
    EXPECT_EQ(gauge.percents.back(), 100);
    // The gauge must be hidden again once a write is over.
    EXPECT_FALSE(gauge.shown);
}

TEST_F(PlaylistWriterTest, M3uPlayTimesFromTheRunsOwnAnalyser)
{
    playTimes = true;
    const SongEntry song = entry("Song", "s.mp3"); // three seconds
    // 2000 equal letters hold no MPEG frame, so the analyser cannot get a play time from this
    // file.
    const SongEntry junk{NoSong, "Junk", tree.file("junk.mp3", QByteArray(2000, 'j'))};
    // The answer has to be queued before the write, since the question comes up in the middle of
    // it.
    prompts.answer(Prompts::Ignore); // the analyser's read-error question for the junk file
    // Ignoring the error keeps the song in the list with the time 000; it is not dropped like a
    // missing file.
    EXPECT_EQ(writeLines(Format::M3U, {song, junk}),
              (QStringList{"#EXTM3U", "#EXTINF:003,Song", song.fileName, "#EXTINF:000,Junk",
                           junk.fileName}));
    // Exactly one question: the good song must not cause one. The count is also checked before
    // last() is used.
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().text, "Error openning file: " + junk.fileName);
    EXPECT_EQ(prompts.last().buttons, Prompts::Cancel | Prompts::Retry | Prompts::Ignore);
}

// Given a pump, the file work runs on a thread of its own while the caller's thread moves the
// gauge, runs the pump and asks the questions, in list order: the file is the same either way.
TEST_F(PlaylistWriterTest, WithAPumpTheWorkRunsBesideTheCallerWithTheSameResult)
{
    // Notes which thread asks each question, then lets the scripted answers decide as usual.
    class ThreadPrompts : public ScriptedPrompts
    {
    public:
        Button message(Icon icon, const QString &title, const QString &text, Buttons buttons,
                       Button defaultButton) override
        {
            threads.insert(std::this_thread::get_id());
            return ScriptedPrompts::message(icon, title, text, buttons, defaultButton);
        }
        std::set<std::thread::id> threads;
    };
    // The song file is created once and the entry copied 300 times. The two unreadable files at
    // 100 and 200 put the questions well inside the list, with ordinary work before, between and
    // after them.
    std::vector<SongEntry> entries(300, entry("Song", "s.mp3"));
    const SongEntry junkA{NoSong, "A", tree.file("a.mp3", QByteArray(2000, 'a'))};
    const SongEntry junkB{NoSong, "B", tree.file("b.mp3", QByteArray(2000, 'b'))};
    entries[100] = junkA;
    entries[200] = junkB;

    QByteArray bytes[2];
    // The first round works without a pump, the second with one. The flag doubles as the index
    // into bytes, so bytes[0] is the plain result and bytes[1] the one made with the pump.
    for (const bool beside : {false, true}) {
        ThreadPrompts asked;
        // One answer for each unreadable file. Prompts, pump and gauge are new in each round, so
        // counts from the first cannot hide a fault in the second.
        asked.answer(Prompts::Ignore).answer(Prompts::Ignore);
        CountingEventPump pump;
        std::set<std::thread::id> pumpThreads;
        pump.onPump = [&](int) { pumpThreads.insert(std::this_thread::get_id()); };
        RecordingGauge shown;
        PlaylistWriter writer(Format::M3U);
        // A null pump selects the plain way, with the work done on the caller's thread.
        writer.setPlayTimes(true, &asked, beside ? &pump : nullptr);
        writer.setGauge(&shown);
        const QString path = tree.path(beside ? "beside.m3u" : "here.m3u");
        ASSERT_EQ(writer.write(path, entries), PlaylistWriter::Result::Written) << beside;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes[beside] = f.readAll();

        ASSERT_EQ(asked.count(), 2) << beside;
        EXPECT_EQ(asked.asked()[0].text, "Error openning file: " + junkA.fileName);
        EXPECT_EQ(asked.asked()[1].text, "Error openning file: " + junkB.fileName);
        // Comparing whole sets shows that no other thread asked a question, not merely that this
        // one did.
        EXPECT_EQ(asked.threads, std::set{std::this_thread::get_id()});
        if (beside) {
            // The pump must have run at least once; otherwise the set of its threads would say
            // nothing about where it runs.
            EXPECT_GT(pump.calls, 0);
            EXPECT_EQ(pumpThreads, std::set{std::this_thread::get_id()});
        }
        EXPECT_EQ(shown.percents.back(), 100) << beside;
        EXPECT_FALSE(shown.shown);
    }
    // Rules out that both rounds agree merely because both are wrong: the good songs have their
    // measured time and the ignored file has zero.
    EXPECT_TRUE(bytes[0].contains("#EXTINF:003,Song\r\n"));
    EXPECT_TRUE(bytes[0].contains("#EXTINF:000,A\r\n"));
    EXPECT_EQ(bytes[1], bytes[0]);
}

TEST_F(PlaylistWriterTest, ColorToHtml)
{
    // Sixteen colours have names, and the match is exact: qRgb(1, 0, 0) is one step from black and
    // yet gives #010000. Others become upper-case hexadecimal, so 255, 128, 0 gives #FF8000. The
    // last case shows that alpha is ignored, as a fully transparent navy is still "Navy".
    const std::pair<QRgb, const char *> cases[] = {
        {qRgb(0, 0, 0), "Black"},
        {qRgb(128, 0, 0), "Maroon"},
        {qRgb(0, 128, 0), "Green"},
        {qRgb(128, 128, 0), "Olive"},
        {qRgb(0, 0, 128), "Navy"},
        {qRgb(128, 0, 128), "Purple"},
        {qRgb(0, 128, 128), "Teal"},
        {qRgb(128, 128, 128), "Gray"},
        {qRgb(192, 192, 192), "Silver"},
        {qRgb(255, 0, 0), "Red"},
        {qRgb(0, 255, 0), "Lime"},
        {qRgb(255, 255, 0), "Yellow"},
        {qRgb(0, 0, 255), "Blue"},
        {qRgb(255, 0, 255), "Fuchsia"},
        {qRgb(0, 255, 255), "Aqua"},
        {qRgb(255, 255, 255), "White"},
        {qRgb(255, 128, 0), "#FF8000"},
        {qRgb(1, 0, 0), "#010000"},
        {qRgb(0xab, 0xcd, 0xef), "#ABCDEF"},
        {qRgba(0, 0, 128, 0), "Navy"},
    };
    for (const auto &[color, text] : cases)
        EXPECT_EQ(PlaylistWriter::ColorToHtml(color), QString::fromUtf8(text)) << text;
}

TEST_F(PlaylistWriterTest, HtmlWithDefaults)
{
    const std::vector<SongEntry> entries{entry("A & B", "a.mp3")};
    // The whole document is compared, so a change to the markup, the indentation or a default in
    // HtmlOptions shows up here. No header row is expected, as showHeader is off by default.
    EXPECT_EQ(writeLines(Format::HTML, entries),
              (QStringList{
                  "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">",
                  "<html>",
                  "<head>",
                  "<title>Playlist</title>",
                  "</head>",
                  "<body text=\"White\" bgcolor=\"Navy\">",
                  "<div align=center>",
                  "  <h1>Playlist</h1>",
                  "</div>",
                  "<div align=center>",
                  "  <table border=0 cellpadding=1 cellspacing=1 width=\"80%\">",
                  "    <tr align=center valign=middle bgcolor=\"Black\"> <td>",
                  "      <font color=\"Lime\">",
                  "        A &amp; B",
                  "      </font>",
                  "    </td> </tr>",
                  "  </table>",
                  "</div>",
                  "</body>",
                  "</html>",
              }));
}

TEST_F(PlaylistWriterTest, HtmlOptionsAndEscaping)
{
    // The title is used three times, in the title element, the caption and the header row, and
    // each must be escaped.
    html.title = QStringLiteral("<script>alert(\"x\")</script>");
    html.captionSize = 3;
    html.captionAlign = PlaylistWriter::HtmlOptions::Align::Right;
    html.showHeader = true;
    html.headerText = qRgb(255, 128, 0);
    html.headerBackground = qRgb(0, 0, 255);
    html.tableText = qRgb(0, 0, 0);
    html.tableBackground = qRgb(255, 255, 255);
    html.mainText = qRgb(255, 0, 0);
    html.mainBackground = qRgb(1, 2, 3);
    html.border = 2;
    html.width = 100;
    html.cellspacing = 0;
    // A very large number is expected in the markup just as given.
    html.cellpadding = 32767;
    html.tableAlign = PlaylistWriter::HtmlOptions::Align::Left;
    html.tableVAlign = PlaylistWriter::HtmlOptions::VAlign::Bottom;
    const QString evil = QStringLiteral("<img src=x onerror=\"steal()\">");
    const QStringList lines = writeLines(Format::HTML, {entry(evil, "a.mp3")}, "o.html");
    const QString escapedTitle =
        QStringLiteral("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;");
    EXPECT_EQ(lines.mid(3, 13),
              (QStringList{
                  "<title>" + escapedTitle + "</title>",
                  "</head>",
                  "<body text=\"Red\" bgcolor=\"#010203\">",
                  "<div align=right>",
                  "  <h3>" + escapedTitle + "</h3>",
                  "</div>",
                  "<div align=center>",
                  "  <table border=2 cellpadding=32767 cellspacing=0 width=\"100%\">",
                  "    <tr align=left valign=bottom bgcolor=\"Blue\"> <td>",
                  "      <font color=\"#FF8000\">",
                  "        " + escapedTitle,
                  "      </font>",
                  "    </td> </tr>",
              }));
    // Song rows take the main colours and the header row the table colours, while the alignment is
    // shared.
    EXPECT_EQ(lines.at(16), "    <tr align=left valign=bottom bgcolor=\"White\"> <td>");
    EXPECT_EQ(lines.at(17), "      <font color=\"Black\">");
    EXPECT_EQ(lines.at(18), "        &lt;img src=x onerror=&quot;steal()&quot;&gt;");

    // Outside ASCII as numeric references: the exact names, shown right by any viewer.
    html.title = QString::fromUtf8("Café");
    // The last character lies beyond U+FFFF and takes two QChars. It must become a single
    // reference, 0x1D11E = 119070, and not one for each half.
    const QString name = QString::fromUtf8("Ünï € \U0001D11E");
    const QStringList refs = writeLines(Format::HTML, {entry(name, "b.mp3")}, "r.html");
    EXPECT_EQ(refs.at(3), "<title>Caf&#233;</title>");
    EXPECT_EQ(refs.at(18), "        &#220;n&#239; &#8364; &#119070;");
    for (const QString &line : refs)
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](QChar c) {
            return c.unicode() < 0x80;
        })) << qPrintable(line);

    html.showCaption = false;
    const QStringList noCaption = writeLines(Format::HTML, {}, "p.html");
    EXPECT_EQ(noCaption.at(6), "<div align=center>");
    EXPECT_EQ(noCaption.at(7).left(8), "  <table");
}

TEST_F(PlaylistWriterTest, LineBreaksInNamesCannotAddLines)
{
    // Each CR and each LF becomes one blank, so "\r\n" leaves two blanks and "\n" one. Left as it
    // was, the second part would stand on a line of its own and be read as a song's path.
    const SongEntry e = entry("Title\r\n/etc/passwd\n[playlist]", "a.mp3");
    EXPECT_EQ(writeLines(Format::M3U, {e}),
              (QStringList{"#EXTM3U", "#EXTINF:0,Title  /etc/passwd [playlist]", e.fileName}));
}

TEST_F(PlaylistWriterTest, FailuresKeepThePreviousFile)
{
    const QString target = tree.file("keep.pls", "previous content\r\n");
    std::vector<SongEntry> many;
    // With names of 1000 characters, 2000 entries need about 2 MB, far more than the 64 KiB
    // allowed below.
    const SongEntry one = entry(QString(1000, QLatin1Char('n')), "a.mp3");
    for (int i = 0; i < 2000; ++i)
        many.push_back(one);

    // A file size limit stands in for a full disk: the write fails part way.
    struct rlimit old
    {
    };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write fails with EFBIG instead
    // and the writer can report it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so an ordinary user may raise the soft
    // one again afterwards.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    PlaylistWriter writer(Format::PLS);
    // The limit holds for the whole process, so just this call runs under it, and the limit and
    // the signal handler are put back before the first check.
    const PlaylistWriter::Result result = writer.write(target, many);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, PlaylistWriter::Result::WriteFailed);
    // The real reason, not "Unknown error": the write short at the limit is carried on, and the
    // next one says why it failed.
    EXPECT_EQ(writer.errorString(), QString::fromLocal8Bit(std::strerror(EFBIG)));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "previous content\r\n");
    // The complete folder listing shows that no half-written temporary file stays behind.
    EXPECT_EQ(QDir(tree.path()).entryList(QDir::Files), (QStringList{"a.mp3", "keep.pls"}));

    // A missing folder is an open error and not a write error, and the writer must not create the
    // folder.
    EXPECT_EQ(writer.write(tree.path("no/such/folder/x.pls"), many),
              PlaylistWriter::Result::OpenFailed);
    EXPECT_FALSE(QFileInfo::exists(tree.path("no")));
}

TEST_F(PlaylistWriterTest, DevicesFifosAndFoldersAreNeverReplaced)
{
    const std::vector<SongEntry> one{entry("A", "a.mp3")};
    const QString fifo = tree.path("pipe.m3u");
    // Opening a FIFO for writing normally waits for a reader, and there is none here, so the
    // target must be recognised before such an open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linkToFifo = tree.path("link-to-pipe.m3u");
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));
    const QString linkToNull = tree.path("null.m3u");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), linkToNull));
    // FIFO and device are each tried directly and through a link, since the kind of the link's
    // target is what counts.
    for (const QString &target :
         {fifo, linkToFifo, linkToNull, QStringLiteral("/dev/null"), tree.dir("folder.m3u")}) {
        SCOPED_TRACE(qPrintable(target));
        PlaylistWriter writer(Format::M3U);
        EXPECT_EQ(writer.write(target, one), PlaylistWriter::Result::NotRegularFile);
    }
    // The refusal alone is not enough: the FIFO must still be a FIFO, the links must still lead to
    // the same places, and /dev/null must still be a character device.
    EXPECT_EQ(QFileInfo(fifo).symLinkTarget(), QString());
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QFileInfo(linkToFifo).symLinkTarget(), fifo);
    EXPECT_EQ(QFileInfo(linkToNull).symLinkTarget(), QStringLiteral("/dev/null"));
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // A link to a regular file is written through, and stays a link.
    const QString real = tree.file("real.m3u", "old");
    const QString linkToReal = tree.path("link-to-real.m3u");
    ASSERT_TRUE(QFile::link(real, linkToReal));
    PlaylistWriter writer(Format::M3U);
    EXPECT_EQ(writer.write(linkToReal, one), PlaylistWriter::Result::Written);
    // Renaming a new file over the link would leave a regular file in its place, and the real file
    // would keep "old".
    EXPECT_EQ(QFileInfo(linkToReal).symLinkTarget(), real);
    QFile f(real);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("#EXTM3U\r\n"));
}

TEST_F(PlaylistWriterTest, AFolderWithoutRoomForATemporaryFileIsWrittenInPlace)
{
    // Root may create files whatever the folder's permissions say, so locking the folder has an
    // effect only for an ordinary user.
    RUN_AS_UNPRIVILEGED_USER();
    const std::vector<SongEntry> one{entry("A", "a.mp3")};
    const QByteArray written =
        "#EXTM3U\r\n#EXTINF:0,A\r\n" + one.front().fileName.toUtf8() + "\r\n";
    // A shorter file grows; a longer one is cut to the new text.
    const QString grows = tree.file("locked/list.m3u", "old");
    const QString shrinks = tree.file("locked/long.m3u", QByteArray(4096, 'x'));
    // Without write permission on the folder no file can be created or renamed in it, but the
    // existing files can still be opened and changed. They have to be created before this.
    ASSERT_TRUE(
        QFile::setPermissions(tree.path("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    PlaylistWriter writer(Format::M3U);
    EXPECT_EQ(writer.write(grows, one), PlaylistWriter::Result::Written);
    EXPECT_EQ(writer.write(shrinks, one), PlaylistWriter::Result::Written);
    // Writing in place needs an existing file; a new name in the locked folder cannot be created.
    EXPECT_EQ(writer.write(tree.path("locked/new.m3u"), one), PlaylistWriter::Result::OpenFailed);

    // Full: the new size is reserved before a byte changes, so the old list stays whole.
    std::vector<SongEntry> many(3000, entry(QString(100, QLatin1Char('n')), "b.mp3"));
    PlaylistWriter::Result full = PlaylistWriter::Result::Written;
    {
        // Each entry needs more than 110 bytes, so 3000 of them go far beyond 45 KiB. The block
        // ends the limit before the checks, which is why the result is declared outside.
        const FileSizeLimit limit(45 * 1024);
        full = writer.write(grows, many);
    }
    EXPECT_EQ(full, PlaylistWriter::Result::WriteFailed);
    EXPECT_EQ(writer.errorString(), QString::fromLocal8Bit(std::strerror(EFBIG)));

    // Removing the files requires write permission on the folder, so the temporary tree could not
    // be cleared without this.
    QFile::setPermissions(tree.path("locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const QString &name : {grows, shrinks}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // For the first file this covers the failed write as well: it still has the text of the
        // earlier, successful one. The second shows that nothing is left of the 4096 bytes.
        EXPECT_EQ(f.readAll(), written) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(tree.path("locked/new.m3u")));
}

TEST_F(PlaylistWriterTest, ExportsReadBack)
{
    // Names with commas, equals signs, a leading blank (kept by M3U), non-ASCII text; files with
    // blanks and "=" in their names.
    std::vector<SongEntry> entries{entry("Artist - Song, Part 2", "a b/1.mp3"),
                                   entry("x=y \u00e9\u4e2d", "c=d.mp3"), entry("7", "7.mp3")};
    const SongEntry lead = entry(" lead", "lead.mp3");
    // The order matters: the M3U round adds the entry with the leading blank, and the PLS round
    // takes the same entry off again.
    for (Format format : {Format::M3U, Format::PLS}) {
        if (format == Format::M3U)
            entries.push_back(lead);
        else
            entries.pop_back(); // PLS values are trimmed
        const QString path = tree.path(format == Format::M3U ? "back.m3u" : "back.pls");
        PlaylistWriter writer(format);
        ASSERT_EQ(writer.write(path, entries), PlaylistWriter::Result::Written);
        SongLists lists;
        QString last;
        PlaylistReader reader(lists, prompts, last);
        // Reading tags could replace the names from the playlist, and those names are what is
        // compared here.
        reader.setUseId3Tags(false);
        ASSERT_EQ(reader.ReadPlaylist(path, true), PlaylistReader::Result::Done);
        ASSERT_EQ(lists.available().count(), int(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(lists.available().at(int(i)).songName, entries[i].songName) << i;
            EXPECT_EQ(lists.available().at(int(i)).fileName, entries[i].fileName) << i;
        }
        EXPECT_EQ(last, path);
    }
}

TEST_F(PlaylistWriterTest, RelativeNamesForSongsAtOrBelowThePlaylistsFolder)
{
    // In turn: in the playlist's folder, below it, in a neighbouring folder, and in one whose path
    // merely starts with the same letters. The first two get relative names, the others keep full
    // paths.
    const std::vector<SongEntry> entries{
        entry("here", "lists/a.mp3"), entry("below", "lists/sub/b.mp3"),
        entry("beside", "other/c.mp3"), entry("prefix", "listsX/d.mp3")};
    for (Format format : {Format::M3U, Format::PLS}) {
        const QString path = tree.path(format == Format::M3U ? "lists/rel.m3u" : "lists/rel.pls");
        PlaylistWriter writer(format);
        writer.setRelativeNames(true);
        ASSERT_EQ(writer.write(path, entries), PlaylistWriter::Result::Written);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // The separator is what stands directly before a name, a line break in M3U and "=" in PLS.
        // Searching for it together with "a.mp3" proves that the name starts there and is not the
        // end of a full path.
        const QString sep = format == Format::M3U ? QStringLiteral("\r\n") : QStringLiteral("=");
        EXPECT_TRUE(text.contains(sep + QStringLiteral("a.mp3\r\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(sep + QStringLiteral("sub/b.mp3\r\n")));
        EXPECT_TRUE(text.contains(sep + tree.path("other/c.mp3") + QStringLiteral("\r\n")));
        EXPECT_TRUE(text.contains(sep + tree.path("listsX/d.mp3") + QStringLiteral("\r\n")))
            << "a folder whose name only begins alike is not below";

        // Read back from elsewhere, the names still lead to the songs.
        const QString before = QDir::currentPath();
        // From this folder "a.mp3" leads nowhere, so the reader has to resolve names against the
        // playlist's folder and not the current one.
        ASSERT_TRUE(QDir::setCurrent(tree.path("other")));
        SongLists lists;
        QString last;
        PlaylistReader reader(lists, prompts, last);
        reader.setUseId3Tags(false);
        const auto result = reader.ReadPlaylist(path, true);
        // The current folder belongs to the whole process, so it is put back before an assertion
        // can leave the test.
        QDir::setCurrent(before);
        ASSERT_EQ(result, PlaylistReader::Result::Done);
        ASSERT_EQ(lists.available().count(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(lists.available().at(i).fileName, entries[std::size_t(i)].fileName) << i;
    }
}

TEST_F(PlaylistWriterTest, RelativeNamesThatBeginWithAHashAreNoComments)
{
    // Other players skip every M3U line that begins with "#"; PLS values are no comments.
    const std::vector<SongEntry> entries{entry("hash", "lists/#hash.mp3"),
                                         entry("deep", "lists/sub/#deep.mp3"),
                                         entry("plain", "lists/#sub/x.mp3")};
    for (Format format : {Format::M3U, Format::PLS}) {
        const QString path = tree.path(format == Format::M3U ? "lists/rel.m3u" : "lists/rel.pls");
        PlaylistWriter writer(format);
        writer.setRelativeNames(true);
        ASSERT_EQ(writer.write(path, entries), PlaylistWriter::Result::Written);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
        QStringList names;
        for (const QString &line : lines) {
            // Reads the list as a strict player would, skipping each line that begins with "#",
            // even where it could be a song.
            if (format == Format::M3U && !line.isEmpty() && !line.startsWith(QLatin1Char('#')))
                names << line;
            if (format == Format::PLS && line.startsWith(QLatin1String("File")))
                names << line.mid(line.indexOf(QLatin1Char('=')) + 1);
        }
        // Only a name that itself begins with "#" gets "./" in M3U; "sub/#deep.mp3" needs none, as
        // its "#" comes later.
        EXPECT_EQ(names, format == Format::M3U
                             ? (QStringList{"./#hash.mp3", "sub/#deep.mp3", "./#sub/x.mp3"})
                             : (QStringList{"#hash.mp3", "sub/#deep.mp3", "#sub/x.mp3"}));

        SongLists lists;
        QString last;
        PlaylistReader reader(lists, prompts, last);
        reader.setUseId3Tags(false);
        ASSERT_EQ(reader.ReadPlaylist(path, true), PlaylistReader::Result::Done);
        ASSERT_EQ(lists.available().count(), 3);
        // The added "./" must be gone after reading, since the full paths are compared as plain
        // strings.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(lists.available().at(i).fileName, entries[std::size_t(i)].fileName) << i;
    }
}

} // namespace
