/*
 * Drives the About dialog through real key and mouse events and checks its texts, its colours and
 * how its links start a browser. The BROWSER and PATH variables steer the launch: they point to a
 * small script that records its arguments, to a file that can't be run, or to nothing. The script
 * runs as a separate process, so its result is awaited through a file, while failures show up as
 * prompts whose answers are queued beforehand.
 */
#include "ui/AboutForm.h"

#include "ScriptedPrompts.h"

#include "base/ProjectLinks.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv
{
public:
    // The old value is read in the initialisers, before the body overwrites it. The name is kept
    // as a pointer, so it must outlive the object, as the literals used here do.
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // A variable that was not set is removed again; giving it an empty value would leave it
        // set.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

class AboutFormTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A stand-in browser that writes its arguments, one a line, beside itself.
    QString standIn(bool executable = true)
    {
        const QString file = dir.filePath("browser");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes to a temporary name and renames it at the end, so the waiting test
        // never sees a half-written list.
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                "mv \"$0.tmp\" \"$0.args\"\n");
        f.close();
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            p |= QFile::ExeOwner;
        EXPECT_TRUE(f.setPermissions(p));
        return file;
    }

    QStringList startedWith()
    {
        QFile args(dir.filePath("browser.args"));
        // The browser starts on its own time, so the test keeps the event loop running for up to
        // 20 seconds until the file appears.
        EXPECT_TRUE(QTest::qWaitFor([&] { return args.exists(); }, 20000));
        EXPECT_TRUE(args.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'));
        // The last line ends in a newline, so the split leaves one empty entry too many. Removing
        // the file afterwards makes the next click wait for a new one.
        lines.removeLast();
        QFile::remove(args.fileName());
        return lines;
    }

    std::unique_ptr<TAboutForm> show()
    {
        auto about = std::make_unique<TAboutForm>(prompts);
        // open() returns at once, where exec() would block the test until the dialog closes.
        about->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(about.get()));
        return about;
    }

    static QColor colorOf(QLabel *l) { return l->palette().color(QPalette::WindowText); }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
};

TEST_F(AboutFormTest, ShowsTheProgramItsVersionsAndTheProjectLinks)
{
    TAboutForm about(prompts);
    EXPECT_EQ(about.windowTitle(), "About...");
    EXPECT_EQ(about.size(), QSize(345, 167));
    EXPECT_EQ(about.minimumSize(), about.maximumSize()); // fixed border
    EXPECT_EQ(about.Label2->text(), "Vorlix-Plinq");
    EXPECT_EQ(about.Label1->text(), "Vorlix-Plinq");
    EXPECT_EQ(colorOf(about.Label2), QColor(0, 0, 128));
    EXPECT_EQ(colorOf(about.Label1), QColor(Qt::white));
    // The name is drawn twice, in white and in navy, two pixels across and one down from each
    // other.
    EXPECT_EQ(about.Label1->geometry().topLeft(),
              about.Label2->geometry().topLeft() + QPoint(2, 1));
    EXPECT_EQ(about.Label3->text(), "Version 1.01");
    EXPECT_EQ(about.Label4->text(), "Build: 06.01.2000");
    EXPECT_TRUE(about.Label3->toolTip().contains(VPLINQ_VERSION));
    EXPECT_EQ(about.Label6->text(), projectWebAddress());
    EXPECT_EQ(about.Label7->text(), projectMailLink());
    EXPECT_TRUE(about.Label7->text().startsWith("mailto:"));
    for (QLabel *link : {about.Label6, about.Label7}) {
        EXPECT_TRUE(link->text().contains("example.org"));
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(colorOf(link), QColor(0, 0, 128));
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_EQ(about.Label9->text(), "more infos in readme.txt...");
    EXPECT_EQ(about.ButtonOk->text(), "&Ok");
    EXPECT_EQ(about.ButtonOk->size(), QSize(131, 25));
    EXPECT_TRUE(about.ButtonOk->isDefault());
    EXPECT_FALSE(about.ButtonOk->icon().isNull());
}

// Escape normally rejects a QDialog, but here it must count as Ok. Each key gets a new dialog
// because the first one closes it.
TEST_F(AboutFormTest, EnterAndEscapeCloseItWithOk)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        auto about = show();
        QTest::keyClick(about.get(), key);
        EXPECT_FALSE(about->isVisible()) << key;
        EXPECT_EQ(about->result(), QDialog::Accepted) << key;
    }
}

// The press only changes the colour; the launch comes with the release, which is why no prompt is
// recorded in between.
TEST_F(AboutFormTest, LinksTurnBlueWhilePressedAndNavyAfterAClickThatFails)
{
    ScopedEnv browser("BROWSER", dir.filePath("missing").toUtf8());
    auto about = show();
    QTest::mousePress(about->Label6, Qt::LeftButton);
    EXPECT_EQ(colorOf(about->Label6), QColor(0, 0, 255));
    EXPECT_EQ(prompts.count(), 0);
    prompts.answer(Prompts::Ok);
    QTest::mouseRelease(about->Label6, Qt::LeftButton);
    EXPECT_EQ(colorOf(about->Label6), QColor(0, 0, 128));
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().title, "Can't go to web...");
    EXPECT_EQ(prompts.last().text, "The specified file or dir was not found.");
    EXPECT_TRUE(about->isVisible());
}

TEST_F(AboutFormTest, BothLinksStartTheBrowserWithTheLinkAsItsOnlyArgument)
{
    ScopedEnv browser("BROWSER", standIn().toUtf8());
    auto about = show();
    QTest::mouseClick(about->Label6, Qt::LeftButton);
    EXPECT_EQ(startedWith(), QStringList{projectWebAddress()});
    QTest::mouseClick(about->Label7, Qt::LeftButton);
    EXPECT_EQ(startedWith(), QStringList{projectMailLink()});
    // From the keyboard as well.
    about->Label6->setFocus();
    QTest::keyClick(about->Label6, Qt::Key_Space);
    EXPECT_EQ(startedWith(), QStringList{projectWebAddress()});
    EXPECT_EQ(prompts.count(), 0);
    EXPECT_TRUE(about->isVisible());
}

// The file exists but has no execute bit, so the message must differ from the one for a missing
// browser.
TEST_F(AboutFormTest, BrowserWithoutExecutePermissionIsDenied)
{
    ScopedEnv browser("BROWSER", standIn(false).toUtf8());
    auto about = show();
    prompts.answer(Prompts::Ok);
    QTest::mouseClick(about->Label7, Qt::LeftButton);
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Error);
    EXPECT_EQ(prompts.last().text, "Access denied.");
    EXPECT_FALSE(QFile::exists(dir.filePath("browser.args")));
}

TEST_F(AboutFormTest, WithoutBrowserCancelLeavesTheDialogOpen)
{
    ScopedEnv browser("BROWSER", "");
    ScopedEnv path("PATH", dir.path().toUtf8()); // no xdg-open either
    auto about = show();
    bool opened = false;
    // Takes the place of the desktop's own opening of the address, so the test can see whether
    // Cancel really prevented it.
    about->launcher().setOpenDocument([&](const QUrl &) { return opened = true; });
    prompts.answer(Prompts::Cancel);
    QTest::mouseClick(about->Label6, Qt::LeftButton);
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().text, "no web-browser found...\nExec the Url nevertheless?");
    EXPECT_FALSE(opened);
    EXPECT_TRUE(about->isVisible());
}

} // namespace
