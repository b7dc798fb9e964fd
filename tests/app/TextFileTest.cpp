#include "base/TextFile.h"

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

} // namespace
