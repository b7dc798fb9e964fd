#pragma once

#include "linkarbor/LinkNode.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Builds the JavaScript tree file line by line: a root `foldersTree = gFld(...)`, folders as
// `auxL = insFld(parent, gFld(...))` and links as `insDoc(parent,gLnk(...))`, each line ended by
// CR LF, UTF-8 encoded.
//
// Strings are written as they are when that is safe; otherwise the file is written escaped and
// says so in its second line (TLinkTreeReader::EscapedMarker). As they are: when no string needs
// an escape, or, with preferPlain, when no string holds what a plain file cannot (a double
// quote, a line break, "</", "<!--", U+2028, U+2029, half a surrogate pair) — backslashes then
// stay single, as in files of the old form.
class TLinkTreeWriter
{
public:
    explicit TLinkTreeWriter(bool preferPlain = false) : FPreferPlain(preferPlain) {}

    void AddRoot(const QString &name, const QString &url);
    void AddFolder(int level, const QString &name, const QString &url);
    // urlInFileForm: the url came from a tree file and is written unchanged.
    void AddLink(int level, TLocationType location, const QString &name, const QString &url,
                 bool urlInFileForm = false);

    QByteArray Text() const;

    // A JavaScript string literal of text, in double quotes. Backslash, double quote and line
    // breaks are escaped, so a name can never end its string early; "</" is written "<\/" and
    // "<!--" "\u003C!--", so the file can stand inline in a page's <script> block.
    static QString Quote(const QString &text);
    // Link urls are written without "http://" and whatever stands before it.
    static QString WrittenUrl(const QString &url);
    // "foldersTree" for level 1, "aux" and level - 1 below that.
    static QString ParentVariable(int level);

private:
    // A line is a format with %1, %2, ... standing for its strings.
    struct TLine
    {
        QString Format;
        QStringList Strings;
    };
    void AddLine(const QString &format, const QStringList &strings);

    bool FPreferPlain;
    bool FNeedsEscapes = false; // some string differs from its escaped form
    bool FPlainUnsafe = false;  // some string cannot stand in a plain file
    QList<TLine> FLines;
};
