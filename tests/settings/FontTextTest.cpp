/*
 * Checks the conversion between a font setting and its text of semicolon-separated fields, and the
 * conversion of colour numbers to QColor. Reading works on a value that already exists and changes
 * only the fields the text gives properly, so the tests begin from a known value and compare every
 * field afterwards, also when reading fails. Writing is checked against an exact text and by
 * reading that text back.
 */
#include "settings/FontText.h"

#include <gtest/gtest.h>

namespace {

// Sets each property explicitly, so the results don't depend on the platform's default font, and a
// field that a text leaves alone is recognised by these values.
FontValue start()
{
    FontValue v;
    v.font.setFamily("Sans");
    v.font.setPointSize(8);
    v.font.setBold(false);
    v.font.setItalic(false);
    v.font.setUnderline(false);
    v.font.setStrikeOut(false);
    v.color = SystemColor::WindowText;
    return v;
}

struct FontCase
{
    const char *name;
    const char *text;
    bool ok;
    qint32 color;
    int size;
    bool bold, italic, underline, strikeOut;
    const char *family;
};

// GoogleTest finds this through the argument's type, so it has to stay in the same namespace as
// FontCase.
void PrintTo(const FontCase &c, std::ostream *os)
{
    *os << c.name << " \"" << c.text << '"';
}

class TextToFontTest : public ::testing::TestWithParam<FontCase>
{
};

TEST_P(TextToFontTest, AppliesFieldByField)
{
    const FontCase &c = GetParam();
    FontValue v = start();
    EXPECT_EQ(TextToFont(QString::fromUtf8(c.text), v), c.ok);
    EXPECT_EQ(v.color, c.color);
    EXPECT_EQ(v.font.pointSize(), c.size);
    EXPECT_EQ(v.font.bold(), c.bold);
    EXPECT_EQ(v.font.italic(), c.italic);
    EXPECT_EQ(v.font.underline(), c.underline);
    EXPECT_EQ(v.font.strikeOut(), c.strikeOut);
    EXPECT_EQ(v.font.family(), QString::fromUtf8(c.family));
}

constexpr qint32 WT = SystemColor::WindowText;

// The fields are colour, size, bold, italic, underline, strike-out and family. "$FF" is read as
// hexadecimal 255. Leading blanks and a plus sign are accepted, but "5 " with a trailing blank is
// no integer and leaves the colour as it was. A size of 0 or a style of 2 changes nothing either.
// "Arial" alone is no number for the first six fields, so only the family changes.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextToFontTest,
    ::testing::Values(
        FontCase{"full", "-2147483640;12;1;0;0;0;Arial", true, WT, 12, true, false, false, false,
                 "Arial"},
        FontCase{"nameOnly", "Arial", true, WT, 8, false, false, false, false, "Arial"},
        FontCase{"allStyles", "$FF; 10;0;1;1;1; Courier New ", true, 255, 10, false, true, true,
                 true, "Courier New"},
        FontCase{"signedAndBlanks", "+255;  +9;1;1;0;0;Mono", true, 255, 9, true, true, false,
                 false, "Mono"},
        // The last field is given again to the later field numbers, the name included.
        FontCase{"fewerFields", "255;10", true, 255, 10, false, false, false, false, "10"},
        FontCase{"lastFieldOne", "0;1", true, 0, 1, true, true, true, true, "1"},
        FontCase{"emptyName", "1;9;0;0;0;0;", false, 1, 9, false, false, false, false, "Sans"},
        FontCase{"emptyNameField", "1;9;0;0;0;0;;x", true, 1, 9, false, false, false, false,
                 "Sans"},
        FontCase{"nameCutAtSemicolon", "1;9;0;0;0;0;Foo;Bar", true, 1, 9, false, false, false,
                 false, "Foo"},
        FontCase{"trailingBlankIsNoInteger", "5 ;7 ;0;0;0;0;A", true, WT, 8, false, false, false,
                 false, "A"},
        FontCase{"zeroSizeLeavesSize", "5;0;2;2;2;2;A", true, 5, 8, false, false, false, false,
                 "A"},
        FontCase{"hugeNumbers", "99999999999;$1FFFFFFFF;0;0;0;0;A", true, WT, 8, false, false,
                 false, false, "A"},
        FontCase{"empty", "   ", false, WT, 8, false, false, false, false, "Sans"},
        FontCase{"onlySemicolons", ";;;", false, WT, 8, false, false, false, false, "Sans"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(TextToFont, FailedTextKeepsWhatItChangedSoTheNextTextInheritsIt)
{
    FontValue chain = start();
    EXPECT_TRUE(TextToFont("-2147483640;14;1;0;0;0;Arial", chain));
    // The family is empty, so the result is false, yet colour 255 and size 20 have been applied.
    // Bold, still on from the first text, survives this one and the next.
    EXPECT_FALSE(TextToFont("255;20;", chain));
    EXPECT_EQ(chain.color, 255);
    EXPECT_EQ(chain.font.pointSize(), 20);
    EXPECT_TRUE(TextToFont("Courier", chain));
    EXPECT_EQ(chain.font.family(), "Courier");
    EXPECT_TRUE(chain.font.bold());
}

TEST(FontToText, WritesSevenFieldsThatReadBack)
{
    FontValue v = start();
    v.color = 0x00123456;
    v.font.setPointSize(11);
    v.font.setItalic(true);
    v.font.setStrikeOut(true);
    v.font.setFamily("DejaVu Sans");
    // The colour is written in decimal: 0x123456 is 1193046.
    EXPECT_EQ(FontToText(v), "1193046;11;0;1;0;1;DejaVu Sans");
    FontValue back = start();
    ASSERT_TRUE(TextToFont(FontToText(v), back));
    EXPECT_EQ(back.color, v.color);
    EXPECT_EQ(back.font.pointSize(), 11);
    EXPECT_TRUE(back.font.italic());
    EXPECT_FALSE(back.font.bold());
    EXPECT_TRUE(back.font.strikeOut());
    EXPECT_EQ(back.font.family(), "DejaVu Sans");
}

// Red sits in the lowest byte and blue in the third, so QColor(1, 2, 3) becomes 0x00030201. Alpha
// is dropped when a colour is turned into a number. System colours are negative numbers and give
// no QColor by themselves; resolveColor takes them from the palette.
TEST(Colours, RgbIsBgrLaidOutAndSystemColoursAreNotApplied)
{
    EXPECT_EQ(colorFromValue(0x000000FF), QColor(255, 0, 0));
    EXPECT_EQ(colorFromValue(0x00FF0000), QColor(0, 0, 255));
    EXPECT_EQ(colorFromValue(SystemColor::Navy), QColor(0, 0, 128));
    EXPECT_EQ(colorToValue(QColor(1, 2, 3)), 0x00030201);
    EXPECT_EQ(colorToValue(QColor(255, 255, 255, 10)), 0x00FFFFFF);
    EXPECT_EQ(colorFromValue(SystemColor::ButtonFace), std::nullopt);
    EXPECT_EQ(colorFromValue(-1), std::nullopt);
    EXPECT_EQ(SystemColor::ButtonFace, -2147483633);
    EXPECT_EQ(SystemColor::WindowText, -2147483640);
    EXPECT_EQ(SystemColor::Window, -2147483643);

    QPalette palette;
    // Two different colours show which palette role was read.
    palette.setColor(QPalette::Base, QColor(1, 1, 1));
    palette.setColor(QPalette::Button, QColor(2, 2, 2));
    EXPECT_EQ(resolveColor(SystemColor::Window, palette), QColor(1, 1, 1));
    EXPECT_EQ(resolveColor(SystemColor::ButtonFace, palette), QColor(2, 2, 2));
    EXPECT_EQ(resolveColor(0x000000FF, palette), QColor(255, 0, 0));
}

} // namespace
