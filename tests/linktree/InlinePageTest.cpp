// The written file pasted into a page's <script> block, run by a headless Chromium: whatever the
// names hold, the page keeps its own markup and the script rebuilds the tree.
#include "TreeRows.h"
#include "linkarbor/Linkarbor.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Tries the usual names on PATH in this order and returns the first hit, or an empty string when
// there is none.
QString FindChromium()
{
    for (const char *name : {"chromium", "chromium-browser", "google-chrome"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// The stand-ins of a tree menu script, as in tree_to_json.js, and the tree shown as JSON.
const QByteArray PageHead = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>intact</title></head><body>
<pre id="tree"></pre>
<pre id="page"></pre>
<script>
function gFld(name, url) { return { kind: 'folder', name, url, children: [] }; }
function gLnk(location, name, url) { return { kind: 'link', location, name, url }; }
function insFld(parent, folder) { parent.children.push(folder); return folder; }
function insDoc(parent, link) { parent.children.push(link); return link; }
</script>
<script>
)";
// The page then reports its own elements as they stand after every script ran.
const QByteArray PageTail = R"(</script>
<script>document.getElementById('tree').textContent = JSON.stringify(foldersTree);</script>
<p id="end">end</p>
<script>
document.getElementById('page').textContent = JSON.stringify({
  title: document.title,
  elements: Array.from(document.querySelectorAll('*'), (e) => e.tagName + (e.id ? '#' + e.id : '')),
});
</script>
</body></html>
)";

// The JSON text of the <pre> element with the id, from the page as Chromium dumps it.
QJsonObject JsonOf(const QString &dom, const QString &id)
{
    // The match is not greedy and stops at the first </pre>. Text in the element cannot end it
    // early, since the dumped page writes each < in text as &lt;.
    const QRegularExpression pre(QStringLiteral("<pre id=\"%1\">(.*?)</pre>").arg(id),
                                 QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pre.match(dom);
    EXPECT_TRUE(match.hasMatch()) << id.toStdString() << " is missing:\n" << dom.toStdString();
    QString text = match.captured(1);
    // Undoes the escaping of the dumped page. &amp; has to come last: a name holding &lt; is
    // dumped as &amp;lt; and would otherwise end up as a bare < instead of &lt;.
    text.replace("&lt;", "<")
        .replace("&gt;", ">")
        .replace("&nbsp;", "\u00A0")
        .replace("&amp;", "&");
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << id.toStdString() << ": " << error.errorString().toStdString() << "\n"
        << dom.toStdString();
    return json.object();
}

TEST(LinkTreeInlinePage, HostileNamesLeaveThePageIntact)
{
    const QString chromium = FindChromium();
    if (chromium.isEmpty()) {
        // A missing browser skips the test on a developer's machine but fails it in CI, where a
        // skip could go unnoticed.
        if (qEnvironmentVariable("CI") == "true")
            FAIL() << "chromium is not on PATH (scripts/deps installs it)";
        GTEST_SKIP() << "chromium is not on PATH";
    }
    TLinkarbor tree;
    BuildAwkwardTree(tree);
    QTreeWidgetItem *root = tree.topLevelItem(0);
    // These try to close the script block in either letter case, or to open a comment with a
    // script inside, after which the HTML parser no longer ends the block at the next </script>.
    // The last holds an entity that must stay as typed.
    const QStringList hostile = {
        "</script><title>pwned</title><b id=\"injected\">x</b><script>",
        "</SCRIPT ><b id=\"injected\">upper</b>",
        "<!--<script>",
        "<!-- --> <\\/ </",
        "a<b>&amp;</b>",
    };
    for (const QString &name : hostile) {
        // Each text serves as name and as url, of a folder and of a link, so it passes through
        // every string position of the file.
        QTreeWidgetItem *folder = tree.AddFolder(name, name, 0, TLocationType::LOCAL, root);
        tree.AddBookMark(name, name, 0, TLocationType::TOBROWSER, folder);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile page(dir.filePath("page.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(PageHead);
    // The writer continues on the device already open, so its output lands between the opening and
    // closing tags of the second script block.
    ASSERT_TRUE(tree.WriteJavaScript(page)) << tree.ErrorString().toStdString();
    page.write(PageTail);
    page.close();

    // --dump-dom prints the document after its scripts have run. The profile lives in the
    // temporary directory, so the run neither uses nor changes the user's own.
    QStringList arguments = {"--headless",
                             "--disable-gpu",
                             "--no-first-run",
                             "--disable-background-networking",
                             "--disable-component-update",
                             "--disable-sync",
                             "--user-data-dir=" + dir.filePath("profile"),
                             "--dump-dom",
                             QUrl::fromLocalFile(page.fileName()).toString()};
    // Chromium refuses to start as root while its sandbox is on.
    if (::geteuid() == 0)
        arguments.prepend("--no-sandbox");
    QProcess process;
    process.start(chromium, arguments);
    ASSERT_TRUE(process.waitForFinished(90000)) << "chromium did not finish";
    const QString dom = QString::fromUtf8(process.readAllStandardOutput());
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    // The page's own markup, no more and no less.
    const QJsonObject report = JsonOf(dom, "page");
    EXPECT_EQ(report.value("title").toString(), "intact");
    // document.title gives only the first title, so an injected second one shows up here, as an
    // extra element. The last SCRIPT is the reporting script, already part of the document while
    // it runs.
    EXPECT_EQ(report.value("elements").toVariant().toStringList().join(' ').toStdString(),
              "HTML HEAD META TITLE BODY PRE#tree PRE#page SCRIPT SCRIPT SCRIPT P#end SCRIPT");
    // The rows the page's script built must equal those a read of the file would give. AsReadBack
    // allows for what the file does not hold, such as a folder's location.
    EXPECT_EQ(TreeRowsOfJson(JsonOf(dom, "tree")), AsReadBack(TreeRows(tree)));
}

} // namespace
