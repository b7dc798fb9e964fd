#pragma once

#include "ui/MainForm.h"

#include "ScriptedPrompts.h"
#include "TestWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A main window in a folder of its own: program folder with the decoder library, a current
// folder, a config home, scripted prompts.
class FormRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(TestWindow::makeProgramFolder(programDir(), QStringLiteral(VPLINQ_BIN_DIR)));
        ASSERT_TRUE(QDir().mkpath(root.filePath("cwd")));
    }

    QString programDir() const { return root.filePath("prog") + "/"; }

    void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    std::unique_ptr<TMainForm> makeForm()
    {
        auto form = TestWindow::create(root, programDir(), root.filePath("cwd"), prompts);
        EXPECT_TRUE(TestWindow::showUntilActivated(*form));
        return form;
    }

    QTemporaryDir root;
    ScriptedPrompts prompts;
};

// Our own pictures must do on a desktop without an icon theme: every test here runs without one.
class NoIconTheme : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QIcon::setThemeSearchPaths({});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QString());
        QIcon::setFallbackThemeName(QString());
    }
};
