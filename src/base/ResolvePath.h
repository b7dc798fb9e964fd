#pragma once

#include <QString>

// Finds a file or folder named relative to the current folder, the program folder or the root
// folder. A name beginning with "\" is the settings' form for "relative to the program folder or
// its drive"; the drive root is "/" here. Names with backslashes that find nothing as they stand
// are tried again with "/". "a|b" names two things: path gets a, rest gets b.
class ResolvePath
{
public:
    enum Kind { Nothing = 0, File = 1, Folder = 2, Alternatives = 3 };

    // programFolder ends in "/".
    static Kind resolve(QString &path, QString &rest, const QString &programFolder);

    // The settings' form of a chosen file: one in or below the program folder (letter case
    // counts) becomes "\" + the path below it, so the setting survives a move of the program
    // folder; any other keeps its full name. resolve() reads both back.
    static QString settingsForm(const QString &fullName, const QString &programFolder);
    // Where a file chooser starts for a setting's text: the file it names in the settings' form
    // below the program folder or the root when that exists, else the program folder.
    static QString chooserStart(const QString &text, const QString &programFolder);
};
