#pragma once

#include "linkarbor/LinkNode.h"
#include "linkarbor/linkarbor_export.h"

#include <QByteArray>
#include <QString>

// Builds the JavaScript tree file line by line: a root `foldersTree = gFld(...)`, folders as
// `auxL = insFld(parent, gFld(...))` and links as `insDoc(parent,gLnk(...))`, each line ended by
// CR LF, UTF-8 encoded.
class LINKARBOR_EXPORT TLinkTreeWriter
{
public:
    void AddRoot(const QString &name, const QString &url);
    void AddFolder(int level, const QString &name, const QString &url);
    void AddLink(int level, TLocationType location, const QString &name, const QString &url);

    const QByteArray &Text() const { return FText; }

    // A JavaScript string literal of text, in double quotes. Backslash, double quote and line
    // breaks are escaped, so a name can never end its string early; "</" is written "<\/" and
    // "<!--" "\u003C!--", so the file can stand inline in a page's <script> block.
    static QString Quote(const QString &text);
    // Link urls are written without "http://" and whatever stands before it.
    static QString WrittenUrl(const QString &url);
    // "foldersTree" for level 1, "aux" and level - 1 below that.
    static QString ParentVariable(int level);

private:
    void AddLine(const QString &line);

    QByteArray FText;
};
