/*
 * Runs the settings write done at exit on ini files in a temporary folder and reads the files
 * back. Each run gets two paths, a flag for keeping the stored layout, a function that supplies
 * the current layout, the layout as stored, and the volume. The tests show which keys are written,
 * when a missing file may be created, and what remains after a write fails.
 */
#include "settings/ExitWrite.h"
#include "settings/IniFile.h"
#include "settings/PasswordHash.h"

#include "ScriptedPrompts.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ExitWriteTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with paths in a
    // folder that was never made.
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // Returns nothing because ASSERT macros need a void function; read() returns a value and so
    // uses EXPECT. The file is closed when f goes out of scope, before the code under test opens
    // it.
    void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QByteArray read(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // The left edge of 11 differs from the 1 stored in the test files, so reading the key back
    // tells whether the layout was written.
    static ExitLayout layout()
    {
        ExitLayout now;
        now.normalGeometry = QRect(11, 22, 640, 480);
        now.splitter1 = 250;
        return now;
    }

    QTemporaryDir root;
    ScriptedPrompts prompts;
};

TEST_F(ExitWriteTest, LayoutKeysOnlyForStartsThatDoNotKeepThemTheVolumeAlways)
{
    for (const bool keepsLayout : {false, true}) {
        const QString ini = root.filePath(keepsLayout ? "keep.ini" : "write.ini");
        write(ini, "[Pw]\r\nPassword=plain\r\n[Main]\r\nleft=1\r\n");
        StoredLayout stored;
        stored.left = 1;
        int asked = 0;
        ExitWrite::run(
            {ini, root.filePath("user/VPlinq.ini")}, keepsLayout,
            [&] {
                // Counts the calls: the current layout must not even be asked for when the start
                // keeps the stored one.
                ++asked;
                return layout();
            },
            stored, 40, prompts);
        IniFile file(ini);
        file.load();
        EXPECT_EQ(asked, keepsLayout ? 0 : 1);
        EXPECT_EQ(file.readInteger("Main", "left"), keepsLayout ? 1 : 11);
        EXPECT_EQ(file.readInteger("Linux", "volume"), 40);
        EXPECT_TRUE(PasswordHash::isHashForm(*file.readString("Pw", "Password")))
            << "no clear text left behind, whatever the start state";
        // The first path exists, so the second is not used and its folder is not created.
        EXPECT_FALSE(QFileInfo::exists(root.filePath("user")));
    }
    EXPECT_EQ(prompts.count(), 0);
}

TEST_F(ExitWriteTest, OnlyTheUsersOwnFileIsMadeWhenMissing)
{
    const QString user = root.filePath("config/VPlinq/VPlinq.ini");
    StoredLayout stored;
    // Beside the program: never made.
    ExitWrite::run({root.filePath("VPlinq.ini"), user}, false, layout, stored, 100, prompts);
    EXPECT_FALSE(QFileInfo::exists(root.filePath("VPlinq.ini")));
    // A maximized or full-screen start makes none either.
    ExitWrite::run({user, user}, true, layout, stored, 100, prompts);
    EXPECT_FALSE(QFileInfo::exists(user));

    // Both paths are the same here, which makes the missing file the user's own. Only with the
    // layout flag off is it created, along with its folders.
    ExitWrite::run({user, user}, false, layout, stored, 100, prompts);
    ASSERT_TRUE(QFileInfo::exists(user));
    // The new folder must not be readable by other users.
    EXPECT_EQ(QFileInfo(QFileInfo(user).absolutePath()).permissions() & QFile::ReadOther,
              QFile::Permissions());
    EXPECT_TRUE(read(user).contains("splitter1=250"));
    EXPECT_EQ(prompts.count(), 0);
}

TEST_F(ExitWriteTest, AFailedWriteIsReportedOnceAndLeavesTheFileAsItWas)
{
    RUN_AS_UNPRIVILEGED_USER();
    const QString folder = root.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString ini = folder + "/VPlinq.ini";
    write(ini, "[Main]\r\nleft=1\r\n");
    // The file is read-only and its folder takes no new entries, so neither writing in place nor
    // putting a new file in its place can succeed. An administrator account would get past both,
    // hence the unprivileged user above.
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    prompts.answer(Prompts::Ok);
    StoredLayout stored;
    stored.left = 1;
    ExitWrite::run({ini, root.filePath("user.ini")}, false, layout, stored, 40, prompts);
    // Restored before the checks, so the temporary folder can be removed even if one of them
    // fails.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(prompts.count(), 1) << "the volume is not tried again after the layout failed";
    EXPECT_EQ(prompts.last().title, "Error");
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Error);
    EXPECT_EQ(read(ini), "[Main]\r\nleft=1\r\n");
    EXPECT_EQ(stored.left, 1) << "the stored layout stays as it was";
}

} // namespace
