#pragma once
// The main window as the window tests start it: a program folder holding a decoder library, a
// current folder and a config home below one temporary folder, no single-instance check.

#include "ui/MainForm.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace TestWindow {

// Makes the program folder with a link to the decoder library of libraryDir.
inline bool makeProgramFolder(const QString &programDir, const QString &libraryDir)
{
    return QDir().mkpath(programDir) &&
           QFile::link(libraryDir + "/libmpegdll.so", programDir + "/libmpegdll.so");
}

// programDir ends with a slash, as the program hands its folder over.
inline TMainForm::Options options(const QTemporaryDir &root, const QString &programDir,
                                  const QString &currentDir, Prompts &prompts)
{
    TMainForm::Options o;
    o.programFolder = programDir;
    o.currentFolder = currentDir;
    o.configHome = root.filePath("config");
    o.prompts = &prompts;
    o.checkSingleInstance = false;
    return o;
}

inline std::unique_ptr<TMainForm> create(const QTemporaryDir &root, const QString &programDir,
                                         const QString &currentDir, Prompts &prompts)
{
    return std::make_unique<TMainForm>(options(root, programDir, currentDir, prompts));
}

// Shows the window in its start state; true once it is exposed and its first activation is done.
inline bool showUntilActivated(TMainForm &form)
{
    form.showForStartState();
    return QTest::qWaitForWindowExposed(&form) &&
           QTest::qWaitFor([&] { return form.firstActivationDone(); });
}

} // namespace TestWindow
