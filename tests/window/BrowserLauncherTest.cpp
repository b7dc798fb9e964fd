/*
 * Checks how BrowserLauncher picks a program and arguments for a link, which failure it reports
 * and what openLink shows the user. The fixture fills a temporary folder with small shell scripts
 * that act as browsers, and launcher() hands over an environment holding only PATH and, when
 * given, BROWSER. A started script leaves its arguments and working folder in files next to
 * itself, which the tests read back. Dialogs go to the scripted prompts, whose answers are queued
 * before openLink runs.
 */
#include "base/gui/BrowserLauncher.h"

#include "ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kLink = QStringLiteral("http://www.example.org/vplinq");

// A folder with stand-in browsers: each writes its arguments, one per line, to a file beside it.
class BrowserLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString &name) const { return dir.filePath(name); }

    QString standIn(const QString &name, bool executable = true)
    {
        const QString file = path(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // $0 is the script's own path, so "firefox" leaves firefox.cwd and firefox.args. The
        // arguments go to a temporary name first and are then renamed: once .args exists it is
        // complete, and so is .cwd, which was written earlier.
        f.write("#!/bin/sh\npwd > \"$0.cwd\"\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                "mv \"$0.args.tmp\" \"$0.args\"\n");
        // Closing writes out the buffered script and drops the write handle; Linux can refuse to
        // execute a file that is still open for writing.
        f.close();
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            p |= QFile::ExeOwner;
        EXPECT_TRUE(f.setPermissions(p));
        return file;
    }

    // The arguments the stand-in was started with, once it has run.
    QStringList argumentsOf(const QString &file)
    {
        QFile args(file + ".args");
        // The script runs as a process of its own, so its file may appear well after launch has
        // returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return args.exists(); }, 20000)) << file.toStdString();
        EXPECT_TRUE(args.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'));
        // Every argument ends with a newline, so "a\nb\n" splits into "a", "b" and an empty piece,
        // which goes here. An argument with a newline inside would come back as two.
        lines.removeLast();
        return lines;
    }

    BrowserLauncher launcher(const QString &browser, const QString &pathVariable)
    {
        QProcessEnvironment env;
        // A null string leaves BROWSER unset, while an empty one sets it to nothing; the cases
        // below use both.
        if (!browser.isNull())
            env.insert(QStringLiteral("BROWSER"), browser);
        env.insert(QStringLiteral("PATH"), pathVariable);
        return BrowserLauncher(env);
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
};

TEST_F(BrowserLauncherTest, FindsTheFirstBrowserEntryOnTheAbsoluteFoldersOfPath)
{
    const QString firefox = standIn("firefox");
    standIn("xdg-open");
    struct Case
    {
        const char *browser;
        QString pathVariable;
        BrowserLauncher::Command expected;
    };
    const QString p = dir.path();
    // The first entry of a colon-separated list wins. The link replaces %s where it stands, as in
    // --url=%s, and is appended as the last argument when there is no %s. Quotes keep a program
    // path with blanks together. Without a usable BROWSER, xdg-open is looked up on the path, and
    // if that fails too the command is empty.
    const Case cases[] = {
        {"firefox", p, {firefox, {kLink}}},
        {"firefox:lynx", "/nowhere:" + p, {firefox, {kLink}}},
        {"firefox --new-window %s", p, {firefox, {"--new-window", kLink}}},
        {"firefox --url=%s --x", p, {firefox, {"--url=" + kLink, "--x"}}},
        {"\"/opt/my browser/run\" -a", p, {"/opt/my browser/run", {"-a", kLink}}},
        // not on the path: the name stays, and starting it reports the file missing
        {"lynx", p, {"lynx", {kLink}}},
        {nullptr, p, {path("xdg-open"), {kLink}}},
        {"", p, {path("xdg-open"), {kLink}}},
        {nullptr, "/nowhere", {}},
    };
    for (const Case &c : cases) {
        const auto found =
            launcher(c.browser ? QString::fromUtf8(c.browser) : QString(), c.pathVariable)
                .findBrowser(kLink);
        EXPECT_EQ(found.program, c.expected.program) << (c.browser ? c.browser : "(unset)");
        EXPECT_EQ(found.arguments, c.expected.arguments) << (c.browser ? c.browser : "(unset)");
    }
}

TEST_F(BrowserLauncherTest, RelativePathEntriesNeverFindAFileInTheCurrentFolder)
{
    // Both programs lie in the folder made current below, so a lookup that honoured ".", the empty
    // entry or "bin" relative to it could find them through the first two.
    standIn("firefox");
    standIn("xdg-open");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const auto named = launcher("firefox", ".::bin").findBrowser(kLink);
    const auto opener = launcher({}, ".::bin").findBrowser(kLink);
    const auto failure = BrowserLauncher::launch(named);
    const auto relative = BrowserLauncher::launch({"./firefox", {kLink}});
    // The current folder belongs to the whole process, so it is restored before the results are
    // checked.
    ASSERT_TRUE(QDir::setCurrent(before));
    EXPECT_EQ(named.program, "firefox");
    EXPECT_TRUE(opener.isEmpty());
    EXPECT_EQ(failure, BrowserLauncher::Failure::FileNotFound);
    EXPECT_EQ(relative, BrowserLauncher::Failure::FileNotFound);
    EXPECT_FALSE(QFile::exists(path("firefox.args")));
}

TEST_F(BrowserLauncherTest, DecidesTheFailureBeforeTheStart)
{
    using F = BrowserLauncher::Failure;
    standIn("browser");
    standIn("no-exec", false);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // A missing folder on the way counts as a missing file, but a regular file used as a folder
    // ("browser/inside") gives PathNotFound. A bare name is not searched for here, and a folder is
    // refused like a file without execute permission.
    const struct
    {
        QString program;
        F failure;
        const char *text;
    } cases[] = {
        {path("browser"), F::None, ""},
        {path("missing"), F::FileNotFound, "The specified file or dir was not found."},
        {path("gone/browser"), F::FileNotFound, "The specified file or dir was not found."},
        {path("browser/inside"), F::PathNotFound, "The specified path was not found."},
        {path("no-exec"), F::AccessDenied, "Access denied."},
        {path("folder"), F::AccessDenied, "Access denied."},
        {"browser", F::FileNotFound, "The specified file or dir was not found."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(BrowserLauncher::checkProgram(c.program), c.failure) << c.program.toStdString();
        EXPECT_EQ(BrowserLauncher::failureText(c.failure), c.text);
    }
    EXPECT_EQ(BrowserLauncher::failureText(F::Unknown), "unknown Error...");
    EXPECT_EQ(BrowserLauncher::failureText(F::NoAssociation),
              "There is no application associated with the given filename extension.");
}

TEST_F(BrowserLauncherTest, StartsTheBrowserWithTheLinkAsItsOnlyArgumentWithoutAShell)
{
    const QString browser = standIn("browser");
    // Blanks, quotes and shell syntax reach the browser as they stand, in one argument.
    const QString link =
        QStringLiteral("http://example.org/a b;touch %1/hacked '$(x)'").arg(dir.path());
    EXPECT_EQ(BrowserLauncher::launch({browser, {link}}), BrowserLauncher::Failure::None);
    EXPECT_EQ(argumentsOf(browser), QStringList{link});
    // In a shell the semicolon would end the browser command, and touch would then create this
    // file.
    EXPECT_FALSE(QFile::exists(path("hacked")));
}

TEST_F(BrowserLauncherTest, OpenLinkStartsTheBrowserFromBrowserVariableInTheProgramsFolder)
{
    const QString browser = standIn("browser");
    ASSERT_TRUE(QDir().mkpath(path("prog")));
    // If both folders were the same, the working folder check at the end would pass even with
    // setProgramFolder ignored.
    ASSERT_NE(QDir::current().canonicalPath(), QDir(path("prog")).canonicalPath());
    BrowserLauncher links = launcher(browser, "/nowhere");
    links.setProgramFolder(path("prog") + "/");
    links.openLink("mailto:vplinq@example.org", prompts);
    EXPECT_EQ(argumentsOf(browser), QStringList{"mailto:vplinq@example.org"});
    EXPECT_EQ(prompts.count(), 0);
    QFile cwd(browser + ".cwd");
    ASSERT_TRUE(cwd.open(QIODevice::ReadOnly));
    // The script's pwd output ends with a newline, hence the trimming; the canonical path has
    // symbolic links resolved.
    EXPECT_EQ(QString::fromUtf8(cwd.readAll()).trimmed(), QDir(path("prog")).canonicalPath());
}

TEST_F(BrowserLauncherTest, OpenLinkReportsAFailedStart)
{
    standIn("no-exec", false);
    const struct
    {
        QString browser;
        const char *text;
    } cases[] = {
        {path("missing"), "The specified file or dir was not found."},
        {"no-such-browser", "The specified file or dir was not found."},
        {path("no-exec"), "Access denied."},
        {dir.path(), "Access denied."},
    };
    for (const auto &c : cases) {
        // The prompts are shared by all cases, so they are emptied for the count to be 1 each
        // time; the queued Ok closes the error box.
        prompts.clear();
        prompts.answer(Prompts::Ok);
        launcher(c.browser, dir.path()).openLink(kLink, prompts);
        ASSERT_EQ(prompts.count(), 1) << c.browser.toStdString();
        EXPECT_EQ(prompts.last().icon, Prompts::Icon::Error);
        EXPECT_EQ(prompts.last().title, "Can't go to web...");
        EXPECT_EQ(prompts.last().text, c.text);
    }
}

TEST_F(BrowserLauncherTest, WithoutBrowserAsksAndOpensTheLinkAsADocumentOnYes)
{
    auto noBrowser = launcher({}, "/nowhere");
    QList<QUrl> opened;
    bool accepts = true;
    // Replaces the document opener with a recorder. It captures by reference, so changing accepts
    // later changes what the same launcher gets back.
    noBrowser.setOpenDocument([&](const QUrl &url) {
        opened << url;
        return accepts;
    });

    prompts.answer(Prompts::Cancel);
    noBrowser.openLink(kLink, prompts);
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Question);
    EXPECT_EQ(prompts.last().text, "no web-browser found...\nExec the Url nevertheless?");
    EXPECT_EQ(prompts.last().buttons, Prompts::Yes | Prompts::Cancel);
    EXPECT_TRUE(opened.isEmpty());

    prompts.clear();
    prompts.answer(Prompts::Yes);
    noBrowser.openLink(kLink, prompts);
    EXPECT_EQ(prompts.count(), 1);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(kLink)});

    prompts.clear();
    accepts = false;
    // Two answers are needed: Yes to the question, then Ok to the error box that follows when the
    // opener returns false.
    prompts.answer(Prompts::Yes).answer(Prompts::Ok);
    noBrowser.openLink(kLink, prompts);
    ASSERT_EQ(prompts.count(), 2);
    EXPECT_EQ(prompts.last().title, "Can't go to web...");
    EXPECT_EQ(prompts.last().text,
              "There is no application associated with the given filename extension.");
}

} // namespace
