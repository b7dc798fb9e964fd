#include "base/FileNames.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The parts are placed on both sides of an eight-unit boundary, where the scan goes on to the
// next block, and past the last full block.
TEST(FileNames, CleanAbsoluteWhereverThePartsFall)
{
    const struct
    {
        const char16_t *path;
        bool clean;
    } cases[] = {
        {u"/a", true},
        {u"/", false},
        {u"a/b", false},
        {u"/a/", false},
        {u"/abcdef/gh", true},
        {u"/abcdef//gh", false},
        {u"/abcdefg//h", false},
        {u"/abcdefg/./h", false},
        {u"/abcdefg/../h", false},
        {u"/abcdefg/.h/..i", true},
        {u"/abcdefghijklmno/.", false},
        {u"/abcdefghijklmno/..", false},
        {u"/abcdefghijklmn/...", true},
        {u"/abcdefghijklmnop/q/r", true},
        {u"/abcdefghijklmnop/q//r", false},
        {u"/M\u00fcsic/\U0001F3B5/song.mp3", true},
        {u"/M\u00fcsic/\U0001F3B5/./song.mp3", false},
    };
    for (const auto &c : cases) {
        const QString path = QString::fromUtf16(c.path);
        EXPECT_EQ(FileNames::isCleanAbsolute(path), c.clean) << path.toStdString();
        // A clean name is what Qt makes of it, too.
        if (c.clean) {
            EXPECT_EQ(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), path);
        }
    }
}

} // namespace
