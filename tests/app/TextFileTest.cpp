#include "app/TextFile.h"

#include <gtest/gtest.h>

namespace {

TEST(TextFile, DecodesUtf8ElseWindows1252AndStripsTheBom)
{
    EXPECT_EQ(TextFile::decode("\xEF\xBB\xBF#EXTM3U"), "#EXTM3U");
    EXPECT_EQ(TextFile::decode("Caf\xC3\xA9"), QString::fromUtf8("Café"));
    EXPECT_EQ(TextFile::decode("Caf\xE9 \x80"), QString::fromUtf8("Café €"));
}

TEST(TextFile, SplitsOnEveryLineEnd)
{
    EXPECT_EQ(TextFile::splitLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(TextFile::splitLines("a\r\n\r\nb\r\n"), (QStringList{"a", "", "b"}));
    EXPECT_TRUE(TextFile::splitLines("").isEmpty());
}

TEST(TextFile, Windows1252RoundTripsAndMarksWhatItCannotHold)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(TextFile::encodeWindows1252(TextFile::decodeWindows1252(all)), all);
    EXPECT_EQ(TextFile::encodeWindows1252(QString::fromUtf8("€ Ω")), QByteArray("\x80 ?"));
}

} // namespace
