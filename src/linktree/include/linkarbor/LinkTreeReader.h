#pragma once

#include "linkarbor/LinkNode.h"
#include "linkarbor/linkarbor_export.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Parses a JavaScript tree file into its entries, line by line and by the structure of each line:
//   [var] foldersTree = gFld("name","url")
//   [var] auxA = insFld(parent, gFld("name","url"))
//   insDoc(parent,gLnk(location,"name","url"))
// where parent is foldersTree (level 0) or auxB. Levels may have any number of digits; strings
// are JavaScript string literals. After the root, lines that call none of gFld, insFld and
// insDoc (blank lines, "//" comments, notes, other statements) are skipped. Knows nothing of
// widgets.
class LINKARBOR_EXPORT TLinkTreeReader
{
public:
    struct TEntry
    {
        enum class TForm { Root, Folder, Link };
        TForm Form = TForm::Root;
        int Level = 0;       // folders: the variable they are stored in; links: their parent
        int ParentLevel = 0; // folders only
        QString Name;
        QString Url;
        TLocationType Location = TLocationType::TOFRAME;
    };

    // Reads all lines; false at the first line with such a call that is not one of the forms
    // above (or when the first line is not the root). The entries before that line stay available.
    // An empty file (or one of blank lines only) is an empty tree and reads fine.
    bool Read(const QByteArray &bytes);

    const QList<TEntry> &Entries() const { return FEntries; }
    QString ErrorString() const { return FError; }
    int ErrorLine() const { return FErrorLine; } // 1-based, 0 without error

    // UTF-8 when the bytes are valid UTF-8 (a byte-order mark is dropped), else Windows-1252.
    static QString Decode(const QByteArray &bytes);

private:
    bool Fail(int line, const QString &error);

    QList<TEntry> FEntries;
    QString FError;
    int FErrorLine = 0;
};
