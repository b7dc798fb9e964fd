#include "base/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>

#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kProbe = QStringLiteral(VPLINQ_BIN_DIR "/singleinstance_probe");
// May be absent from a build, so the tests that use it look for the file first and skip without
// it.
const QString kProgram = QStringLiteral(VPLINQ_BIN_DIR "/vplinq");

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path()); // a socket folder of this test's own
        env.insert("XDG_CONFIG_HOME", runtime.path() + "/config"); // no settings of the user's
        env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    void TearDown() override
    {
        for (QProcess *p : started) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
            delete p;
        }
    }

    // Starts a process with the current env and returns a pointer that TearDown deletes, so
    // callers must not. An empty cwd leaves the child in the test's own working directory.
    QProcess *start(const QString &program, const QStringList &args, const QString &cwd = {})
    {
        auto *p = new QProcess;
        // Listed before it is started, so that TearDown also deletes a process that failed to
        // start.
        started.push_back(p);
        p->setProcessEnvironment(env);
        if (!cwd.isEmpty())
            p->setWorkingDirectory(cwd);
        p->start(program, args);
        // EXPECT and not ASSERT, because ASSERT returns void and this function has a result.
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    // Collects output in slices of up to 100 ms until line turns up anywhere in it, or ms runs
    // out. What was read is dropped on return, including text after the match, so a later call
    // sees just newer output.
    static bool waitForLine(QProcess *p, const QByteArray &line, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        QByteArray seen;
        while (t.elapsed() < ms) {
            p->waitForReadyRead(100);
            seen += p->readAllStandardOutput();
            if (seen.contains(line))
                return true;
        }
        return false;
    }

    // Everything p has printed by the time until holds for it (or 10 s have passed).
    static QByteArray outputUntil(QProcess *p, const std::function<bool(const QByteArray &)> &until)
    {
        QByteArray seen;
        (void)QTest::qWaitFor(
            [&] {
                p->waitForReadyRead(50);
                seen += p->readAllStandardOutput();
                return until(seen);
            },
            10000);
        return seen;
    }

    QString socketPath() const
    {
        return runtime.filePath(QStringLiteral("Vorlix-Plinq-Semaphore-%1").arg(::getuid()));
    }

    // Removed with the fixture, which is after TearDown has ended the processes using it.
    QTemporaryDir runtime;
    QProcessEnvironment env;
    // A process made without start() has to be added here too, or nothing ends it after a failed
    // ASSERT.
    std::vector<QProcess *> started;
};

TEST_F(SingleInstanceTest, SecondCopyAsksTheFirstToRestoreItself)
{
    QProcess *first = start(kProbe, {"first"});
    ASSERT_TRUE(waitForLine(first, "listening"));

    QProcess *second = start(kProbe, {"second"});
    ASSERT_TRUE(second->waitForFinished(5000));
    EXPECT_EQ(second->readAllStandardOutput().trimmed(), "other");
    EXPECT_TRUE(waitForLine(first, "restored"));

    // The socket is the user's alone.
    const QString socket = runtime.filePath(QFileInfo(SingleInstance::serverName()).fileName());
    // serverName() is evaluated in the test process, whose runtime folder is not the one the
    // probes were given. So just the file name is taken from it and joined to the test's folder.
    ASSERT_TRUE(QFileInfo::exists(socket));
    // Masks out the owner's bits: what remains must be empty, so neither group nor others may read
    // or write.
    EXPECT_EQ(QFile::permissions(socket) &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(SingleInstanceTest, FilesReachTheRunningCopyOnlyAsRegularFiles)
{
    // The folder, the missing file and the relative name must be dropped, while the song, given
    // twice, must arrive twice. The space in its name shows that a name is not split on the way.
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString song = files.filePath("a song.mp3");
    {
        QFile f(song);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(files.path()).mkdir("folder"));
    QProcess *first = start(kProbe, {"first"});
    ASSERT_TRUE(waitForLine(first, "listening"));

    QProcess *second = start(kProbe, {"second", files.filePath("folder"), song,
                                      files.filePath("gone.mp3"), "relative.mp3", song});
    ASSERT_TRUE(second->waitForFinished(5000));
    EXPECT_EQ(second->readAllStandardOutput().trimmed(), "other");
    QByteArray seen;
    // Three lines are awaited, one "restored" and two "file" lines. The exact comparison below
    // then also catches an extra line that came with them, and a wrong order.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            first->waitForReadyRead(50);
            seen += first->readAllStandardOutput();
            return seen.count("\n") >= 3;
        },
        5000));
    const QByteArray name = QFile::encodeName(song);
    EXPECT_EQ(seen, "restored\nfile " + name + "\nfile " + name + "\n");
}

// Whatever a client of the user's own sends, the running copy goes on and still serves others.
TEST_F(SingleInstanceTest, MalformedOrHugeMessagesLeaveTheRunningCopyServing)
{
    QProcess *first = start(kProbe, {"first"});
    ASSERT_TRUE(waitForLine(first, "listening"));
    // The explicit length 21 is 8 bytes for "restore", 8 for "files 5", each with its line end,
    // and 5 for "/etc" with its NUL. Without it the literal would stop at the NUL, which would
    // then be missing from the message.
    const QList<QByteArray> messages{
        "nonsense\n", QByteArray(256 * 1024, 'r'), "restore\nfiles 99999999999\n",
        // A folder (passed over), then a flood after the end of the message.
        QByteArray("restore\nfiles 5\n/etc\0", 21) + QByteArray(32 * 1024 * 1024, 'x'),
        "restore\nfiles 100\n/etc/pa", // ends before its names
    };
    for (const QByteArray &message : messages) {
        QLocalSocket client;
        // The socket name is spelled out with the user id instead of taken from serverName(), so a
        // change of the name makes the connection below fail.
        client.connectToServer(
            runtime.filePath(QStringLiteral("Vorlix-Plinq-Semaphore-%1").arg(::getuid())));
        ASSERT_TRUE(client.waitForConnected(5000));
        client.write(message);
        // The running copy ends the talk, or takes it all; either way this side is done.
        while (client.bytesToWrite() > 0 && client.waitForBytesWritten(5000)) {
        }
        client.disconnectFromServer();
        // disconnectFromServer() may have finished already, and waiting is only valid on a socket
        // that is not yet unconnected.
        if (client.state() != QLocalSocket::UnconnectedState)
            client.waitForDisconnected(5000);
    }
    QProcess *second = start(kProbe, {"second"});
    ASSERT_TRUE(second->waitForFinished(5000));
    EXPECT_EQ(second->readAllStandardOutput().trimmed(), "other");
    QByteArray seen;
    // Three of the five messages begin with "restore" and the second copy adds one more, which
    // makes 4. The "nonsense" line and the run of 'r' bytes are not counted on.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            first->waitForReadyRead(50);
            seen += first->readAllStandardOutput();
            return seen.count("restored") >= 4;
        },
        10000));
    // The complete names list holds just a folder and the other lists are broken, so no file may
    // be reported.
    EXPECT_FALSE(seen.contains("file ")) << seen.constData();
    EXPECT_EQ(first->state(), QProcess::Running);
}

// SIGKILL leaves no chance to clean up, so the next copy finds a socket file with nobody behind
// it. It must listen all the same, and a third copy must then reach it.
TEST_F(SingleInstanceTest, SocketOfACrashedCopyIsTakenOver)
{
    QProcess *crashed = start(kProbe, {"first"});
    ASSERT_TRUE(waitForLine(crashed, "listening"));
    ::kill(pid_t(crashed->processId()), SIGKILL); // leaves its socket file behind
    ASSERT_TRUE(crashed->waitForFinished(5000));

    QProcess *first = start(kProbe, {"first"});
    ASSERT_TRUE(waitForLine(first, "listening"));
    QProcess *second = start(kProbe, {"second"});
    ASSERT_TRUE(second->waitForFinished(5000));
    EXPECT_EQ(second->readAllStandardOutput().trimmed(), "other");
}

TEST_F(SingleInstanceTest, RealProgramSecondStartEndsAtOnceAndTouchesNoFile)
{
    if (!QFileInfo::exists(kProgram))
        GTEST_SKIP() << "the program is not built in this configuration";
    QTemporaryDir cwd;
    ASSERT_TRUE(cwd.isValid());
    // Read back byte for byte at the end, so that any rewriting of the settings shows, even one
    // that changes just the line ends.
    const QByteArray ini = "[Main]\r\nsingleinstance=1\r\nstate=0\r\n";
    const QString iniPath = cwd.filePath("VPlinq.ini");
    {
        QFile f(iniPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    QProcess *first = start(kProgram, {}, cwd.path());
    // The first copy is listening once its socket exists.
    const QString socket = runtime.filePath(QFileInfo(SingleInstance::serverName()).fileName());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 30000));

    // It ends by itself (no window, no event loop left running).
    QProcess *second = start(kProgram, {"some playlist.m3u"}, cwd.path());
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    QFile f(iniPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), ini);
}

// Copies started at the same moment: exactly one runs, every other one asked it and ended.
TEST_F(SingleInstanceTest, SimultaneousStartsLeaveExactlyOneRunning)
{
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        std::vector<QProcess *> copies;
        for (int i = 0; i < 6; ++i) {
            // start() is not used here, since it waits for each process and would spread the
            // starts out. All six are created first, then started in one tight loop.
            auto *p = new QProcess;
            started.push_back(p);
            p->setProcessEnvironment(env);
            copies.push_back(p);
        }
        for (QProcess *p : copies)
            p->start(kProbe, {"first"});
        int running = 0, others = 0;
        for (QProcess *p : copies) {
            ASSERT_TRUE(p->waitForStarted(10000));
            // A copy either ends at once as the second one, or says it listens and stays.
            QByteArray seen;
            // The loop also ends when the process does, and the read after it picks up output that
            // was still waiting then.
            while (!seen.contains("listening") && !seen.contains("other") &&
                   p->state() != QProcess::NotRunning)
                p->waitForReadyRead(100), seen += p->readAllStandardOutput();
            seen += p->readAllStandardOutput();
            if (seen.contains("listening"))
                ++running;
            else if (seen.contains("other"))
                ++others;
        }
        EXPECT_EQ(running, 1);
        EXPECT_EQ(others, 5);
        // The winner is killed and so cannot tidy up, which means the next round races for a name
        // whose last owner died. The objects stay in the list for TearDown, which passes over
        // ended processes.
        for (QProcess *p : copies) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
    }
}

TEST_F(SingleInstanceTest, RealProgramStartedSixTimesAtOnceRunsOnce)
{
    if (!QFileInfo::exists(kProgram))
        GTEST_SKIP() << "the program is not built in this configuration";
    QTemporaryDir cwd;
    ASSERT_TRUE(cwd.isValid());
    {
        QFile f(cwd.filePath("VPlinq.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Main]\r\nsingleinstance=1\r\nstate=0\r\n");
    }
    std::vector<QProcess *> copies;
    for (int i = 0; i < 6; ++i)
        copies.push_back(start(kProgram, {}, cwd.path()));
    // The copies that are not the running one end by themselves; the running one stays.
    const auto count = [&copies](QProcess::ProcessState state) {
        return std::count_if(copies.begin(), copies.end(),
                             [state](QProcess *p) { return p->state() == state; });
    };
    // qWaitFor runs the event loop, which is what lets the QProcess states change while count()
    // polls them. Five of the six must end, leaving one for the check below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return count(QProcess::NotRunning) >= 5; }, 30000));
    EXPECT_EQ(count(QProcess::Running), 1);
    for (QProcess *p : copies) {
        if (p->state() == QProcess::NotRunning) {
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0);
        }
    }
}

// Another user's folder or socket is never talked to: this copy then runs on its own.
TEST_F(SingleInstanceTest, AnotherUsersFolderOrSocketIsNotUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making files of another user needs root";
    // chown takes plain numbers, so no account of this id needs to exist.
    const uid_t nobody = 65534;

    // No XDG_RUNTIME_DIR: the runtime folder below the temporary folder, made beforehand by
    // another user who listens there.
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    // Writable by everyone with the sticky bit, as a system's shared temporary folder is.
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QString foreign = shared.filePath(QStringLiteral("runtime-root"));
    ASSERT_TRUE(QDir().mkdir(foreign));
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), nobody, nobody), 0);
    QProcessEnvironment noRuntime = env;
    noRuntime.remove("XDG_RUNTIME_DIR");
    noRuntime.insert("TMPDIR", shared.path());
    // The test process itself listens here. Changing the owner of the socket file afterwards does
    // not stop the server, so a copy that did connect would be noticed.
    QLocalServer trap;
    const QString trapName = foreign + QStringLiteral("/Vorlix-Plinq-Semaphore-%1").arg(::getuid());
    ASSERT_TRUE(trap.listen(trapName));
    ASSERT_EQ(::chown(QFile::encodeName(trapName).constData(), nobody, nobody), 0);
    // The same in the shared folder itself, where an older version looked.
    QLocalServer oldTrap;
    ASSERT_TRUE(oldTrap.listen(
        shared.filePath(QStringLiteral("Vorlix-Plinq-Semaphore-%1").arg(::getuid()))));
    // start() reads env at each call, so the processes from here on get the changed environment.
    env = noRuntime;
    QProcess *second = start(kProbe, {"second"});
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->readAllStandardOutput().trimmed(), "alone");
    // The servers accept connections from the event loop. Without this call both checks below
    // would pass even if a copy had connected.
    QCoreApplication::processEvents();
    EXPECT_FALSE(trap.hasPendingConnections());
    EXPECT_FALSE(oldTrap.hasPendingConnections());
    EXPECT_TRUE(QFileInfo::exists(trapName)); // not removed either

    // XDG_RUNTIME_DIR ours, but the socket in it belongs to another user: not asked, replaced.
    const QString ours =
        runtime.filePath(QStringLiteral("Vorlix-Plinq-Semaphore-%1").arg(::getuid()));
    QLocalServer inOurs;
    ASSERT_TRUE(inOurs.listen(ours));
    ASSERT_EQ(::chown(QFile::encodeName(ours).constData(), nobody, nobody), 0);
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    // Listening shows that the foreign socket file did not block the name. The third copy must
    // then reach this one, as its "restored" line proves.
    QProcess *first = start(kProbe, {"first"});
    ASSERT_TRUE(waitForLine(first, "listening"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(inOurs.hasPendingConnections());
    QProcess *third = start(kProbe, {"second"});
    ASSERT_TRUE(third->waitForFinished(10000));
    EXPECT_EQ(third->readAllStandardOutput().trimmed(), "other");
    EXPECT_TRUE(waitForLine(first, "restored"));
}

// A folder others may write to could hold anybody's socket under our name: not used at all.
TEST_F(SingleInstanceTest, RuntimeFolderWritableByOthersIsNotUsed)
{
    QProcess *first = start(kProbe, {"first"});
    ASSERT_TRUE(waitForLine(first, "listening"));
    const QByteArray folder = QFile::encodeName(runtime.path());
    for (const mode_t mode : {mode_t(0770), mode_t(0707), mode_t(0720), mode_t(0702)}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(folder.constData(), mode), 0);
        QProcess *second = start(kProbe, {"second"});
        ASSERT_TRUE(second->waitForFinished(10000));
        EXPECT_EQ(second->readAllStandardOutput().trimmed(), "alone");
    }
    ASSERT_EQ(::chmod(folder.constData(), 0700), 0);
    QProcess *second = start(kProbe, {"second"});
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->readAllStandardOutput().trimmed(), "other");
}

// The socket's mode is not the only guard: a peer of another user is hung up on unheard.
TEST_F(SingleInstanceTest, PeerOfAnotherUserIsRefusedWhateverTheSocketAllows)
{
    const passwd *nobody = ::getpwnam("nobody");
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (::geteuid() != 0 || !nobody || nobody->pw_uid == 0 || setpriv.isEmpty())
        GTEST_SKIP() << "speaking as another user needs root and setpriv";
    QProcess *first = start(kProbe, {"first"});
    ASSERT_TRUE(waitForLine(first, "listening"));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(socketPath()).constData(), 0777), 0);

    QProcess *stranger = start(setpriv, {QString("--reuid=%1").arg(nobody->pw_uid),
                                         QString("--regid=%1").arg(nobody->pw_gid),
                                         "--clear-groups", "--", kProbe, "knock", socketPath()});
    // Heard or not, the running copy has dealt with the knock by the time it hangs up.
    ASSERT_TRUE(stranger->waitForFinished(30000));
    EXPECT_EQ(stranger->readAllStandardOutput().trimmed(), "closed");

    QProcess *second = start(kProbe, {"second"});
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->readAllStandardOutput().trimmed(), "other");
    // The running copy's whole say since it listens.
    const QByteArray heard =
        outputUntil(first, [](const QByteArray &seen) { return seen.contains("restored"); });
    EXPECT_EQ(heard.count("restored"), 1) << heard.constData();
}

// Idle connections by the hundred, more than the running copy has descriptors: a later copy
// still gets through, and nothing waits for the idle ones to time out.
TEST_F(SingleInstanceTest, ConnectionFloodKeepsNoLaterCopyOut)
{
    const QString prlimit = QStandardPaths::findExecutable("prlimit");
    if (prlimit.isEmpty())
        GTEST_SKIP() << "no prlimit to give the running copy a small descriptor table";
    constexpr int kTable = 64;
    QProcess *first = start(prlimit, {QString("--nofile=%1:%1").arg(kTable), kProbe, "first"});
    ASSERT_TRUE(waitForLine(first, "listening"));

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath());
    ASSERT_LT(std::size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    std::vector<int> flood;
    const auto connectOne = [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            flood.push_back(fd);
            return true;
        }
        ::close(fd);
        return false;
    };
    // The queue takes a few at a time; go on as the running copy takes them.
    (void)QTest::qWaitFor(
        [&] {
            while (flood.size() < 4 * kTable && connectOne()) {
            }
            return flood.size() >= 4 * kTable;
        },
        10000);
    EXPECT_EQ(flood.size(), std::size_t(4 * kTable));

    QProcess *second = start(kProbe, {"second"});
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->readAllStandardOutput().trimmed(), "other");
    const QByteArray heard =
        outputUntil(first, [](const QByteArray &seen) { return seen.contains("restored"); });
    EXPECT_TRUE(heard.contains("restored"));
    for (const int fd : flood)
        ::close(fd);
}

} // namespace
