#pragma once

#include <QString>
#include <QStringList>

// "vplinq --version" and "vplinq --help": answered on the terminal instead of starting the
// window, but only as the whole command line and only when no file of that name is found the
// way a playlist named on the command line is (then it opens, as any other name does).
class InfoRequest
{
public:
    enum Kind { None, Version, Help };

    // arguments without the program name; programFolder ends in "/".
    static Kind of(const QStringList &arguments, const QString &programFolder);

    static QString versionText();
    static QString helpText();
};
