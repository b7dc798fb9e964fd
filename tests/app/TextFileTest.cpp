/*
 * Checks three ways of turning bytes of uncertain encoding into text: whole in memory, line by
 * line from a descriptor, and as a bounded start for display. The in-memory decode and split are
 * pinned to literal results first, then serve as the reference for the line reader at its chunk
 * boundaries. The bounded read gets small files with a 16-byte limit, then its default limit on a
 * huge file. Files are temporary and made by each test, so no order between tests matters.
 */
#include "base/TextFile.h"
#include "base/MemoText.h"
#include "base/TextLineReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(TextFile, DecodesEachLineAsUtf8ElseWindows1252)
{
    EXPECT_EQ(TextFile::decode("\xEF\xBB\xBF#EXTM3U"), "#EXTM3U");
    EXPECT_EQ(TextFile::decode("Caf\xC3\xA9"), QString::fromUtf8("Café"));
    // E9 before a space is not valid UTF-8, so the whole line falls back to Windows-1252, where 80
    // is the euro sign; in Latin-1 it would be a control character.
    EXPECT_EQ(TextFile::decode("Caf\xE9 \x80"), QString::fromUtf8("Café €"));
    // One Latin-1 line leaves the UTF-8 lines around it alone; line ends stay as they are.
    EXPECT_EQ(TextFile::decode("\xC3\xA9t\xC3\xA9\r\nCaf\xE9\n\xE2\x82\xAC\r\xE9"),
              QString::fromUtf8("été\r\nCafé\n€\ré"));
    // UTF-16 by its byte-order mark.
    EXPECT_EQ(TextFile::decode(QByteArray("\xFF\xFE"
                                          "C\0\xE9\0\n\0\xAC\x20",
                                          10)),
              QString::fromUtf8("Cé\n€"));
    EXPECT_EQ(TextFile::decode(QByteArray("\xFE\xFF\0C\0\xE9", 6)), QString::fromUtf8("Cé"));
}

TEST(TextFile, SplitsOnEveryLineEnd)
{
    EXPECT_EQ(TextFile::splitLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    // A line end closes a line rather than opening another: the doubled one gives an empty line,
    // the last one adds nothing.
    EXPECT_EQ(TextFile::splitLines("a\r\n\r\nb\r\n"), (QStringList{"a", "", "b"}));
    EXPECT_TRUE(TextFile::splitLines("").isEmpty());
}

QStringList readLines(const QByteArray &bytes, QString *error = nullptr)
{
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    file.write(bytes);
    // The reader goes straight to the descriptor, so QFile's buffer must be written out first.
    // That leaves the file offset at the end, and the reader has to find the first byte itself.
    file.flush();
    TextLineReader reader(file.handle());
    QStringList lines;
    while (reader.next())
        lines << reader.text();
    if (error)
        *error = reader.errorString();
    return lines;
}

TEST(TextLineReader, GivesTheSameLinesAsTheWholeFileDecoded)
{
    // Line ends and multi-byte characters across the reader's 64 KiB chunks, at every offset
    // around the boundary.
    constexpr int chunk = 1 << 16;
    for (int shift = -3; shift <= 3; ++shift) {
        for (const QByteArray &end : {QByteArray("\r\n"), QByteArray("\r"), QByteArray("\n")}) {
            // The line end starts at offset chunk + shift - 1. With shift 0, "\r\n" has its \r at
            // 65535, the last byte of one chunk, and its \n in the next; a lone \r there must not
            // swallow the C that follows.
            QByteArray bytes(chunk + shift - 1, 'a');
            bytes += end + "Caf\xC3\xA9\r\n\n\xE9t\xE9\r";
            const QStringList expected = TextFile::splitLines(TextFile::decode(bytes));
            EXPECT_EQ(readLines(bytes), expected) << shift << " " << end.toHex().constData();
        }
    }
    // Split after the mark because "\xFE" followed by an a would read as one longer hex escape.
    // The \r\n pair is one end, so the second \r closes an empty line.
    const QByteArray utf16("\xFF\xFE"
                           "a\0\r\0\n\0\r\0b\0\xE9\0\n\0",
                           16);
    EXPECT_EQ(readLines(utf16), (QStringList{"a", "", QString::fromUtf8("bé")}));
    EXPECT_EQ(readLines(QByteArray("\xFE\xFF\0x\0\n\0y", 8)), (QStringList{"x", "y"}));
    EXPECT_EQ(readLines("\xEF\xBB\xBF"
                        "a\nb\n"),
              (QStringList{"a", "b"}));
    EXPECT_TRUE(readLines("").isEmpty());
}

TEST(TextLineReader, OverLongLinesReadAsEmptyAndCostNoMemory)
{
    const QByteArray longLine(TextLineReader::maxLineBytes + 5, 'x');
    // An over-long line still holds its place, even unterminated at the end of the file, so the
    // lines after it keep their numbers.
    EXPECT_EQ(readLines("a\n" + longLine + "\nb\n" + longLine), (QStringList{"a", "", "b", ""}));
    // The limit does not count the line end: exactly maxLineBytes bytes plus \n come back whole.
    const QByteArray justFits(TextLineReader::maxLineBytes, 'y');
    EXPECT_EQ(readLines(justFits + "\n"), QStringList{QString::fromLatin1(justFits)});
}

TEST(TextLineReader, ReadErrorsEndTheLinesAndAreNamed)
{
    // Reading descriptor -1 fails. next() returns false just as at a normal end, so only failed()
    // tells the two apart.
    TextLineReader reader(-1);
    EXPECT_FALSE(reader.next());
    EXPECT_TRUE(reader.failed());
    EXPECT_FALSE(reader.errorString().isEmpty());
}

// The memo shows a bounded start of its file: a cut ends at a line end, or else between
// characters, and says that the rest is not shown.
TEST(MemoText, ReadsABoundedStartOfTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto file = [&](const char *name, const QByteArray &bytes) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    const QString rest = MemoText::restNotShown(16);
    EXPECT_TRUE(rest.contains("16 bytes")) << rest.toStdString();
    // Worked with the limit of 16: "lines" is cut inside its second line and falls back to the 12
    // bytes through the first \r\n. In "characters" the a and seven pairs take 15 bytes, and the
    // half pair left over is dropped. In "utf-16" the mark uses 2 bytes, which leaves seven
    // letters.
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool cut;
        QString text;
    } cases[] = {
        {"fits", "one\r\ntw\xC3\xB6\r\n", false, QString::fromUtf8("one\r\ntw\xC3\xB6\r\n")},
        {"exactly", QByteArray(16, 'x'), false, QString(16, 'x')},
        {"lines", "first line\r\nsecond line\r\n", true, "first line\r\n" + rest},
        {"one line", QByteArray(17, 'x'), true, QString(16, 'x') + "\n" + rest},
        // Eight two-byte characters fill the limit; the ninth must not be cut in two.
        {"characters", QByteArray("a") + QByteArray("\xC3\xA9").repeated(9), true,
         "a" + QString(7, QChar(0xE9)) + "\n" + rest},
        {"utf-16", QByteArray("\xFF\xFE") + QByteArray("a\0", 2).repeated(9), true,
         QString(7, 'a') + "\n" + rest},
    };
    for (const auto &c : cases) {
        const MemoText::Text shown = MemoText::read(file(c.name, c.bytes), 16);
        EXPECT_TRUE(shown.read) << c.name;
        EXPECT_EQ(shown.cut, c.cut) << c.name;
        EXPECT_EQ(shown.text, c.text) << c.name;
    }

    // An unbroken line is shown as lines of at most MaxLineChars, whole characters each.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The smile is two QChars, and the limit falls between them. The break comes after the pair,
    // and an added break does not count as a cut.
    const QString longLine = QString(MemoText::MaxLineChars - 1, 'a') + smile + "b";
    const MemoText::Text broken = MemoText::read(file("long", (longLine + "\r\nc").toUtf8()));
    EXPECT_FALSE(broken.cut);
    EXPECT_EQ(broken.text, QString(MemoText::MaxLineChars - 1, 'a') + smile + "\nb\r\nc");

    // A sparse file of 2 GiB is read no further than the limit.
    const QString sparse = file("sparse", "");
    ASSERT_EQ(::truncate(QFile::encodeName(sparse).constData(), off_t(2) << 30), 0);
    const MemoText::Text start = MemoText::read(sparse);
    EXPECT_TRUE(start.cut);
    // The zero bytes form one unbroken line, so a break follows each MaxLineChars characters, the
    // last one standing before the note. The sum holds only while DefaultLimit is a multiple of
    // MaxLineChars.
    EXPECT_EQ(start.text.size(), MemoText::DefaultLimit +
                                     MemoText::DefaultLimit / MemoText::MaxLineChars +
                                     MemoText::restNotShown(MemoText::DefaultLimit).size());
    EXPECT_TRUE(start.text.endsWith("\n" + MemoText::restNotShown(MemoText::DefaultLimit)));

    // Nothing to show, and no wait on a FIFO.
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A plain blocking open would wait here for a writer that never comes, so a regression shows
    // as a hang, not as a failed check.
    EXPECT_FALSE(MemoText::read(fifo).read);
    EXPECT_FALSE(MemoText::read(dir.filePath("none")).read);
    EXPECT_FALSE(MemoText::read(dir.path()).read);
}

} // namespace
