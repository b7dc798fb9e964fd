#include "base/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString kProbe = QStringLiteral(VPLINQ_BIN_DIR "/singleinstance_probe");
const QString kProgram = QStringLiteral(VPLINQ_BIN_DIR "/vplinq");

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path()); // a socket folder of this test's own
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

    QProcess *start(const QString &program, const QStringList &args, const QString &cwd = {})
    {
        auto *p = new QProcess;
        started.push_back(p);
        p->setProcessEnvironment(env);
        if (!cwd.isEmpty())
            p->setWorkingDirectory(cwd);
        p->start(program, args);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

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

    QTemporaryDir runtime;
    QProcessEnvironment env;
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
    ASSERT_TRUE(QFileInfo::exists(socket));
    EXPECT_EQ(QFile::permissions(socket) &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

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
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(socket) && t.elapsed() < 10000)
        QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(socket));

    QProcess *second = start(kProgram, {"some playlist.m3u"}, cwd.path());
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(second->waitForFinished(5000));
    EXPECT_LT(took.elapsed(), 2000);
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    QFile f(iniPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), ini);
}

} // namespace
