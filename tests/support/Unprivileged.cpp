/*
 * Lets a test started as root run once more as the user nobody, and provides the files that run
 * needs. The parent process copies the test program and the fixtures to places nobody can reach,
 * puts the path of the fixture copy into an environment variable, and starts the program through
 * setpriv with a filter for the one test. The child passes through the same code, finds that its
 * effective user is not root, and goes on with the test body, where fixturesDir() reads that
 * variable.
 */
#include "Unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kFixturesVariable = "VPLINQ_TEST_FIXTURES";

// Copies the folder's files and subfolders into to, readable by everyone.
bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    // The copy relies on a folder being met before its contents, so that mkpath() has made the
    // parent when a file arrives. QFile::copy() does not overwrite: a target that already exists
    // ends the whole copy with false.
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target))
            return false;
    }
    return true;
}

bool openToEveryone(const QString &path, bool executable)
{
    return ::chmod(QFile::encodeName(path).constData(), executable ? 0755 : 0644) == 0;
}

} // namespace

QString fixturesDir()
{
    const QString copy = qEnvironmentVariable(kFixturesVariable);
    return copy.isEmpty() ? QStringLiteral(VPLINQ_FIXTURES) : copy;
}

QString runnableByEveryone(const QString &program)
{
    if (::geteuid() != 0)
        return program;
    // Both live until the process ends, when QTemporaryDir removes the folder. A failed copy is
    // not stored, so the next call for that program tries again.
    static QTemporaryDir folder;
    static QHash<QString, QString> copies;
    if (const auto it = copies.constFind(program); it != copies.cend())
        return *it;
    if (!folder.isValid() || !openToEveryone(folder.path(), true))
        return {};
    const QString copy = folder.filePath(QFileInfo(program).fileName());
    if (!QFile::copy(program, copy) || !openToEveryone(copy, true))
        return {};
    copies.insert(program, copy);
    return copy;
}

Privilege rerunAsUnprivilegedUser()
{
    if (::geteuid() != 0)
        return Privilege::Unprivileged;
    const passwd *nobody = ::getpwnam("nobody");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (!nobody || nobody->pw_uid == 0 || setpriv.isEmpty())
        return Privilege::NoMeans;

    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter =
        QStringLiteral("--gtest_filter=%1.%2")
            .arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()));
    // QTemporaryDir gives access to its owner alone, so nobody must own the folder to enter it and
    // write there. It is deleted when this function returns, hence the wait for the child's end
    // below.
    QTemporaryDir home;
    EXPECT_TRUE(home.isValid());
    EXPECT_EQ(::chown(QFile::encodeName(home.path()).constData(), nobody->pw_uid, nobody->pw_gid),
              0);

    // Everything the child reads lies in its own folder, whatever the checkout's folders allow.
    const QString program = runnableByEveryone(QCoreApplication::applicationFilePath());
    const QString fixtures = home.filePath(QStringLiteral("fixtures"));
    if (program.isEmpty() || !copyTree(fixturesDir(), fixtures))
        return Privilege::NoCopy;
    QDirIterator all(fixtures, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString path = all.next();
        openToEveryone(path, all.fileInfo().isDir());
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kFixturesVariable), fixtures);
    env.insert(QStringLiteral("TMPDIR"), home.path());
    env.insert(QStringLiteral("HOME"), home.path());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(home.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                          QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                          QStringLiteral("--clear-groups"), QStringLiteral("--"), program, filter});
    EXPECT_TRUE(child.waitForStarted(-1));
    child.waitForFinished(-1);
    const QByteArray output = child.readAll();
    std::fputs(output.constData(), stdout);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    // A skipped test also exits with 0, but its summary counts 0 passed tests, so the exit code
    // alone does not show that the test ran.
    EXPECT_EQ(child.exitCode(), 0) << "the test failed as user nobody";
    // A skip in the child would leave the behaviour untested.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << "the test did not run as nobody";
    return Privilege::RanInChild;
}
