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

} // namespace
