/*
 * Checks how a path from the settings or the user becomes a real file or folder, and how a chosen
 * file becomes text for the settings. Each test works in a temporary tree with a program folder,
 * its "lists" folder and a separate current folder, so the result shows where a name was found.
 * resolve() rewrites the path it is given and reports the kind of hit; settingsForm() and
 * chooserStart() return new text. The current folder belongs to the whole process, so it is
 * changed before each test and restored after it.
 */
#include "base/ResolvePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ResolvePathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The closing slash matters, because the tests append names to this string directly.
        program = dir.filePath("jukebox") + "/";
        ASSERT_TRUE(QDir().mkpath(program + "lists"));
        ASSERT_TRUE(QDir().mkpath(dir.filePath("cwd")));
        // Saved before the change, so that TearDown can leave the temporary folder before it is
        // deleted.
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.filePath("cwd")));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    static void touch(const QString &path)
    {
        QFile f(path);
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir;
    QString program;
    QString previous;
};

TEST_F(ResolvePathTest, FindsFilesInTheCurrentFolderFirstThenTheProgramFolder)
{
    touch(program + "lists/a.m3u");
    // Blanks around the name, backslashes and a leading backslash must all be coped with. The "x"
    // shows that resolve() empties the second argument itself.
    QString path = "  \\lists\\a.m3u ", rest = "x";
    EXPECT_EQ(ResolvePath::resolve(path, rest, program), ResolvePath::File);
    EXPECT_EQ(path, program + "lists/a.m3u");
    EXPECT_TRUE(rest.isEmpty());

    touch(dir.filePath("cwd/a.m3u"));
    path = "a.m3u";
    EXPECT_EQ(ResolvePath::resolve(path, rest, program), ResolvePath::File);
    EXPECT_EQ(path, dir.filePath("cwd/a.m3u"));

    path = "lists";
    EXPECT_EQ(ResolvePath::resolve(path, rest, program), ResolvePath::Folder);
    EXPECT_EQ(path, program + "lists");
}

TEST_F(ResolvePathTest, FallsBackToTheRootFolder)
{
    // "\tmp" relative to the drive root is /tmp here.
    QString path = "\\" + QDir::tempPath().mid(1), rest;
    EXPECT_EQ(ResolvePath::resolve(path, rest, program), ResolvePath::Folder);
    EXPECT_EQ(path, QDir::tempPath());
}

TEST_F(ResolvePathTest, NothingFoundLeavesThePathAlone)
{
    // Blanks, a missing file and a null string give the same result, and the path is not even
    // trimmed: three blanks stay three blanks.
    for (const QString &input : {QString("   "), QString("nowhere/x.m3u"), QString()}) {
        QString path = input, rest;
        EXPECT_EQ(ResolvePath::resolve(path, rest, program), ResolvePath::Nothing)
            << input.toStdString();
        EXPECT_EQ(path, input);
    }
}

TEST_F(ResolvePathTest, BarSeparatesTwoAlternatives)
{
    touch(program + "player");
    // A doubled bar counts as one. The two halves are looked up separately, here a file and a
    // folder.
    for (const QString &input : {QString("player|lists"), QString("player||lists")}) {
        QString path = input, rest;
        EXPECT_EQ(ResolvePath::resolve(path, rest, program), ResolvePath::Alternatives);
        EXPECT_EQ(path, program + "player");
        EXPECT_EQ(rest, program + "lists");
    }
}

} // namespace

namespace {

TEST_F(ResolvePathTest, ChosenPlaylistIsStoredBelowTheProgramFolderAndReadBack)
{
    touch(program + "lists/a.m3u");
    const QString upper = dir.filePath("JUKEBOX") + "/";
    ASSERT_TRUE(QDir().mkpath(upper));
    touch(upper + "b.m3u");
    const struct
    {
        QString chosen;
        QString stored;
    } cases[] = {
        {program + "lists/a.m3u", "\\lists/a.m3u"},
        {program + "lists/../lists/a.m3u", "\\lists/a.m3u"},
        // Names differing only in letter case are other files here.
        {upper + "b.m3u", upper + "b.m3u"},
        {dir.filePath("cwd/c.m3u"), dir.filePath("cwd/c.m3u")},
    };
    for (const auto &c : cases) {
        // The path is cleaned before the program folder is cut off, so "lists/../lists/a.m3u" is
        // stored as "\lists/a.m3u".
        const QString stored = ResolvePath::settingsForm(c.chosen, program);
        EXPECT_EQ(stored, c.stored) << c.chosen.toStdString();
        EXPECT_FALSE(stored.contains(':'));
    }
    // Created only now, since settingsForm() had to manage without the file while resolve() needs
    // it.
    touch(dir.filePath("cwd/c.m3u"));
    for (const auto &c : cases) {
        QString path = c.stored, rest;
        EXPECT_EQ(ResolvePath::resolve(path, rest, program), ResolvePath::File)
            << c.stored.toStdString();
        // Canonical paths are compared because one chosen name still contains "..".
        EXPECT_EQ(QFileInfo(path).canonicalFilePath(), QFileInfo(c.chosen).canonicalFilePath());
    }
}

TEST_F(ResolvePathTest, ChooserStartsAtTheStoredFileOrTheProgramFolder)
{
    touch(program + "lists/a.m3u");
    EXPECT_EQ(ResolvePath::chooserStart(" \\lists\\a.m3u ", program), program + "lists/a.m3u");
    EXPECT_EQ(ResolvePath::chooserStart("lists/a.m3u", program), program + "lists/a.m3u");
    EXPECT_EQ(ResolvePath::chooserStart("", program), program);
    EXPECT_EQ(ResolvePath::chooserStart("\\lists\\gone.m3u", program), program);
    // A full name does not preset the chooser.
    EXPECT_EQ(ResolvePath::chooserStart(program + "lists/a.m3u", program), program);
}

} // namespace
