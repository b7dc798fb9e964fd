// The program itself, ended by the signals a session sends: it writes what closing writes (the
// layout keys, a plain password as its hash), though Exit is protected, and ends normally.
#include "base/SingleInstance.h"
#include "settings/IniFile.h"
#include "settings/PasswordHash.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

TEST(SessionEnd, SigtermAndSigintWriteTheSettingsAndEndTheProgram)
{
    for (const int number : {SIGTERM, SIGINT}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("runtime"));
        const QString ini = dir.filePath("VPlinq.ini");
        {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(
                "[Pw]\r\nPassword=secret\r\nExit=1\r\n[Main]\r\nsingleinstance=1\r\nstate=0\r\n");
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.path());
        program.start(QStringLiteral(VPLINQ_BIN_DIR "/vplinq"), {});
        ASSERT_TRUE(program.waitForStarted(30000));
        // Its signal handlers are in place before the window makes the single-instance socket.
        const QString socket =
            dir.filePath("runtime/" + QFileInfo(SingleInstance::serverName()).fileName());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 30000)) << number;

        ASSERT_EQ(::kill(pid_t(program.processId()), number), 0);
        ASSERT_TRUE(program.waitForFinished(30000)) << number;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << number;
        EXPECT_EQ(program.exitCode(), 0) << number;
        IniFile written(ini);
        ASSERT_TRUE(written.load());
        const QString password = written.readString("Pw", "Password", QString());
        EXPECT_TRUE(PasswordHash::isHashForm(password)) << number;
        EXPECT_TRUE(PasswordHash::matches("secret", password)) << number;
        for (const char *key : {"left", "top", "width", "height", "flatmemo"})
            EXPECT_TRUE(written.contains("Main", QLatin1String(key))) << key << " " << number;
        EXPECT_TRUE(written.contains("Playing", "Random")) << number;
    }
}

// A session bus whose socket takes connections and never answers (a bus daemon that hangs):
// the window starts, reads its command line's playlist, and ends on SIGTERM all the same.
TEST(SessionEnd, ASessionBusThatNeverAnswersHoldsNeitherTheStartNorTheEnd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("runtime"));
    const QByteArray busPath = QFile::encodeName(dir.filePath("bus"));
    const int bus = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(bus, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(std::size_t(busPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, busPath.constData(), std::size_t(busPath.size()));
    ASSERT_EQ(::bind(bus, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(bus, 16), 0); // connections wait in the backlog, never accepted

    const QString playlist = dir.filePath("start.m3u");
    {
        QFile f(playlist);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#EXTM3U\n");
    }
    const QString ini = dir.filePath("VPlinq.ini");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Playing]\r\nAutoopenPlaylistSave=1\r\n[Main]\r\nsingleinstance=1\r\n");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QString::fromLocal8Bit(busPath));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(VPLINQ_BIN_DIR "/vplinq"), {playlist});
    ASSERT_TRUE(program.waitForStarted(30000));
    const QString socket =
        dir.filePath("runtime/" + QFileInfo(SingleInstance::serverName()).fileName());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 30000));

    // The first activation starts the connect to the bus, loads the decoder library and reads
    // the playlist; the end writes the playlist as the one to open next time only when that
    // read happened. A window held by the bus gets to neither, nor to its end.
    const QString maps = QStringLiteral("/proc/%1/maps").arg(program.processId());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile f(maps);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("libmpegdll.so");
        },
        30000));
    ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    IniFile written(ini);
    ASSERT_TRUE(written.load());
    EXPECT_EQ(written.readString("Playing", "AutoopenPlaylist", QString()), playlist);
    ::close(bus);
}

} // namespace
