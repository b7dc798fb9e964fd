/*
 * Checks IniFile, which keeps an INI text in memory, answers typed reads from it and edits single
 * lines of it. Most tests go through fromBytes and need no disk; the last three use load and save
 * in a temporary folder. Reading and writing are each described by a table of byte strings that
 * one parameterised test runs through. The write test also reads its own result back, so both
 * sides must agree on the line a key lives in.
 */
#include "settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

IniFile fromBytes(const QByteArray &bytes)
{
    IniFile ini;
    ini.setContents(bytes);
    return ini;
}

struct ReadCase
{
    const char *name;
    QByteArray file;
    const char *section;
    const char *key;
    // nullopt means the key was not found; an empty string means it was found with nothing behind
    // the equals sign.
    std::optional<QString> text;  // readString
    // nullopt also when the key has a text that is no whole 32-bit number, such as "12abc".
    std::optional<qint32> number; // readInteger
};

// GoogleTest finds this by argument type; without it a failing case would be printed as the raw
// bytes of the struct.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniReadTest : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(IniReadTest, ReadsTheKeysValue)
{
    const ReadCase &c = GetParam();
    const IniFile ini = fromBytes(c.file);
    EXPECT_EQ(ini.readString(QString::fromLatin1(c.section), QString::fromLatin1(c.key)), c.text);
    EXPECT_EQ(ini.readInteger(QString::fromLatin1(c.section), QString::fromLatin1(c.key)),
              c.number);
}

// 131 is odd, so i * 131 + 7 modulo 256 runs through all 256 byte values before it repeats. 4096
// rounds give each of them 16 times, line breaks, brackets and zero bytes included.
QByteArray garbage()
{
    QByteArray g;
    for (int i = 0; i < 4096; ++i)
        g.append(char((i * 131 + 7) & 0xFF));
    return g;
}

// Hex digits may fill all 32 bits, so 0x8000000F (2147483663) becomes 2147483663 - 4294967296 =
// -2147483633, while the decimal 2147483648 is one past the largest value and gives no number.
// With repeated sections the search goes on into the next one of that name until the key turns up.
// Text that is not valid UTF-8 is taken as Windows-1252, where FC is ü and 80 is €. The last case
// passes its length, 8 + 9 + 8 = 25, because the zero byte would otherwise end the string early.
INSTANTIATE_TEST_SUITE_P(
    Files, IniReadTest,
    ::testing::Values(
        ReadCase{"caseAndBlanks", "[ main ]\r\n  LEFT  =  12  \r\n", "Main", "left", "12", 12},
        ReadCase{"hexLower", "[Main]\r\nleft=0x3C\r\n", "Main", "left", "0x3C", 60},
        ReadCase{"hexUpperX", "[Main]\r\nleft=0X3c\r\n", "Main", "left", "0X3c", 60},
        ReadCase{"hexAllBits", "[Style]\r\nc=0x8000000F\r\n", "Style", "c", "0x8000000F",
                 -2147483633},
        ReadCase{"negative", "[Style]\r\nc=-2147483640\r\n", "Style", "c", "-2147483640",
                 -2147483640},
        ReadCase{"trailingJunk", "[Main]\r\nleft=12abc\r\n", "Main", "left", "12abc", std::nullopt},
        ReadCase{"decimalOverflow", "[Main]\r\nleft=2147483648\r\n", "Main", "left", "2147483648",
                 std::nullopt},
        ReadCase{"hexTooLong", "[Main]\r\nleft=0x100000000\r\n", "Main", "left", "0x100000000",
                 std::nullopt},
        ReadCase{"bareHexPrefix", "[Main]\r\nleft=0x\r\n", "Main", "left", "0x", std::nullopt},
        ReadCase{"emptyValue", "[Main]\r\nleft=\r\n", "Main", "left", "", std::nullopt},
        ReadCase{"valueWithEquals", "[Pw]\r\nPassword=a=b\r\n", "Pw", "Password", "a=b",
                 std::nullopt},
        ReadCase{"firstDuplicateKeyWins", "[Main]\r\nleft=1\r\nleft=2\r\n", "Main", "left", "1", 1},
        ReadCase{"firstDuplicateSectionWins", "[Main]\r\nleft=1\r\n[Main]\r\nleft=2\r\n", "Main",
                 "left", "1", 1},
        ReadCase{"keyOnlyInSecondDuplicate", "[Main]\r\ntop=1\r\n[MAIN]\r\nleft=2\r\n", "Main",
                 "left", "2", 2},
        ReadCase{"keyBeforeAnySection", "left=5\r\n[Main]\r\n", "Main", "left", std::nullopt,
                 std::nullopt},
        ReadCase{"otherSection", "[Style]\r\nleft=5\r\n", "Main", "left", std::nullopt,
                 std::nullopt},
        ReadCase{"linesWithoutEquals", "[Main]\r\njunk line\r\n left 5\r\nleft=7\r\n", "Main",
                 "left", "7", 7},
        ReadCase{"lfOnly", "[Main]\nx=1\nleft=8\n", "Main", "left", "8", 8},
        ReadCase{"crOnly", "[Main]\rx=1\rleft=9", "Main", "left", "9", 9},
        ReadCase{"byteOrderMark", "\xEF\xBB\xBF[Main]\r\nleft=3\r\n", "Main", "left", "3", 3},
        ReadCase{"utf8", "[Playing]\r\nAutoopenPlaylist=/m/Gr\xC3\xBCn.m3u\r\n", "Playing",
                 "AutoopenPlaylist", QString::fromUtf8("/m/Grün.m3u"), std::nullopt},
        ReadCase{"windows1252", "[Playing]\r\nAutoopenPlaylist=/m/Gr\xFCn \x80.m3u\r\n", "Playing",
                 "AutoopenPlaylist", QString::fromUtf8("/m/Grün €.m3u"), std::nullopt},
        ReadCase{"garbageThenSection", garbage() + "\r\n[Main]\r\nleft=4\r\n", "Main", "left", "4",
                 4},
        ReadCase{"nulBytes", QByteArray("[Main]\r\nle\0ft=1\r\nleft=6\r\n", 25), "Main", "left",
                 "6", 6}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(IniFile, BooleansAreIntegersAndFallBackToTheDefault)
{
    // 2 and -1 both count as true, and 0x0 is 0. The text of c is no number, so it is read with
    // both defaults to show that the answer comes from the default.
    const IniFile ini = fromBytes("[Main]\r\na=2\r\nb=0\r\nc=yes\r\nd=-1\r\ne=0x0\r\n");
    EXPECT_TRUE(ini.readBool("Main", "a", false));
    EXPECT_FALSE(ini.readBool("Main", "b", true));
    EXPECT_TRUE(ini.readBool("Main", "c", true));
    EXPECT_FALSE(ini.readBool("Main", "c", false));
    EXPECT_TRUE(ini.readBool("Main", "d", false));
    EXPECT_FALSE(ini.readBool("Main", "e", true));
    EXPECT_TRUE(ini.readBool("Main", "missing", true));
}

TEST(IniFile, LongLinesAreCutTo1023CharactersAndLaterKeysStillRead)
{
    // The megabyte stands in a value, in a line without an equals sign and in a section header
    // that is never closed. Random is still found under Playing, so the unclosed header starts no
    // new section.
    const QByteArray mb(1 << 20, 'x');
    const IniFile ini = fromBytes("[Playing]\r\nAutoopenPlaylist=" + mb + "\r\n" + mb + "\r\n[" +
                                  mb + "\r\nRandom=0\r\n");
    const std::optional<QString> v = ini.readString("Playing", "AutoopenPlaylist");
    ASSERT_TRUE(v);
    // The limit counts the value alone; the 17 characters of "AutoopenPlaylist=" do not come off
    // it.
    EXPECT_EQ(v->size(), 1023);
    EXPECT_EQ(ini.readBool("Playing", "Random", true), false);
}

TEST(IniFile, CutNeverSplitsACharacter)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB5"); // two UTF-16 units
    // 1022 + 2 = 1024 units, one too many. A cut at 1023 would keep half of the surrogate pair, so
    // the whole emoji goes and 1022 units remain.
    QString value = QString(1022, u'a') + emoji;
    const IniFile ini = fromBytes("[S]\r\nk=" + value.toUtf8() + "\r\n");
    EXPECT_EQ(ini.readString("S", "k"), QString(1022, u'a'));
}

// Writing changes one line, or adds one, and leaves every other byte as it was.
struct WriteCase
{
    const char *name;
    QByteArray before;
    const char *section;
    const char *key;
    const char *value;
    QByteArray after;
};

void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniWriteTest : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(IniWriteTest, ChangesOnlyTheKeyLine)
{
    const WriteCase &c = GetParam();
    IniFile ini = fromBytes(c.before);
    ini.writeString(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                    QString::fromUtf8(c.value));
    EXPECT_EQ(ini.contents(), c.after);
    EXPECT_EQ(ini.readString(QString::fromLatin1(c.section), QString::fromLatin1(c.key)),
              QString::fromUtf8(c.value));
}

// A written line takes the caller's spelling of the key, no blanks around the equals sign, and
// CRLF even in a file that uses LF. A new key goes before the blank lines that close its section,
// and a last line without a line break gets one before a section is appended. The value is encoded
// like the file: ä fits Windows-1252 as E4, but ♪ does not, so the whole file turns into UTF-8 and
// its old FC becomes C3 BC.
INSTANTIATE_TEST_SUITE_P(
    Files, IniWriteTest,
    ::testing::Values(
        WriteCase{"replaceKeepsNeighbours",
                  "; comment \t\n[Main]\r\n LEFT = 1 \r\ntop=2\n\xFF odd\r\n", "Main", "left", "60",
                  "; comment \t\n[Main]\r\nleft=60\r\ntop=2\n\xFF odd\r\n"},
        WriteCase{"newKeyAfterLastNonBlankLine", "[Main]\r\ntop=2\r\n\r\n[Style]\r\nx=1\r\n",
                  "main", "left", "60", "[Main]\r\ntop=2\r\nleft=60\r\n\r\n[Style]\r\nx=1\r\n"},
        WriteCase{"newKeyInEmptySection", "[Pw]\n[Main]", "Pw", "Exit", "0",
                  "[Pw]\nExit=0\r\n[Main]"},
        WriteCase{"newSectionAppended", "[Main]\r\ntop=2", "Playing", "Random", "0",
                  "[Main]\r\ntop=2\r\n[Playing]\r\nRandom=0\r\n"},
        WriteCase{"emptyFile", "", "Main", "left", "1", "[Main]\r\nleft=1\r\n"},
        WriteCase{"keepsByteOrderMark", "\xEF\xBB\xBF[Main]\r\nleft=1\r\n", "Main", "left", "2",
                  "\xEF\xBB\xBF[Main]\r\nleft=2\r\n"},
        WriteCase{"windows1252StaysWindows1252", "[Playing]\r\nx=Gr\xFCn\r\n", "Playing",
                  "AutoopenPlaylist", "/m/\xC3\xA4.m3u",
                  "[Playing]\r\nx=Gr\xFCn\r\nAutoopenPlaylist=/m/\xE4.m3u\r\n"},
        WriteCase{"windows1252BecomesUtf8WhenItMust", "[Playing]\r\nx=Gr\xFCn\r\n", "Playing",
                  "AutoopenPlaylist", "/m/\xE2\x99\xAA.m3u",
                  "[Playing]\r\nx=Gr\xC3\xBCn\r\nAutoopenPlaylist=/m/\xE2\x99\xAA.m3u\r\n"},
        WriteCase{"duplicateSectionsWriteWhereReadFinds", "[Main]\r\ntop=1\r\n[main]\r\nleft=2\r\n",
                  "Main", "left", "3", "[Main]\r\ntop=1\r\n[main]\r\nleft=3\r\n"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(IniFile, ValueWithALineBreakIsRefused)
{
    IniFile ini = fromBytes("[Main]\r\n");
    // Written as it stands, the value would open a [Pw] section with an empty password. The
    // refusal comes before any edit: not even [Playing] has been added.
    EXPECT_THROW(ini.writeString("Playing", "AutoopenPlaylist", "a\r\n[Pw]\r\nPassword="),
                 std::invalid_argument);
    EXPECT_EQ(ini.contents(), QByteArray("[Main]\r\n"));
}

TEST(IniFile, SaveWritesAndLoadReadsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("VPlinq.ini");
    IniFile ini(path);
    // There is no file yet: load reports false, and the object can still be filled and saved.
    EXPECT_FALSE(ini.load());
    ini.writeInteger("Main", "left", -5);
    ini.writeBool("Playing", "Random", true);
    ini.save();

    IniFile again(path);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.readInteger("Main", "left", 0), -5);
    EXPECT_TRUE(again.readBool("Playing", "Random", false));
    EXPECT_EQ(again.contents(), QByteArray("[Main]\r\nleft=-5\r\n[Playing]\r\nRandom=1\r\n"));
}

TEST(IniFile, FailedWriteThrowsAnErrorNamingTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file in a folder that does not exist, and a "file" that is a folder.
    for (const QString &path : {dir.filePath("missing/VPlinq.ini"), dir.path()}) {
        IniFile ini(path);
        ini.writeInteger("Main", "left", 1);
        try {
            ini.save();
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const IniFileError &e) {
            EXPECT_EQ(e.fileName(), path);
            EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos)
                << e.what();
        }
    }
}

} // namespace

namespace {

TEST(IniFile, SaveKeepsALinkedFileLinkedAndItsPermissions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("real.ini");
    const QString link = dir.filePath("VPlinq.ini");
    {
        // The block closes the file, so its bytes are written out before load reads them.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Main]\r\nleft=1\r\n");
    }
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    // The settings path is the link and the data sits in its target. Putting a new file in place
    // of the link would leave real.ini at its old value, which the checks below would show.
    ASSERT_TRUE(QFile::link(target, link));

    IniFile ini(link);
    ASSERT_TRUE(ini.load());
    ini.writeInteger("Main", "left", 2);
    ini.save();

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    IniFile back(target);
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.readInteger("Main", "left", 0), 2);
    // The file was limited to its owner; a save must not give group or others read or write
    // access.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_EQ(QFile::permissions(target) & others, QFile::Permissions());
    EXPECT_TRUE(QFile::permissions(target) & QFile::WriteOwner);
}

} // namespace
