// The JavaScript tree file: what the writer produces and what the reader makes of it.
#include "TreeRows.h"
#include "linkarbor/Linkarbor.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using L = TLocationType;
constexpr TKind Folder = TKind::FolderType;
constexpr TKind Link = TKind::LinkType;

// The file the writer makes of the tree, as bytes. A failed write is reported here with its error
// text, and the bytes written up to then are still returned.
QByteArray Written(TLinkarbor &tree)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(tree.WriteJavaScript(buffer)) << tree.ErrorString().toStdString();
    return buffer.data();
}

// Reads bytes in place of a file. The result is the reader's own, since many tests expect a
// failure.
bool Read(TLinkarbor &tree, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return tree.ReadJavaScript(buffer);
}

// The example tree of the file format's description.
void BuildExample(TLinkarbor &tree)
{
    QTreeWidgetItem *root = tree.AddFolder("Links", "start.html", 7, L::LOCAL, nullptr);
    QTreeWidgetItem *news = tree.AddFolder("News", "news.html", 0, L::TOBROWSER, root);
    tree.AddBookMark("http://news/daily.html", "Daily", 3, L::TOBROWSER, news);
    tree.AddBookMark("home.html", "Home", 0, L::LOCAL, root);
}

// Three blanks of indent per level, CRLF line ends, and auxN for the folder open at level N. The
// number in gLnk is the link's location: 0 is LOCAL, 1 TOBROWSER and 2 TOFRAME.
const QByteArray ExampleFile = "foldersTree = gFld(\"Links\",\"start.html\")\r\n"
                               "   aux1 = insFld(foldersTree, gFld(\"News\",\"news.html\"))\r\n"
                               "      insDoc(aux1,gLnk(1,\"Daily\",\"news/daily.html\"))\r\n"
                               "   insDoc(foldersTree,gLnk(0,\"Home\",\"home.html\"))\r\n";

// What a read of the example gives. A folder line carries no location, so both folders come back
// as TOFRAME although they were built as LOCAL and TOBROWSER.
const QList<TTreeRow> ExampleRows = {
    {0, Folder, "Links", "start.html", L::TOFRAME},
    {1, Folder, "News", "news.html", L::TOFRAME},
    {2, Link, "Daily", "news/daily.html", L::TOBROWSER},
    {1, Link, "Home", "home.html", L::LOCAL},
};

TEST(LinkTreeFile, WritesTheExampleExactly)
{
    TLinkarbor tree;
    BuildExample(tree);
    EXPECT_EQ(Written(tree), ExampleFile);
}

TEST(LinkTreeFile, ReadsTheExampleWrittenByHand)
{
    TLinkarbor tree;
    // A read replaces the tree, so this folder must be gone afterwards.
    tree.AddFolder("old", "", 0, L::LOCAL, nullptr);
    ASSERT_TRUE(Read(tree, ExampleFile));
    EXPECT_EQ(TreeRows(tree), ExampleRows);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree.topLevelItem(0);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(root->child(0)->isExpanded());
    EXPECT_EQ(tree.Selected(), root->child(1)) << "the node read last is selected";
    // The file has no field for the value, so each node read gets 0.
    EXPECT_EQ(TLinkarbor::LinkData(root->child(0)->child(0))->Value, 0);
}

TEST(LinkTreeFile, ReadsHandWrittenVariantsOfTheOldForm)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    // In the second-last step of the byte-order mark case, the replacement hits only the "Home"
    // line, as the "Daily" line has six blanks before insDoc. It gains an empty line before it and
    // keeps a single blank, which shows that the indent carries no meaning. chopped(2) then drops
    // the last CRLF.
    const QList<Case> cases = {
        {"LF line ends", QByteArray(ExampleFile).replace("\r\n", "\n")},
        {"CR line ends", QByteArray(ExampleFile).replace("\r\n", "\r")},
        {"byte-order mark, blank lines, no final line end",
         "\xEF\xBB\xBF\r\n" +
             QByteArray(ExampleFile).replace("\r\n   insDoc", "\r\n\r\n insDoc").chopped(2)},
        {"blanks, tabs and semicolons",
         "foldersTree=gFld( \"Links\" , \"start.html\" );\n"
         "\taux1=insFld( foldersTree ,gFld(\"News\", \"news.html\") ) ;\n"
         "insDoc( aux1 , gLnk( 1 , \"Daily\" , \"news/daily.html\" ) )\n"
         "insDoc(foldersTree, gLnk(0, \"Home\", \"home.html\"));  \n"},
        {"notes, comments and a DOS end-of-file mark",
         "foldersTree = gFld(\"Links\",\"start.html\") // my bookmarks\r\n"
         "edited by hand, 2003\r\n"
         "   aux1 = insFld(foldersTree, gFld(\"News\",\"news.html\"))  // news\r\n"
         "      // insDoc(aux1,gLnk(0,\"Old\",\"old.html\"))\r\n"
         "      insDoc(aux1,gLnk(1,\"Daily\",\"news/daily.html\"))\r\n"
         "   insDoc(foldersTree,gLnk(0,\"Home\",\"home.html\"));// last\r\n"
         "\x1a"},
        {"var declarations and other statements with the tree's words",
         "var foldersTree = gFld(\"Links\",\"start.html\")\n"
         "foldersTree.treeID = \"x\"\n"
         "foldersTree.iconSrc = \"aux.gif\";\n"
         "\tvar aux1 = insFld(foldersTree, gFld(\"News\",\"news.html\"))\n"
         "aux1.xID = \"news\"; USETEXTLINKS = 1\n"
         "note = \"insDoc(aux1,gLnk(0,\\\"Old\\\",\\\"old.html\\\"))\"\n"
         "document.write('gFld(') // gLnk(\n"
         "insDoc(aux1,gLnk(1,\"Daily\",\"news/daily.html\"))\n"
         "insDoc(foldersTree,gLnk(0,\"Home\",\"home.html\"))\n"},
    };
    // All variants must give the rows of the example itself. A commented-out or quoted "Old" link
    // taken for a statement would show as an extra row.
    for (const Case &c : cases) {
        TLinkarbor tree;
        EXPECT_TRUE(Read(tree, c.bytes)) << c.what << ": " << tree.ErrorString().toStdString();
        EXPECT_EQ(TreeRows(tree), ExampleRows) << c.what;
    }
}

TEST(LinkTreeFile, DecodesUtf8ElseWindows1252AndKeepsPlainBackslashes)
{
    TLinkarbor tree;
    // The last letter of the name is written as \x65 because a hex escape in C++ takes in every
    // hex digit that follows, so an e typed after \x9F would become part of it.
    ASSERT_TRUE(
        Read(tree, "foldersTree = gFld(\"Gr\xC3\xBC\xC3\x9F\x65\",\"C:\\links\\a.html\")\r\n"));
    EXPECT_EQ(TreeRows(tree), (QList<TTreeRow>{{0, Folder, QString::fromUtf8("Grüße"),
                                                "C:\\links\\a.html", L::TOFRAME}}));

    // 0xE9 followed by a blank is not valid UTF-8, so the line is read as Windows-1252, where 0xE9
    // is é and 0x80 is the euro sign.
    ASSERT_TRUE(Read(tree, "foldersTree = gFld(\"Caf\xE9 \x80\",\"\")\r\n"));
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QString::fromUtf8("Café €"));

    // Decided per line: a stray Windows-1252 byte on one line leaves the UTF-8 names of the
    // others intact; a UTF-16 file is read by its byte-order mark.
    ASSERT_TRUE(Read(tree, "foldersTree = gFld(\"Gr\xC3\xBC\xC3\x9F\x65\",\"\")\r\n"
                           "   insDoc(foldersTree,gLnk(0,\"Caf\xE9\",\"u\"))\n"
                           "   insDoc(foldersTree,gLnk(0,\"na\xC3\xAFve\",\"v\"))"));
    EXPECT_EQ(TreeRows(tree),
              (QList<TTreeRow>{{0, Folder, QString::fromUtf8("Grüße"), "", L::TOFRAME},
                               {1, Link, QString::fromUtf8("Café"), "u", L::LOCAL},
                               {1, Link, QString::fromUtf8("naïve"), "v", L::LOCAL}}));
    const QString wide = QString::fromUtf8("foldersTree = gFld(\"Grüße €\",\"\")\r\n");
    QByteArray utf16le("\xFF\xFE");
    // Appends each UTF-16 unit with the low byte first, as the mark FF FE announces. The euro
    // sign, U+20AC, becomes AC 20, so a reader that ignored the high byte would get it wrong.
    for (const QChar c : wide)
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    ASSERT_TRUE(Read(tree, utf16le));
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QString::fromUtf8("Grüße €"));
}

TEST(LinkTreeFile, OldFormFilesReadAsTheyStandAndSaveByteForByte)
{
    // Written by the old rule: strings as they are, Windows paths with single backslashes, one
    // ending a string, and text that looks like escapes.
    const QByteArray old =
        "foldersTree = gFld(\"C:\\docs\\\",\"C:\\new\")\r\n"
        "   insDoc(foldersTree,gLnk(0,\"\\\\server\\share\",\"C:\\users\\\"))\r\n"
        "   aux1 = insFld(foldersTree, gFld(\"\\u0041\\n\",\"D:\\tools\\\"))\r\n"
        "      insDoc(aux1,gLnk(2,\"tab\\t\",\"a\\\\b\"))\r\n";
    TLinkarbor tree;
    ASSERT_TRUE(Read(tree, old)) << tree.ErrorString().toStdString();
    EXPECT_EQ(TreeRows(tree),
              (QList<TTreeRow>{{0, Folder, "C:\\docs\\", "C:\\new", L::TOFRAME},
                               {1, Link, "\\\\server\\share", "C:\\users\\", L::LOCAL},
                               {1, Folder, "\\u0041\\n", "D:\\tools\\", L::TOFRAME},
                               {2, Link, "tab\\t", "a\\\\b", L::TOFRAME}}));
    // The tree remembers the form it was read in. Written with escapes, each of these backslashes
    // would have been doubled.
    EXPECT_EQ(Written(tree), old);

    // A change the old form can hold keeps it; one it cannot hold (a quote) makes the file
    // escaped, and it says so.
    tree.AddBookMark("E:\\x", "more\\", 0, L::LOCAL, tree.topLevelItem(0));
    const QByteArray plain = Written(tree);
    EXPECT_TRUE(plain.endsWith("   insDoc(foldersTree,gLnk(0,\"more\\\",\"E:\\x\"))\r\n"));
    // Taken before the link with the quote is added, so the rows match the plain bytes that are
    // read back at the end.
    const QList<TTreeRow> rows = TreeRows(tree);
    tree.AddBookMark("q", "say \"hi\"", 0, L::LOCAL, tree.topLevelItem(0));
    const QByteArray escaped = Written(tree);
    EXPECT_TRUE(escaped.startsWith("foldersTree = gFld(\"C:\\\\docs\\\\\",\"C:\\\\new\")\r\n"
                                   "// Linkarbor: the strings below use JavaScript escapes\r\n"));
    TLinkarbor back;
    ASSERT_TRUE(Read(back, escaped));
    EXPECT_EQ(TreeRows(back), AsReadBack(TreeRows(tree)));
    // The tree read back still holds the quote, so it is written with escapes again and gives the
    // same bytes.
    EXPECT_EQ(Written(back), escaped);
    ASSERT_TRUE(Read(back, plain));
    EXPECT_EQ(TreeRows(back), AsReadBack(rows));
}

TEST(LinkTreeFile, OnlyFilesThatSayTheyAreEscapedAreUnescaped)
{
    const QByteArray body = "   insDoc(foldersTree,gLnk(0,\"C:\\new\",\"\\u0041\\\\\"))\r\n";
    TLinkarbor tree;
    ASSERT_TRUE(Read(tree, "foldersTree = gFld(\"r\",\"\")\r\n" + body));
    EXPECT_EQ(TLinkarbor::LinkData(tree.topLevelItem(0)->child(0))->Name, "C:\\new");
    EXPECT_EQ(TLinkarbor::LinkData(tree.topLevelItem(0)->child(0))->Url, "\\u0041\\\\");

    ASSERT_TRUE(Read(tree, "foldersTree = gFld(\"r\",\"\")\r\n"
                           "// Linkarbor: the strings below use JavaScript escapes\r\n" +
                               body));
    // In this C++ string \n is a real line feed, unlike the escaped backslash in the expected name
    // of the first read.
    EXPECT_EQ(TLinkarbor::LinkData(tree.topLevelItem(0)->child(0))->Name, "C:\new");
    EXPECT_EQ(TLinkarbor::LinkData(tree.topLevelItem(0)->child(0))->Url, "A\\");

    // An escape the writer never writes is no string in an escaped file.
    EXPECT_FALSE(Read(tree, "foldersTree = gFld(\"r\",\"\")\r\n"
                            "// Linkarbor: the strings below use JavaScript escapes\r\n"
                            "   insDoc(foldersTree,gLnk(0,\"C:\\temp\",\"u\"))\r\n"));

    // Files of the builds that escaped without saying so: a line that reads only unescaped
    // (a quote inside a name) is unescaped.
    ASSERT_TRUE(Read(tree, "foldersTree = gFld(\"r\",\"\")\r\n"
                           "   insDoc(foldersTree,gLnk(0,\"say \\\"hi\\\"\",\"u\"))\r\n"));
    EXPECT_EQ(TLinkarbor::LinkData(tree.topLevelItem(0)->child(0))->Name, "say \"hi\"");
}

TEST(LinkTreeFile, NamesWithKeywordsAndDeepLevelsReadFaithfully)
{
    // A link named 'aux test' under the root, and a level of two digits.
    TLinkarbor tree;
    ASSERT_TRUE(Read(tree, "foldersTree = gFld(\"r\",\"\")\r\n"
                           "   insDoc(foldersTree,gLnk(2,\"aux test\",\"gLnk(1,\"))\r\n"
                           "   aux12 = insFld(foldersTree, gFld(\"insDoc gFld aux3\",\"\"))\r\n"
                           "   insDoc(aux12,gLnk(0,\"in twelve\",\"x\"))\r\n"));
    // aux12 hangs from foldersTree and so lies at depth 1: its number names the folder and does
    // not set the depth. The keywords inside the names must stay text and start no statement.
    EXPECT_EQ(TreeRows(tree), (QList<TTreeRow>{{0, Folder, "r", "", L::TOFRAME},
                                               {1, Link, "aux test", "gLnk(1,", L::TOFRAME},
                                               {1, Folder, "insDoc gFld aux3", "", L::TOFRAME},
                                               {2, Link, "in twelve", "x", L::LOCAL}}));
}

TEST(LinkTreeFile, BadLinesFailAndKeepWhatWasRead)
{
    // Two good lines go before each bad one and another good line follows it, so the rows show
    // both what is kept and where the reading stops.
    const QByteArray head = "foldersTree = gFld(\"r\",\"\")\r\n"
                            "   insDoc(foldersTree,gLnk(0,\"first\",\"a\"))\r\n";
    struct Case
    {
        const char *what;
        QByteArray line;
    };
    // Some cases lie close to what the reader accepts elsewhere: "var" may stand before a folder
    // but not before a link, and a semicolon may end a line but no further code may follow it. The
    // level 99999999999 does not fit in a 32-bit integer.
    const QList<Case> cases = {
        {"level not a number", "   auxX = insFld(foldersTree, gFld(\"f\",\"\"))"},
        {"parent level not a number", "   aux2 = insFld(auxQ, gFld(\"f\",\"\"))"},
        {"level too large", "   aux99999999999 = insFld(foldersTree, gFld(\"f\",\"\"))"},
        {"location not a digit", "   insDoc(foldersTree,gLnk(x,\"l\",\"u\"))"},
        {"location out of range", "   insDoc(foldersTree,gLnk(3,\"l\",\"u\"))"},
        {"unterminated string", "   insDoc(foldersTree,gLnk(0,\"l,\"u))"},
        {"unknown statement", "   alert(insDoc(foldersTree))"},
        {"var before a link", "   var x = insDoc(foldersTree,gLnk(0,\"l\",\"u\"))"},
        {"trailing code", "   insDoc(foldersTree,gLnk(0,\"l\",\"u\")); alert(1)"},
        {"a second root", "foldersTree = gFld(\"again\",\"\")"},
        {"gFld without insFld", "   aux1 = gFld(\"f\",\"\")"},
    };
    for (const Case &c : cases) {
        TLinkarbor tree;
        EXPECT_FALSE(
            Read(tree, head + c.line + "\r\n   insDoc(foldersTree,gLnk(0,\"after\",\"b\"))\r\n"))
            << c.what;
        // The link "after" is missing although its line is good: the first bad line ends the read
        // and is not skipped.
        EXPECT_EQ(TreeRows(tree), (QList<TTreeRow>{{0, Folder, "r", "", L::TOFRAME},
                                                   {1, Link, "first", "a", L::LOCAL}}))
            << c.what;
        EXPECT_FALSE(tree.ErrorString().isEmpty()) << c.what;
    }
}

TEST(LinkTreeFile, FirstLineWithoutRootGivesFalseAndAnEmptyTree)
{
    // "variable" begins with the letters of "var" and must not pass for a declaration, and the
    // third begins with the root's name but assigns no root. The last input gives its length of 10
    // because it starts with a zero byte, where the constructor would otherwise stop and yield an
    // empty file, which reads without error.
    for (const QByteArray &bytes : {QByteArray("aux1 = insFld(foldersTree, gFld(\"a\",\"\"))\r\n"),
                                    QByteArray("variable = gFld(\"a\",\"\")\r\n"),
                                    QByteArray("foldersTree.treeID = \"x\"\r\n"),
                                    QByteArray("// foldersTree = gFld(\"a\",\"\")\r\n"),
                                    QByteArray("\x00\xFF garbage", 10)}) {
        TLinkarbor tree;
        // The old tree is cleared even when the read fails, so a caller never sees old nodes
        // beside an error.
        tree.AddFolder("old", "", 0, L::LOCAL, nullptr);
        EXPECT_FALSE(Read(tree, bytes));
        EXPECT_EQ(tree.topLevelItemCount(), 0);
        EXPECT_EQ(tree.ErrorString(), "Invalid file format");
    }
}

TEST(LinkTreeFile, MissingFileGivesFalse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TLinkarbor tree;
    tree.AddFolder("old", "", 0, L::LOCAL, nullptr);
    EXPECT_FALSE(tree.ReadJavaScript(dir.filePath("none.js")));
    EXPECT_EQ(tree.topLevelItemCount(), 0);

    // The buffer holds a good file but was never opened, so the failure comes from the device and
    // not from the contents.
    QBuffer closed;
    closed.setData(ExampleFile);
    EXPECT_FALSE(tree.ReadJavaScript(closed));
}

TEST(LinkTreeFile, OnlyRegularFilesAreRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A FIFO without a writer would block the open, a device the read, for ever.
    const QString fifo = dir.filePath("tree.js");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The check has to look at what a link points to, as a link to the FIFO would block just like
    // the FIFO itself.
    const QString link = dir.filePath("link.js");
    ASSERT_TRUE(QFile::link(fifo, link));
    // /dev/zero opens without trouble but never ends, and a directory has no bytes to read. All
    // four must fail with a message and an empty tree.
    for (const QString &path : {fifo, link, QString("/dev/zero"), dir.path()}) {
        TLinkarbor tree;
        tree.AddFolder("old", "", 0, L::LOCAL, nullptr);
        EXPECT_FALSE(tree.ReadJavaScript(path)) << path.toStdString();
        EXPECT_EQ(tree.topLevelItemCount(), 0);
        EXPECT_FALSE(tree.ErrorString().isEmpty());
    }

    // A symbolic link to a regular file reads as the file.
    QFile file(dir.filePath("real.js"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ExampleFile);
    file.close();
    ASSERT_TRUE(QFile::link(file.fileName(), dir.filePath("alias.js")));
    TLinkarbor tree;
    EXPECT_TRUE(tree.ReadJavaScript(dir.filePath("alias.js")));
    EXPECT_EQ(TreeRows(tree), ExampleRows);
}

TEST(LinkTreeFile, UndefinedParentsGoWhereTheNodeReadLastSendsThem)
{
    // Into the folder read last, or beside the link read last.
    TLinkarbor tree;
    ASSERT_TRUE(Read(tree, "foldersTree = gFld(\"r\",\"\")\r\n"
                           "   aux1 = insFld(foldersTree, gFld(\"a\",\"\"))\r\n"
                           "      aux5 = insFld(aux4, gFld(\"orphan\",\"\"))\r\n"
                           "         insDoc(aux7,gLnk(0,\"stray\",\"s\"))\r\n"
                           "   aux3 = insFld(aux2, gFld(\"beside\",\"\"))\r\n"
                           "   insDoc(aux8,gLnk(1,\"in beside\",\"t\"))\r\n"));
    // aux4 is undefined and the folder "a" was read last, so "orphan" goes into it at depth 2.
    // "stray" follows into "orphan" at depth 3. For aux2 the node read last is that link, so
    // "beside" lands next to it at depth 3, and "in beside" goes into that folder at depth 4.
    EXPECT_EQ(TreeRows(tree), (QList<TTreeRow>{{0, Folder, "r", "", L::TOFRAME},
                                               {1, Folder, "a", "", L::TOFRAME},
                                               {2, Folder, "orphan", "", L::TOFRAME},
                                               {3, Link, "stray", "s", L::LOCAL},
                                               {3, Folder, "beside", "", L::TOFRAME},
                                               {4, Link, "in beside", "t", L::TOBROWSER}}));
}

TEST(LinkTreeFile, LinkUrlsLoseTheHttpPrefixFolderUrlsDoNot)
{
    TLinkarbor tree;
    QTreeWidgetItem *root = tree.AddFolder("r", "http://root", 0, L::LOCAL, nullptr);
    const QList<std::pair<QString, QString>> urls = {
        {"news/a.html", "news/a.html"},       {"see http://x/y", "x/y"},
        {"http://a/http://b", "a/http://b"},  {"HTTP://upper", "HTTP://upper"},
        {"https://secure", "https://secure"},
    };
    QByteArray expected = "foldersTree = gFld(\"r\",\"http://root\")\r\n";
    for (const auto &[url, written] : urls) {
        tree.AddBookMark(url, "l", 0, L::LOCAL, root);
        expected += "   insDoc(foldersTree,gLnk(0,\"l\",\"" + written.toUtf8() + "\"))\r\n";
    }
    QTreeWidgetItem *folder = tree.AddFolder("f", "go http://f/x", 0, L::LOCAL, root);
    tree.AddBookMark("http://in/f", "m", 0, L::TOBROWSER, folder);
    expected += "   aux1 = insFld(foldersTree, gFld(\"f\",\"go http://f/x\"))\r\n"
                "      insDoc(aux1,gLnk(1,\"m\",\"in/f\"))\r\n";
    const QByteArray bytes = Written(tree);
    EXPECT_EQ(bytes, expected);
    TLinkarbor back;
    ASSERT_TRUE(Read(back, bytes));
    // The built tree's rows go through AsReadBack before they are compared, because the file holds
    // the shortened urls and no folder locations.
    EXPECT_EQ(TreeRows(back), AsReadBack(TreeRows(tree)));
}

TEST(LinkTreeFile, ReadWriteReadNeverChangesAUrl)
{
    // A url that still holds "http://" after the first one was dropped, as written from
    // 'http://a/go?u=http://b/x'; and one of a hand-written file that starts with it.
    const QByteArray file = "foldersTree = gFld(\"r\",\"\")\r\n"
                            "   insDoc(foldersTree,gLnk(1,\"go\",\"a/go?u=http://b/x\"))\r\n"
                            "   insDoc(foldersTree,gLnk(2,\"hand\",\"http://c/y\"))\r\n";
    TLinkarbor tree;
    ASSERT_TRUE(Read(tree, file));
    // Row 0 is the root, so the two links are rows 1 and 2.
    const QList<TTreeRow> rows = TreeRows(tree);
    EXPECT_EQ(rows.at(1).Url, "a/go?u=http://b/x");
    EXPECT_EQ(rows.at(2).Url, "http://c/y");
    for (int save = 1; save <= 2; ++save) {
        const QByteArray bytes = Written(tree);
        EXPECT_EQ(bytes, file) << "save " << save;
        ASSERT_TRUE(Read(tree, bytes));
        EXPECT_EQ(TreeRows(tree), rows) << "save " << save;
    }

    // Moved, deleted and pasted back, or changed and undone, a read url stays as read; a url
    // changed through the API is written by the rule.
    QTreeWidgetItem *root = tree.topLevelItem(0);
    // With "go" deleted, "hand" becomes the root's first child. The paste puts "go" back as the
    // last one, so the calls below still change "hand".
    ASSERT_TRUE(tree.NodeDelete(root->child(0)));
    tree.SetSelected(root);
    tree.DoPaste();
    tree.ModifyItem(root->child(0), "http://c/z", "hand", 0, L::TOFRAME);
    tree.UndoLast();
    // The links have changed places because of the paste, but both urls are as they were read. The
    // undo brings back the old url together with its exemption from the prefix rule.
    EXPECT_EQ(Written(tree), "foldersTree = gFld(\"r\",\"\")\r\n"
                             "   insDoc(foldersTree,gLnk(2,\"hand\",\"http://c/y\"))\r\n"
                             "   insDoc(foldersTree,gLnk(1,\"go\",\"a/go?u=http://b/x\"))\r\n");
    tree.ModifyItem(root->child(0), "http://c/z", "hand", 0, L::TOFRAME);
    EXPECT_TRUE(Written(tree).contains("gLnk(2,\"hand\",\"c/z\")"));
}

TEST(LinkTreeFile, EscapesWhatWouldEndTheStringOrTheScript)
{
    TLinkarbor tree;
    tree.AddFolder("say \"hi\"\\", "a\r\nb", 0, L::LOCAL, nullptr);
    // The quote and the backslash each get a backslash, and the line break becomes \r\n in
    // letters, so the statement stays on one line.
    EXPECT_EQ(Written(tree),
              QByteArray("foldersTree = gFld(\"say \\\"hi\\\"\\\\\",\"a\\r\\nb\")\r\n"
                         "// Linkarbor: the strings below use JavaScript escapes\r\n"));

    // Inline in a page, "</script" would end the script and "<!--" change where it ends.
    const QString name = "a</script><!--<script></ <! <-- <";
    tree.ClearTree();
    tree.AddFolder(name, "</", 0, L::LOCAL, nullptr);
    const QByteArray bytes = Written(tree);
    EXPECT_EQ(bytes,
              "foldersTree = gFld(\"a<\\/script>\\u003C!--<script><\\/ <! <-- <\",\"<\\/\")\r\n"
              "// Linkarbor: the strings below use JavaScript escapes\r\n");
    TLinkarbor back;
    ASSERT_TRUE(Read(back, bytes));
    EXPECT_EQ(TreeRows(back), (QList<TTreeRow>{{0, Folder, name, "</", L::TOFRAME}}));
}

TEST(LinkTreeFile, DeepTreeWithAwkwardNamesRoundTrips)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("tree.js");
    TLinkarbor tree;
    BuildAwkwardTree(tree);
    const QList<TTreeRow> rows = TreeRows(tree);
    // 38 rows. This and the depth below make sure that the helper still builds a tree deep enough
    // for two-digit levels.
    ASSERT_EQ(rows.size(), 1 + 12 * 3 + 1);
    EXPECT_EQ(
        std::max_element(rows.begin(), rows.end(),
                         [](const TTreeRow &a, const TTreeRow &b) { return a.Depth < b.Depth; })
            ->Depth,
        13);
    ASSERT_TRUE(tree.WriteJavaScript(path)) << tree.ErrorString().toStdString();

    TLinkarbor back;
    ASSERT_TRUE(back.ReadJavaScript(path)) << back.ErrorString().toStdString();
    EXPECT_EQ(TreeRows(back), AsReadBack(rows));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 38 nodes and the note make 39 line ends.
    EXPECT_EQ(bytes.count("\r\n"), rows.size() + 1) << "a line per node and the escapes' note";
    // With as many line feeds as CRLF pairs, every line feed belongs to a line end and none stands
    // alone inside a name.
    EXPECT_EQ(bytes.count('\n'), rows.size() + 1) << "no bare line break inside a string";
}

TEST(LinkTreeFile, EmptyTreeIsAnEmptyFileAndReadsBackEmpty)
{
    TLinkarbor tree;
    // Without nodes not even a root line is written.
    EXPECT_EQ(Written(tree), QByteArray());
    tree.AddFolder("old", "", 0, L::LOCAL, nullptr);
    // No bytes at all count as a valid empty tree, so the read succeeds and clears the old folder.
    // Blank lines alone do the same, whereas other text without a root fails.
    EXPECT_TRUE(Read(tree, QByteArray()));
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_TRUE(Read(tree, "\r\n  \r\n"));
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST(LinkTreeFile, TopLevelLinksAndSeveralTopNodesGoUnderAnUnnamedRoot)
{
    TLinkarbor tree;
    tree.AddBookMark("a.html", "A", 0, L::TOBROWSER, nullptr);
    tree.SetSelected(nullptr);
    QTreeWidgetItem *folder = tree.AddFolder("F", "f.html", 0, L::LOCAL, nullptr);
    tree.AddBookMark("b.html", "B", 0, L::LOCAL, folder);
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    const QByteArray bytes = Written(tree);
    // The format has room for just one root, so the writer adds a folder without name or url and
    // puts both top nodes one level below it. "F" therefore becomes aux1 and its link is indented
    // by six blanks.
    EXPECT_EQ(bytes, "foldersTree = gFld(\"\",\"\")\r\n"
                     "   insDoc(foldersTree,gLnk(1,\"A\",\"a.html\"))\r\n"
                     "   aux1 = insFld(foldersTree, gFld(\"F\",\"f.html\"))\r\n"
                     "      insDoc(aux1,gLnk(0,\"B\",\"b.html\"))\r\n");

    TLinkarbor back;
    ASSERT_TRUE(Read(back, bytes));
    // After the read the unnamed root is an ordinary node and the only one at the top, so the next
    // write adds no second one around it.
    EXPECT_EQ(TreeRows(back), (QList<TTreeRow>{{0, Folder, "", "", L::TOFRAME},
                                               {1, Link, "A", "a.html", L::TOBROWSER},
                                               {1, Folder, "F", "f.html", L::TOFRAME},
                                               {2, Link, "B", "b.html", L::LOCAL}}));
    EXPECT_EQ(Written(back), bytes) << "writing the read tree again changes nothing";
}

TEST(LinkTreeFile, FailedWriteReportsAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TLinkarbor tree;
    BuildExample(tree);
    // The folder "missing" does not exist, so no file can be created in it, and the writer does
    // not make the folder itself.
    EXPECT_FALSE(tree.WriteJavaScript(dir.filePath("missing/tree.js")));
    EXPECT_FALSE(tree.ErrorString().isEmpty());

    // A directory standing where the file should go cannot be replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.js"));
    EXPECT_FALSE(tree.WriteJavaScript(dir.filePath("taken.js")));
    EXPECT_TRUE(QFileInfo(dir.filePath("taken.js")).isDir());
}

} // namespace
