#pragma once
// A main window over a temporary program folder whose decoder library is the fake one, with
// scripted prompts, and a way to act on the modal settings dialog it opens.

#include "FakeDecoderControl.h"
#include "ScriptedPrompts.h"
#include "TestWindow.h"
#include "ui/MainForm.h"
#include "ui/SettingsForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class WindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(TestWindow::makeProgramFolder(programDir(), QStringLiteral(FAKE_DECODER_DIR)));
        ASSERT_TRUE(QDir().mkpath(cwdDir()));
        ASSERT_TRUE(fake.loaded());
        fake.reset();
    }

    QString programDir() const { return root.filePath("prog") + "/"; }
    QString cwdDir() const { return root.filePath("cwd"); }
    QString programIni() const { return programDir() + "VPlinq.ini"; }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    // A song file with an ID3v1 tag (the fake decoder reads nothing of it).
    QString song(const QString &name)
    {
        const QString path = programDir() + name + ".mp3";
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(QStringLiteral(VPLINQ_FIXTURES "/tags/with-tag.mp3"), path));
        return path;
    }

    std::unique_ptr<TMainForm> makeForm()
    {
        auto form = TestWindow::create(root, programDir(), cwdDir(), prompts);
        EXPECT_TRUE(TestWindow::showUntilActivated(*form));
        return form;
    }

    // Runs trigger; when it opens the settings dialog, runs action on it while it is shown and
    // closes it afterwards if action left it open. Returns whether the dialog opened.
    static bool withSettingsDialog(const std::function<void()> &trigger,
                                   const std::function<void(TSettingsForm &)> &action)
    {
        bool opened = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<TSettingsForm *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll.stop();
            opened = true;
            // Focus moves only inside the active window.
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            action(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        poll.start();
        trigger();
        poll.stop();
        return opened;
    }

    QTemporaryDir root;
    ScriptedPrompts prompts;
    FakeDecoderControl fake{QStringLiteral(FAKE_DECODER_DIR)};
};
