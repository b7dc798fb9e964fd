#pragma once

#include <QList>
#include <QString>

// A file mask as users type it in "Add directory...": one or more wildcards joined by ";"
// ("*.mp3;*.mp2"), blanks around each ignored. A name matches when any of them matches it:
// letter case does not count, "?" is one character, "*" any run, and "*.*" matches every
// name, with or without a dot. A mask with no wildcard in it matches nothing.
class FileMask
{
public:
    explicit FileMask(const QString &text);

    bool matches(const QString &name) const;

private:
    QList<QList<uint>> m_parts; // case-folded code points
    bool m_everything = false;
};
