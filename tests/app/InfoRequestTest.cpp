#include "base/InfoRequest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Only the whole command line asks, and a file of that name found as a playlist would be wins.
TEST(InfoRequestTest, AsksOnlyAsTheWholeCommandLineAndWhenNoSuchFileIsFound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath("bin") + "/";
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("cwd")));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.filePath("cwd")));

    const struct
    {
        QStringList args;
        InfoRequest::Kind kind;
    } plain[] = {
        {{"--version"}, InfoRequest::Version},
        {{"--help"}, InfoRequest::Help},
        {{}, InfoRequest::None},
        {{"--version", "--help"}, InfoRequest::None},
        {{"list.m3u", "--version"}, InfoRequest::None},
        {{"--Version"}, InfoRequest::None},
        {{"-h"}, InfoRequest::None},
    };
    for (const auto &c : plain)
        EXPECT_EQ(InfoRequest::of(c.args, program), c.kind) << c.args.join(' ').toStdString();

    // A folder of that name is no playlist: still an answer.
    ASSERT_TRUE(QDir().mkdir("--version"));
    EXPECT_EQ(InfoRequest::of({"--version"}, program), InfoRequest::Version);
    ASSERT_TRUE(QDir().rmdir("--version"));
    // A file in the current folder or the program folder opens.
    QFile inCurrent("--help");
    ASSERT_TRUE(inCurrent.open(QIODevice::WriteOnly));
    inCurrent.close();
    EXPECT_EQ(InfoRequest::of({"--help"}, program), InfoRequest::None);
    QFile inProgram(program + "--version");
    ASSERT_TRUE(inProgram.open(QIODevice::WriteOnly));
    inProgram.close();
    EXPECT_EQ(InfoRequest::of({"--version"}, program), InfoRequest::None);

    QDir::setCurrent(previous);
}

} // namespace
