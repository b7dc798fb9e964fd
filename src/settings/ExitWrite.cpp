#include "settings/ExitWrite.h"

#include "base/Prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void ExitWrite::run(const Files &files, bool keepsLayout, const std::function<ExitLayout()> &layout,
                    StoredLayout &stored, int volume, Prompts &prompts)
{
    if (!keepsLayout)
        makeUserSettingsFile(files);
    if (!QFileInfo::exists(files.settings))
        return;
    try {
        if (keepsLayout)
            SettingsFile::hashPlainPassword(files.settings); // no clear text left behind
        else
            SettingsFile::writeExitKeys(files.settings, layout(), stored);
        // The volume is no part of the layout: kept in every start state.
        SettingsFile::writeExitVolume(files.settings, volume);
    } catch (const std::exception &e) {
        // Reported once; the remaining exit steps still run.
        prompts.error(QStringLiteral("Error"), QString::fromLocal8Bit(e.what()));
    }
}

void ExitWrite::makeUserSettingsFile(const Files &files)
{
    if (files.settings != files.userSettings || QFileInfo::exists(files.settings))
        return;
    const QString folder = QFileInfo(files.settings).absolutePath();
    if (!QDir().mkpath(folder))
        return;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile file(files.settings);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.close();
}
