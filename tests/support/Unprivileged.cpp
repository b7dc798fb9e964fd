/*
 * Lets a test that proves nothing as root run again as the user nobody. For any other user the
 * function returns at once and the test body goes on. As root it starts this same program through
 * setpriv, limited to the current test, and turns the child's outcome into expectations of the
 * parent. In the child the same call meets a user who is not root, which ends the recursion.
 */
#include "Unprivileged.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

Privilege rerunAsUnprivilegedUser()
{
    if (::geteuid() != 0)
        return Privilege::Unprivileged;
    const passwd *nobody = ::getpwnam("nobody");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // A nobody with user id 0 would leave the child root, and it would start children without end.
    if (!nobody || nobody->pw_uid == 0 || setpriv.isEmpty())
        return Privilege::NoMeans;

    // Null outside a running test, so this function has to be called from a test body.
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter =
        QStringLiteral("--gtest_filter=%1.%2")
            .arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()));
    QTemporaryDir home;
    EXPECT_TRUE(home.isValid());
    // The child must be able to write here: its TMPDIR, HOME and working directory all point to
    // this folder.
    EXPECT_EQ(::chown(QFile::encodeName(home.path()).constData(), nobody->pw_uid, nobody->pw_gid),
              0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), home.path());
    env.insert(QStringLiteral("HOME"), home.path());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(home.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv,
                {QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                 QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
                 QStringLiteral("--"), QCoreApplication::applicationFilePath(), filter});
    EXPECT_TRUE(child.waitForStarted(-1));
    child.waitForFinished(-1);
    const QByteArray output = child.readAll();
    std::fputs(output.constData(), stdout);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "the test failed as user nobody";
    // A skip in the child would leave the behaviour untested.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << "the test did not run as nobody";
    return Privilege::RanInChild;
}
