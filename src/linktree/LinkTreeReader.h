#pragma once

#include "linkarbor/LinkNode.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <limits>

// Parses a JavaScript tree file into its entries, line by line and by the structure of each line:
//   [var] foldersTree = gFld("name","url")
//   [var] auxA = insFld(parent, gFld("name","url"))
//   insDoc(parent,gLnk(location,"name","url"))
// where parent is foldersTree (level 0) or auxB. Levels may have any number of digits. After the
// root, lines that call none of gFld, insFld and insDoc (blank lines, "//" comments, notes, other
// statements) are skipped.
//
// Strings: a file whose line after the root is EscapedMarker holds JavaScript string literals
// with the writer's escapes, and is unescaped. Any other file is read as it stands: a string runs
// from its quote to the next one, backslashes and all, as the old writers left them. (A line
// that reads only with escapes, from the builds that escaped without saying so, is unescaped.)
// Knows nothing of widgets.
class TLinkTreeReader
{
    Q_DECLARE_TR_FUNCTIONS(TLinkTreeReader)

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
        int Line = 0; // 1-based
    };

    static const QString EscapedMarker;

    // Reads all lines; false at the first line with such a call that is not one of the forms
    // above (or when the first line is not the root), or at the entry after maxEntries. The
    // entries before that line stay available. An empty file (or one of blank lines only) is an
    // empty tree and reads fine.
    bool Read(const QByteArray &bytes,
              qsizetype maxEntries = std::numeric_limits<qsizetype>::max());

    const QList<TEntry> &Entries() const { return FEntries; }
    // Whether the file said its strings are escaped.
    bool Escaped() const { return FEscaped; }
    QString ErrorString() const { return FError; }
    int ErrorLine() const { return FErrorLine; } // 1-based, 0 without error

    // UTF-8 when the bytes are valid UTF-8 (a byte-order mark is dropped), else Windows-1252,
    // decided line by line; UTF-16 by its byte-order mark.
    static QString Decode(const QByteArray &bytes);

private:
    bool Fail(int line, const QString &error);

    QList<TEntry> FEntries;
    bool FEscaped = false;
    QString FError;
    int FErrorLine = 0;
};
