// vplinq-mpeginfo's whole output over a mixed folder tree, compared byte for byte with the output
// recorded in tests/fixtures/mpeg/mpeginfo-output.{txt,json}: tags with quotes, backslashes,
// control and non-ASCII characters, odd file names (also one that is not UTF-8), files that
// are empty, too short or hold no frames, a directory (it gets no fields), a FIFO, links, a
// missing file and relative names. "@DIR@" in the recorded output stands for the folder the tree is made in,
// "@LABEL@" for its file system's label.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray kTool = VPLINQ_BIN_DIR "/vplinq-mpeginfo";
const QString kFixtures = QStringLiteral(VPLINQ_FIXTURES "/mpeg/");

struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
};

// Arguments as raw bytes, so a name that is not UTF-8 reaches the tool as it is.
ToolRun runTool(const std::vector<QByteArray> &args, const QByteArray &cwd)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        if (::chdir(cwd.constData()) != 0)
            ::_exit(126);
        std::vector<char *> argv{const_cast<char *>(kTool.constData())};
        for (const QByteArray &a : args)
            argv.push_back(const_cast<char *>(a.constData()));
        argv.push_back(nullptr);
        ::execv(kTool.constData(), argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    ToolRun r;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        r.out.append(buffer, n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// By the name's bytes: one of the names is not UTF-8.
bool writeAll(const QByteArray &path, const QByteArray &data)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    return ::close(fd) == 0 && written;
}

// An MPEG 1 Layer III stream with an ID3v1 tag made of the given field bytes.
QByteArray withTag(QByteArray audio, const QByteArray &title, const QByteArray &artist,
                   const QByteArray &album, const QByteArray &year, const QByteArray &comment,
                   char track, char genre)
{
    auto field = [](QByteArray b, int size) { return b.leftJustified(size, '\0', true); };
    audio += "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) +
             field(comment, 28) + '\0' + track + genre;
    return audio;
}

class MpegInfoOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_dir = QFile::encodeName(QDir(m_tmp.path()).canonicalPath());
        const QByteArray cbr = readAll(kFixtures + "cbr128-stereo-44k.mp3");
        ASSERT_FALSE(cbr.isEmpty());
        ASSERT_EQ(::mkdir(path("a"), 0755), 0);
        ASSERT_EQ(::mkdir(path("b"), 0755), 0);
        for (const char *name :
             {"both-tags.mp3", "cbr128-stereo-44k.mp3", "id3v1-only.mp3", "id3v2-picture.mp3",
              "layer2-192k.mp2", "mpeg2-cbr-22k.mp3", "mpeg2-vbr-16k-mono.mp3",
              "mpeg25-cbr-8k-mono.mp3", "vbr-xing-44k.mp3"}) {
            const QByteArray data = readAll(kFixtures + name);
            ASSERT_FALSE(data.isEmpty()) << name;
            make(QByteArray("a/") + name, data);
        }
        // Tag texts a formatter must escape or convert: quote, backslash, controls, DEL,
        // Windows-1252 letters and signs, a byte the page leaves undefined.
        make("a/specials.mp3",
             withTag(cbr, "say \"hi\" \\ back", "tab\there\x01\x1f", "caf\xe9 \x80 \x81 \x7f end",
                     "19\x9f", "\xff\xfe\xa0", 3, char(200)));
        make("a/trailing blanks.mp3",
             withTag(cbr, "Title   ", QByteArray("Artist\0hidden", 13), "", "    ", "c", 0, 12));
        make("a/we\"ird\\name.mp3", cbr);
        make("a/caf\xe9.mp3", cbr); // not UTF-8
        make("a/empty.mp3", "");
        make("a/five.mp3", QByteArray("\xff\xfb\x90\x64\x00", 5));
        make("a/junk.mp3", QByteArray(3000, 'x'));
        make("b/other.mp3", cbr);
        ASSERT_EQ(::mkdir(path("a/folder.mp3"), 0755), 0);
        ASSERT_EQ(::mkfifo(path("a/pipe.mp3"), 0644), 0);
        ASSERT_EQ(::symlink("cbr128-stereo-44k.mp3", path("a/link.mp3")), 0);
        ASSERT_EQ(::symlink("gone.mp3", path("a/dangling.mp3")), 0);
    }

    QByteArray path(const QByteArray &relative) const { return m_dir + '/' + relative; }

    void make(const QByteArray &relative, const QByteArray &data)
    {
        ASSERT_TRUE(writeAll(path(relative), data)) << relative.constData();
        // Fixed times, so FileDate is part of the recorded output; each file its own.
        const timespec times[2] = {{1700000000, 0}, {1700000000 + m_files++, 123456789}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path(relative).constData(), times, 0), 0);
    }

    std::vector<QByteArray> arguments() const
    {
        std::vector<QByteArray> args;
        // Runs of one folder (read through its listing from the second file on), a change
        // of folder and back, and names the listing does not vouch for.
        for (const char *name : {"both-tags.mp3",
                                 "cbr128-stereo-44k.mp3",
                                 "id3v1-only.mp3",
                                 "id3v2-picture.mp3",
                                 "layer2-192k.mp2",
                                 "mpeg2-cbr-22k.mp3",
                                 "mpeg2-vbr-16k-mono.mp3",
                                 "mpeg25-cbr-8k-mono.mp3",
                                 "vbr-xing-44k.mp3",
                                 "specials.mp3",
                                 "trailing blanks.mp3",
                                 "we\"ird\\name.mp3",
                                 "caf\xe9.mp3",
                                 "empty.mp3",
                                 "five.mp3",
                                 "junk.mp3",
                                 "folder.mp3",
                                 "pipe.mp3",
                                 "link.mp3",
                                 "dangling.mp3",
                                 "missing.mp3"})
            args.push_back(path(QByteArray("a/") + name));
        args.push_back(path("b/other.mp3"));
        args.push_back(path("a/cbr128-stereo-44k.mp3"));
        args.push_back(m_dir + "/b/../a/id3v1-only.mp3");
        args.push_back(m_dir + "//a/./specials.mp3");
        args.push_back("a/both-tags.mp3"); // relative to the working folder
        args.push_back("a/nothing-here.mp3");
        return args;
    }

    QByteArray expected(const QString &recorded) const
    {
        QByteArray text = readAll(kFixtures + recorded);
        const QString label = QStorageInfo(QFile::decodeName(m_dir)).name().left(20);
        return text.replace("@DIR@", m_dir).replace("@LABEL@", label.toUtf8());
    }

    QTemporaryDir m_tmp;
    QByteArray m_dir;
    int m_files = 0;
};

TEST_F(MpegInfoOutputTest, TextAndJsonMatchTheRecordedOutputByteForByte)
{
    for (const bool json : {false, true}) {
        std::vector<QByteArray> args = arguments();
        if (json)
            args.insert(args.begin(), "--json");
        const ToolRun r = runTool(args, m_dir);
        EXPECT_EQ(r.exitCode, 1); // some files are not valid
        const QByteArray want = expected(json ? "mpeginfo-output.json" : "mpeginfo-output.txt");
        ASSERT_FALSE(want.isEmpty());
        EXPECT_EQ(r.out.toStdString(), want.toStdString()) << (json ? "--json" : "text");
    }
}

} // namespace
